// trelmox-cli --format unified against the real tools: GNU patch must turn the old file(s) into
// the new ones byte for byte, git apply must accept the patch, and for single insertions and
// deletions the hunks must be diff -u's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/read_all.h"

namespace trelmox {
namespace {

namespace fs = std::filesystem;

// Lines "line 1" .. "line n", each ending in eol.
std::string Numbered(int n, const std::string& eol = "\n", const std::string& stem = "line ") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += stem + std::to_string(i) + eol;
  return text;
}

// The patch without its file headers ("diff", "---", "+++" lines): the hunks and the other
// lines as they come.
std::string Hunks(const std::string& patch) {
  std::istringstream in(patch);
  std::string line, hunks;
  while (std::getline(in, line))
    if (line.rfind("diff ", 0) != 0 && line.rfind("--- ", 0) != 0 && line.rfind("+++ ", 0) != 0)
      hunks += line + "\n";
  return hunks;
}

class UnifiedDiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trelmox-unified-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name, const std::string& bytes) {
    fs::path path = root_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs a shell command in the scratch directory; gives its exit status.
  int Shell(const std::string& command) {
    const std::string line = "cd '" + root_.string() + "' && " + command;
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }

  // trelmox-cli --format unified on NEW and OLD (relative to the scratch directory), the patch
  // into p.diff; gives the exit status.
  int Unified(const std::string& args) {
    return Shell(std::string("TZ=UTC LC_ALL=C '") + TRELMOX_CLI_PATH + "' --format unified -q " +
                 args + " > p.diff 2> err.txt");
  }

  std::string Patch() { return ReadAll(root_ / "p.diff"); }

  // The two files a/NAME (old) and b/NAME (new) as a type 1 pair: patch -p1 on a copy of the old
  // file gives the new one, and git apply --check takes the patch.
  void ExpectFileRoundTrip(const std::string& oldBytes, const std::string& newBytes,
                           const std::string& options = "") {
    fs::remove_all(root_ / "a");
    fs::remove_all(root_ / "b");
    fs::remove_all(root_ / "work");
    Write("a/f.txt", oldBytes);
    Write("b/f.txt", newBytes);
    const int status = Unified(options + " b/f.txt a/f.txt");
    EXPECT_EQ(status, oldBytes == newBytes ? 0 : 1) << ReadAll(root_ / "err.txt");
    if (oldBytes == newBytes) {
      EXPECT_EQ(Patch(), "");
      return;
    }
    Write("work/f.txt", oldBytes);
    EXPECT_EQ(Shell("patch -s --binary -p1 -d work -i ../p.diff"), 0) << Patch();
    EXPECT_EQ(ReadAll(root_ / "work/f.txt"), newBytes) << Patch();
    Write("git/f.txt", oldBytes);
    // git takes hunks without context only when told to.
    const bool noContext = options.find("-U 0") != std::string::npos;
    EXPECT_EQ(Shell(std::string("cd git && git apply --check ") +
                    (noContext ? "--unidiff-zero " : "") + "../p.diff"),
              0)
        << Patch();
  }

  // The hunks of our patch and of diff -u for the same two files.
  void ExpectHunksOfDiff(const std::string& oldBytes, const std::string& newBytes, int context) {
    Write("a/f.txt", oldBytes);
    Write("b/f.txt", newBytes);
    Unified("-U " + std::to_string(context) + " b/f.txt a/f.txt");
    Shell("diff -U " + std::to_string(context) + " a/f.txt b/f.txt > gnu.diff");
    EXPECT_EQ(Hunks(Patch()), Hunks(ReadAll(root_ / "gnu.diff")));
  }

  fs::path root_;
};

struct FileCase {
  const char* what;
  std::string oldBytes, newBytes;
  const char* options;
};

