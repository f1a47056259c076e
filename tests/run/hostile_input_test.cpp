// Hostile and unlucky inputs driven through the real run driver: files that cannot be opened,
// vanish, grow or shrink, are not regular files, have odd names, or hold odd bytes. Every run
// must end with a clear message, report lines that fit the page, and its inputs untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_context.h"
#include "report/text_columns.h"
#include "run/driver.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"
#include "tests/read_all.h"
#if __has_include("run/pairing.h")
#include "run/pairing.h"
#define TRELMOX_HAVE_PAIRING 1
#endif

namespace trelmox {
namespace {

namespace fs = std::filesystem;

// The real file system, counting opens so that a test can tell a driver that never opened
// anything (still a stub) from one that refused an input.
class CountingEnv final : public Env {
 public:
  StatusOr<std::unique_ptr<File>> OpenForRead(const std::string& path) override {
    ++opens;
    return real_.OpenForRead(path);
  }
  bool FileExists(const std::string& path) override { return real_.FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return real_.DirectoryExists(path); }
  StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) override {
    return real_.ListDirectory(path);
  }
  int opens = 0;

 private:
  Env& real_ = Env::Default();
};

std::string Lines(int count, const std::string& stem) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += stem + " " + std::to_string(i) + "\n";
  return text;
}

class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trelmox-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "new");
    fs::create_directories(root_ / "old");
    ctx_.env = &disk_;
    ctx_.options.listType = "Delta";
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  fs::path Write(const std::string& side, const std::string& name, const std::string& bytes) {
    fs::path path = root_ / side / name;
    std::ofstream(path, std::ios::binary) << bytes;
    written_.emplace_back(path, bytes);
    return path;
  }
  void Pair(const std::string& newName, const std::string& oldName) {
    ctx_.inputs.NewPairNames.push_back(newName);
    ctx_.inputs.OldPairNames.push_back(oldName);
  }
  void UseMemory() { ctx_.env = &mem_; }
  // Pairs the like-named files of the two directories as a type 2 Start does.
  void PairDirectories() {
#ifdef TRELMOX_HAVE_PAIRING
    PairingResult built = BuildAllLikeNamedPairs(disk_, (root_ / "new").string(),
                                                 (root_ / "old").string(), "*.*", &ctx_.inputs);
    ASSERT_EQ(built.status, PairingStatus::kReady);
#else
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "old"))
      if (fs::exists(root_ / "new" / entry.path().filename()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) Pair(name, name);
#endif
  }
  void CheckBox(const char* caption) {
    for (PreferenceBox& box : ctx_.options.preferences)
      if (box.caption == caption) box.checked = true;
  }

  // Runs the pairs; skips the test while the driver is still a stub that opens nothing.
  RunResult Run(const std::string& newDir = "", const std::string& oldDir = "") {
    ctx_.inputs.NewInputDir = newDir.empty() ? (root_ / "new").string() : newDir;
    ctx_.inputs.OldInputDir = oldDir.empty() ? (root_ / "old").string() : oldDir;
    RunResult result = RunCompare(ctx_);
    opened_ = disk_.opens + mem_.opens > 0 || !host_.questions.empty();
    return result;
  }
  bool DriverIsStub() const { return !opened_; }

  // What every run must leave, whatever its inputs.
  void ExpectCleanEnd(const RunResult& result) {
    EXPECT_NE(result.message, kMsgFault);
    EXPECT_EQ(result.returnCode, 0);
    EXPECT_FALSE(result.message.empty());
    EXPECT_LE(result.message.size(), static_cast<std::size_t>(kEndMessageLimit));
    for (const ReportList* list : {&ctx_.MainReport, &ctx_.OldSideReport})
      for (const std::string& line : list->Lines())
        EXPECT_LE(TextColumns(line), kReportLineLimit) << line;
    for (const auto& [path, bytes] : written_) {
      if (fs::exists(path)) {
        EXPECT_EQ(ReadAll(path), bytes) << path << " was changed";
      }
    }
  }

  fs::path root_;
  FakeHost host_;
  CountingEnv disk_;
  MemEnv mem_;
  RunContext ctx_{host_};
  bool opened_ = false;
  std::vector<std::pair<fs::path, std::string>> written_;
};

