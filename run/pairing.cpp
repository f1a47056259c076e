// The Start sequence's checks and the pair lists of the four compare types.
#include "run/pairing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <numeric>
#include <utility>

#include "platform/dir_list.h"
#include "platform/heap.h"

namespace trelmox {
namespace {

// Given for type 1 when the inputs are neither two existing files nor two existing directories,
// for example one file and one directory.
constexpr const char* kMsgInvalidFileNames =
    "The specified New and/or Old file names are invalid file names.";
constexpr const char* kMsgInvalidCompareType =
    "Invalid \"Compare Type\". Reselect again from the \"Compare Type\" ComboBox.";
constexpr const char* kMsgInvalidDirNames =
    "Invalid New and/or Old Directory names specified Use the Select Dir Tab to select a valid "
    "Dir Name.";
constexpr const char* kMsgInvalidNewFile = "Invalid Full New Input File Name specified.";
constexpr const char* kMsgInvalidOldFile = "Invalid Full Old Input File Name specified.";
constexpr const char* kMsgInvalidNewDirName = "Invalid New Input File Directory Name specified.";
constexpr const char* kMsgInvalidOldDirName = "Invalid Old Input File Directory Name specified.";
constexpr const char* kMsgNoPairsRun =
    "No paired (same name) new/old filenames are found.\r\nSelect another directory pair.";
// Ends without a period because ListLikeNamedForSelection appends either "." or the filter-mask
// tail; kMsgNoPairsRun is shown as it stands and carries its own.
constexpr const char* kMsgNoPairsList =
    "No paired (same name) new/old filenames are found.\rSelect another directory pair";
constexpr const char* kMsgNoCommonNames =
    "New and Old Input File Directories have no common named files. \r Respecify Directories or "
    "use a different filter mask.";
constexpr const char* kMsgNothingSelected =
    "No paired filenames have been selected.\r\nHighlight one or more Like Named Paired File and "
    "repeat.";
constexpr const char* kMsgInvalidNewDir = "Invalid New Input File Directory specified.";
constexpr const char* kMsgInvalidOldDir = "Invalid Old Input File Directory specified.";
// Also unfinished on purpose: ListPairSelectionFiles adds the closing "." or the filter-mask tail
// to this text and to kMsgOldDirEmpty.
constexpr const char* kMsgNewDirEmpty =
    "New Input File Directory has no files to compare. \r Respecify the New Directory Name";
constexpr const char* kMsgOldDirEmpty =
    "Old Input File Directory has no files to compare. \r Respecify the Old Directory Name";
constexpr const char* kMsgNoPairsSelected =
    "No paired filenames have been selected.\r\nHighlight one or more Like Named Paired "
    "Files,\r\n and \"Select New-Old Pair\" button to transfer components to \"Selected List\".";

// The like-named walk lets the window breathe every 60 old names.
constexpr int kPairingProgressStep = 60;

// Folds just the 26 ASCII capitals, whatever the locale. Bytes of multi-byte characters pass
// unchanged, so a folded name has the same length as the real one, which SameName relies on when
// it compares sizes first.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A refusal built here has exactly one message; StartLikeNamedSelection relies on that when it
// takes messages.front().
PairingResult Refuse(std::string message, InputFocus focus = InputFocus::kNone) {
  PairingResult result;
  result.status = PairingStatus::kRefused;
  result.messages.push_back(std::move(message));
  result.focus = focus;
  return result;
}

// Messages stay empty and the focus stays kNone, so a caller has nothing to show for a ready
// result.
PairingResult Ready(int compareType) {
  PairingResult result;
  result.status = PairingStatus::kReady;
  result.compareType = compareType;
  return result;
}

// The sorted directory list with the shadowed files in their sorted places.
std::vector<std::string> WithShadowed(const DirFileList& list) {
  // The names alone are in that order already.
  if (list.shadowed.empty()) return list.names;
  // The copy leaves list.names untouched; WalkLikeNamed still needs that list without the shadowed
  // files for its cursors.
  std::vector<std::string> all = list.names;
  all.insert(all.end(), list.shadowed.begin(), list.shadowed.end());
  // A shadowed file lands right behind the lower-cased name that hides it: names {"a.txt",
  // "b.txt"} and shadowed {"A.txt"} give "a.txt", "A.txt", "b.txt", since NameLess puts the
  // lower-case form first.
  std::stable_sort(all.begin(), all.end(),
                   [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  return all;
}

// Directory part of a full file name, ending in "/"; empty for a bare name, which the run opens
// relative to the current directory.
std::string DirectoryPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // The slash stays on the directory: "new/sub/A.txt" gives "new/sub/", and FileNamePart gives
  // "A.txt", so joining the two parts restores the path.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string FileNamePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Wipes all of *inputs first, so it must run before lists or pairs are filled in, and newDir and
// oldDir must not refer to strings inside *inputs.
void StartDirectoryRun(const std::string& newDir, const std::string& oldDir, int compareType,
                       RunInputs* inputs) {
  *inputs = RunInputs{};
  inputs->NewInputDir = newDir;
  inputs->OldInputDir = oldDir;
  inputs->NewInputText = newDir;
  inputs->OldInputText = oldDir;
  inputs->CompareType = compareType;
}

// The item's position plus one is the type, so the order of kCompareTypeItems must match the type
// numbers: a match at index 2 gives 3.
int CompareTypeOfText(std::string_view text) {
  for (std::size_t i = 0; i < kCompareTypeItems.size(); ++i)
    if (text == kCompareTypeItems[i]) return static_cast<int>(i) + 1;
  return 0;
}

namespace {

// The first index from i on, below n, where a and b differ; n when none does. Eight bytes at a
// time: sorted paths of a tree share long starts.
std::size_t FirstDifference(std::string_view a, std::string_view b, std::size_t i, std::size_t n) {
  for (; i + 8 <= n; i += 8) {
    std::uint64_t wordA, wordB;
    std::memcpy(&wordA, a.data() + i, 8);
    std::memcpy(&wordB, b.data() + i, 8);
    if (wordA == wordB) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(wordA ^ wordB) / 8);
    break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // Equal bytes fold alike: only where the bytes differ is there anything to fold.
  for (std::size_t i = FirstDifference(a, b, 0, n); i < n; i = FirstDifference(a, b, i + 1, n)) {
    const unsigned char fa = static_cast<unsigned char>(FoldAscii(a[i]));
    const unsigned char fb = static_cast<unsigned char>(FoldAscii(b[i]));
    if (fa != fb) return fa < fb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Equal but for case: the larger byte (a lower-case letter) first.
  return a > b;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

namespace {

// The DirFileList of the file names of a directory, in the order listed; reals, when given,
// gets for each of list->names the real name the list holds for it.
void SortDirFiles(std::vector<std::string> names, DirFileList* list,
                  std::vector<const std::string*>* reals) {
  *list = DirFileList{};
  struct Named {
    std::string lower;
    std::string real;
  };
  std::vector<Named> named;
  named.reserve(names.size());
  for (std::string& name : names) named.push_back({LowerName(name), std::move(name)});
  // The sort moves small keys, not the names: the first eight folded bytes as a big-endian
  // number order the names as their bytes do (no name holds a zero byte, so a shorter name's
  // zero padding sorts first); only equal keys look at the whole names.
  struct Key {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Key> keys;
  keys.reserve(named.size());
  for (std::size_t i = 0; i < named.size(); ++i) {
    std::uint64_t prefix = 0;
    const std::string& lower = named[i].lower;
    for (std::size_t b = 0; b < 8; ++b)
      prefix = (prefix << 8) | (b < lower.size() ? static_cast<unsigned char>(lower[b]) : 0u);
    keys.push_back({prefix, static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [&named](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return NameLess(named[a.index].real, named[b.index].real);
  });
  list->names.reserve(named.size());
  if (reals != nullptr) reals->reserve(named.size());
  for (const Key& key : keys) {
    Named& entry = named[key.index];
    // Names equal but for case lie next to each other; the first of them takes part.
    if (!list->names.empty() && list->names.back() == entry.lower) {
      list->shadowed.push_back(std::move(entry.real));
      continue;
    }
    list->names.push_back(entry.lower);
    // The lower-cased names come in ascending order: each one goes to the map's end.
    auto at = list->realName.emplace_hint(list->realName.end(), std::move(entry.lower),
                                          std::move(entry.real));
    if (reals != nullptr) reals->push_back(&at->second);
  }
}

// ListDirFiles, also giving for each of list->names the real name the list holds for it and,
// when leftOut is given, the entries the mask takes that are no files to compare.
Status ListDirFilesWithReal(Env& env, const std::string& dir, std::string_view mask,
                            DirFileList* list, std::vector<const std::string*>* reals,
                            std::vector<LeftOutEntry>* leftOut = nullptr) {
  std::vector<std::string> names;
  std::vector<DirEntry> special;
  bool readsWhole = false;
  Status listed =
      ListFilesByMask(env, dir, mask, &names, leftOut ? &special : nullptr, &readsWhole);
  SortDirFiles(std::move(names), list, reals);
  list->readsWhole = readsWhole;
  if (leftOut != nullptr) {
    leftOut->clear();
    for (DirEntry& entry : special)
      leftOut->push_back({std::move(entry.name), std::move(entry.leftOut), false});
    std::sort(leftOut->begin(), leftOut->end(), [](const LeftOutEntry& a, const LeftOutEntry& b) {
      return NameLess(a.name, b.name);
    });
  }
  return listed;
}

}  // namespace

Status ListDirFiles(Env& env, const std::string& dir, std::string_view mask, DirFileList* list) {
  return ListDirFilesWithReal(env, dir, mask, list, nullptr);
}

PairingResult ListingRefusal(bool newSide, const std::string& dir, const std::string& error) {
  PairingResult refusal =
      Refuse("Error \"" + error + "\" while trying to list " + (newSide ? "New" : "Old") +
                 " Input File Directory. \"" + dir + "\".",
             newSide ? InputFocus::kNewInput : InputFocus::kOldInput);
  refusal.listingFailed = true;
  return refusal;
}

PairingResult CheckStartInputs(Env& env, std::string_view compareTypeText,
                               const std::string& newInput, const std::string& oldInput) {
  // Tested before the disk is asked about anything. The default result is kIdle with no message.
  if (compareTypeText.empty()) return PairingResult{};
  const std::string type(compareTypeText);
  const int compareType = CompareTypeOfText(compareTypeText);
  const bool bothFiles = env.FileExists(newInput) && env.FileExists(oldInput);
  // An unknown text has type 0 and also comes here, so with two existing files the user is asked
  // about switching rather than told that the type is invalid.
  if (bothFiles && compareType != 1) {
    PairingResult result;
    result.status = PairingStatus::kAsk;
    result.messages.push_back("Compare type \"" + type +
                              "\" is not valid with two full file names. Do you want the "
                              "\"Compare type\" to be changed to: \"" +
                              kCompareTypeItems[0] +
                              "\" -- Yes (Continue with File Compare of two files) or No (Stop "
                              "the Compare)?");
    return result;
  }
  // Looked up after the question for two files, which is answered without this knowledge.
  const bool bothDirs = env.DirectoryExists(newInput) && env.DirectoryExists(oldInput);
  if (compareType == 1) {
    if (bothFiles) return Ready(1);
    if (bothDirs)
      return Refuse("Compare type \"" + type +
                    "\" must specify two valid full file names but. you have specified only "
                    "directory names. Either change the \"Compare Type\" for a directory compare "
                    "or use the \"Select File\" Tab to help select valid File Names.");
    // Reached when at least one input is missing or when a file is matched with a directory.
    return Refuse(kMsgInvalidFileNames);
  }
  if (bothDirs) {
    // An unrecognised type is reported as such only once both directories exist; otherwise the
    // messages below about the inputs come first.
    if (compareType == 0) return Refuse(kMsgInvalidCompareType);
    return Ready(compareType);
  }
  if (env.FileExists(newInput) || env.FileExists(oldInput))
    return Refuse("The specified Compare type \"" + type +
                  "\" requires a directory path name without the file name extension. Use the "
                  "Select Dir Tab to select a valid Dir Name.");
  // Neither input is a file here and at least one is not an existing directory.
  return Refuse(kMsgInvalidDirNames);
}

PairingResult StartFilePair(Env& env, const std::string& newInput, const std::string& oldInput,
                            RunInputs* inputs) {
  // Both checks come before *inputs is reset, so a refusal leaves the caller's earlier inputs as
  // they were. If both files are missing, only the new one is reported.
  if (!env.FileExists(newInput)) return Refuse(kMsgInvalidNewFile, InputFocus::kNewInput);
  if (!env.FileExists(oldInput)) return Refuse(kMsgInvalidOldFile, InputFocus::kOldInput);
  *inputs = RunInputs{};
  inputs->NewInputDir = DirectoryPart(newInput);
  inputs->OldInputDir = DirectoryPart(oldInput);
  // The text fields keep the full names as given, while the directory fields hold just the leading
  // part.
  inputs->NewInputText = newInput;
  inputs->OldInputText = oldInput;
  inputs->CompareType = 1;
  // Entries with the same index in NewPairNames and OldPairNames form one pair, so the two lists
  // must grow together.
  inputs->NewPairNames.push_back(FileNamePart(newInput));
  inputs->OldPairNames.push_back(FileNamePart(oldInput));
  return Ready(1);
}

namespace {

// The first check of the like-named types: both inputs name existing directories.
bool CheckLikeNamedDirs(Env& env, const std::string& newDir, const std::string& oldDir,
                        PairingResult* refusal) {
  // *refusal is written only when the answer is false. The new side is checked first, so with both
  // directories missing the focus goes to the new input.
  if (!env.DirectoryExists(newDir)) {
    *refusal = Refuse(kMsgInvalidNewDirName, InputFocus::kNewInput);
    return false;
  }
  if (!env.DirectoryExists(oldDir)) {
    *refusal = Refuse(kMsgInvalidOldDirName, InputFocus::kOldInput);
    return false;
  }
  return true;
}

// The real names of the files of list that have no partner in other and whose names have
// capitals: the directory lists hold them lower-cased.
std::map<std::string, std::string> UnpairedRealNames(const DirFileList& list,
                                                     const DirFileList& other) {
  std::map<std::string, std::string> reals;
  for (const auto& [lower, real] : list.realName)
    if (real != lower && other.realName.count(lower) == 0)
      reals.emplace_hint(reals.end(), lower, real);
  return reals;
}

// Lists both directories, then walks over the old names. Gives the common names in
// the old directory's order, and when pairs is given the real names of each common pair. When
// a directory cannot be listed, gives nothing and sets refusal.
std::vector<std::string> WalkLikeNamed(
    Env& env, const std::string& newDir, const std::string& oldDir, std::string_view mask,
    DirFileList* newFiles, DirFileList* oldFiles, RunInputs* inputs,
    const PairingProgress& progress, PairingResult* refusal,
    std::vector<std::pair<const std::string*, const std::string*>>* pairs = nullptr) {
  std::vector<const std::string*> newReals, oldReals;
  if (Status listed =
          ListDirFilesWithReal(env, newDir, mask, newFiles, &newReals, &inputs->NewLeftOut);
      !listed.ok()) {
    *refusal = ListingRefusal(true, newDir, listed.message());
    return {};
  }
  if (Status listed =
          ListDirFilesWithReal(env, oldDir, mask, oldFiles, &oldReals, &inputs->OldLeftOut);
      !listed.ok()) {
    *refusal = ListingRefusal(false, oldDir, listed.message());
    return {};
  }
  inputs->NewRealNames = UnpairedRealNames(*newFiles, *oldFiles);
  inputs->OldRealNames = UnpairedRealNames(*oldFiles, *newFiles);
  inputs->NewDirFiles = WithShadowed(*newFiles);
  inputs->OldDirFiles = WithShadowed(*oldFiles);
  std::vector<std::string> common;
  const int oldCount = static_cast<int>(inputs->OldDirFiles.size());
  // All three lists are in NameLess order, so the walk finds an old name among both lists'
  // names by moving two cursors forward instead of looking each one up.
  const std::vector<std::string>& newNames = newFiles->names;
  const std::vector<std::string>& oldNames = oldFiles->names;
  std::size_t atNew = 0, atOld = 0;
  for (int i = 0; i < oldCount; ++i) {
    if ((i + 1) % kPairingProgressStep == 0 && progress) {
      char status[96];
      std::snprintf(status, sizeof status, "- Old Dir Num = %d of (%d).", i, oldCount);
      progress(std::string("Proc Directories ") + status);
    }
    const std::string& name = inputs->OldDirFiles[i];
    while (atOld < oldNames.size() && NameLess(oldNames[atOld], name)) ++atOld;
    while (atNew < newNames.size() && NameLess(newNames[atNew], name)) ++atNew;
    // Shadowed names keep their upper-case letters and so are never among either list's names.
    if (atOld < oldNames.size() && oldNames[atOld] == name && atNew < newNames.size() &&
        newNames[atNew] == name) {
      common.push_back(name);
      if (pairs != nullptr) pairs->emplace_back(newReals[atNew], oldReals[atOld]);
    }
  }
  return common;
}

}  // namespace

PairingResult BuildAllLikeNamedPairs(Env& env, const std::string& newDir, const std::string& oldDir,
                                     std::string_view mask, RunInputs* inputs,
                                     const PairingProgress& progress) {
  PairingResult refusal;
  if (!CheckLikeNamedDirs(env, newDir, oldDir, &refusal)) return refusal;
  StartDirectoryRun(newDir, oldDir, 2, inputs);
  DirFileList newFiles, oldFiles;
  std::vector<std::pair<const std::string*, const std::string*>> realPairs;
  std::vector<std::string> common = WalkLikeNamed(env, newDir, oldDir, mask, &newFiles, &oldFiles,
                                                  inputs, progress, &refusal, &realPairs);
  if (refusal.listingFailed) return refusal;
  if (common.empty()) return Refuse(kMsgNoPairsRun);
  inputs->NewPairNames.reserve(realPairs.size());
  inputs->OldPairNames.reserve(realPairs.size());
  for (const auto& [newReal, oldReal] : realPairs) {
    inputs->NewPairNames.push_back(*newReal);
    inputs->OldPairNames.push_back(*oldReal);
  }
  inputs->PairReadsWhole.assign(realPairs.size(),
                                newFiles.readsWhole && oldFiles.readsWhole ? 1 : 0);
  const auto pairs = static_cast<std::int32_t>(common.size());
  inputs->UnpairedNewCount = static_cast<std::int32_t>(inputs->NewDirFiles.size()) - pairs;
  inputs->UnpairedOldCount = static_cast<std::int32_t>(inputs->OldDirFiles.size()) - pairs;
  inputs->AllLikeNamedRun = 1;
  return Ready(2);
}

int FillLikeNamedList(Env& env, const std::string& newDir, const std::string& oldDir,
                      std::string_view mask, bool sortByExtension, LikeNamedList* list) {
  *list = LikeNamedList{};
  // A directory that cannot be listed offers no names, which the count tells the dialog.
  ListDirFiles(env, newDir, mask, &list->newFiles).IgnoreError();
  if (!list->newFiles.names.empty()) {
    ListDirFiles(env, oldDir, mask, &list->oldFiles).IgnoreError();
    for (const std::string& name : list->newFiles.names)
      if (list->oldFiles.realName.count(name) != 0) list->available.push_back(name);
  }
  if (sortByExtension) SortByExtension(&list->available);
  return static_cast<int>(list->available.size());
}

void SortByExtension(std::vector<std::string>* names) {
  auto extension = [](const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
  };
  auto before = [&](const std::string& a, const std::string& b) {
    std::string_view ea = extension(a), eb = extension(b);
    if (!SameName(ea, eb)) return NameLess(ea, eb);
    return !SameName(a, b) && NameLess(a, b);
  };
  // A selection sort under this order gives the sorted order; a list of many thousand names
  // needs the quicker sort. Names equal but for case keep their order.
  std::stable_sort(names->begin(), names->end(), before);
}

std::vector<std::string> TakeSavedLikeNamedSelection(std::string* saved) {
  std::vector<std::string> pieces;
  std::size_t start = 0, semi;
  while ((semi = saved->find(';', start)) != std::string::npos) {
    // "A.txt;b.c;rest" gives "a.txt" and "b.c" and leaves "rest". An empty piece between two
    // semicolons is kept as an empty name.
    pieces.push_back(LowerName(std::string_view(*saved).substr(start, semi - start)));
    start = semi + 1;
  }
  // Erased once at the end, since start and semi are offsets into the unshortened text throughout
  // the loop. Without a ";" start is 0 and nothing is removed.
  saved->erase(0, start);
  return pieces;
}

void ReconcileLikeNamedSelection(std::vector<std::string>* selected,
                                 std::vector<std::string>* available) {
  // Going backwards means an erase shifts only entries already handled. The decrement inside the
  // test lets the unsigned index end at 0 without wrapping.
  for (std::size_t i = selected->size(); i-- > 0;) {
    auto found = std::find_if(available->begin(), available->end(), [&](const std::string& name) {
      return SameName(name, (*selected)[i]);
    });
    if (found == available->end()) {
      selected->erase(selected->begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // Each available name can be claimed once, so duplicates vanish: selected {"a", "b", "a"}
      // with both names available keeps the last "a" and drops the first, leaving {"b", "a"}.
      available->erase(found);
    }
  }
}

PairingResult ListLikeNamedForSelection(Env& env, const std::string& newDir,
                                        const std::string& oldDir, bool reselectRequested,
                                        RunInputs* inputs, const PairingProgress& progress,
                                        std::string_view mask) {
  PairingResult refusal;
  if (!CheckLikeNamedDirs(env, newDir, oldDir, &refusal)) return refusal;
  StartDirectoryRun(newDir, oldDir, 3, inputs);
  DirFileList newFiles, oldFiles;
  const bool none =
      WalkLikeNamed(env, newDir, oldDir, mask, &newFiles, &oldFiles, inputs, progress, &refusal)
          .empty();
  if (refusal.listingFailed) return refusal;
  if (none)
    return Refuse(std::string(kMsgNoPairsList) +
                  (reselectRequested ? " or use a different file filter mask." : "."));
  return Ready(3);
}

PairingResult CheckLikeNamedList(int available) {
  if (available == 0) return Refuse(kMsgNoCommonNames, InputFocus::kNewInput);
  return Ready(3);
}

PairingResult CheckSelectionMade(int compareType, std::size_t selected) {
  if (selected == 0) return Refuse(compareType == 3 ? kMsgNothingSelected : kMsgNoPairsSelected);
  return Ready(compareType);
}

// Appends to the pair lists without clearing them and does not look for duplicates, so the caller
// resets the inputs and removes repeated names beforehand.
void AddLikeNamedPairs(const LikeNamedList& list, const std::vector<std::string>& selected,
                       RunInputs* inputs) {
  for (const std::string& name : selected) {
    const std::string lower = LowerName(name);
    auto newName = list.newFiles.realName.find(lower);
    auto oldName = list.oldFiles.realName.find(lower);
    if (newName == list.newFiles.realName.end() || oldName == list.oldFiles.realName.end())
      continue;
    // Both pushes come after both lookups, so a name missing on one side cannot put the two lists
    // out of step.
    inputs->NewPairNames.push_back(newName->second);
    inputs->OldPairNames.push_back(oldName->second);
  }
}

PairingResult StartLikeNamedSelection(Env& env, const std::string& newDir,
                                      const std::string& oldDir, std::string_view mask,
                                      const std::vector<std::string>& selected, RunInputs* inputs,
                                      const PairingProgress& progress) {
  PairingResult result;
  // Checked before the listing step, which checks again, so that a missing directory ends here
  // with one message instead of being followed by a second one about an empty list.
  if (!CheckLikeNamedDirs(env, newDir, oldDir, &result)) return result;
  // A refusal here is shown, and the dialog is still filled.
  result = ListLikeNamedForSelection(env, newDir, oldDir, false, inputs, progress);
  LikeNamedList list;
  PairingResult listed =
      CheckLikeNamedList(FillLikeNamedList(env, newDir, oldDir, mask, false, &list));
  if (listed.status != PairingStatus::kReady) {
    // Both refusals are shown, one after the other.
    result.status = PairingStatus::kRefused;
    result.messages.push_back(listed.messages.front());
    result.focus = listed.focus;
    return result;
  }
  std::vector<std::string> chosen;
  chosen.reserve(selected.size());
  for (const std::string& name : selected) chosen.push_back(LowerName(name));
  // Sorted before reconciling, which keeps the order, so the pairs come out alphabetically
  // whatever order the caller used.
  std::sort(chosen.begin(), chosen.end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  ReconcileLikeNamedSelection(&chosen, &list.available);
  // None of the names was available under the mask. The inputs already hold the directory lists
  // but no pairs.
  if (chosen.empty()) return Refuse(kMsgNothingSelected);
  AddLikeNamedPairs(list, chosen, inputs);
  inputs->LikeNamedDialogOpen = 1;
  return Ready(3);
}

std::string PairEntryText(const NamePair& pair) { return pair.newName + " : " + pair.oldName; }

bool SplitPairEntry(std::string_view entry, NamePair* pair) {
  // Cutting at the first colon, "New.txt : Old.txt" gives "New.txt " and " Old.txt", and the
  // trimming below removes the inner blanks. Without a colon *pair is left unchanged.
  std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view before = entry.substr(0, colon), after = entry.substr(colon + 1);
  // The blank on each side of " : " belongs to the entry's form, not to the names.
  if (!before.empty()) before.remove_suffix(1);
  // Exactly one character goes, whatever it is, so further blanks remain part of the name. The
  // empty check is needed because shortening an empty view is undefined.
  if (!after.empty()) after.remove_prefix(1);
  pair->newName = std::string(before);
  pair->oldName = std::string(after);
  return true;
}

std::vector<NamePair> TakeSavedPairSelection(std::string* saved) {
  std::vector<NamePair> pairs;
  std::size_t start = 0, semi;
  // Works like TakeSavedLikeNamedSelection, but the letter case is kept; DropUnlistedPairs and
  // AddListedPairs fold the names when they look them up.
  while ((semi = saved->find(';', start)) != std::string::npos) {
    NamePair pair;
    if (SplitPairEntry(std::string_view(*saved).substr(start, semi - start), &pair))
      pairs.push_back(std::move(pair));
    start = semi + 1;
  }
  saved->erase(0, start);
  return pairs;
}

void DropUnlistedPairs(std::vector<NamePair>* pairs, const DirFileList& newFiles,
                       const DirFileList& oldFiles) {
  for (std::size_t i = pairs->size(); i-- > 0;) {
    // The reference is not used after the erase, which would leave it on another element or past
    // the end.
    const NamePair& pair = (*pairs)[i];
    if (newFiles.realName.count(LowerName(pair.newName)) == 0 ||
        oldFiles.realName.count(LowerName(pair.oldName)) == 0)
      pairs->erase(pairs->begin() + static_cast<std::ptrdiff_t>(i));
  }
}

PairingResult ListPairSelectionFiles(Env& env, const std::string& newDir, const std::string& oldDir,
                                     std::string_view newMask, std::string_view oldMask,
                                     bool maskTail, DirFileList* newFiles, DirFileList* oldFiles) {
  if (Status listed = ListDirFiles(env, newDir, newMask, newFiles); !listed.ok())
    return ListingRefusal(true, newDir, listed.message());
  if (Status listed = ListDirFiles(env, oldDir, oldMask, oldFiles); !listed.ok())
    return ListingRefusal(false, oldDir, listed.message());
  const char* tail = maskTail ? " or use a different filter mask." : ".";
  if (newFiles->names.empty()) return Refuse(std::string(kMsgNewDirEmpty) + tail);
  if (oldFiles->names.empty()) return Refuse(std::string(kMsgOldDirEmpty) + tail);
  return Ready(4);
}

void AddListedPairs(const DirFileList& newFiles, const DirFileList& oldFiles,
                    const std::vector<NamePair>& pairs, RunInputs* inputs) {
  // Order and repeats are kept, and one file may stand in several pairs, such as one new file
  // against two old ones.
  for (const NamePair& pair : pairs) {
    auto newName = newFiles.realName.find(LowerName(pair.newName));
    auto oldName = oldFiles.realName.find(LowerName(pair.oldName));
    if (newName == newFiles.realName.end() || oldName == oldFiles.realName.end()) continue;
    inputs->NewPairNames.push_back(newName->second);
    inputs->OldPairNames.push_back(oldName->second);
  }
}

PairingResult StartPairSelection(Env& env, const std::string& newDir, const std::string& oldDir,
                                 std::string_view newMask, std::string_view oldMask,
                                 const std::vector<NamePair>& pairs, RunInputs* inputs) {
  if (!env.DirectoryExists(newDir)) return Refuse(kMsgInvalidNewDir, InputFocus::kNewInput);
  if (!env.DirectoryExists(oldDir)) return Refuse(kMsgInvalidOldDir, InputFocus::kOldInput);
  StartDirectoryRun(newDir, oldDir, 4, inputs);
  DirFileList newFiles, oldFiles;
  PairingResult listed =
      ListPairSelectionFiles(env, newDir, oldDir, newMask, oldMask, false, &newFiles, &oldFiles);
  // This covers an empty side; the refusal carries no input focus, unlike the two directory checks
  // above.
  if (listed.status != PairingStatus::kReady) return listed;
  AddListedPairs(newFiles, oldFiles, pairs, inputs);
  // Every pair named a file that is not listed: nothing is left to run.
  if (inputs->NewPairNames.empty()) return Refuse(kMsgNoPairsSelected);
  inputs->PairDialogOpen = 1;
  return Ready(4);
}

namespace {

// A file or subdirectory of one level of a tree walk.
struct LevelEntry {
  std::string lower, real;
  bool readsWhole = false;  // a file the listing says may be opened as OpenListedForRead opens
};

// One directory of a tree walk, as one listing gives it: the files by the mask and the
// subdirectories not reached through a link, each sorted and each lower-cased name once; those
// equal but for case to an earlier one are shadowed, kept in their real case.
struct TreeLevel {
  std::vector<LevelEntry> files, dirs;
  std::vector<std::string> shadowedFiles, shadowedDirs;
  std::vector<LeftOutEntry> leftOut;  // names relative to the level
  bool listed = true;
  std::string error;  // the system's text of what kept the directory from being listed
};

// Sorts in NameLess order (the lower-cased names, ties by the real names in descending byte
// order) and moves every entry after the first of its lower-cased name to shadowed.
void SortLevelEntries(std::vector<LevelEntry>* entries, std::vector<std::string>* shadowed) {
  // The order is found among indexes and the entries moved once: moving the entries (two
  // strings each) at every step of the sort was most of its time in a directory of hundreds.
  std::vector<std::uint32_t> order(entries->size());
  std::iota(order.begin(), order.end(), 0u);
  // NameLess of the real names, from the lower-cased ones the entries hold: where they first
  // differ is where the folded real names first differ, and equal ones leave the real names'
  // tie. Qt's headers pair "QString" with "qstring.h": NameLess walked such names byte by byte.
  std::sort(order.begin(), order.end(), [entries](std::uint32_t a, std::uint32_t b) {
    const LevelEntry& x = (*entries)[a];
    const LevelEntry& y = (*entries)[b];
    const int folded = x.lower.compare(y.lower);
    return folded != 0 ? folded < 0 : x.real > y.real;
  });
  std::vector<LevelEntry> sorted;
  sorted.reserve(entries->size());
  for (std::uint32_t at : order) {
    LevelEntry& entry = (*entries)[at];
    if (!sorted.empty() && sorted.back().lower == entry.lower) {
      shadowed->push_back(std::move(entry.real));
      continue;
    }
    sorted.push_back(std::move(entry));
  }
  *entries = std::move(sorted);
}

void ListTreeLevel(Env& env, const std::string& dir, std::string_view mask, TreeLevel* level) {
  StatusOr<std::vector<DirEntry>> listed = env.ListDirectory(dir);
  if (listed.ok()) {
    // Most entries of a tree are its files: their list grows once, not a doubling at a time.
    level->files.reserve(listed->size());
    for (DirEntry& entry : *listed) {
      if (entry.isDirectory) {
        if (!entry.isSymlink) level->dirs.push_back({LowerName(entry.name), std::move(entry.name)});
      } else if (!MatchesMask(entry.name, mask)) {
        continue;
      } else if (entry.IsSpecial()) {
        level->leftOut.push_back({std::move(entry.name), std::move(entry.leftOut), false});
      } else {
        level->files.push_back({LowerName(entry.name), std::move(entry.name), entry.readsWhole});
      }
    }
  } else {
    level->listed = false;
    level->error = listed.status().message();
  }
  SortLevelEntries(&level->files, &level->shadowedFiles);
  SortLevelEntries(&level->dirs, &level->shadowedDirs);
}

bool HasLower(const std::vector<LevelEntry>& sorted, const std::string& lower) {
  auto at =
      std::lower_bound(sorted.begin(), sorted.end(), lower,
                       [](const LevelEntry& e, const std::string& key) { return e.lower < key; });
  return at != sorted.end() && at->lower == lower;
}

// A pair of the walk with the lower-cased old name within its level, by which it is ordered.
struct WalkPair {
  std::string key;
  NamePair names;
  bool readsWhole = false;  // both files
};

// What one level of the walk gives: its directory-list names and pairs, each named by what
// follows the level's lower-cased prefix, and the like-named subdirectories under it, each by
// its lower-cased name and a "/". A name of the level and a whole subtree under it compare as
// the name and the subdirectory's key do (no name of the level can start with a paired
// subdirectory's key), so the sorted lists are the levels' own short names put in order and
// interleaved with their subtrees, without sorting whole paths.
struct LevelNames {
  std::string lower;
  std::vector<std::string> newNames, oldNames;
  std::vector<WalkPair> pairs;  // in the order of their keys
  std::vector<std::pair<std::string, std::size_t>> below;
};

// a followed by b, in one allocation where a + b takes two (a copy of a, then room for both): a
// tree's paths are made this way by the thousand.
std::string Joined(std::string_view a, std::string_view b) {
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return joined;
}

std::string SubPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A pair of like-named directories of the tree walk: newReal and oldReal are their relative
// paths ("" at the top, else ending in "/"), lower the shared lower-cased prefix.
struct WalkLevel {
  std::string newReal, oldReal, lower;
  TreeLevel news, olds;
  std::size_t names = 0;  // its LevelNames
};

// Lists both sides of every level, on up to jobs threads: a tree of many directories spends
// most of its pairing waiting for the system to read them, and they can be read side by side.
void ListLevels(Env& env, const std::string& newTop, const std::string& oldTop,
                std::string_view mask, int jobs, std::vector<WalkLevel>* levels) {
  // The relative parts end in "/"; the directories are named without it.
  auto dirOf = [](const std::string& top, const std::string& relative) {
    return relative.empty() ? top : SubPath(top, relative.substr(0, relative.size() - 1));
  };
  const std::size_t listings = levels->size() * 2;
  std::atomic<std::size_t> next{0};
  auto listSome = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < listings;) {
      WalkLevel& level = (*levels)[k / 2];
      if (k % 2 == 0) {
        ListTreeLevel(env, dirOf(newTop, level.newReal), mask, &level.news);
      } else {
        ListTreeLevel(env, dirOf(oldTop, level.oldReal), mask, &level.olds);
      }
    }
  };
  const std::size_t helpers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), listings) - 1;
  std::vector<std::future<void>> helping;
  // The helpers' heaps are the ones the run's workers take over after them.
  if (helpers > 0) GrowHeapsInLargeSteps();
  for (std::size_t i = 0; i < helpers; ++i)
    helping.push_back(std::async(std::launch::async, listSome));
  listSome();
  for (std::future<void>& helper : helping) helper.get();
}

// What the tree walk gathers of one side.
struct WalkSide {
  std::map<std::string, std::string> reals;  // unpaired names with capitals -> real names
  std::vector<LeftOutEntry> leftOut;
};

// Collects both sides' lists and the pairs of one listed level into its LevelNames, and gives
// the like-named subdirectories to walk next. A level one of whose sides could not be listed
// gives nothing but the failure: what the other side holds there cannot be told paired or
// unpaired.
void CollectLevel(WalkLevel& level, WalkSide* newWalk, WalkSide* oldWalk,
                  std::vector<LevelNames>* names, std::vector<WalkLevel>* below) {
  if (!level.news.listed || !level.olds.listed) {
    // The level's relative parts end in "/"; the directory is named without it.
    auto failed = [](const std::string& relative, const TreeLevel& side, WalkSide* walk) {
      if (!side.listed)
        walk->leftOut.push_back({relative.substr(0, relative.size() - 1), side.error, true});
    };
    failed(level.newReal, level.news, newWalk);
    failed(level.oldReal, level.olds, oldWalk);
    return;
  }
  LevelNames out;
  std::vector<std::string>* newSide = &out.newNames;
  std::vector<std::string>* oldSide = &out.oldNames;
  const std::string& lower = level.lower;
  const TreeLevel& news = level.news;
  const TreeLevel& olds = level.olds;
  for (const LeftOutEntry& entry : news.leftOut)
    newWalk->leftOut.push_back({level.newReal + entry.name, entry.reason, false});
  for (const LeftOutEntry& entry : olds.leftOut)
    oldWalk->leftOut.push_back({level.oldReal + entry.name, entry.reason, false});
  // The real names of files and directories of one side only, where case sets them apart.
  auto noteReal = [&lower](WalkSide* walk, const std::string& name, const std::string& real) {
    if (LowerName(real) != real) walk->reals.emplace(lower + name, real);
  };
  // Both lists are sorted: one pass of two cursors tells the like-named files from those of one
  // side (the level's lists are put in order later).
  const auto newOnly = [&](const LevelEntry& file) {
    newSide->push_back(file.lower);
    noteReal(newWalk, file.lower, level.newReal + file.real);
  };
  std::size_t atNew = 0;
  for (const LevelEntry& file : olds.files) {
    oldSide->push_back(file.lower);
    while (atNew < news.files.size() && news.files[atNew].lower < file.lower)
      newOnly(news.files[atNew++]);
    if (atNew < news.files.size() && news.files[atNew].lower == file.lower) {
      newSide->push_back(file.lower);
      out.pairs.push_back(
          {file.lower,
           {Joined(level.newReal, news.files[atNew].real), Joined(level.oldReal, file.real)},
           news.files[atNew].readsWhole && file.readsWhole});
      ++atNew;
    } else {
      noteReal(oldWalk, file.lower, level.oldReal + file.real);
    }
  }
  while (atNew < news.files.size()) newOnly(news.files[atNew++]);
  for (const std::string& name : news.shadowedFiles) newSide->push_back(name);
  for (const std::string& name : olds.shadowedFiles) oldSide->push_back(name);

  // A directory on one side only is one entry; marked when a file of the other side has its
  // name, so that the two are not taken for a pair.
  auto onlyHere = [](const LevelEntry& dir, const TreeLevel& other) {
    return dir.lower + (HasLower(other.files, dir.lower) ? "/" : "");
  };
  for (const LevelEntry& dir : news.dirs) {
    if (HasLower(olds.dirs, dir.lower)) continue;
    newSide->push_back(onlyHere(dir, olds));
    noteReal(newWalk, newSide->back(), level.newReal + dir.real);
  }
  for (const LevelEntry& dir : olds.dirs) {
    if (HasLower(news.dirs, dir.lower)) continue;
    oldSide->push_back(onlyHere(dir, news));
    noteReal(oldWalk, oldSide->back(), level.oldReal + dir.real);
  }
  for (const std::string& name : news.shadowedDirs) newSide->push_back(name);
  for (const std::string& name : olds.shadowedDirs) oldSide->push_back(name);
  atNew = 0;
  for (const LevelEntry& dir : olds.dirs) {
    while (atNew < news.dirs.size() && news.dirs[atNew].lower < dir.lower) ++atNew;
    if (atNew == news.dirs.size() || news.dirs[atNew].lower != dir.lower) continue;
    WalkLevel deeper;
    deeper.newReal = level.newReal + news.dirs[atNew].real + "/";
    deeper.oldReal = level.oldReal + dir.real + "/";
    deeper.lower = lower + dir.lower + "/";
    deeper.names = names->size() + out.below.size();
    out.below.emplace_back(dir.lower + "/", deeper.names);
    below->push_back(std::move(deeper));
  }
  out.lower = lower;
  (*names)[level.names] = std::move(out);
  names->resize(names->size() + (*names)[level.names].below.size());
}

// The whole lists in NameLess order and the pairs in the order of their old names: each level's
// names sorted, its subtrees put in between where their keys fall.
struct WalkLists {
  std::vector<std::string> newNames, oldNames;
  std::vector<NamePair> pairs;
  std::vector<std::uint8_t> readsWhole;  // of each pair
};

// The indexes of names in NameLess order. The indexes are sorted, not the names: moving a short
// name copies its bytes, and the sorts of a tree's levels moved each name a dozen times.
std::vector<std::uint32_t> NameOrder(const std::vector<std::string>& names) {
  std::vector<std::uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&names](std::uint32_t a, std::uint32_t b) { return NameLess(names[a], names[b]); });
  return order;
}

void PutInOrder(std::vector<LevelNames>& levels, std::size_t at, WalkLists* lists) {
  LevelNames& level = levels[at];
  const std::vector<std::uint32_t> newOrder = NameOrder(level.newNames);
  const std::vector<std::uint32_t> oldOrder = NameOrder(level.oldNames);
  std::sort(level.below.begin(), level.below.end());
  std::size_t atNew = 0, atOld = 0, atPair = 0;
  // Everything of the level before key, or all of it for an empty key.
  const auto upTo = [&](const std::string* key) {
    for (; atNew < newOrder.size() &&
           (key == nullptr || NameLess(level.newNames[newOrder[atNew]], *key));
         ++atNew)
      lists->newNames.push_back(Joined(level.lower, level.newNames[newOrder[atNew]]));
    for (; atOld < oldOrder.size() &&
           (key == nullptr || NameLess(level.oldNames[oldOrder[atOld]], *key));
         ++atOld)
      lists->oldNames.push_back(Joined(level.lower, level.oldNames[oldOrder[atOld]]));
    for (; atPair < level.pairs.size() && (key == nullptr || level.pairs[atPair].key < *key);
         ++atPair) {
      lists->pairs.push_back(std::move(level.pairs[atPair].names));
      lists->readsWhole.push_back(level.pairs[atPair].readsWhole ? 1 : 0);
    }
  };
  for (const auto& [key, deeper] : level.below) {
    upTo(&key);
    PutInOrder(levels, deeper, lists);
  }
  upTo(nullptr);
  level = LevelNames{};
}

}  // namespace

PairingResult BuildRecursiveLikeNamedPairs(Env& env, const std::string& newDir,
                                           const std::string& oldDir, std::string_view mask,
                                           RunInputs* inputs, const PairingProgress& progress,
                                           int jobs) {
  PairingResult refusal;
  if (!CheckLikeNamedDirs(env, newDir, oldDir, &refusal)) return refusal;
  StartDirectoryRun(newDir, oldDir, 2, inputs);
  WalkSide newWalk, oldWalk;
  std::vector<LevelNames> names(1);
  // Level by level: the names are put in order at the end, so the order of the walk does not
  // matter.
  std::vector<WalkLevel> levels(1);
  bool top = true;
  while (!levels.empty()) {
    ListLevels(env, newDir, oldDir, mask, jobs, &levels);
    if (top) {
      // Nothing at all can pair when an input directory cannot be listed.
      for (bool newSide : {true, false}) {
        const TreeLevel& side = newSide ? levels.front().news : levels.front().olds;
        if (side.listed) continue;
        return ListingRefusal(newSide, newSide ? newDir : oldDir, side.error);
      }
      top = false;
    }
    std::vector<WalkLevel> below;
    for (WalkLevel& level : levels) CollectLevel(level, &newWalk, &oldWalk, &names, &below);
    levels = std::move(below);
  }
  const auto byName = [](const LeftOutEntry& a, const LeftOutEntry& b) {
    return NameLess(a.name, b.name);
  };
  std::sort(newWalk.leftOut.begin(), newWalk.leftOut.end(), byName);
  std::sort(oldWalk.leftOut.begin(), oldWalk.leftOut.end(), byName);
  const bool listingFailed = std::any_of(newWalk.leftOut.begin(), newWalk.leftOut.end(),
                                         [](const LeftOutEntry& e) { return e.listingFailed; }) ||
                             std::any_of(oldWalk.leftOut.begin(), oldWalk.leftOut.end(),
                                         [](const LeftOutEntry& e) { return e.listingFailed; });
  inputs->NewLeftOut = std::move(newWalk.leftOut);
  inputs->OldLeftOut = std::move(oldWalk.leftOut);
  WalkLists lists;
  PutInOrder(names, 0, &lists);
  if (lists.pairs.empty()) {
    PairingResult refusal = Refuse(kMsgNoPairsRun);
    refusal.listingFailed = listingFailed;
    return refusal;
  }
  std::vector<std::string>& newSide = lists.newNames;
  std::vector<std::string>& oldSide = lists.oldNames;
  inputs->NewRealNames = std::move(newWalk.reals);
  inputs->OldRealNames = std::move(oldWalk.reals);
  const int oldCount = static_cast<int>(oldSide.size());
  for (int i = kPairingProgressStep - 1; progress && i < oldCount; i += kPairingProgressStep) {
    char status[96];
    std::snprintf(status, sizeof status, "- Old Dir Num = %d of (%d).", i, oldCount);
    progress(std::string("Proc Directories ") + status);
  }
  inputs->NewPairNames.reserve(lists.pairs.size());
  inputs->OldPairNames.reserve(lists.pairs.size());
  for (NamePair& pair : lists.pairs) {
    inputs->NewPairNames.push_back(std::move(pair.newName));
    inputs->OldPairNames.push_back(std::move(pair.oldName));
  }
  inputs->PairReadsWhole = std::move(lists.readsWhole);
  const auto paired = static_cast<std::int32_t>(inputs->NewPairNames.size());
  inputs->NewDirFiles = std::move(newSide);
  inputs->OldDirFiles = std::move(oldSide);
  inputs->UnpairedNewCount = static_cast<std::int32_t>(inputs->NewDirFiles.size()) - paired;
  inputs->UnpairedOldCount = static_cast<std::int32_t>(inputs->OldDirFiles.size()) - paired;
  inputs->AllLikeNamedRun = 1;
  PairingResult ready = Ready(2);
  ready.listingFailed = listingFailed;
  return ready;
}

}  // namespace trelmox