TEST_F(UnifiedDiffTest, PatchTurnsTheOldFileIntoTheNewOne) {
  const std::string lines = Numbered(12);
  const std::string longLine = std::string(5000, 'x') + "\n";
  std::string hugeLine;
  for (int k = 0; hugeLine.size() < 3000000; ++k) hugeLine += k % 7 == 0 ? "ab\rc " : "word ";
  hugeLine += "\n";
  const FileCase cases[] = {
      {"identical", lines, lines, ""},
      {"one line changed", lines, Numbered(5) + "changed\n" + lines.substr(42), ""},
      {"new file without a final line feed", lines, lines.substr(0, lines.size() - 1), ""},
      {"old file without a final line feed", "a\nb", "a\nb\nc\n", ""},
      {"both without a final line feed, last line changed", "a\nb\nc", "a\nb\nd", ""},
      {"CRLF lines, one changed", Numbered(8, "\r\n"),
       Numbered(3, "\r\n") + "x\r\n" + Numbered(8, "\r\n").substr(30), ""},
      {"line ends changed from LF to CRLF", lines, Numbered(12, "\r\n"), ""},
      {"CR alone ends lines", "a\rb\rc\r", "a\rb\rX\rc\r", ""},
      {"empty old file", "", lines, ""},
      {"empty new file", lines, "", ""},
      {"a line longer than 2048 bytes", "a\n" + longLine + "b\n", "a\n" + longLine + "c\n", ""},
      {"the long line itself changed", longLine, std::string(4000, 'x') + "y\n", ""},
      {"inner blanks moved (reformatted)", "be ta\nx\n", "bet a\nx\n", ""},
      {"trailing blanks added", "alpha\nbeta\n", "alpha   \nbeta\n", ""},
      {"tab against blank", "a\tb\nc\n", "a b\nc\n", ""},
      // Equal stretches are compared whole; the pair that differs inside one is found in it.
      {"tab against blank amid equal lines", lines + "a\tb\n" + lines, lines + "a b\n" + lines, ""},
      {"character 26 ends the text",
       "a\nb\x1a"
       "c\nd\n",
       "a\nb\x1a"
       "x\nd\ne\n",
       ""},
      {"character 26 as text under Ieof",
       "a\nb\x1a"
       "c\n",
       "a\nb\x1a"
       "x\n",
       "-o Ieof"},
      {"moved lines under Fmvl", Numbered(10), "line 9\n" + Numbered(8) + "line 10\n", "-o Fmvl"},
      {"Delta listing", lines, "top\n" + lines + "end\n", "-l Delta"},
      {"no context", lines, "top\n" + lines.substr(7), "-U 0"},
      // More than a megabyte of changes goes through a temporary file.
      {"a hunk larger than memory holds", Numbered(60000, "\n", "old "),
       Numbered(60000, "\n", "new "), ""},
      // Lines of more than a megabyte are read again from their files in pieces, not held.
      {"lines longer than the writer holds, as context and changed",
       Numbered(5) + hugeLine + hugeLine + Numbered(9),
       Numbered(5) + hugeLine + hugeLine.substr(0, 2500000) + "z\n" + Numbered(9), ""},
      {"a line longer than the writer holds without a final line feed", "a\n" + hugeLine,
       "b\n" + hugeLine.substr(0, hugeLine.size() - 1), "-U 1"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFileRoundTrip(c.oldBytes, c.newBytes, c.options);
  }
}

// Random insertions, deletions, changes and moves in files of several windows (a window ends
// after 7999 lines), so the patch lines follow the run across window boundaries.
TEST_F(UnifiedDiffTest, GeneratedEditsRoundTrip) {
  std::mt19937 random(15);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const int count = round < 3 ? 300 : 9000;
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
      lines.push_back("row " + std::to_string(random() % (count / 3 + 1)));
    std::vector<std::string> edited = lines;
    for (int edit = 0; edit < 25; ++edit) {
      const std::size_t at = random() % (edited.size() + 1);
      switch (random() % 4) {
        case 0:
          edited.insert(edited.begin() + static_cast<long>(at), "inserted " + std::to_string(edit));
          break;
        case 1:
          if (at < edited.size()) edited.erase(edited.begin() + static_cast<long>(at));
          break;
        case 2:
          if (at < edited.size()) edited[at] += " changed";
          break;
        default:
          if (at < edited.size()) {
            std::string moved = edited[at];
            edited.erase(edited.begin() + static_cast<long>(at));
            edited.insert(edited.begin() + static_cast<long>(random() % (edited.size() + 1)),
                          moved);
          }
      }
    }
    auto join = [](const std::vector<std::string>& rows) {
      std::string text;
      for (const std::string& row : rows) text += row + "\n";
      return text;
    };
    ExpectFileRoundTrip(join(lines), join(edited), round % 2 == 0 ? "-o Fmvl" : "");
  }
}