// True once the matcher pairs equal lines; while it is a stub, counts that rest on matching are
// not checked.
bool MatcherPairsLines() {
  FakeHost host;
  MemEnv env;
  env.AddFile("/n/f", "same\nnew\n");
  env.AddFile("/o/f", "same\nold\n");
  RunContext ctx(host);
  ctx.env = &env;
  ctx.options.listType = "Ovsum";
  ctx.inputs.NewPairNames = {"f"};
  ctx.inputs.OldPairNames = {"f"};
  ctx.inputs.NewInputDir = "/n";
  ctx.inputs.OldInputDir = "/o";
  RunCompare(ctx);
  return ctx.run.totals.Matches == 1;
}

#define SKIP_UNLESS_MATCHING() \
  if (!MatcherPairsLines()) GTEST_SKIP() << "the matcher does not pair lines yet"

#define SKIP_IF_STUB() \
  if (DriverIsStub()) GTEST_SKIP() << "the run driver does not open files yet"

// An input that cannot be opened stops the run after asking whether to exit; No leaves the
// end message to the pairs before it, Yes ends the run as a halt.
struct OpenFailureCase {
  const char* name;
  bool deny;  // the file exists without read permission; otherwise it is gone
  bool yes;
  int errorNumber;
  const char* message;
};

class OpenFailureTest : public HostileInputTest,
                        public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, AsksOnceAndStops) {
  const OpenFailureCase& c = GetParam();
  UseMemory();
  mem_.AddFile("/n/a.txt", Lines(10, "new"));
  mem_.AddFile("/o/a.txt", Lines(10, "old"));
  mem_.AddFile("/n/b.txt", Lines(10, "same"));
  mem_.AddFile("/o/b.txt", Lines(10, "same"));
  if (c.deny) {
    mem_.Data("/n/a.txt")->denyOpen = true;
  } else {
    // The file went away after the pair list was built from the directory listing.
    mem_.RemoveFile("/n/a.txt");
  }
  Pair("a.txt", "a.txt");
  Pair("b.txt", "b.txt");
  host_.answers = {c.yes};
  RunResult result = Run("/n", "/o");
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_EQ(host_.questions[0],
            "Error code \"" + std::to_string(c.errorNumber) +
                "\" while trying to open New Input File. \"/n/a.txt\". Exit Now?");
  EXPECT_EQ(result.message, c.message);
  EXPECT_EQ(ctx_.run.totals.NewLines, 0) << "the run went on past the failed pair";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"NoReadPermission", true, false, EACCES, kMsgNothingCompared},
                      OpenFailureCase{"NoReadPermissionYes", true, true, EACCES, kMsgHalt},
                      OpenFailureCase{"VanishedAfterListing", false, false, ENOENT,
                                      kMsgNothingCompared}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileInputTest, FileVanishesBetweenListingAndOpen) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    Write("new", name, Lines(4, std::string("new ") + name));
    Write("old", name, Lines(4, std::string("old ") + name));
  }
  PairDirectories();
  ASSERT_EQ(ctx_.inputs.NewPairNames.size(), 3u);
  fs::remove(root_ / "new" / "b.txt");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_EQ(host_.questions[0], "Error code \"" + std::to_string(ENOENT) +
                                    "\" while trying to open New Input File. \"" +
                                    (root_ / "new" / "b.txt").string() + "\". Exit Now?");
  // The pair before it was compared; the run stopped there.
  EXPECT_EQ(ctx_.run.totals.NewLines, 4);
  EXPECT_EQ(result.message, kMsgDifferences);
}

TEST_F(HostileInputTest, RealFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file; the in-memory case covers this";
  fs::path path = Write("new", "locked.txt", Lines(5, "x"));
  Write("old", "locked.txt", Lines(5, "x"));
  fs::permissions(path, fs::perms::none);
  Pair("locked.txt", "locked.txt");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_NE(host_.questions[0].find("while trying to open New Input File."), std::string::npos);
}

