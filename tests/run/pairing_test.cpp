// The Start sequence's checks and the pair lists of the four compare types, on a fake tree.
#include "run/pairing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>

#include "platform/dir_list.h"

namespace trelmox {
namespace {

// A tree of directories holding files, subdirectories and entries that are no files, some of
// the directories not to be listed.
class FakeTreeEnv final : public Env {
 public:
  // An entry that is no file to compare, with what the listing says of it.
  void AddSpecial(const std::string& dir, const std::string& name, const std::string& reason) {
    // The entry is marked as no directory, and the reason is what sets it apart from a plain file,
    // whose entry is made without one.
    dirs_[dir].push_back({name, false, reason});
  }
  // The directory exists, and its listing fails with the error number.
  void DenyListing(const std::string& dir, int error) {
    // The subscript creates an empty entry if there is none. DirectoryExists therefore still says
    // yes, and a caller gets past its existence check and meets the error only when it lists.
    dirs_[dir];
    denied_[dir] = error;
  }
  void AddFile(const std::string& dir, const std::string& name) {
    // Entries are appended in the order of the calls and never sorted or checked for duplicates,
    // so sorted results must come from the code under test.
    dirs_[dir].push_back({name, false});
  }
  void AddDir(const std::string& dir) { dirs_[dir]; }
  // This adds only the entry in the parent. The subdirectory can be listed only after AddDir,
  // Files or another call has created it under its full path.
  void AddSubdir(const std::string& dir, const std::string& name) {
    dirs_[dir].push_back({name, true});
  }
  void AddLooseFile(const std::string& path) { files_.insert(path); }
  // A symbolic link to a directory: listed as a directory that is a link.
  void AddDirLink(const std::string& dir, const std::string& name) {
    DirEntry link{name, true};
    // The flag is set by name because the initializer above gives only the name and the directory
    // flag.
    link.isSymlink = true;
    dirs_[dir].push_back(link);
  }

  // The tree holds names and no contents, so each open fails as for a missing file.
  StatusOr<std::unique_ptr<File>> OpenForRead(const std::string&) override {
    return Status::FromErrno(ENOENT);
  }
  // A path exists if it was added as a loose file or if its directory holds an entry of that name
  // that is no directory. The comparison is exact in case, unlike the pairing of names.
  bool FileExists(const std::string& path) override {
    if (files_.count(path) != 0) return true;
    // The path is split at the last slash: "new/Sub/x.txt" is looked up as "x.txt" in "new/Sub". A
    // path without a slash can exist only as a loose file.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    auto dir = dirs_.find(path.substr(0, slash));
    if (dir == dirs_.end()) return false;
    for (const DirEntry& e : dir->second)
      if (!e.isDirectory && e.name == path.substr(slash + 1)) return true;
    return false;
  }
  bool DirectoryExists(const std::string& path) override { return dirs_.count(path) != 0; }
  StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) override {
    auto dir = dirs_.find(path);
    if (dir == dirs_.end()) return Status::FromErrno(ENOENT);
    // An unknown directory has already returned ENOENT, so the error set by DenyListing applies to
    // directories that do exist.
    if (auto denied = denied_.find(path); denied != denied_.end())
      return Status::FromErrno(denied->second);
    return dir->second;
  }

 private:
  // Error number by directory path, for the directories whose listing must fail.
  std::map<std::string, int> denied_;
  // Entries by full directory path. A key with an empty list is an existing, empty directory; a
  // missing key is no directory at all.
  std::map<std::string, std::vector<DirEntry>> dirs_;
  // Full paths that FileExists accepts without a directory entry; no listing shows them.
  std::set<std::string> files_;
};

class PairingTest : public ::testing::Test {
 protected:
  // The directory is created before the loop, so an empty list of names still gives an existing
  // directory. A second call for the same directory adds to it and replaces nothing.
  void Files(const std::string& dir, std::initializer_list<const char*> names) {
    env_.AddDir(dir);
    for (const char* name : names) env_.AddFile(dir, name);
  }
  // The type is counted from 1, as in the texts of the items, and the table from 0: type 2 takes
  // kCompareTypeItems[1].
  PairingResult Check(int type, const std::string& newInput, const std::string& oldInput) {
    return CheckStartInputs(env_, kCompareTypeItems[type - 1], newInput, oldInput);
  }
  // Pairs the fixed directories "new" and "old" and gathers each progress text in statuses_, where
  // a test can compare them in order.
  PairingResult AllLikeNamed(const std::string& mask = kDefaultMask) {
    return BuildAllLikeNamedPairs(env_, "new", "old", mask, &inputs_,
                                  [this](const std::string& s) { statuses_.push_back(s); });
  }

  FakeTreeEnv env_;
  // Shared by the calls of one test and not cleared between them, unless the test assigns a new
  // RunInputs itself.
  RunInputs inputs_;
  std::vector<std::string> statuses_;
};

using Names = std::vector<std::string>;

// The pattern "*.*" also takes names without a dot, and "make*.*" takes "makefile", while "?"
// stands for exactly one character. Patterns are separated by ";" and blanks around them do not
// count. A mask with no pattern left in it, "" or " ; ", filters nothing out of its row here.
TEST(MaskTest, WildcardsCaseAndSeveralPatterns) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"readme", "*.*", true},         {".profile", "*.*", true},
      {"a.b.c", "*.*", true},          {"X.TXT", "*.txt", true},
      {"x.txt.bak", "*.txt", false},   {"main.c", "*.txt;*.c", true},
      {"main.h", "*.txt; *.c", false}, {"main.c", "*.txt; *.c", true},
      {"ab.c", "?.c", false},          {"a.c", "?.c", true},
      {"makefile", "make*.*", true},   {"a.txt", "", true},
      {"a.txt", " ; ", true},          {"abc", "a*c", true},
      {"abcd", "a*c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mask);
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches);
  }
}

