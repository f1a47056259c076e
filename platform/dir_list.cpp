// Directory listing by wildcard mask.
#include "platform/dir_list.h"

namespace trelmox {
namespace {

// Picks from one directory's listing the files whose names fit a wildcard mask. ListFilesByMask
// gets the entries from Env and asks MatchesMask about the ones that are not directories.
// MatchesMask cuts the mask at its semicolons and hands the trimmed pieces to MatchesPattern until
// one fits. Nothing is kept between calls.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Classic two-cursor wildcard match: on a mismatch, retry from the last "*" one character later.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // The star takes one more character and the rest of the pattern starts over: for "aab"
      // against "*ab", the "b" fails on the second "a", so matching resumes there and succeeds.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so whatever is left of the pattern would need another character: "a?"
  // refuses "a".
  return p == pattern.size();
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  bool anyPattern = false;
  while (true) {
    std::size_t semi = mask.find(';');
    // Without a semicolon semi is npos, and substr then takes the whole rest.
    std::string_view pattern = TrimBlanks(mask.substr(0, semi));
    if (!pattern.empty()) {
      anyPattern = true;
      // The default mask takes every name: a listing of thousands need not walk each one.
      if (pattern == "*" || pattern == "*.*") return true;
      if (MatchesPattern(name, pattern)) return true;
      // A name without a dot has an empty extension, which ".*" accepts.
      if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
          name.find('.') == std::string_view::npos &&
          MatchesPattern(name, pattern.substr(0, pattern.size() - 2)))
        return true;
    }
    if (semi == std::string_view::npos) break;
    mask.remove_prefix(semi + 1);
  }
  // Reached with no pattern at all, as for "" or " ; ", every name is accepted.
  return !anyPattern;
}

Status ListFilesByMask(Env& env, const std::string& dir, std::string_view mask,
                       std::vector<std::string>* names, std::vector<DirEntry>* leftOut,
                       bool* readsWhole) {
  names->clear();
  if (leftOut != nullptr) leftOut->clear();
  if (readsWhole != nullptr) *readsWhole = false;
  StatusOr<std::vector<DirEntry>> entries = env.ListDirectory(dir);
  if (!entries.ok()) return entries.status();
  bool whole = true;
  for (DirEntry& entry : *entries) {
    if (entry.isDirectory || !MatchesMask(entry.name, mask)) continue;
    if (!entry.IsSpecial()) {
      // Only names handed out count, so an empty result leaves whole true.
      whole = whole && entry.readsWhole;
      names->push_back(std::move(entry.name));
    } else if (leftOut != nullptr) {
      leftOut->push_back(std::move(entry));
    }
  }
  if (readsWhole != nullptr) *readsWhole = whole;
  return Status();
}

}  // namespace trelmox