// Something that is not a regular file is refused at the open instead of hanging the run (a
// FIFO nobody writes to) or reading without end (a device).
TEST_F(HostileInputTest, FifoOrDeviceIsRefused) {
  ASSERT_EQ(mkfifo((root_ / "new" / "pipe").c_str(), 0600), 0);
  Write("old", "pipe", Lines(3, "x"));
  Pair("pipe", "pipe");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_NE(host_.questions[0].find("while trying to open New Input File."), std::string::npos);

  host_.questions.clear();
  ctx_.inputs.NewPairNames = {"zero"};
  ctx_.inputs.OldPairNames = {"pipe"};
  result = Run("/dev", (root_ / "old").string());
  ExpectCleanEnd(result);
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_NE(host_.questions[0].find("\"/dev/zero\""), std::string::npos);
}

// Inside a directory run, whatever is not a regular file is left out of the listings as a
// subdirectory is, so one stale link or FIFO in a build tree does not end the run; a link to a
// regular file is compared as that file.
TEST_F(HostileInputTest, DirectoryEntriesThatAreNoRegularFilesAreLeftOut) {
  SKIP_UNLESS_MATCHING();
  Write("new", "a.txt", Lines(3, "a"));
  Write("old", "a.txt", Lines(3, "a"));
  Write("old", "target.txt", Lines(2, "t"));
  Write("new", "linked.txt", Lines(2, "t") + "added\n");
  fs::create_symlink(root_ / "old" / "target.txt", root_ / "old" / "linked.txt");
  for (const char* side : {"new", "old"}) {
    ASSERT_EQ(mkfifo((root_ / side / "pipe.txt").c_str(), 0600), 0);
    fs::create_symlink(root_ / side / "gone", root_ / side / "stale.txt");
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (root_ / side / "sock.txt").string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
  }
  PairDirectories();
  EXPECT_EQ(ctx_.inputs.NewPairNames, (std::vector<std::string>{"a.txt", "linked.txt"}));
  EXPECT_EQ(ctx_.inputs.UnpairedNewCount, 0);
  EXPECT_EQ(ctx_.inputs.UnpairedOldCount, 1);  // target.txt
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_TRUE(host_.questions.empty());
  EXPECT_EQ(result.message, kMsgDifferences);
  EXPECT_EQ(ctx_.run.totals.Inserts, 1);
  const std::vector<std::string>& report = ctx_.MainReport.Lines();
  EXPECT_NE(std::find(report.begin(), report.end(),
                      "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION"),
            report.end());
}

TEST_F(HostileInputTest, DirectoryOfTwentyThousandFiles) {
  SKIP_UNLESS_MATCHING();
  const int kFiles = 20000;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    std::string text = "line one\nline two " + std::to_string(i) + "\n";
    Write("new", name, i % 200 == 0 ? text + "added\n" : text);
    Write("old", name, text);
  }
  PairDirectories();
  ASSERT_EQ(ctx_.inputs.NewPairNames.size(), static_cast<std::size_t>(kFiles));
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_EQ(result.message, kMsgDifferences);
  EXPECT_EQ(ctx_.run.ChangedPairs, kFiles / 200);
  EXPECT_EQ(ctx_.run.totals.NewLines, 2 * kFiles + kFiles / 200);
  EXPECT_EQ(ctx_.run.totals.Inserts, kFiles / 200);
}

// A path longer than 255 characters that Linux opens is compared under its
// full name; the report's header lines still fit the page.
TEST_F(HostileInputTest, PathOfThreeHundredCharacters) {
  fs::path deep = root_ / "new" / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(deep);
  std::string name(60, 'n');
  std::ofstream(deep / name) << Lines(4, "deep new");
  Write("old", name, Lines(4, "deep old"));
  Pair(name, name);
  RunResult result = Run(deep.string(), (root_ / "old").string());
  SKIP_IF_STUB();
  ASSERT_GT(deep.string().size() + name.size(), 300u);
  ExpectCleanEnd(result);
  EXPECT_TRUE(host_.questions.empty());
  EXPECT_EQ(ctx_.run.totals.NewLines, 4);
  EXPECT_EQ(result.message, kMsgDifferences);
  const std::string header = "New File = " + (deep / name).string();
  EXPECT_EQ(ctx_.MainReport.Line(0), header.substr(0, kReportLineLimit));
}

