// The Start sequence without its windows: checking the two inputs against the compare type and
// building the pair lists of the four compare types, for the desktop program and trelmox-cli.
// Every function takes plain inputs and gives back the run inputs plus a status with the
// system's own message texts; showing them, asking and focusing are the caller's part.
#ifndef TRELMOX_RUN_PAIRING_H_
#define TRELMOX_RUN_PAIRING_H_

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_context.h"
#include "platform/dir_list.h"
#include "platform/file.h"

namespace trelmox {

inline constexpr std::array<const char*, 4> kCompareTypeItems = {
    "1. New and Old Files Specified", "2. All Like-Name Files from Input Dirs",
    "3. Select from 1 Like-Name File List ...", "4. Select from 2 Dir File Name List ..."};

// 1 to 4 for an item text (exact, case-sensitive equality), 0 for any other text.
int CompareTypeOfText(std::string_view text);

enum class PairingStatus {
  kIdle,     // nothing happens, not even a message (empty compare-type text)
  kAsk,      // a Yes/No question in messages[0]; on Yes switch to type 1 and check again
  kRefused,  // messages to show with OK, in order; no run starts
  kReady,    // the check passed (CheckStartInputs) or the run inputs are complete
};

enum class InputFocus { kNone, kNewInput, kOldInput };

struct PairingResult {
  PairingStatus status = PairingStatus::kIdle;
  std::vector<std::string> messages;
  InputFocus focus = InputFocus::kNone;
  int compareType = 0;  // CheckStartInputs: the type to dispatch to
  // A directory could not be listed: the run (or the refusal) is trouble, as a file that cannot
  // be opened is. The directory is named in messages (a refusal) or in the inputs' left-out
  // lists (a subdirectory of a run with subdirectories).
  bool listingFailed = false;
};

// The files of one directory as the pairing sees them: the lower-cased names, sorted without
// regard to case, each name once, and for each the real name of the file that takes part.
struct DirFileList {
  std::vector<std::string> names;
  std::map<std::string, std::string> realName;  // lower-cased name -> name as listed
  // Files whose lower-cased name another file of the directory already holds, in their real
  // case; they take part in nothing.
  std::vector<std::string> shadowed;
  bool readsWhole = false;  // every name has DirEntry::readsWhole
};

// Called at every 60th old name of the like-named walk with the status text; the desktop
// program swaps its busy pictures and lets pending events run there.
using PairingProgress = std::function<void(const std::string& status)>;

// The order of every name list here: without regard to case; names equal but for case put the
// lower-case letters first, so that an all-lower-case name, when there is one, comes first.
bool NameLess(std::string_view a, std::string_view b);
bool SameName(std::string_view a, std::string_view b);

// Lists dir by the mask into a DirFileList; a failure when the directory cannot be listed.
Status ListDirFiles(Env& env, const std::string& dir, std::string_view mask, DirFileList* list);

// The refusal of an input directory that cannot be listed, naming its side, the directory and
// the system's error text, with listingFailed set.
PairingResult ListingRefusal(bool newSide, const std::string& dir, const std::string& error);

// The input checks of Start: kIdle for an empty compare-type text; kAsk with the switch
// question for two existing files and a directory type; kRefused with the message of a bad
// combination; kReady with compareType 1 to 4 when the inputs suit the type.
PairingResult CheckStartInputs(Env& env, std::string_view compareTypeText,
                               const std::string& newInput, const std::string& oldInput);

// The run inputs every directory type starts from: both directories as typed, no pairs yet.
void StartDirectoryRun(const std::string& newDir, const std::string& oldDir, int compareType,
                       RunInputs* inputs);

// Compare type 1. Checks both files and fills inputs with the one pair: the input directories
// are the directory parts of the two names (ending in "/"; empty for a name without one) and the
// pair names the file-name parts, letter case unchanged.
PairingResult StartFilePair(Env& env, const std::string& newInput, const std::string& oldInput,
                            RunInputs* inputs);

// Compare type 2: lists both directories with the mask and pairs every like-named file.
// On kReady the inputs hold the pairs (real names, in the old directory's sorted order), both
// directory lists, the unpaired counts and AllLikeNamedRun set; the caller clears
// AllLikeNamedRun after the run. NewDirFiles and OldDirFiles hold the lower-cased names and,
// after them in sorted place, the shadowed files in their real case, so that the report's
// unpaired list (which must test membership by exact equality) shows them; NewRealNames and
// OldRealNames the real names of the others without a partner, NewLeftOut and OldLeftOut the
// entries that match the mask but are no files to compare. A directory that cannot be listed
// refuses the run (listingFailed).
PairingResult BuildAllLikeNamedPairs(Env& env, const std::string& newDir, const std::string& oldDir,
                                     std::string_view mask, RunInputs* inputs,
                                     const PairingProgress& progress = {});

// Compare type 2 over whole trees (trelmox-cli's --recursive): as BuildAllLikeNamedPairs, and
// like-named files in like-named subdirectories (names compared without regard to case, at any
// depth) pair too. Every name is the path relative to the input directory ("sub/deep/low.txt";
// lower-cased in the directory lists, real case in the pair lists). A subdirectory on one side
// only is one entry of its side's list, by its relative name (with a "/" appended when the
// other side has a file of that name), and is not looked into; symbolic links to directories
// are not followed. A like-named subdirectory that cannot be listed on either side is left out
// with both its sides' contents and named in that side's left-out list (listingFailed set in
// the result and in the entry); one of the input directories refuses the run, as
// BuildAllLikeNamedPairs does. Pairs come in the sorted order of their old names. The directories
// are listed on up to jobs threads at once (env's listing must allow that when jobs is above 1).
PairingResult BuildRecursiveLikeNamedPairs(Env& env, const std::string& newDir,
                                           const std::string& oldDir, std::string_view mask,
                                           RunInputs* inputs, const PairingProgress& progress = {},
                                           int jobs = 1);

// The like-named listing of the type 3 dialog: the lower-cased names common to both
// directories, alphabetical or by extension, with both sides' listings for the real names.
struct LikeNamedList {
  std::vector<std::string> available;
  DirFileList newFiles, oldFiles;
};
// Lists the new directory and, when it holds a file, the old one, and collects the common
// names. Gives their number.
int FillLikeNamedList(Env& env, const std::string& newDir, const std::string& oldDir,
                      std::string_view mask, bool sortByExtension, LikeNamedList* list);

// Reorders names by extension (the text from the last "." on, empty without a dot), then by
// the whole name, both without regard to case; names without an extension come first.
void SortByExtension(std::vector<std::string>* names);

// Takes every piece of saved up to a ";", lower-cased, and leaves in saved only what followed
// the last ";". The pieces come in saved order.
std::vector<std::string> TakeSavedLikeNamedSelection(std::string* saved);
// Walks selected from last to first: a name that is not available leaves selected, one that is
// leaves available instead, so that no name is in both lists.
void ReconcileLikeNamedSelection(std::vector<std::string>* selected,
                                 std::vector<std::string>* available);

// Compare type 3, before its dialog opens: checks both directories,
// lists them with the default mask into the inputs' directory lists and refuses, with the
// message whose tail depends on reselectRequested, when no name is common. Whatever the
// answer, the dialog is filled next (FillLikeNamedList) and CheckLikeNamedList decides whether
// it opens.
// A later pass, after the dialog's directory lookup, lists with the mask the dialog left.
PairingResult ListLikeNamedForSelection(Env& env, const std::string& newDir,
                                        const std::string& oldDir, bool reselectRequested,
                                        RunInputs* inputs, const PairingProgress& progress = {},
                                        std::string_view mask = kDefaultMask);
// kRefused with the "no common named files" message when the dialog's list is empty.
PairingResult CheckLikeNamedList(int available);
// A dialog's Start: kRefused with its "nothing selected" message when no name (compare type 3)
// or no pair (type 4) is selected.
PairingResult CheckSelectionMade(int compareType, std::size_t selected);
// The like-named dialog's Start: every selected name, in list order, as a pair of the real
// names; a name no longer in both listings is skipped.
void AddLikeNamedPairs(const LikeNamedList& list, const std::vector<std::string>& selected,
                       RunInputs* inputs);

// Compare type 3 without the dialog: the checks of the like-named types, then the selected
// names (any letter case, any order) taken as the dialog's selected list. On kReady the inputs
// hold the selected pairs in alphabetical order (real names) and LikeNamedDialogOpen set.
PairingResult StartLikeNamedSelection(Env& env, const std::string& newDir,
                                      const std::string& oldDir, std::string_view mask,
                                      const std::vector<std::string>& selected, RunInputs* inputs,
                                      const PairingProgress& progress = {});

struct NamePair {
  std::string newName, oldName;
  bool operator==(const NamePair&) const = default;
};
// The pair dialog's entry text, "new : old".
std::string PairEntryText(const NamePair& pair);
// Splits an entry at its first ":": the new name is the text before it less the one character
// in front of it, the old name the text after it less the one character behind it. False for a
// text without ":".
bool SplitPairEntry(std::string_view entry, NamePair* pair);
// Takes every piece of saved up to a ";" as a pair entry and leaves only what followed the
// last ";". Pieces without ":" are dropped.
std::vector<NamePair> TakeSavedPairSelection(std::string* saved);
// Removes, last to first, every pair whose new name is not in newFiles or whose old name is
// not in oldFiles (compared without regard to case).
void DropUnlistedPairs(std::vector<NamePair>* pairs, const DirFileList& newFiles,
                       const DirFileList& oldFiles);

// Compare type 4, filling its dialog: lists both directories with the dialog's masks and
// refuses when either lists no file; maskTail gives the message the filter-mask tail (a later
// pass with a new-side mask other than "*.*").
PairingResult ListPairSelectionFiles(Env& env, const std::string& newDir, const std::string& oldDir,
                                     std::string_view newMask, std::string_view oldMask,
                                     bool maskTail, DirFileList* newFiles, DirFileList* oldFiles);
// The pair dialog's Start: every pair whose two files are listed, as a pair of the real names,
// in the given order; the others are skipped without a message.
void AddListedPairs(const DirFileList& newFiles, const DirFileList& oldFiles,
                    const std::vector<NamePair>& pairs, RunInputs* inputs);

// Compare type 4 without the dialog: the checks of the pair-selection step, then the pairs as
// the dialog's selected list; pairs whose files are not listed are skipped as the dialog's
// Start skips them. On kReady the inputs hold the pairs (real names, in the given order) and
// PairDialogOpen set.
PairingResult StartPairSelection(Env& env, const std::string& newDir, const std::string& oldDir,
                                 std::string_view newMask, std::string_view oldMask,
                                 const std::vector<NamePair>& pairs, RunInputs* inputs);

}  // namespace trelmox

#endif  // TRELMOX_RUN_PAIRING_H_
