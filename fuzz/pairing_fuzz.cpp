// Fuzz target: the like-named pairing of two generated trees (names equal but for case, blanks,
// dashes, bytes beyond ASCII, a directory on one side against a file on the other, FIFOs and
// links to directories), flat and recursive, held to a plain reference pairing written here from
// the rules: names are paired without regard to ASCII case, of names equal but for case the one
// sorting first (lower-case letters first) takes part and the others are listed as unpaired, a
// directory of one side only is one unpaired entry ("/" appended when the other side has a file
// of its name), links to directories and special files are left out, the mask applies to files.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "run/pairing.h"
#include "tests/mem_env.h"

namespace trelmox::fuzz {
namespace {

constexpr const char* kNames[] = {"a.txt", "A.TXT", "a.Txt", "b c.txt", "-x",  "\xc3\xa9.c",
                                  "\xc3\x89.c", "Sub", "sub", "a.txt ", "d", "D.c"};
constexpr const char* kMasks[] = {"*.*", "*.txt", "a*; *.c", "?", "*"};

enum class Kind { kFile, kDirectory, kSpecial, kDirectoryLink };

// One side of the generated tree: relative path -> what it is.
using Tree = std::map<std::string, Kind>;

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// "*" any run, "?" one character, ASCII letters without regard to case.
bool Wild(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*')
    return Wild(name, pattern.substr(1)) || (!name.empty() && Wild(name.substr(1), pattern));
  if (name.empty()) return false;
  if (pattern[0] != '?' && Lower(pattern.substr(0, 1)) != Lower(name.substr(0, 1))) return false;
  return Wild(name.substr(1), pattern.substr(1));
}

bool InMask(const std::string& name, std::string_view mask) {
  std::size_t from = 0;
  while (from <= mask.size()) {
    std::size_t semi = mask.find(';', from);
    if (semi == std::string_view::npos) semi = mask.size();
    std::string_view pattern = mask.substr(from, semi - from);
    while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
    if (pattern == "*.*" || Wild(name, pattern)) return true;
    // A pattern ending in ".*" takes a name without a dot too.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string::npos && Wild(name, pattern.substr(0, pattern.size() - 2)))
      return true;
    from = semi + 1;
  }
  return false;
}

// Names of one kind directly in dir ("" the top, else "x/y/"), grouped by lower-cased name;
// each group sorted so that its first name is the one that takes part.
std::map<std::string, std::vector<std::string>> Entries(const Tree& tree, const std::string& dir,
                                                        Kind kind, std::string_view mask) {
  std::map<std::string, std::vector<std::string>> groups;
  for (const auto& [path, what] : tree) {
    if (what != kind || path.compare(0, dir.size(), dir) != 0) continue;
    const std::string name = path.substr(dir.size());
    if (name.find('/') != std::string::npos) continue;
    if (kind == Kind::kFile && !InMask(name, mask)) continue;
    groups[Lower(name)].push_back(name);
  }
  for (auto& [lower, names] : groups) std::sort(names.rbegin(), names.rend());
  return groups;
}

struct Reference {
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> pairs;  // key, names
  std::vector<std::string> newSide, oldSide;
};

void Walk(const Tree& news, const Tree& olds, const std::string& newDir, const std::string& oldDir,
          const std::string& lowerDir, std::string_view mask, bool recursive, Reference* ref) {
  const auto newFiles = Entries(news, newDir, Kind::kFile, mask);
  const auto oldFiles = Entries(olds, oldDir, Kind::kFile, mask);
  auto list = [&lowerDir](const auto& groups, std::vector<std::string>* side) {
    for (const auto& [lower, names] : groups) {
      side->push_back(lowerDir + lower);
      for (std::size_t k = 1; k < names.size(); ++k) side->push_back(lowerDir + names[k]);
    }
  };
  list(newFiles, &ref->newSide);
  list(oldFiles, &ref->oldSide);
  for (const auto& [lower, names] : oldFiles) {
    auto partner = newFiles.find(lower);
    if (partner != newFiles.end())
      ref->pairs.push_back({lowerDir + lower, {newDir + partner->second[0], oldDir + names[0]}});
  }
  if (!recursive) return;
  const auto newDirs = Entries(news, newDir, Kind::kDirectory, mask);
  const auto oldDirs = Entries(olds, oldDir, Kind::kDirectory, mask);
  auto lonely = [&lowerDir](const auto& dirs, const auto& otherDirs, const auto& otherFiles,
                            std::vector<std::string>* side) {
    for (const auto& [lower, names] : dirs) {
      if (otherDirs.count(lower) == 0)
        side->push_back(lowerDir + lower + (otherFiles.count(lower) ? "/" : ""));
      for (std::size_t k = 1; k < names.size(); ++k) side->push_back(lowerDir + names[k]);
    }
  };
  lonely(newDirs, oldDirs, oldFiles, &ref->newSide);
  lonely(oldDirs, newDirs, newFiles, &ref->oldSide);
  for (const auto& [lower, names] : oldDirs) {
    auto partner = newDirs.find(lower);
    if (partner == newDirs.end()) continue;
    Walk(news, olds, newDir + partner->second[0] + "/", oldDir + names[0] + "/",
         lowerDir + lower + "/", mask, recursive, ref);
  }
}

// Folded names first, names equal but for case by descending bytes (lower-case letters first).
void SortSide(std::vector<std::string>* side) {
  std::sort(side->begin(), side->end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    return la != lb ? la < lb : a > b;
  });
}

void Add(MemEnv& env, Tree& tree, const std::string& top, const std::string& path, Kind kind) {
  // Every directory on the way, unless that name is something else already.
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    auto it = tree.find(dir);
    if (it != tree.end() && it->second != Kind::kDirectory) return;
  }
  if (tree.count(path)) return;
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    tree[path.substr(0, slash)] = Kind::kDirectory;
    env.AddDirectory(top + "/" + path.substr(0, slash));
  }
  tree[path] = kind;
  const std::string full = top + "/" + path;
  switch (kind) {
    case Kind::kFile:
      env.AddFile(full, "x\n");
      break;
    case Kind::kDirectory:
      env.AddDirectory(full);
      break;
    case Kind::kSpecial:
      env.AddSpecial(full);
      break;
    case Kind::kDirectoryLink:
      env.AddDirectoryLink(full);
      break;
  }
}

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  if (size > 512) return 0;  // a few dozen entries reach every rule; more only cost time
  ByteSource in(data, size);
  const std::uint8_t b0 = in.Byte();
  const std::string_view mask = kMasks[b0 % std::size(kMasks)];
  const bool recursive = b0 & 8;
  MemEnv env;
  env.AddDirectory("/n");
  env.AddDirectory("/o");
  Tree news, olds;
  std::vector<std::string> dirs = {""};  // relative parents the entries go into, "" the top
  for (int entries = 0; entries < 64; ++entries) {
    const std::uint8_t what = in.Byte();
    const std::uint8_t where = in.Byte();
    if (what == 0 && where == 0) break;
    const std::string& parent = dirs[where % dirs.size()];
    const std::string path = parent + kNames[(where >> 3) % std::size(kNames)];
    const Kind kind = static_cast<Kind>((what >> 2) % 4);
    const int sides = what & 3;  // 0 both, 1 new, 2 old, 3 both
    if (sides != 2) Add(env, news, "/n", path, kind);
    if (sides != 1) Add(env, olds, "/o", path, kind);
    if (kind == Kind::kDirectory && dirs.size() < 8) dirs.push_back(path + "/");
  }

  Reference ref;
  Walk(news, olds, "", "", "", mask, recursive, &ref);
  std::sort(ref.pairs.begin(), ref.pairs.end());
  SortSide(&ref.newSide);
  SortSide(&ref.oldSide);

  for (int jobs : {1, 3}) {
    if (!recursive && jobs > 1) break;
    RunInputs inputs;
    const PairingResult result =
        recursive ? BuildRecursiveLikeNamedPairs(env, "/n", "/o", mask, &inputs, {}, jobs)
                  : BuildAllLikeNamedPairs(env, "/n", "/o", mask, &inputs);
    if (ref.pairs.empty()) {
      FUZZ_CHECK(result.status == PairingStatus::kRefused, "no like-named pair, yet run");
      continue;
    }
    FUZZ_CHECK(result.status == PairingStatus::kReady, "like-named pairs, yet refused");
    std::vector<std::string> newNames, oldNames;
    for (const auto& [key, names] : ref.pairs) {
      newNames.push_back(names.first);
      oldNames.push_back(names.second);
    }
    auto joined = [](const std::vector<std::string>& names) {
      std::string text;
      for (const std::string& name : names) text += "[" + name + "]";
      return text;
    };
    FUZZ_CHECK(inputs.NewPairNames == newNames,
               "new pair names " + joined(inputs.NewPairNames) + " expected " + joined(newNames));
    FUZZ_CHECK(inputs.OldPairNames == oldNames,
               "old pair names " + joined(inputs.OldPairNames) + " expected " + joined(oldNames));
    FUZZ_CHECK(inputs.NewDirFiles == ref.newSide,
               "new side " + joined(inputs.NewDirFiles) + " expected " + joined(ref.newSide));
    FUZZ_CHECK(inputs.OldDirFiles == ref.oldSide,
               "old side " + joined(inputs.OldDirFiles) + " expected " + joined(ref.oldSide));
    const auto pairs = static_cast<std::int32_t>(newNames.size());
    FUZZ_CHECK(inputs.UnpairedNewCount == static_cast<std::int32_t>(ref.newSide.size()) - pairs);
    FUZZ_CHECK(inputs.UnpairedOldCount == static_cast<std::int32_t>(ref.oldSide.size()) - pairs);
    FUZZ_CHECK(inputs.AllLikeNamedRun == 1);
  }
  return 0;
}
