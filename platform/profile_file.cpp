// The profile file reader and writer behind the settings file.
#include "platform/profile_file.h"

#include <fstream>

namespace trelmox {
namespace {

// Holds an INI file in memory as an ordered list of sections, each with its raw lines, and parses
// those lines anew on every lookup. Load fills the list and Save writes it back in the same order.
// Get, Entries and Set go through Find to reach a section, then split its lines into key and
// value; Get and Entries also clean the value. The first list element is the unnamed section for
// lines before the first header, and loading, saving, searching and erasing all rely on it being
// there.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The header's name when the line is a section header.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // The bracket found is at index 1 or later, since index 0 holds '[', so the length cannot wrap.
  // "[ Main ]" gives "Main" and "[]" gives an empty name.
  return Trim(line.substr(1, close - 1));
}

// Splits a key line into key and raw value; comments and lines without "=" give nothing.
std::optional<std::pair<std::string_view, std::string_view>> SplitKeyLine(std::string_view line) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". Both views point into the
  // caller's line, which must outlive them.
  return std::make_pair(Trim(trimmed.substr(0, equals)), trimmed.substr(equals + 1));
}

}  // namespace

std::string ProfileFile::CleanValue(std::string_view raw) {
  std::string_view value = Trim(raw);
  // The size check keeps a lone quote character from counting as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

bool ProfileFile::Load(const std::string& path) {
  // Clearing before the open leaves no old content behind when the open fails.
  sections_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Gives lines ahead of any header a place to go, so back() below is valid from the first line
  // on.
  sections_.push_back({});
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();  // CR LF and stray CRs alike
    if (std::optional<std::string_view> name = HeaderName(line)) {
      sections_.push_back({std::string(*name), {}});
      continue;
    }
    sections_.back().lines.push_back(line);
  }
  return true;
}

bool ProfileFile::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  bool first = true;
  for (const Section& section : sections_) {
    // Only the leading unnamed section goes without a header; a later section read from "[]" gets
    // its header back.
    if (!first || !section.name.empty()) out << '[' << section.name << "]\n";
    first = false;
    for (const std::string& line : section.lines) out << line << '\n';
  }
  // Forces buffered output to the file now, so that a failed write shows in the stream state
  // returned below.
  out.flush();
  return static_cast<bool>(out);
}

ProfileFile::Section* ProfileFile::Find(std::string_view name) {
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    // The lines before the first header belong to no section that can be named.
    if (i == 0 && sections_[i].name.empty()) continue;
    // With duplicate section names, the first one is used.
    if (SameIgnoringCase(sections_[i].name, name)) return &sections_[i];
  }
  return nullptr;
}

const ProfileFile::Section* ProfileFile::Find(std::string_view name) const {
  return const_cast<ProfileFile*>(this)->Find(name);
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
  const Section* found = Find(section);
  if (found == nullptr) return std::nullopt;
  for (const std::string& line : found->lines) {
    auto keyLine = SplitKeyLine(line);
    if (!keyLine || !SameIgnoringCase(keyLine->first, key)) continue;
    std::string value = CleanValue(keyLine->second);
    // The first line with the key decides: an empty value ends the search even if the key appears
    // again later.
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> ProfileFile::Entries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  const Section* found = Find(section);
  if (found == nullptr) return entries;
  for (const std::string& line : found->lines) {
    auto keyLine = SplitKeyLine(line);
    if (!keyLine) continue;
    std::string value = CleanValue(keyLine->second);
    if (value.empty()) continue;
    entries.emplace_back(std::string(keyLine->first), std::move(value));
  }
  return entries;
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string newLine = std::string(key) + "=" + std::string(value);
  Section* found = Find(section);
  if (found == nullptr) {
    // Without the unnamed section first, a new section with an empty name would land at index 0,
    // where Find skips it.
    if (sections_.empty()) sections_.push_back({});
    sections_.push_back({std::string(section), {}});
    // Taken after the push_back, which may move the elements.
    found = &sections_.back();
  }
  for (std::string& line : found->lines) {
    auto keyLine = SplitKeyLine(line);
    if (keyLine && SameIgnoringCase(keyLine->first, key)) {
      line = newLine;
      return;
    }
  }
  // New keys go after the last key line, so blank lines that part sections stay between them.
  auto insertAt = found->lines.end();
  while (insertAt != found->lines.begin() && Trim(*(insertAt - 1)).empty()) --insertAt;
  // With lines "a=1", "; note" and a blank one, the new key lands between the note and the blank.
  found->lines.insert(insertAt, newLine);
}

void ProfileFile::EraseSection(std::string_view section) {
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    // Keeps the unnamed leading section in place, even when the name asked for is empty.
    if (i == 0 && sections_[i].name.empty()) continue;
    if (SameIgnoringCase(sections_[i].name, section)) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace trelmox