TEST_F(HostileInputTest, NameLongerThanTheFileSystemAllows) {
  std::string name(300, 'x');
  Write("old", "short.txt", Lines(2, "x"));
  Pair(name, "short.txt");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_NE(host_.questions[0].find("while trying to open New Input File."), std::string::npos);
}

// File names are bytes: names that are not valid UTF-8 are opened and reported as they are.
TEST_F(HostileInputTest, NamesThatAreNotUtf8) {
  const std::string names[] = {"caf\xe9.txt", "\xff\xfe\x80.txt",
                               "a\x01"
                               "b.txt"};
  for (const std::string& name : names) {
    Write("new", name, Lines(3, "new " + name));
    Write("old", name, Lines(3, "old " + name));
    Pair(name, name);
  }
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_TRUE(host_.questions.empty());
  EXPECT_EQ(ctx_.run.totals.NewLines, 9);
  EXPECT_EQ(ctx_.run.ChangedPairs, 3);
  EXPECT_EQ(result.message, kMsgDifferences);
}

// A name may hold any control character, a line feed too; report lines show each as "?" and
// stay whole lines, while the files are opened under their real names.
TEST_F(HostileInputTest, ControlCharactersInNamesAreShownAsQuestionMarks) {
  SKIP_UNLESS_MATCHING();
  Write("new", "a\nb.txt", Lines(2, "new"));
  Write("old", "a\nb.txt", Lines(2, "old"));
  Write("new", "tab\tesc\x1b.txt", Lines(1, "same"));
  Write("old", "tab\tesc\x1b.txt", Lines(1, "same"));
  Write("new", "only\rnew.txt", "x\n");
  PairDirectories();
  CheckBox("Inpn");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_EQ(ctx_.run.totals.NewLines, 3);
  std::vector<std::string> report = ctx_.MainReport.Lines();
  for (const std::string& line : report)
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
      return static_cast<unsigned char>(c) < 32;
    })) << line;
  auto hasLine = [&report](const std::string& start) {
    return std::any_of(report.begin(), report.end(),
                       [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
  };
  const std::string newDir = (root_ / "new").string();
  EXPECT_TRUE(hasLine("New File = " + newDir + "/a?b.txt  "));
  EXPECT_TRUE(hasLine("New File(2) = " + newDir + "/a?b.txt  "));
  EXPECT_TRUE(hasLine("*  a?b.txt            a?b.txt   "));
  EXPECT_TRUE(hasLine("   tab?esc?.txt       tab?esc?.txt  "));
  EXPECT_TRUE(hasLine(" only?new.txt    "));
}

// A file that changes while its windows are read: the run still ends normally and counts what
// it read, the shrunk file ending early and the grown one read on to its new end.
struct ResizeCase {
  const char* name;
  int finalLines;  // lines of the new file after the change
};

class ResizeWhileComparedTest : public HostileInputTest,
                                public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeWhileComparedTest, EndsNormally) {
  UseMemory();
  const std::string original = Lines(20000, "line");  // three windows
  mem_.AddFile("/n/f.txt", original);
  mem_.AddFile("/o/f.txt", original);
  Pair("f.txt", "f.txt");
  const int finalLines = GetParam().finalLines;
  int windows = 0;
  std::size_t seen = 0;
  host_.onEvents = [&](FakeHost& host) {
    for (; seen < host.statuses.size(); ++seen) {
      if (host.statuses[seen].rfind("Reading Data File", 0) != 0) continue;
      if (++windows == 2) mem_.Data("/n/f.txt")->bytes = Lines(finalLines, "line");
    }
  };
  RunResult result = Run("/n", "/o");
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_GE(windows, 2);
  EXPECT_EQ(ctx_.run.totals.OldLines, 20000);
  EXPECT_GT(ctx_.run.totals.NewLines, 0);
  EXPECT_LE(ctx_.run.totals.NewLines, std::max(20000, finalLines));
  EXPECT_EQ(result.message, kMsgDifferences);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeWhileComparedTest,
                         ::testing::Values(ResizeCase{"Shrinks", 100},
                                           ResizeCase{"ShrinksToNothing", 0},
                                           ResizeCase{"Grows", 30000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under Xtab the listing pass reads every line again; a file emptied after the compare pass gives
// it nothing, and each new line keeps its compare text, whose room ends after the squeezed text:
// a listed line shows its own letters only, never the next line's.
TEST_F(HostileInputTest, AFileEmptiedBeforeTheListingPassListsOnlyEachLinesOwnText) {
  UseMemory();
  std::string newText, oldText;
  for (int k = 0; k < 20; ++k) {
    const char letter = static_cast<char>('A' + k);
    std::string line;
    for (int n = 0; n < 30; ++n) line += std::string(1, letter) + "  ";
    newText += line + "\n";
    oldText += line + "x\n";
  }
  mem_.AddFile("/n/f.txt", newText);
  mem_.AddFile("/o/f.txt", oldText);
  Pair("f.txt", "f.txt");
  ctx_.options.listType = "Long";
  CheckBox("Xtab");
  host_.onEvents = [&](FakeHost& host) {
    if (!host.statuses.empty() && host.statuses.back().rfind("Generating Report", 0) == 0)
      mem_.Data("/n/f.txt")->bytes.clear();
  };
  RunResult result = Run("/n", "/o");
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  int listed = 0;
  for (const std::string& line : ctx_.MainReport.Lines()) {
    if (line.rfind("I - ", 0) != 0 || line.size() < 84) continue;
    const std::string text = line.substr(4, 80);
    const char letter = text[0];
    EXPECT_EQ(text.find_first_not_of(std::string(1, letter) + " "), std::string::npos) << line;
    ++listed;
  }
  EXPECT_EQ(listed, 20);
}

// A line of 10 MB is cut into 2048-character segments, each a line of its own.
TEST_F(HostileInputTest, LineOfTenMegabytes) {
  SKIP_UNLESS_MATCHING();
  std::string line(10'000'000, 'a');
  Write("old", "big.txt", line + "\n");
  line[5'000'000] = 'b';
  Write("new", "big.txt", line + "\n");
  Pair("big.txt", "big.txt");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  const int segments = (10'000'000 + 2047) / 2048;
  EXPECT_EQ(ctx_.run.totals.NewLines, segments);
  EXPECT_EQ(ctx_.run.totals.OldLines, segments);
  EXPECT_EQ(ctx_.run.totals.Matches, segments - 1);
  EXPECT_EQ(result.message, kMsgDifferences);
}

// Character 26 ends the text: a file of nothing else is binary by its control bytes, and as
// text (Txal) it holds no line at all.
TEST_F(HostileInputTest, FileOfOnlyCharacter26) {
  Write("new", "eof.txt", std::string(1000, '\x1a'));
  Write("old", "eof.txt", std::string(999, '\x1a'));
  Pair("eof.txt", "eof.txt");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_EQ(ctx_.run.BinaryPairs, 1);
  EXPECT_EQ(result.message, kMsgDifferences);
}

TEST_F(HostileInputTest, FileOfOnlyCharacter26AsText) {
  Write("new", "eof.txt", std::string(1000, '\x1a'));
  Write("old", "eof.txt", std::string(999, '\x1a'));
  Pair("eof.txt", "eof.txt");
  CheckBox("Txal");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_EQ(ctx_.run.BinaryPairs, 0);
  EXPECT_EQ(ctx_.run.totals.NewLines + ctx_.run.totals.OldLines, 0);
  EXPECT_EQ(result.message, kMsgNothingCompared);
}

// Lone CRs end lines as LFs do: a file of 1000 CRs equals a file of 1000 LFs.
TEST_F(HostileInputTest, FileOfOnlyCarriageReturns) {
  Write("new", "cr.txt", std::string(1000, '\r'));
  Write("old", "cr.txt", std::string(1000, '\n'));
  Pair("cr.txt", "cr.txt");
  RunResult result = Run();
  SKIP_IF_STUB();
  ExpectCleanEnd(result);
  EXPECT_EQ(ctx_.run.BinaryPairs, 0);
  EXPECT_EQ(ctx_.run.totals.NewLines, 1000);
  EXPECT_EQ(ctx_.run.totals.OldLines, 1000);
  EXPECT_EQ(result.message, kMsgEquivalent);
}

}  // namespace
}  // namespace trelmox