// The names in the list are lower-cased and sorted, and realName leads from each back to the
// spelling on disk: "b.txt" to "b.TXT". "A.txt" and "a.TXT" fold to one name, which appears once;
// the loser goes to shadowed.
TEST_F(PairingTest, ListingKeepsFilesOnlyHiddenIncludedSortedOnceEach) {
  Files("d", {"b.TXT", ".hidden", "A.txt", "c", "a.TXT"});
  env_.AddSubdir("d", "sub.txt");
  DirFileList list;
  ASSERT_TRUE(ListDirFiles(env_, "d", kDefaultMask, &list).ok());
  EXPECT_EQ(list.names, (Names{".hidden", "a.txt", "b.txt", "c"}));
  EXPECT_EQ(list.realName.at("b.txt"), "b.TXT");
  // Of two names equal but for case, the one with lower-case letters first takes part.
  EXPECT_EQ(list.realName.at("a.txt"), "a.TXT");
  EXPECT_EQ(list.shadowed, Names{"A.txt"});
  EXPECT_EQ(ListDirFiles(env_, "missing", kDefaultMask, &list).message(),
            "No such file or directory");
}

TEST_F(PairingTest, MaskOfTwoPatternsFiltersTheListing) {
  Files("d", {"a.c", "b.h", "c.txt", "D.H"});
  DirFileList list;
  ASSERT_TRUE(ListDirFiles(env_, "d", "*.c;*.h", &list).ok());
  // "D.H" passes the lower-case pattern "*.h" and is listed folded, while "c.txt" fits neither
  // pattern.
  EXPECT_EQ(list.names, (Names{"a.c", "b.h", "d.h"}));
}

TEST_F(PairingTest, AllLikeNamedPairsOneCommonNameAndCountsTheRest) {
  Files("new", {"X.TXT", "y.txt"});
  Files("old", {"x.txt", "z.txt"});
  PairingResult result = AllLikeNamed();
  ASSERT_EQ(result.status, PairingStatus::kReady);
  EXPECT_EQ(inputs_.NewPairNames, Names{"X.TXT"});
  EXPECT_EQ(inputs_.OldPairNames, Names{"x.txt"});
  // After a run over like-named files the display name is lower-cased, whatever the case of the
  // real name.
  EXPECT_EQ(PairDisplayName(inputs_, inputs_.NewPairNames[0]), "x.txt");
  EXPECT_EQ(inputs_.NewDirFiles, (Names{"x.txt", "y.txt"}));
  EXPECT_EQ(inputs_.OldDirFiles, (Names{"x.txt", "z.txt"}));
  // Each side lists two names and one of them is paired, which leaves "y.txt" on the new side and
  // "z.txt" on the old.
  EXPECT_EQ(inputs_.UnpairedNewCount, 1);
  EXPECT_EQ(inputs_.UnpairedOldCount, 1);
  EXPECT_EQ(inputs_.AllLikeNamedRun, 1);
  EXPECT_EQ(inputs_.NewInputDir, "new");
  EXPECT_EQ(inputs_.CompareType, 2);
}

TEST_F(PairingTest, NamesDifferingOnlyInCaseLeaveTheOtherUnpaired) {
  Files("new", {"Notes.txt", "notes.TXT", "NOTES.TXT"});
  Files("old", {"NOTES.txt"});
  ASSERT_EQ(AllLikeNamed().status, PairingStatus::kReady);
  // All three new names fold to "notes.txt". "notes.TXT" wins because its second letter is
  // lower-case as well as its first, so it sorts before "Notes.txt" and "NOTES.TXT".
  EXPECT_EQ(inputs_.NewPairNames, Names{"notes.TXT"});
  EXPECT_EQ(inputs_.OldPairNames, Names{"NOTES.txt"});
  // The report's unpaired walk finds the shadowed files by exact equality.
  EXPECT_EQ(inputs_.NewDirFiles, (Names{"notes.txt", "Notes.txt", "NOTES.TXT"}));
  // The two shadowed names count as unpaired, although a partner of the same folded name exists:
  // one old file pairs with one new file at most.
  EXPECT_EQ(inputs_.UnpairedNewCount, 2);
  EXPECT_EQ(inputs_.UnpairedOldCount, 0);
}

TEST_F(PairingTest, CaseVariantsAndBytesBetweenTheCasesPairInFoldedOrder) {
  // "_" lies between the upper- and the lower-case letters: folded it sorts before "b", unfolded
  // after "B". Case variants of one name lie among the others on both sides.
  Files("new", {"a_b.txt", "aB.txt", "Ab.txt", "ab.txt", "z.txt", "m.txt"});
  Files("old", {"AB.txt", "ab.TXT", "a_b.TXT", "b.txt", "M.txt"});
  ASSERT_EQ(AllLikeNamed().status, PairingStatus::kReady);
  EXPECT_EQ(inputs_.NewPairNames, (Names{"a_b.txt", "ab.txt", "m.txt"}));
  EXPECT_EQ(inputs_.OldPairNames, (Names{"a_b.TXT", "ab.TXT", "M.txt"}));
  EXPECT_EQ(inputs_.OldDirFiles, (Names{"a_b.txt", "ab.txt", "AB.txt", "b.txt", "m.txt"}));
  // Of six new names three are paired, which leaves "aB.txt", "Ab.txt" and "z.txt". Of five old
  // names "AB.txt" and "b.txt" are left. The recursive call below writes to the same inputs_
  // without a reset and must replace these lists, not add to them.
  EXPECT_EQ(inputs_.UnpairedNewCount, 3);
  EXPECT_EQ(inputs_.UnpairedOldCount, 2);
  // The walk with subdirectories sorts each level itself: the same pairs, the same shadows.
  ASSERT_EQ(BuildRecursiveLikeNamedPairs(env_, "new", "old", kDefaultMask, &inputs_).status,
            PairingStatus::kReady);
  EXPECT_EQ(inputs_.NewPairNames, (Names{"a_b.txt", "ab.txt", "m.txt"}));
  EXPECT_EQ(inputs_.OldPairNames, (Names{"a_b.TXT", "ab.TXT", "M.txt"}));
  EXPECT_EQ(inputs_.UnpairedNewCount, 3);
  EXPECT_EQ(inputs_.UnpairedOldCount, 2);
}