TEST_F(UnifiedDiffTest, SingleInsertionsAndDeletionsGiveDiffsOwnHunks) {
  const std::string lines = Numbered(20);
  auto without = [](int n) {
    std::string text;
    for (int i = 1; i <= 20; ++i)
      if (i != n) text += "line " + std::to_string(i) + "\n";
    return text;
  };
  auto with = [](int after) {
    std::string text = after == 0 ? "added\n" : "";
    for (int i = 1; i <= 20; ++i) {
      text += "line " + std::to_string(i) + "\n";
      if (i == after) text += "added\n";
    }
    return text;
  };
  for (int context : {3, 0, 1, 5}) {
    for (int at : {0, 1, 2, 10, 19, 20}) {
      SCOPED_TRACE("context " + std::to_string(context) + ", insertion after line " +
                   std::to_string(at));
      ExpectHunksOfDiff(lines, with(at), context);
    }
    for (int at : {1, 2, 10, 19, 20}) {
      SCOPED_TRACE("context " + std::to_string(context) + ", deletion of line " +
                   std::to_string(at));
      ExpectHunksOfDiff(lines, without(at), context);
    }
  }
  SCOPED_TRACE("two insertions far apart, two hunks");
  ExpectHunksOfDiff(lines, "first\n" + lines + "last\n", 3);
  SCOPED_TRACE("into an empty file and out of it");
  ExpectHunksOfDiff("", "only\n", 3);
  ExpectHunksOfDiff("only\n", "", 3);
}

// The writer reads its files 64 KiB at a time; context lines that an earlier read brought are
// taken again from the file. Eight-byte lines put 8,192 in each read.
TEST_F(UnifiedDiffTest, ContextLinesAcrossTheWritersReadsAreTheFilesOwn) {
  std::string lines;
  char row[16];
  for (int i = 1; i <= 9000; ++i) {
    std::snprintf(row, sizeof row, "%07d\n", i);
    lines += row;
  }
  for (int changed : {8190, 8193, 8195, 8197}) {
    SCOPED_TRACE("line " + std::to_string(changed) + " changed");
    std::string edited = lines;
    edited.replace(static_cast<std::size_t>(changed - 1) * 8, 7, "changed");
    ExpectHunksOfDiff(lines, edited, 5);
  }
}

// Lines that the options make equal are context, as diff -i would have them; a change made only
// of lines a Dp filter leaves out is no hunk.
TEST_F(UnifiedDiffTest, LinesTheOptionsMakeEqualAreContext) {
  Write("a/f.c", "int a;\nINT B;\nint c;\n");
  Write("b/f.c", "int a;\nint b;\nint c;\n");
  EXPECT_EQ(Unified("-o Icas b/f.c a/f.c"), 0);
  EXPECT_EQ(Patch(), "");
  EXPECT_EQ(Unified("b/f.c a/f.c"), 1);
  EXPECT_EQ(Hunks(Patch()), "@@ -1,3 +1,3 @@\n int a;\n-INT B;\n+int b;\n int c;\n");

  Write("a/g.c", "int a;\n// old comment\nint c;\n");
  Write("b/g.c", "int a;\n// new comment\nint c;\n");
  EXPECT_EQ(Unified("--dp Dcpp b/g.c a/g.c"), 0);
  EXPECT_EQ(Patch(), "");
  // Beside a real change the comment lines are shown as the change they are.
  Write("b/g.c", "int a;\n// new comment\nint d;\n");
  EXPECT_EQ(Unified("--dp Dcpp b/g.c a/g.c"), 1);
  EXPECT_EQ(Hunks(Patch()),
            "@@ -1,3 +1,3 @@\n int a;\n-// old comment\n-int c;\n+// new comment\n+int d;\n");
  // Lines equal but for a comment of other length are context, written as the old file has it.
  Write("a/h.c", "int a;\nint b; // old\nint c;\nint d;\n");
  Write("b/h.c", "int a;\nint b; // a longer comment\nint c;\nint e;\n");
  EXPECT_EQ(Unified("--dp Dcpp b/h.c a/h.c"), 1);
  EXPECT_EQ(Hunks(Patch()),
            "@@ -1,4 +1,4 @@\n int a;\n int b; // old\n int c;\n-int d;\n+int e;\n");
}

TEST_F(UnifiedDiffTest, HeadersCarryTheNamesAndGnuStamps) {
  Write("a/f.txt", "x\n");
  Write("b/f.txt", "y\n");
  Shell("touch -d '2026-03-04 05:06:07 UTC' a/f.txt b/f.txt");
  EXPECT_EQ(Unified("b/f.txt a/f.txt"), 1);
  EXPECT_EQ(Patch(),
            "--- a/f.txt\t2026-03-04 05:06:07.000000000 +0000\n"
            "+++ b/f.txt\t2026-03-04 05:06:07.000000000 +0000\n"
            "@@ -1 +1 @@\n-x\n+y\n");
}

// A type 2 run gives diff -ru's form: a section for each changed pair, a line for a binary
// pair and for each file without a partner, in the order of the names.
TEST_F(UnifiedDiffTest, DirectoryRunHasDiffRecursiveForm) {
  Write("a/changed.txt", Numbered(10));
  Write("b/changed.txt", Numbered(10) + "added\n");
  Write("a/same.txt", "same\n");
  Write("b/same.txt", "same\n");
  // Zero bytes make a binary file for diff as well.
  Write("a/bin.dat", std::string(20, '\0') + "old");
  Write("b/bin.dat", std::string(20, '\0') + "new");
  Write("a/old-only.txt", "gone\n");
  Write("b/new-only.txt", "fresh\n");
  EXPECT_EQ(Unified("b a"), 1);
  Shell("diff -ru a b > gnu.diff");
  EXPECT_EQ(Hunks(Patch()), Hunks(ReadAll(root_ / "gnu.diff")));
  EXPECT_NE(Patch().find("diff -u a/changed.txt b/changed.txt\n--- a/changed.txt\t"),
            std::string::npos);

  SCOPED_TRACE("with -r, three levels and names of one side at each");
  Write("a/sub/deep/low.txt", Numbered(4));
  Write("b/sub/deep/low.txt", "line 0\n" + Numbered(4));
  Write("a/sub/gone.txt", "x\n");
  Write("b/sub/deep/fresh.txt", "y\n");
  Write("a/sub/olddir/f.txt", "z\n");
  Write("b/newdir/f.txt", "z\n");
  EXPECT_EQ(Unified("-r b a"), 1);
  Shell("diff -ru a b > gnu.diff");
  EXPECT_EQ(Hunks(Patch()), Hunks(ReadAll(root_ / "gnu.diff")));
  fs::remove_all(root_ / "work");
  fs::copy(root_ / "a", root_ / "work", fs::copy_options::recursive);
  EXPECT_EQ(Shell("patch -s --binary -p1 -d work -i ../p.diff"), 0);
  EXPECT_EQ(ReadAll(root_ / "work/sub/deep/low.txt"), ReadAll(root_ / "b/sub/deep/low.txt"));
}

// The "diff", "---" and "+++" lines of a patch, each cut at its tab and sorted, with diff -ru's
// options taken as ours.
std::string SortedNameLines(const std::string& patch) {
  std::istringstream in(patch);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("diff -ru ", 0) == 0) line = "diff -u " + line.substr(9);
    if (line.rfind("diff ", 0) == 0 || line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0)
      lines.push_back(line.substr(0, line.find('\t')));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& name : lines) text += name + "\n";
  return text;
}