TEST_F(PairingTest, PairsFollowTheOldDirectorysSortedOrder) {
  Files("new", {"c.txt", "A.txt", "b.txt"});
  Files("old", {"B.TXT", "c.txt", "a.txt", "d.txt"});
  // The files were added unsorted on both sides. Sorted and folded, the old side reads a, b, c, d;
  // the pairs follow that order, and "d.txt" drops out for want of a partner.
  ASSERT_EQ(AllLikeNamed().status, PairingStatus::kReady);
  EXPECT_EQ(inputs_.NewPairNames, (Names{"A.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(inputs_.OldPairNames, (Names{"a.txt", "B.TXT", "c.txt"}));
}

// Three levels, with files and subdirectories of one side only at each level, a file facing a
// directory of the same name, names that differ in case and a link to a directory.
TEST_F(PairingTest, RecursivePairsLikeNamedFilesOfLikeNamedSubdirectories) {
  Files("new", {"a.txt", "B.txt", "newonly.txt"});
  env_.AddSubdir("new", "Sub");
  // Directories that one side alone has are entries in their parent and nothing more; listing them
  // would give ENOENT. They are expected as one unpaired name each, without a look inside.
  env_.AddSubdir("new", "onlydirN");
  env_.AddSubdir("new", "c");
  // The link faces a real directory of the same name on the old side. It is not followed and does
  // not appear in the new list, so the old "link" stands there as unpaired.
  env_.AddDirLink("new", "link");
  Files("new/Sub", {"x.txt", "n1.txt"});
  env_.AddSubdir("new/Sub", "Deep");
  env_.AddSubdir("new/Sub", "subn");
  Files("new/Sub/Deep", {"low.txt", "nn.txt"});
  env_.AddSubdir("new/Sub/Deep", "onlyn");
  Files("old", {"a.txt", "b.txt", "oldonly.txt", "c"});
  env_.AddSubdir("old", "sub");
  env_.AddSubdir("old", "onlydirO");
  env_.AddSubdir("old", "link");
  Files("old/sub", {"X.TXT", "o1.txt"});
  env_.AddSubdir("old/sub", "deep");
  Files("old/sub/deep", {"low.txt", "oo.txt"});
  env_.AddSubdir("old/sub/deep", "onlyo");
  env_.AddDir("old/link");

  // The directories are listed on one thread or on several: the same lists.
  for (int jobs : {1, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    // The reset keeps the pass with four jobs from succeeding on lists left by the pass with one.
    inputs_ = RunInputs{};
    PairingResult result =
        BuildRecursiveLikeNamedPairs(env_, "new", "old", kDefaultMask, &inputs_, {}, jobs);
    ASSERT_EQ(result.status, PairingStatus::kReady);
    // Order goes by the folded relative path, so "sub/deep/low.txt" comes before "sub/x.txt". Each
    // side keeps the real case of every part of the path, here "Sub/Deep" against "sub/deep".
    EXPECT_EQ(inputs_.NewPairNames, (Names{"a.txt", "B.txt", "Sub/Deep/low.txt", "Sub/x.txt"}));
    EXPECT_EQ(inputs_.OldPairNames, (Names{"a.txt", "b.txt", "sub/deep/low.txt", "sub/X.TXT"}));
    // The directory "c" faces an old file "c" and gets a slash at its end, which keeps the two
    // names apart. Other one-sided directories, such as "onlydirn", get none.
    EXPECT_EQ(inputs_.NewDirFiles,
              (Names{"a.txt", "b.txt", "c/", "newonly.txt", "onlydirn", "sub/deep/low.txt",
                     "sub/deep/nn.txt", "sub/deep/onlyn", "sub/n1.txt", "sub/subn", "sub/x.txt"}));
    EXPECT_EQ(inputs_.OldDirFiles,
              (Names{"a.txt", "b.txt", "c", "link", "oldonly.txt", "onlydiro", "sub/deep/low.txt",
                     "sub/deep/onlyo", "sub/deep/oo.txt", "sub/o1.txt", "sub/x.txt"}));
    // Both sides list eleven names, four of them paired, which leaves seven. A one-sided directory
    // counts as one.
    EXPECT_EQ(inputs_.UnpairedNewCount, 7);
    EXPECT_EQ(inputs_.UnpairedOldCount, 7);
    EXPECT_TRUE(inputs_.AllLikeNamedRun);
  }

  Files("empty-new", {"one.txt"});
  Files("empty-old", {"two.txt"});
  PairingResult result =
      BuildRecursiveLikeNamedPairs(env_, "empty-new", "empty-old", kDefaultMask, &inputs_);
  EXPECT_EQ(result.status, PairingStatus::kRefused);
  EXPECT_EQ(result.messages.at(0),
            "No paired (same name) new/old filenames are found.\r\nSelect another directory pair.");
}

// Files and subdirectories equal but for case: the all-lower-case one takes part, the others
// are listed in their real case and looked into by nobody.
TEST_F(PairingTest, RecursiveShadowsNamesEqualButForCase) {
  Files("new", {"Dup.txt", "dup.txt"});
  env_.AddSubdir("new", "D");
  env_.AddSubdir("new", "d");
  Files("new/D", {"f.txt"});
  Files("new/d", {"g.txt"});
  Files("old", {"DUP.TXT"});
  env_.AddSubdir("old", "D");
  Files("old/D", {"F.txt"});

  PairingResult result = BuildRecursiveLikeNamedPairs(env_, "new", "old", kDefaultMask, &inputs_);
  ASSERT_EQ(result.status, PairingStatus::kReady);
  EXPECT_EQ(inputs_.NewPairNames, (Names{"dup.txt"}));
  EXPECT_EQ(inputs_.OldPairNames, (Names{"DUP.TXT"}));
  // "D" loses to "d" and is kept as a single entry in its real case; its "f.txt" appears nowhere.
  // The old "D" is therefore matched with the new "d", and the old "F.txt" finds no partner there,
  // although "new/D" holds an "f.txt".
  EXPECT_EQ(inputs_.NewDirFiles, (Names{"D", "d/g.txt", "dup.txt", "Dup.txt"}));
  EXPECT_EQ(inputs_.OldDirFiles, (Names{"d/f.txt", "dup.txt"}));
  // The three are "D", "d/g.txt" and "Dup.txt"; the one on the old side is "d/f.txt".
  EXPECT_EQ(inputs_.UnpairedNewCount, 3);
  EXPECT_EQ(inputs_.UnpairedOldCount, 1);
}

// Entries that are no files take part in nothing and are kept with their reasons, in sorted
// order, when the mask takes them; a file of one side keeps its real name for the unified
// diff. The run with subdirectories keeps those of every level by their relative names.
TEST_F(PairingTest, EntriesThatAreNoFilesAreKeptWithTheirReasons) {
  Files("new", {"a.txt", "ReadMe.TXT"});
  env_.AddSpecial("new", "pipe", "is a FIFO");
  env_.AddSpecial("new", "Dangling", "is a dangling symbolic link");
  // No pattern of the mask below takes "pipe.c", so it must not show up among the entries left
  // out.
  env_.AddSpecial("new", "pipe.c", "is a FIFO");
  Files("old", {"a.txt", "pipe", "Old.Only"});
  env_.AddSpecial("old", "sock", "is a socket");
  env_.AddSubdir("new", "Sub");
  env_.AddSubdir("old", "sub");
  Files("new/Sub", {"Q.txt", "Extra.TXT"});
  env_.AddSpecial("new/Sub", "loop", "too many levels of symbolic links");
  Files("old/sub", {"q.TXT"});
  // Left-out names keep their real case but are sorted folded, so "Dangling" comes before "pipe".
  // The last member is false for these entries and true for a directory whose listing failed.
  const std::vector<LeftOutEntry> newTop = {{"Dangling", "is a dangling symbolic link", false},
                                            {"pipe", "is a FIFO", false}};
  for (const bool recursive : {false, true}) {
    SCOPED_TRACE(recursive ? "with subdirectories" : "one level");
    const char* mask = "*.txt;*.only;pipe;dangling;sock;loop";
    PairingResult result =
        recursive ? BuildRecursiveLikeNamedPairs(env_, "new", "old", mask, &inputs_, {}, 4)
                  : BuildAllLikeNamedPairs(env_, "new", "old", mask, &inputs_);
    ASSERT_EQ(result.status, PairingStatus::kReady);
    // Entries that are no files are no listing failure: the run stays ready and reports no
    // trouble.
    EXPECT_FALSE(result.listingFailed);
    std::vector<LeftOutEntry> newLeftOut = newTop;
    if (recursive) newLeftOut.push_back({"Sub/loop", "too many levels of symbolic links", false});
    EXPECT_EQ(inputs_.NewLeftOut, newLeftOut);
    EXPECT_EQ(inputs_.OldLeftOut, (std::vector<LeftOutEntry>{{"sock", "is a socket", false}}));
    // The regular file facing a FIFO has no partner.
    EXPECT_EQ(inputs_.UnpairedOldCount, 2);
    using RealNames = std::map<std::string, std::string>;
    // The map holds unpaired files whose real name differs from the folded one. "a.txt" is paired
    // and so absent; the old "pipe" is unpaired, but its two names are equal, so it is absent as
    // well.
    RealNames newReals = {{"readme.txt", "ReadMe.TXT"}};
    if (recursive) newReals["sub/extra.txt"] = "Sub/Extra.TXT";
    EXPECT_EQ(inputs_.NewRealNames, newReals);
    EXPECT_EQ(inputs_.OldRealNames, (RealNames{{"old.only", "Old.Only"}}));
  }
}

// A subdirectory one side cannot list is left out with what both sides hold there: whether the
// other side's files have partners cannot be told. The run goes on with the other pairs.
TEST_F(PairingTest, RecursiveSubdirectoryThatCannotBeListedIsLeftOutWithBothSides) {
  Files("new", {"a.txt"});
  Files("old", {"a.txt"});
  env_.AddSubdir("new", "Locked");
  env_.AddSubdir("old", "locked");
  env_.DenyListing("new/Locked", EACCES);
  Files("old/locked", {"x.txt", "y.txt"});
  env_.AddSubdir("old/locked", "deeper");
  Files("old/locked/deeper", {"z.txt"});
  for (int jobs : {1, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    PairingResult result =
        BuildRecursiveLikeNamedPairs(env_, "new", "old", kDefaultMask, &inputs_, {}, jobs);
    ASSERT_EQ(result.status, PairingStatus::kReady);
    // Status and listingFailed are independent: the pair "a.txt" makes the run ready, and the flag
    // still tells of the directory that was not listed.
    EXPECT_TRUE(result.listingFailed);
    EXPECT_EQ(inputs_.NewLeftOut,
              (std::vector<LeftOutEntry>{{"Locked", "Permission denied", true}}));
    EXPECT_TRUE(inputs_.OldLeftOut.empty());
    EXPECT_EQ(inputs_.NewPairNames, (Names{"a.txt"}));
    // "x.txt", "y.txt" and "deeper" could be listed on the old side, yet they are neither named
    // nor counted as unpaired, because the new side is unknown.
    EXPECT_EQ(inputs_.OldDirFiles, (Names{"a.txt"}));
    EXPECT_EQ(inputs_.UnpairedOldCount, 0);
  }
  SCOPED_TRACE("nothing else to pair: refused, and still trouble");
  Files("new2", {"b.txt"});
  Files("old2", {"a.txt"});
  env_.AddSubdir("new2", "s");
  env_.AddSubdir("old2", "s");
  // "s" is the only name both sides share. Once it cannot be listed no pair is left, so the run is
  // refused, and the failure must still be reported beside the refusal.
  env_.DenyListing("old2/s", EIO);
  PairingResult result = BuildRecursiveLikeNamedPairs(env_, "new2", "old2", kDefaultMask, &inputs_);
  EXPECT_EQ(result.status, PairingStatus::kRefused);
  EXPECT_TRUE(result.listingFailed);
  EXPECT_EQ(inputs_.OldLeftOut, (std::vector<LeftOutEntry>{{"s", "Input/output error", true}}));
}

// An input directory that cannot be listed refuses every directory type's listing with the
// system's error text, as trouble.
TEST_F(PairingTest, InputDirectoryThatCannotBeListedIsRefused) {
  Files("new", {"a.txt"});
  Files("old", {"a.txt"});
  // "old" still exists, so the refusal has to come from the listing and not from the check for an
  // invalid directory name.
  env_.DenyListing("old", EACCES);
  DirFileList newFiles, oldFiles;
  // The four calls run one after the other while the array is filled. The expected text and focus
  // are the same for all of them, so one loop can check them.
  const PairingResult results[] = {
      BuildAllLikeNamedPairs(env_, "new", "old", kDefaultMask, &inputs_),
      BuildRecursiveLikeNamedPairs(env_, "new", "old", kDefaultMask, &inputs_),
      ListLikeNamedForSelection(env_, "new", "old", false, &inputs_),
      ListPairSelectionFiles(env_, "new", "old", "*.*", "*.*", false, &newFiles, &oldFiles)};
  for (const PairingResult& result : results) {
    EXPECT_EQ(result.status, PairingStatus::kRefused);
    EXPECT_TRUE(result.listingFailed);
    EXPECT_EQ(result.messages,
              (Names{"Error \"Permission denied\" while trying to list Old Input File Directory. "
                     "\"old\"."}));
    EXPECT_EQ(result.focus, InputFocus::kOldInput);
  }
}

TEST_F(PairingTest, AllLikeNamedShowsProgressEverySixtyOldNames) {
  env_.AddDir("new");
  env_.AddDir("old");
  // One common name is enough for a ready result; the other 129 old names only drive the progress
  // count.
  env_.AddFile("new", "f000.txt");
  for (int i = 0; i < 130; ++i) {
    char name[16];
    // Three digits with leading zeros make the sorted order of the names equal to their numbers,
    // from f000 to f129.
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    env_.AddFile("old", name);
  }
  ASSERT_EQ(AllLikeNamed().status, PairingStatus::kReady);
  // The number shown counts from 0, so the 60th name reports 59 and the 120th reports 119. The ten
  // names after that reach no further step and give no text.
  EXPECT_EQ(statuses_, (Names{"Proc Directories - Old Dir Num = 59 of (130).",
                              "Proc Directories - Old Dir Num = 119 of (130)."}));
}

TEST_F(PairingTest, AllLikeNamedRefusals) {
  Files("new", {"a.txt"});
  Files("old", {"b.txt"});
  // "b.c" shares only its stem with the old "b.txt". Names must agree with their extension, so the
  // last row still finds no pair.
  env_.AddFile("new", "b.c");
  struct Case {
    const char* newDir;
    const char* oldDir;
    const char* mask;
    const char* message;
  } cases[] = {
      {"nope", "old", "*.*", "Invalid New Input File Directory Name specified."},
      {"new", "nope", "*.*", "Invalid Old Input File Directory Name specified."},
      {"new", "old", "*.*",
       "No paired (same name) new/old filenames are found.\r\nSelect another directory pair."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PairingResult result = BuildAllLikeNamedPairs(env_, c.newDir, c.oldDir, c.mask, &inputs_);
    EXPECT_EQ(result.status, PairingStatus::kRefused);
    EXPECT_EQ(result.messages, Names{c.message});
  }
}

TEST_F(PairingTest, StartChecksGiveTheSystemsTexts) {
  Files("new", {"a.txt"});
  Files("old", {"a.txt"});
  const std::string type2 = kCompareTypeItems[1];
  // Type 1 with two directories gets a text of its own, while one file with one directory, or with
  // a missing file, gets the general text about invalid names. Two full file names under type 2
  // are no refusal but a question, answered by going on as type 1 or stopping.
  struct Case {
    int type;
    const char* newInput;
    const char* oldInput;
    PairingStatus status;
    std::string message;
  } cases[] = {
      {2, "new/a.txt", "old/a.txt", PairingStatus::kAsk,
       "Compare type \"" + type2 +
           "\" is not valid with two full file names. Do you want the \"Compare type\" to be "
           "changed to: \"1. New and Old Files Specified\" -- Yes (Continue with File Compare of "
           "two files) or No (Stop the Compare)?"},
      {1, "new", "old", PairingStatus::kRefused,
       "Compare type \"1. New and Old Files Specified\" must specify two valid full file names "
       "but. you have specified only directory names. Either change the \"Compare Type\" for a "
       "directory compare or use the \"Select File\" Tab to help select valid File Names."},
      {1, "new/a.txt", "old", PairingStatus::kRefused,
       "The specified New and/or Old file names are invalid file names."},
      {1, "new/a.txt", "old/gone.txt", PairingStatus::kRefused,
       "The specified New and/or Old file names are invalid file names."},
      {3, "new", "old/a.txt", PairingStatus::kRefused,
       "The specified Compare type \"3. Select from 1 Like-Name File List ...\" requires a "
       "directory path name without the file name extension. Use the Select Dir Tab to select a "
       "valid Dir Name."},
      {4, "new", "gone", PairingStatus::kRefused,
       "Invalid New and/or Old Directory names specified Use the Select Dir Tab to select a "
       "valid Dir Name."},
      {1, "new/a.txt", "old/a.txt", PairingStatus::kReady, ""},
      {4, "new", "old", PairingStatus::kReady, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newInput) + " " + c.oldInput);
    PairingResult result = Check(c.type, c.newInput, c.oldInput);
    EXPECT_EQ(result.status, c.status);
    // A ready result is checked by its compare type. The empty message of those rows is only a
    // filler, since Names{""} would be a list of one empty text and not an empty list.
    if (c.status == PairingStatus::kReady) {
      EXPECT_EQ(result.compareType, c.type);
    } else {
      EXPECT_EQ(result.messages, Names{c.message});
    }
  }
}

TEST_F(PairingTest, CompareTypeTextIsExactOrRefused) {
  Files("new", {"a.txt"});
  Files("old", {"a.txt"});
  // With no compare type chosen the check is idle, which is kept apart from a refusal. The text
  // below differs from an item in case and is refused.
  EXPECT_EQ(CheckStartInputs(env_, "", "new", "old").status, PairingStatus::kIdle);
  PairingResult result =
      CheckStartInputs(env_, "2. all like-name files from input dirs", "new", "old");
  EXPECT_EQ(result.status, PairingStatus::kRefused);
  EXPECT_EQ(result.messages,
            Names{"Invalid \"Compare Type\". Reselect again from the \"Compare Type\" ComboBox."});
}

TEST_F(PairingTest, FilePairKeepsCaseAndSplitsTheDirectory) {
  Files("new", {"Main.C"});
  // A path without a slash has no directory to look it up in, so the fake tree must hold it as a
  // loose file.
  env_.AddLooseFile("old.c");
  ASSERT_EQ(StartFilePair(env_, "new/Main.C", "old.c", &inputs_).status, PairingStatus::kReady);
  // The directory keeps its slash here, whereas the run over like-named files stores "new" as it
  // was given. A bare file name gives an empty directory. In both cases directory and name joined
  // together give the path back.
  EXPECT_EQ(inputs_.NewInputDir, "new/");
  EXPECT_EQ(inputs_.OldInputDir, "");
  EXPECT_EQ(inputs_.NewPairNames, Names{"Main.C"});
  EXPECT_EQ(inputs_.OldPairNames, Names{"old.c"});
  // Outside a like-named run the display name is left as it is, capitals included.
  EXPECT_EQ(PairDisplayName(inputs_, "Main.C"), "Main.C");

  PairingResult result = StartFilePair(env_, "new/gone", "old.c", &inputs_);
  EXPECT_EQ(result.messages, Names{"Invalid Full New Input File Name specified."});
  EXPECT_EQ(result.focus, InputFocus::kNewInput);
  // "old.c" is a valid file for the new side, so the check goes on to the old side. "new" exists
  // there only as a directory, which is no file name, and the focus moves to the old input.
  result = StartFilePair(env_, "old.c", "new", &inputs_);
  EXPECT_EQ(result.messages, Names{"Invalid Full Old Input File Name specified."});
  EXPECT_EQ(result.focus, InputFocus::kOldInput);
}

TEST(NameLessTest, FoldedBytesFirstThenLowerCaseFirst) {
  // The plain reading: both names lower-cased whole, compared, and names equal but for case
  // ordered by their bytes, larger first.
  auto reference = [](const std::string& a, const std::string& b) {
    const std::string la = LowerName(a), lb = LowerName(b);
    // Lower-case letters have the larger byte values in ASCII, so "larger first" puts "ab" before
    // "aB" and "aB" before "Ab".
    return la != lb ? la < lb : a > b;
  };
  // Short names, names that share a start of more than eight bytes and differ after it in
  // case or in letters, and bytes above ASCII that no folding touches.
  const Names names{"",
                    "a",
                    "A",
                    "ab",
                    "aB",
                    "a_b",
                    "a[",
                    "b",
                    "src/lib/Core/x.h",
                    "src/lib/core/x.h",
                    "src/lib/core/X.h",
                    "src/lib/core/y.h",
                    "src/lib/corex",
                    "src/lib/Core",
                    "src/lib/core/x.hH",
                    "src/lib/core/x.hh",
                    "\xe4.txt",
                    "\xc4.txt",
                    "z"};
  // Each name is compared with each one in both orders and also with itself. For equal names the
  // answer must be false, as sorting needs a strict order.
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      SCOPED_TRACE(a + " | " + b);
      EXPECT_EQ(NameLess(a, b), reference(a, b));
    }
  }
}

TEST(SortByExtensionTest, ExtensionFirstThenNameNoExtensionFirst) {
  Names names{"b.txt", "a.pas", "c", "d.pas"};
  SortByExtension(&names);
  // "c" has no extension and comes first. ".pas" comes before ".txt", and within ".pas" the names
  // decide, so "a.pas" precedes "d.pas".
  EXPECT_EQ(names, (Names{"c", "a.pas", "d.pas", "b.txt"}));
  names = {"Z.C", "a.b.c", "y.TXT", "x.txt", "b.c"};
  SortByExtension(&names);
  // Only the part after the last dot is the extension, so "a.b.c" sorts with the "c" files. Case
  // plays no part: "Z.C" follows "b.c", and "x.txt" comes before "y.TXT".
  EXPECT_EQ(names, (Names{"a.b.c", "b.c", "Z.C", "x.txt", "y.TXT"}));
}

// A piece counts only when a ";" closes it. Whole pieces are taken out of the saved text, and what
// follows the last ";" stays there: "a.txt;tail" gives one piece and leaves "tail". Empty pieces
// are kept, so ";;" gives two.
TEST(SavedSelectionTest, LikeNamedPiecesAreLowerCasedAndTheTailStays) {
  struct Case {
    const char* saved;
    Names pieces;
    const char* rest;
  } cases[] = {
      {"A.TXT;b.txt;", {"a.txt", "b.txt"}, ""},
      {"a.txt;tail", {"a.txt"}, "tail"},
      {"", {}, ""},
      {";;", {"", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    std::string saved = c.saved;
    EXPECT_EQ(TakeSavedLikeNamedSelection(&saved), c.pieces);
    EXPECT_EQ(saved, c.rest);
  }
}

TEST(SavedSelectionTest, PairEntriesSplitAtTheFirstColon) {
  std::string saved = "a.txt : b.txt;new.c : old.c;no colon;:x;rest";
  std::vector<NamePair> pairs = TakeSavedPairSelection(&saved);
  // Four entries are closed by ";" and three pairs come back, one of them with two empty names.
  // The blanks around the colon belong to neither name.
  EXPECT_EQ(pairs, (std::vector<NamePair>{{"a.txt", "b.txt"}, {"new.c", "old.c"}, {"", ""}}));
  EXPECT_EQ(saved, "rest");
  // Writing a pair puts the blanks around the colon again, so the text has the form that was read.
  EXPECT_EQ(PairEntryText(pairs[1]), "new.c : old.c");
}

TEST_F(PairingTest, SavedLikeNamedSelectionDropsVanishedNames) {
  Names selected{"a.txt", "gone.txt", "c.txt"};
  Names available{"a.txt", "b.txt", "c.txt"};
  // Both lists change: a chosen name that is not available is dropped, and one that is available
  // moves out of the available list. No name is then in both lists.
  ReconcileLikeNamedSelection(&selected, &available);
  EXPECT_EQ(selected, (Names{"a.txt", "c.txt"}));
  EXPECT_EQ(available, Names{"b.txt"});
}

TEST_F(PairingTest, LikeNamedSelectionTakesTheChosenCommonNamesInOrder) {
  Files("new", {"B.txt", "a.txt", "c.txt", "n.c"});
  Files("old", {"a.txt", "b.TXT", "c.txt", "n.c"});
  // The choice is matched without regard to case, and the pairs come in sorted order, not in the
  // order chosen. "n.c" is common to both sides but fails the mask, and the second "b.txt" adds no
  // second pair.
  PairingResult result = StartLikeNamedSelection(env_, "new", "old", "*.txt",
                                                 {"C.TXT", "b.txt", "n.c", "b.txt"}, &inputs_);
  ASSERT_EQ(result.status, PairingStatus::kReady);
  EXPECT_EQ(inputs_.NewPairNames, (Names{"B.txt", "c.txt"}));
  EXPECT_EQ(inputs_.OldPairNames, (Names{"b.TXT", "c.txt"}));
  EXPECT_EQ(inputs_.LikeNamedDialogOpen, 1);
  EXPECT_EQ(inputs_.CompareType, 3);

  // "n.h" is not among the common names. The directories do have pairs, so the text speaks of the
  // selection and not of the directories.
  result = StartLikeNamedSelection(env_, "new", "old", "*.*", {"n.h"}, &inputs_);
  EXPECT_EQ(result.messages,
            Names{"No paired filenames have been selected.\r\nHighlight one or more Like Named "
                  "Paired File and repeat."});
}

TEST_F(PairingTest, LikeNamedSelectionWithoutCommonNamesShowsTwoMessages) {
  Files("new", {"a.txt"});
  Files("old", {"b.txt"});
  PairingResult result = StartLikeNamedSelection(env_, "new", "old", "*.*", {"a.txt"}, &inputs_);
  EXPECT_EQ(result.status, PairingStatus::kRefused);
  EXPECT_EQ(result.messages,
            (Names{"No paired (same name) new/old filenames are found.\rSelect another directory "
                   "pair.",
                   "New and Old Input File Directories have no common named files. \r Respecify "
                   "Directories or use a different filter mask."}));
  EXPECT_EQ(result.focus, InputFocus::kNewInput);
  // A mask that leaves nothing common gives only the second message.
  Files("new2", {"a.txt"});
  Files("old2", {"a.txt"});
  result = StartLikeNamedSelection(env_, "new2", "old2", "*.c", {"a.txt"}, &inputs_);
  // The directories themselves share "a.txt" this time, so the text about missing pairs does not
  // appear.
  EXPECT_EQ(result.messages.size(), 1u);
}

TEST_F(PairingTest, LaterPassesNameTheFilterMaskInTheirMessages) {
  Files("new", {"a.txt"});
  Files("old", {"b.txt"});
  const char* noPairs =
      "No paired (same name) new/old filenames are found.\rSelect another directory pair";
  EXPECT_EQ(ListLikeNamedForSelection(env_, "new", "old", false, &inputs_).messages,
            Names{std::string(noPairs) + "."});
  // The flag marks a later pass, in which a mask may be the cause. The same text then ends with
  // the advice to use another one.
  EXPECT_EQ(ListLikeNamedForSelection(env_, "new", "old", true, &inputs_).messages,
            Names{std::string(noPairs) + " or use a different file filter mask."});
  DirFileList newFiles, oldFiles;
  // Only the new mask leaves nothing, so the message names the new directory; the old side would
  // have had "b.txt".
  EXPECT_EQ(
      ListPairSelectionFiles(env_, "new", "old", "*.c", "*.*", true, &newFiles, &oldFiles).messages,
      Names{"New Input File Directory has no files to compare. \r Respecify the New Directory Name "
            "or use a different filter mask."});
}

TEST_F(PairingTest, DialogStartsSkipNamesThatAreNoLongerListed) {
  Files("new", {"A.txt", "b.txt"});
  Files("old", {"a.txt", "c.txt"});
  LikeNamedList list;
  // The return value is the number of common names: only "a.txt", since "b.txt" exists on the new
  // side alone.
  ASSERT_EQ(FillLikeNamedList(env_, "new", "old", "*.*", false, &list), 1);
  AddLikeNamedPairs(list, {"a.txt", "b.txt"}, &inputs_);
  EXPECT_EQ(inputs_.NewPairNames, Names{"A.txt"});
  EXPECT_EQ(inputs_.OldPairNames, Names{"a.txt"});
  // Starting afresh lets the checks below see the pairs of the second function alone.
  inputs_ = RunInputs{};
  // A pair is dropped as a whole when one of its names is not listed: "b.txt" is listed, but its
  // partner "gone.txt" is not. The second pair shows that the two names need not be alike.
  AddListedPairs(list.newFiles, list.oldFiles, {{"b.txt", "gone.txt"}, {"b.txt", "a.txt"}},
                 &inputs_);
  EXPECT_EQ(inputs_.NewPairNames, Names{"b.txt"});
  EXPECT_EQ(inputs_.OldPairNames, Names{"a.txt"});
}

TEST_F(PairingTest, PairSelectionMapsToRealNamesAndSkipsUnlisted) {
  Files("new", {"One.txt", "two.txt"});
  Files("old", {"ONE.TXT", "three.txt"});
  PairingResult result = StartPairSelection(
      env_, "new", "old", "*.*", "*.*",
      {{"one.txt", "three.txt"}, {"gone.txt", "one.txt"}, {"two.txt", "one.txt"}}, &inputs_);
  ASSERT_EQ(result.status, PairingStatus::kReady);
  // Equal positions in the two lists form a pair: "One.txt" goes with "three.txt" and "two.txt"
  // with "ONE.TXT". The pair with "gone.txt" leaves no gap in either list.
  EXPECT_EQ(inputs_.NewPairNames, (Names{"One.txt", "two.txt"}));
  EXPECT_EQ(inputs_.OldPairNames, (Names{"three.txt", "ONE.TXT"}));
  EXPECT_EQ(inputs_.PairDialogOpen, 1);
}

TEST_F(PairingTest, PairSelectionRefusals) {
  Files("new", {"a.txt"});
  Files("old", {"b.c"});
  // The directory exists, so it passes the check of its name and is refused only for having no
  // files.
  env_.AddDir("empty");
  const std::string noPairs =
      "No paired filenames have been selected.\r\nHighlight one or more Like Named Paired "
      "Files,\r\n and \"Select New-Old Pair\" button to transfer components to \"Selected List\".";
  // In the last row both names exist, but each on the other side. No pair can be made of them, so
  // the message is the same as for an empty selection.
  struct Case {
    const char* newDir;
    const char* oldDir;
    const char* oldMask;
    std::vector<NamePair> pairs;
    std::string message;
  } cases[] = {
      {"gone", "old", "*.*", {{"a.txt", "b.c"}}, "Invalid New Input File Directory specified."},
      {"new", "gone", "*.*", {{"a.txt", "b.c"}}, "Invalid Old Input File Directory specified."},
      {"empty",
       "old",
       "*.*",
       {{"a.txt", "b.c"}},
       "New Input File Directory has no files to compare. \r Respecify the New Directory Name."},
      {"new",
       "old",
       "*.txt",
       {{"a.txt", "b.c"}},
       "Old Input File Directory has no files to compare. \r Respecify the Old Directory Name."},
      {"new", "old", "*.*", {}, noPairs},
      {"new", "old", "*.*", {{"b.c", "a.txt"}}, noPairs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PairingResult result =
        StartPairSelection(env_, c.newDir, c.oldDir, "*.*", c.oldMask, c.pairs, &inputs_);
    EXPECT_EQ(result.status, PairingStatus::kRefused);
    EXPECT_EQ(result.messages, Names{c.message});
  }
}

}  // namespace
}  // namespace trelmox