// Names with a line feed, a tab, a double quote, a backslash, a blank, bytes above 127 or a
// control character are written in double quotes with C escapes, as GNU diff writes them, and
// both GNU patch and git apply take the patch; a file of one side is named by its real name.
TEST_F(UnifiedDiffTest, UnsafeNamesAreQuotedAsGnuDiffQuotesThem) {
  const std::vector<std::string> names = {
      "line\nfeed", "tab\there", "quote\"back\\slash", "blank space", "utf\xc3\xa9 latin\xe9",
      "ctrl\x01x",  "plain.txt"};
  for (const std::string& name : names) {
    Write("a/" + name, "old\n");
    Write("b/" + name, "new\n");
  }
  Write("a/Gone.TXT", "gone\n");
  Write("b/only\nnew", "fresh\n");
  EXPECT_EQ(Unified("b a"), 1) << ReadAll(root_ / "err.txt");
  Shell("diff -ru a b > gnu.diff");
  EXPECT_EQ(SortedNameLines(Patch()), SortedNameLines(ReadAll(root_ / "gnu.diff")));
  EXPECT_NE(Patch().find("\n--- \"a/line\\nfeed\"\t"), std::string::npos) << Patch();
  EXPECT_NE(Patch().find("\nOnly in a: Gone.TXT\n"), std::string::npos) << Patch();
  EXPECT_NE(Patch().find("\nOnly in b: \"only\\nnew\"\n"), std::string::npos) << Patch();

  for (const char* tool : {"patch -s --binary -p1 -i ../p.diff", "git apply -p1 ../p.diff"}) {
    SCOPED_TRACE(tool);
    fs::remove_all(root_ / "work");
    fs::copy(root_ / "a", root_ / "work", fs::copy_options::recursive);
    EXPECT_EQ(Shell(std::string("cd work && ") + tool), 0) << Patch();
    for (const std::string& name : names)
      EXPECT_EQ(ReadAll(root_ / "work" / name), "new\n") << name;
  }
}

TEST_F(UnifiedDiffTest, ExitStatusIsDiffs) {
  Write("a/f.txt", "x\n");
  Write("b/f.txt", "x\n");
  EXPECT_EQ(Unified("b/f.txt a/f.txt"), 0);
  Write("b/f.txt", "y\n");
  EXPECT_EQ(Unified("b/f.txt a/f.txt"), 1);
  EXPECT_EQ(Unified("b/f.txt a/missing.txt"), 2);
  EXPECT_EQ(Unified("--old-report x.txt -o Sbsl b/f.txt a/f.txt"), 2);
}

// Two releases of a real npm package (scripts/test-data.sh fetches and caches them), compared
// as trees: patch -p1 on a copy of the old tree gives the new tree.
TEST_F(UnifiedDiffTest, NpmPackageReleasesRoundTrip) {
  const char* cache = std::getenv("TRELMOX_TEST_DATA");
  const fs::path data =
      cache != nullptr ? fs::path(cache) : fs::path(TRELMOX_SOURCE_DIR) / ".test-data";
  const fs::path oldTree = data / "npm/semver-7.5.3/package";
  const fs::path newTree = data / "npm/semver-7.5.4/package";
  if (!fs::is_directory(oldTree) || !fs::is_directory(newTree))
    GTEST_SKIP() << "no cached npm releases in " << data << " (run scripts/test-data.sh)";
  fs::copy(oldTree, root_ / "old", fs::copy_options::recursive);
  fs::copy(newTree, root_ / "new", fs::copy_options::recursive);
  fs::copy(oldTree, root_ / "work", fs::copy_options::recursive);
  EXPECT_EQ(Unified("-r new old"), 1);
  EXPECT_EQ(Shell("patch -s --binary -p1 -d work -i ../p.diff"), 0) << Patch();
  EXPECT_EQ(Shell("diff -r work new"), 0);
  fs::copy(oldTree, root_ / "git", fs::copy_options::recursive);
  EXPECT_EQ(Shell("cd git && git apply --check ../p.diff"), 0);
}

}  // namespace
}  // namespace trelmox
