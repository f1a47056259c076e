// The run driver: pair set-up and its failures, binary and equal-stamp pairs, the window loop,
// Halt, faults and the end-of-run message.
#include "run/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/edit_config.h"
#include "tests/fake_env.h"
#include "tests/fake_host.h"

namespace trelmox {
namespace {

constexpr std::int32_t kStamp = 0x5A216000;  // 2025-01-01 12:00:00

// Each test gets a new host, env and ctx. It puts files into env, names them in the pair lists,
// sets preference boxes, calls Run, and then reads the outcome from three places: the returned
// RunResult, the counters and flags left in ctx, and the statuses and questions recorded by host.
// A test that runs several cases on one fixture must undo by hand whatever would leak from one
// case into the next.
class DriverTest : public ::testing::Test {
 protected:
  DriverTest() : ctx(host) {
    ctx.env = &env;
    // One directory is given without a trailing slash and the other with one, so every test that
    // opens files by AddPair also relies on the driver joining both forms to the exact paths used
    // there.
    ctx.inputs.NewInputDir = "/new";
    ctx.inputs.OldInputDir = "/old/";
  }

  // Adds a pair of like-named files to the two directories and to the pair lists.
  void AddPair(const std::string& name, const std::string& newBytes, const std::string& oldBytes,
               std::int32_t newStamp = kStamp, std::int32_t oldStamp = kStamp) {
    env.AddFile("/new/" + name, newBytes, newStamp);
    env.AddFile("/old/" + name, oldBytes, oldStamp);
    // The names are appended, so a loop that calls AddPair for each case must clear both lists
    // first, or the pairs of earlier cases would run again. The two lists must stay equally long,
    // as a mismatch ends the run as a fault.
    ctx.inputs.NewPairNames.push_back(name);
    ctx.inputs.OldPairNames.push_back(name);
  }
  void Check(const char* caption) {
    // A caption that matches no box changes nothing and raises no failure, so a misspelt one shows
    // up merely as an unexpected result. A box stays checked over later runs of the same test.
    for (PreferenceBox& box : ctx.options.preferences)
      if (box.caption == caption) box.checked = true;
  }
  RunResult Run() { return RunCompare(ctx); }
  bool ShowedStatus(const std::string& prefix) const {
    // Searching backwards from position 0 can match at the start alone, which makes this a
    // starts-with test. It looks at all statuses since the list was last cleared, not just those
    // of the latest run.
    return std::any_of(host.statuses.begin(), host.statuses.end(),
                       [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
  // count copies of c, each after gap letters.
  static std::string Spread(int count, char c, int gap) {
    std::string text;
    // The text ends with c and is count * (gap + 1) bytes long: Spread(9, '\x05', 23) gives 216
    // bytes with the control bytes at offsets 23, 47 and so on up to 215.
    for (int k = 0; k < count; ++k) text += std::string(static_cast<std::size_t>(gap), 'a') + c;
    return text;
  }
  // Nine control bytes and no CR LF make the file count as binary. The length is 110 bytes
  // whatever last is, so Binary('x') and Binary('y') have equal sizes and differ in the final byte
  // alone.
  static std::string Binary(char last = 'z') {
    return std::string(9, '\x01') + std::string(100, 'b') + last;
  }

  // The order of these members matters: ctx is constructed from host, so host must be declared,
  // and thus built, before it. The reverse order of destruction also means ctx goes before the two
  // objects it points to.
  FakeHost host;
  FakeEnv env;
  RunContext ctx;
};

TEST_F(DriverTest, BinaryTestCountsControlBytesOfTheNewFileBeforeItsFirstCrLf) {
  struct Case {
    const char* name;
    std::string newBytes, oldBytes;
    bool txal;
    bool binary;
  } cases[] = {
      {"eight control bytes", std::string(8, '\x02') + "\r\nxx", "t\r\n", false, false},
      {"nine control bytes", std::string(9, '\x1A') + "\r\nxx", "t\r\n", false, true},
      {"nine after the CR LF", "ab\r\n" + std::string(9, '\x02'), "t\r\n", false, false},
      {"a lone CR does not end the walk", "a\r" + std::string(9, '\x0C'), "t", false, true},
      {"tabs, CR and LF are no control bytes", std::string(20, '\t') + "\r\r\n\n", "t", false,
       false},
      {"old file is ignored", "text\r\n", std::string(50, '\x01'), false, false},
      {"Txal", std::string(9, '\x02'), "t", true, false},
      // Long samples, with the bytes spread over many 16-byte stretches.
      {"nine spread over a long line", Spread(9, '\x05', 23), "t", false, true},
      {"eight spread, then CR LF and more", Spread(8, '\x1F', 19) + "\r\n" + Spread(9, '\x05', 5),
       "t", false, false},
      {"a lone CR deep in the sample", Spread(4, '\x0B', 31) + "\r" + Spread(5, '\x0E', 17), "t",
       false, true},
      {"tabs and LFs over many stretches", Spread(40, '\t', 7) + Spread(40, '\n', 9), "t", false,
       false},
      {"nine past the sample's end", std::string(2044, 'x') + Spread(9, '\x01', 1), "t", false,
       false},
      // Around the edges of the 32- and 16-byte blocks the walk takes at a time.
      {"the ninth the last byte of a block of 32",
       std::string(8, '\x03') + std::string(23, 'y') + "\x03", "t", false, true},
      {"eight, then CR LF in a block's second half",
       std::string(8, '\x02') + std::string(12, 'x') + "\r\n" + std::string(9, '\x02'), "t", false,
       false},
      {"a lone CR in a block's second half", std::string(20, 'x') + "\r" + std::string(9, '\x02'),
       "t", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    ctx.options.preferences = DefaultPreferenceBoxes();
    if (c.txal) Check("Txal");
    AddPair("a.dat", c.newBytes, c.oldBytes);
    Run();
    EXPECT_EQ(ctx.pair.Binary != 0, c.binary);
    EXPECT_EQ(ctx.run.BinaryPairs, c.binary ? 1 : 0);
  }
}

TEST_F(DriverTest, ShortReadsGiveTheSameSampleAndTheSameLines) {
  // The sample is the start of the reader's first refill, topped up when a read comes back
  // short; the reader then goes on behind the topped-up bytes.
  std::string text;
  for (int k = 0; k < 300; ++k) text += "line " + std::to_string(k) + "\r\n";
  for (std::int64_t chunk : {1, 7, 100, 2047, 5000}) {
    SCOPED_TRACE(chunk);
    env.SetReadChunk(chunk);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    AddPair("a.dat", Spread(9, '\x05', 200), "t");
    Run();
    EXPECT_EQ(ctx.run.BinaryPairs, 1);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    AddPair("b.txt", text, text);
    EXPECT_EQ(Run().message, kMsgEquivalent);
    EXPECT_EQ(ctx.run.totals.NewLines, 300);
    EXPECT_EQ(ctx.run.totals.OldLines, 300);
  }
}

TEST_F(DriverTest, BinaryPairsAreComparedWhole) {
  const std::string big = std::string(9, '\x01') + std::string(1 << 21, 'q');
  std::string bigChanged = big;
  bigChanged.back() = 'r';
  struct Case {
    const char* name;
    std::string newBytes, oldBytes;
    bool differs;
    const char* message;
  } cases[] = {
      {"equal", Binary(), Binary(), false, kMsgEquivalent},
      {"sizes differ", Binary(), Binary() + "x", true, kMsgDifferences},
      {"last byte of 2 MiB differs", big, bigChanged, true, kMsgDifferences},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    AddPair("a.bin", c.newBytes, c.oldBytes);
    RunResult result = Run();
    EXPECT_EQ(ctx.pair.Differs != 0, c.differs);
    EXPECT_EQ(ctx.pair.ReturnCode, c.differs ? 1 : 0);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.returnCode, 0);
    EXPECT_EQ(ctx.run.totals.NewBinSize, static_cast<std::int32_t>(c.newBytes.size()));
    EXPECT_EQ(ctx.run.totals.OldBinSize, static_cast<std::int32_t>(c.oldBytes.size()));
    EXPECT_EQ(env.OpenFiles(), 0);
  }
}

TEST_F(DriverTest, ABinaryReadErrorIsADifferenceNotAnEndlessLoop) {
  // Sizes and contents are identical, so nothing but the failed reads can make this pair differ.
  // Since both sides fail at the same offset, comparing just the byte counts of the two reads
  // would see no difference.
  const std::string bytes = Binary() + std::string(6000, 'x');
  AddPair("a.bin", bytes, bytes);
  // Past the sample of the binary test, so that both compare reads fail alike.
  env.FaultsOf("/new/a.bin").readFailAt = 5000;
  env.FaultsOf("/old/a.bin").readFailAt = 5000;
  EXPECT_EQ(Run().message, kMsgDifferences);
}

// Two binary pairs of 2 GiB and more each: the byte totals stop at the 32-bit limit rather than
// wrapping to a negative figure in the grand totals.
TEST_F(DriverTest, RunTotalsSaturateInsteadOfWrapping) {
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  ctx.summaries.resize(2);
  for (int i = 0; i < 2; ++i) {
    ctx.summaries[i].Binary = 1;
    ctx.pair.counts.NewBinSize = kMax;
    ctx.pair.counts.OldBinSize = kMax - 1;
    FinishPair(ctx.pair, ctx.summaries[i], ctx.run);
  }
  EXPECT_EQ(ctx.run.totals.NewBinSize, kMax);
  EXPECT_EQ(ctx.run.totals.OldBinSize, kMax);
  EXPECT_EQ(ctx.run.BinaryPairs, 2);
}

// The contents differ in every case, so an equivalent message can only mean that the files were
// accepted by stamp and size without a compare. One unit of stamp or one byte of size is enough to
// bring the compare back.
TEST_F(DriverTest, AeqfAcceptsEqualStampsAndSizesUnread) {
  struct Case {
    const char* name;
    std::string newBytes, oldBytes;
    std::int32_t oldStamp;
    bool equalStamps;
    const char* message;
  } cases[] = {
      {"binary, equal stamps", Binary('x'), Binary('y'), kStamp, true, kMsgEquivalent},
      {"binary, stamps differ", Binary('x'), Binary('y'), kStamp + 1, false, kMsgDifferences},
      {"sizes differ", Binary('x'), Binary('y') + "y", kStamp, false, kMsgDifferences},
      {"text, equal stamps", "a\n", "b\n", kStamp, true, kMsgEquivalent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    // ShowedStatus looks through the whole list, so statuses of an earlier case must not remain.
    host.statuses.clear();
    Check("Aeqf");
    AddPair("a.x", c.newBytes, c.oldBytes, kStamp, c.oldStamp);
    RunResult result = Run();
    EXPECT_EQ(ctx.pair.EqualStamps != 0, c.equalStamps);
    EXPECT_EQ(ctx.run.EqualStampPairs, c.equalStamps ? 1 : 0);
    EXPECT_EQ(result.message, c.message);
    // Holds for all the cases: an accepted text pair skips the window loop, and a binary pair does
    // not go through it even when its bytes are compared.
    EXPECT_FALSE(ShowedStatus("Reading Data File"));
  }
}

TEST_F(DriverTest, AeqfNeedsStampsThatCanBeRead) {
  Check("Aeqf");
  AddPair("a.bin", Binary('x'), Binary('y'));
  // Both files carry the same stamp and size, so with readable stamps this pair would be accepted
  // as equal. Two failed stamp reads must not count as two equal stamps; the pair falls back to
  // the byte compare, which finds the last byte changed.
  env.FaultsOf("/new/a.bin").stampFails = true;
  env.FaultsOf("/old/a.bin").stampFails = true;
  EXPECT_EQ(Run().message, kMsgDifferences);
  EXPECT_FALSE(ctx.pair.EqualStamps);
}

TEST_F(DriverTest, TxfoLeavesBinaryPairsOutAndReportsOnlyALastOne) {
  Check("Txfo");
  AddPair("a.bin", Binary('x'), Binary('y'));
  AddPair("b.txt", "", "");
  Run();
  EXPECT_EQ(ctx.run.BinaryOmitted, 1);
  EXPECT_EQ(ctx.run.BinaryPairs, 0);  // the omitted pair never reached the report step

  ctx.inputs.NewPairNames = {"b.txt", "a.bin"};
  ctx.inputs.OldPairNames = {"b.txt", "a.bin"};
  Run();
  EXPECT_EQ(ctx.run.BinaryOmitted, 1);
  EXPECT_EQ(ctx.run.BinaryPairs, 1);  // the last pair reported, so the summary gets written
  EXPECT_EQ(ctx.run.totals.NewBinSize, 0);
}

TEST(EndOfRunTest, FirstConditionThatHoldsWins) {
  struct Case {
    const char* name;
    void (*set)(RunContext&, FakeHost&);
    RunEnd end;
    const char* message;
  } cases[] = {
      {"fault", [](RunContext& c, FakeHost& h) { c.RunAborted = 1, h.halt = true; }, RunEnd::kFault,
       kMsgFault},
      {"halt", [](RunContext& c, FakeHost& h) { h.halt = true, c.pair.CcolError = 1; },
       RunEnd::kHalted, kMsgHalt},
      {"ccol", [](RunContext& c, FakeHost&) { c.pair.CcolError = 1, c.run.totals.Inserts = 1; },
       RunEnd::kCcolError, kMsgCcolError},
      {"reformats", [](RunContext& c, FakeHost&) { c.run.totals.Reformats = 1; },
       RunEnd::kDifferences, kMsgDifferences},
      {"deletes", [](RunContext& c, FakeHost&) { c.run.totals.Deletes = 1; }, RunEnd::kDifferences,
       kMsgDifferences},
      {"return code 1", [](RunContext& c, FakeHost&) { c.run.MaxReturnCode = 1; },
       RunEnd::kDifferences, kMsgDifferences},
      {"return code 8 only", [](RunContext& c, FakeHost&) { c.run.MaxReturnCode = 8; },
       RunEnd::kNothingCompared, kMsgNothingCompared},
      {"nothing", [](RunContext& c, FakeHost&) { EditConfig(c).Icas = 1; },
       RunEnd::kNothingCompared, kMsgNothingCompared},
      {"filtered",
       [](RunContext& c, FakeHost&) { c.run.totals.OldLines = 1, EditConfig(c).Rovr = 1; },
       RunEnd::kFilteredEquivalent, kMsgFilteredEquivalent},
      {"filtered by Ccol",
       [](RunContext& c, FakeHost&) { c.run.totals.OldBinSize = 1, EditConfig(c).Ccol = 1; },
       RunEnd::kFilteredEquivalent, kMsgFilteredEquivalent},
      {"equivalent", [](RunContext& c, FakeHost&) { c.run.totals.NewLines = 3; },
       RunEnd::kEquivalent, kMsgEquivalent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunContext ctx(host);
    c.set(ctx, host);
    const RunEnd end =
        EndOfRun(*ctx.config, ctx.run, ctx.pair, ctx.RunAborted != 0, host.HaltRequested());
    EXPECT_EQ(end, c.end);
    EXPECT_STREQ(EndMessageOf(end), c.message);
  }
}

TEST_F(DriverTest, EndMessageEndsTheReportAndIsHandedBack) {
  Check("Sbsl");
  Check("Icas");
  AddPair("a.bin", Binary(), Binary());
  RunResult result = Run();
  EXPECT_EQ(result.message, kMsgFilteredEquivalent);
  EXPECT_EQ(result.end, RunEnd::kFilteredEquivalent);
  ASSERT_FALSE(ctx.MainReport.empty());
  EXPECT_EQ(ctx.MainReport.Lines().back(), kMsgFilteredEquivalent);
  ASSERT_FALSE(ctx.OldSideReport.empty());
  EXPECT_EQ(ctx.OldSideReport.Lines().back(), kMsgFilteredEquivalent);
}

TEST_F(DriverTest, AnEmptyPairListComparesNothing) {
  ctx.run.totals.Inserts = 5;  // left from an earlier run
  RunResult result = Run();
  EXPECT_EQ(result.message, kMsgNothingCompared);
  EXPECT_EQ(result.returnCode, 0);
  EXPECT_EQ(ctx.MainReport.Lines(), (std::vector<std::string>{kMsgNothingCompared}));
}

TEST_F(DriverTest, TwoEmptyFilesAreATextPairWithOneEmptyWindow) {
  // The upper-case name shows that the file is opened under the name as given, while the status
  // text shows it in lower case.
  AddPair("E.TXT", "", "");
  RunResult result = Run();
  EXPECT_FALSE(ctx.pair.Binary);
  EXPECT_TRUE(ctx.pair.Finished);
  // An empty window goes straight from reading to the report: no processing or matching status
  // appears between the two.
  EXPECT_EQ(host.statuses,
            (std::vector<std::string>{"Reading Data File(0) - Start Line = 1",
                                      "Generating Report   NFile = e.txt   OFile = e.txt"}));
  EXPECT_EQ(host.busyStates.back(), 0);  // both pictures hidden once the pair is finished
  // Two empty files are equal, yet neither adds a line or byte to the totals, so the run counts as
  // having compared nothing.
  EXPECT_EQ(result.message, kMsgNothingCompared);
  EXPECT_EQ(env.OpenFiles(), 0);
}

TEST_F(DriverTest, WindowLoopStatusesAndFmvlOfALongPair) {
  std::string newText, oldText;
  for (int n = 0; n < 9000; ++n) {
    newText += "line " + std::to_string(n) + "\n";
    oldText += "line " + std::to_string(n == 5 ? -1 : n) + "\n";
  }
  AddPair("Long.txt", newText, oldText);
  host.fmvl = true;
  Run();
  std::vector<std::string> windowTexts;
  // Progress statuses, such as those shown while lines are read, are filtered out, so the expected
  // list holds just the steps of the window loop in their order.
  for (const std::string& s : host.statuses)
    for (const char* driverText :
         {"Reading Data File", "Processing Data", "Finding Matching Lines", "Generating Report"})
      if (s.rfind(driverText, 0) == 0) windowTexts.push_back(s);
  const std::string names = "NFile = long.txt   OFile = long.txt";
  EXPECT_EQ(windowTexts,
            (std::vector<std::string>{
                "Reading Data File(0) - Start Line = 1", "Processing Data   " + names,
                "Processing Data.", "Finding Matching Lines(0) - Start Line = 1 UpTo Line = 7999 .",
                "Generating Report   " + names, "Reading Data File(0) - Start Line = 8000",
                "Processing Data   " + names, "Processing Data.",
                "Finding Matching Lines(0) - Start Line = 8000 UpTo Line = 9000 .",
                "Generating Report   " + names}));
  EXPECT_TRUE(ctx.pair.MovedSubOptimal);
  // LinesDone adds up over the windows, so it ends at the full length of the file and not at the
  // size of the last window.
  EXPECT_EQ(ctx.newInput.LinesDone, 9000);
  EXPECT_EQ(ctx.oldInput.LinesDone, 9000);
}

// Lines of about 2,000 characters, so that a window holds more than the reader keeps as read:
// its later lines are squeezed where they lie and read again for the listing. Every listed line
// must show its own text as read, before and after that point, whatever the options.
TEST_F(DriverTest, AWindowOfLongLinesListsEachLineAsRead) {
  std::vector<std::string> newLines, oldLines;
  for (int n = 1; n <= 2600; ++n) {
    std::string line = "line " + std::to_string(n);
    while (line.size() < 1990) line += "  word" + std::to_string((n * 7 + line.size()) % 97);
    newLines.push_back(line);
    // Changes before and beyond the kept lines (about the first 2,100), a deletion and an
    // insertion among the latter.
    if (n == 2400) continue;
    oldLines.push_back(n == 100 || n == 2300 || n == 2500 ? line + " CHANGED" : line);
    if (n == 2450) oldLines.push_back("inserted into the old side " + std::string(1900, 'x'));
  }
  auto join = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  };
  struct Case {
    const char* name;
    const char* keyword;
  };
  for (const Case& c : {Case{"plain", nullptr}, Case{"Xtab", "Xtab"}, Case{"Icas", "Icas"}}) {
    SCOPED_TRACE(c.name);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    ctx.options.preferences = DefaultPreferenceBoxes();
    AddPair("wide.txt", join(newLines), join(oldLines));
    ctx.options.listType = "Long";
    if (c.keyword != nullptr) Check(c.keyword);
    Run();
    // The text field, columns 5 to 84, and the line's reference on each side.
    std::vector<bool> newListed(newLines.size() + 1, false);
    int checked = 0;
    for (const std::string& line : ctx.MainReport.Lines()) {
      if (line.size() < 109) continue;
      const bool onNew = line[85] != ' ';
      const std::string ref = line.substr(onNew ? 85 : 104, 5);
      if (ref.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::size_t at = std::stoul(ref);
      const std::vector<std::string>& lines = onNew ? newLines : oldLines;
      ASSERT_LE(at, lines.size()) << line;
      std::string field = lines[at - 1].substr(0, 80);
      field.resize(80, ' ');
      EXPECT_EQ(line.substr(4, 80), field) << "line " << at << (onNew ? " new" : " old");
      if (onNew) newListed[at] = true;
      ++checked;
    }
    EXPECT_EQ(std::count(newListed.begin() + 1, newListed.end(), true),
              static_cast<long>(newLines.size()));
    EXPECT_GE(checked, 2604);  // the changed, deleted and inserted old lines too
  }
}

// The new line "a b" has two old lines of its compare text: one the same as read, alone, and
// one inside the longer run the matcher takes. The pair is judged on the partner it was given,
// whatever the matcher compared on the way; under Xtab on the lines with their TABs.
TEST_F(DriverTest, AMatchedPairIsJudgedOnItsOwnPartnersText) {
  struct Case {
    const char* name;
    const char* keyword;
    const char* sameAsRead;  // the old line alone, equal to the new one as read
    const char* inRun;       // the old line the run pairs it with
    int matches, reformats;
  };
  const Case cases[] = {
      {"partner reformatted", nullptr, "a b", "ab ", 3, 1},
      {"partner reformatted, Icas", "Icas", "a b", "ab ", 3, 1},
      {"partner's TAB read as a blank", nullptr, "ab ", "a\tb", 4, 0},
      {"partner's TAB kept under Xtab", "Xtab", "ab ", "a\tb", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.inputs.NewPairNames.clear();
    ctx.inputs.OldPairNames.clear();
    ctx.options.preferences = DefaultPreferenceBoxes();
    AddPair("pair.txt", "top\na b\ntail1\ntail2\n",
            std::string(c.sameAsRead) + "\nx\ntop\n" + c.inRun + "\ntail1\ntail2\n");
    ctx.options.listType = "Long";
    if (c.keyword != nullptr) Check(c.keyword);
    Run();
    EXPECT_EQ(ctx.pair.counts.Matches, c.matches);
    EXPECT_EQ(ctx.pair.counts.Reformats, c.reformats);
    EXPECT_EQ(ctx.pair.counts.Deletes, 2);
  }
}

TEST_F(DriverTest, OpenFailureAsksWhetherToStop) {
  struct Case {
    const char* name;
    bool newMissing;
    bool yes;
    std::string question;
    const char* message;
  } cases[] = {
      {"new, No", true, false,
       "Error code \"2\" while trying to open New Input File. \"/new/b.txt\". Exit Now?",
       kMsgDifferences},
      {"old, Yes", false, true,
       "Error code \"2\" while trying to open Old Input File. \"/old/b.txt\". Exit Now?", kMsgHalt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These locals hide the fixture's members of the same names, giving each case its own files,
    // answers and open count.
    FakeHost host;
    FakeEnv env;
    RunContext ctx(host);
    ctx.env = &env;
    ctx.inputs.NewPairNames = ctx.inputs.OldPairNames = {"a.bin", "b.txt", "c.txt"};
    ctx.inputs.NewInputDir = "/new";
    ctx.inputs.OldInputDir = "/old";
    env.AddFile("/new/a.bin", Binary('x'));
    env.AddFile("/old/a.bin", Binary('y'));
    // Adds just the file that is not missing, so the open of the other one fails.
    env.AddFile(c.newMissing ? "/old/b.txt" : "/new/b.txt", "b\n");
    env.AddFile("/new/c.txt", "c\n");
    env.AddFile("/old/c.txt", "c\n");
    host.answers = {c.yes};
    RunResult result = RunCompare(ctx);
    EXPECT_EQ(host.questions, std::vector<std::string>{c.question});
    EXPECT_EQ(host.halt, c.yes);
    EXPECT_EQ(ctx.pair.ReturnCode, 8);
    EXPECT_EQ(result.message, c.message);  // No: what the pairs before it give
    EXPECT_EQ(result.returnCode, 0);
    // Failed opens count as well: two for a.bin plus the failed new b.txt make 3; when the old
    // file is missing, the new b.txt opens first, which makes 4. Either answer stops the run, and
    // only the halt flag and the message depend on it.
    EXPECT_EQ(env.openCount, c.newMissing ? 3 : 4);  // the third pair is never set up
    EXPECT_EQ(env.OpenFiles(), 0);
  }
}

// The question names the old file whichever side failed, with the code of the side that
// failed; the old side's when both did.
TEST_F(DriverTest, SizeFailureNamesTheOldFileWithTheFailedSidesCode) {
  const struct {
    int newError, oldError, shown;
  } cases[] = {{EIO, 0, EIO}, {0, EOVERFLOW, EOVERFLOW}, {EIO, EOVERFLOW, EOVERFLOW}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.newError) + " " + std::to_string(c.oldError));
    FakeHost host;
    FakeEnv env;
    RunContext ctx(host);
    ctx.env = &env;
    ctx.inputs.NewPairNames = ctx.inputs.OldPairNames = {"a.txt"};
    ctx.inputs.NewInputDir = "/new";
    ctx.inputs.OldInputDir = "/old";
    env.AddFile("/new/a.txt", "a\n").faults.sizeError = c.newError;
    env.AddFile("/old/a.txt", "a\n").faults.sizeError = c.oldError;
    RunCompare(ctx);
    EXPECT_EQ(host.questions, (std::vector<std::string>{"Error code \"" + std::to_string(c.shown) +
                                                        "\" while trying to seek Input File. "
                                                        "\"/old/a.txt\". Exit Now?"}));
    EXPECT_FALSE(std::any_of(host.statuses.begin(), host.statuses.end(), [](const std::string& s) {
      return s.rfind("Reading Data File", 0) == 0;
    }));
  }
}

TEST_F(DriverTest, HaltDuringTheFirstWindowEndsTheRunUnfinished) {
  std::string text;
  for (int n = 0; n < 1500; ++n) text += "x\n";
  AddPair("a.txt", text, text);
  AddPair("b.txt", "b\n", "b\n");
  // The first events run at the window start, the second at line 500 of the reading.
  host.onEvents = [](FakeHost& h) { h.halt = h.eventRuns == 2; };
  RunResult result = Run();
  EXPECT_EQ(result.message, kMsgHalt);
  EXPECT_TRUE(ShowedStatus("Read Input Processing   - Line = 500 "));
  EXPECT_FALSE(ShowedStatus("Read Input Processing   - Line = 1000 "));
  EXPECT_FALSE(ShowedStatus("Generating Report"));
  EXPECT_FALSE(ShowedStatus("Reading Data File(1)"));
  EXPECT_EQ(ctx.run.ChangedPairs + ctx.run.totals.NewLines + ctx.run.MaxReturnCode, 0);
  EXPECT_EQ(env.OpenFiles(), 0);
}

TEST_F(DriverTest, FileNamesAreJoinedWithOneSeparatorAndNeverCut) {
  ctx.inputs.NewInputDir = "";  // a bare name stays relative to the current directory
  env.AddFile("a.txt", "");
  env.AddFile("/old/a.txt", "");
  ctx.inputs.NewPairNames = {"a.txt"};
  ctx.inputs.OldPairNames = {"a.txt"};
  Run();
  EXPECT_EQ(ctx.newInput.FileName, "a.txt");
  EXPECT_EQ(ctx.oldInput.FileName, "/old/a.txt");
  EXPECT_TRUE(host.questions.empty());

  // A path longer than the system opens is refused, never cut to a shorter one (which may
  // name a different file).
  const std::string dir = "/new/" + std::string(kPathLimit, 'd');
  env.AddFile((dir + "/a.txt").substr(0, kPathLimit), "");
  ctx.inputs.NewInputDir = dir;
  env.openCount = 0;
  Run();
  EXPECT_EQ(env.openCount, 0);
  EXPECT_EQ(host.questions,
            (std::vector<std::string>{"Error code \"" + std::to_string(ENAMETOOLONG) +
                                      "\" while trying to open New Input File. \"" + dir +
                                      "/a.txt\". Exit Now?"}));
}

TEST_F(DriverTest, UnexpectedFaultsEndTheRunWithCode8) {
  AddPair("a.txt", "a\n", "a\n");
  Check("Xtab");
  ctx.options.xtabWidth = std::nullopt;  // the control held no integer
  RunResult result = Run();
  EXPECT_EQ(result.message, kMsgFault);
  EXPECT_EQ(result.returnCode, 8);
  EXPECT_TRUE(ctx.RunAborted);
  EXPECT_EQ(ctx.MainReport.Lines().back(), kMsgFault);

  ctx.options.xtabWidth = 4;
  ctx.inputs.OldPairNames.clear();  // pair lists of unequal length
  result = Run();
  EXPECT_EQ(result.returnCode, 8);
  EXPECT_EQ(env.OpenFiles(), 0);
}

TEST_F(DriverTest, InvalidColumnsStopTheRunAtItsFirstPair) {
  Check("Ccol");
  // The ranges 1:5 and 3:eol overlap in columns 3 to 5, which makes them invalid; 2:3 with 5:eol,
  // as in the next test, is accepted. The column error outranks the differing contents and, unlike
  // a fault, leaves the return code at 0.
  ctx.options.ccolNew1 = "1:5";
  ctx.options.ccolNew2 = "3:eol";
  AddPair("a.txt", "a\n", "b\n");
  AddPair("b.txt", "a\n", "b\n");
  RunResult result = Run();
  EXPECT_EQ(result.message, kMsgCcolError);
  EXPECT_EQ(result.returnCode, 0);
  EXPECT_FALSE(ShowedStatus("Reading Data File"));
}

TEST_F(DriverTest, ColumnRangesSurviveIntoLaterPairs) {
  Check("Ccol");
  ctx.options.ccolNew1 = "2:3";
  ctx.options.ccolNew2 = "5:eol";
  AddPair("a.txt", "abcdef\n", "abcdef\n");
  AddPair("b.txt", "abcdef\n", "abcdef\n");
  Run();
  EXPECT_EQ(ctx.PairIndex, 1);
  EXPECT_TRUE(ctx.config->Ccol);
  const ColumnRanges& ranges = ctx.config->newColumns;
  EXPECT_EQ(ranges.ColStart1, 2);
  EXPECT_EQ(ranges.ColStop1, 3);
  EXPECT_EQ(ranges.ColStart2, 5);
  EXPECT_TRUE(ranges.Range2Valid);
}

// One pair of equal stamps compared under Ccol with the given ranges (first, second) per side.
struct CcolPair {
  using Ranges = std::pair<std::string, std::string>;
  CcolPair(const std::string& newText, const std::string& oldText, const char* listType,
           const Ranges& newRanges, const Ranges& oldRanges) {
    ctx.env = &env;
    env.AddFile("/n/a.txt", newText, kStamp);
    env.AddFile("/o/a.txt", oldText, kStamp);
    ctx.inputs.NewInputDir = "/n";
    ctx.inputs.OldInputDir = "/o";
    ctx.inputs.NewPairNames = {"a.txt"};
    ctx.inputs.OldPairNames = {"a.txt"};
    ctx.options.listType = listType;
    std::tie(ctx.options.ccolNew1, ctx.options.ccolNew2) = newRanges;
    std::tie(ctx.options.ccolOld1, ctx.options.ccolOld2) = oldRanges;
    for (PreferenceBox& box : ctx.options.preferences)
      if (box.caption == "Ccol") box.checked = true;
    RunCompare(ctx);
  }
  FakeHost host;
  FakeEnv env;
  RunContext ctx{host};
};

// Ccol short lines are counted once per input line, as Dp lines, whatever the listing type: the
// first window is byte-identical (the listing pass skips it for Chng, Delta and Ovsum) and the
// later windows differ and are cut, so their tails are read again.
TEST(CcolCountingTest, ShortLinesCountOnceAndAlikeForEveryListingType) {
  std::string newText, oldText;
  int shortLines = 0;
  for (int i = 1; i <= 24000; ++i) {
    const bool isShort = i <= 10000 || i % 3 == 0;
    shortLines += isShort ? 1 : 0;
    const std::string line = isShort ? "ab" : "line " + std::to_string(i);
    newText += line + "\n";
    oldText += (!isShort && i % 50 == 1 ? "changed " + std::to_string(i) : line) + "\n";
  }
  struct Counts {
    std::int32_t newLines, newDp, oldDp, matches, inserts, deletes, newShort, oldShort;
    bool operator==(const Counts&) const = default;
  };
  std::vector<Counts> seen;
  for (const char* listType : {"Long", "Chng", "Delta", "Ovsum"}) {
    SCOPED_TRACE(listType);
    CcolPair run(newText, oldText, listType, {"3:eol", ""}, {"3:eol", ""});
    const PairControl& p = run.ctx.pair;
    seen.push_back({p.counts.NewLines, p.counts.NewDp, p.counts.OldDp, p.counts.Matches,
                    p.counts.Inserts, p.counts.Deletes, p.NewShortLines, p.OldShortLines});
    EXPECT_EQ(p.counts.NewLines, 24000);
    EXPECT_EQ(p.NewShortLines, shortLines);
    EXPECT_EQ(p.OldShortLines, shortLines);
    EXPECT_EQ(p.counts.NewDp, shortLines);
    EXPECT_TRUE(seen.front() == seen.back());
  }
}

// Every line of a pair is a match, a reformat, a change or a Dp (short) line of its side, under
// Ccol with any ranges on either side, and the counts do not depend on the listing type: random
// pairs (often byte-identical) with random ranges, the same on both sides or not.
TEST(CcolCountingTest, EveryLineIsCountedOnceWhateverTheRanges) {
  std::mt19937 rng(7);
  auto randomRanges = [&rng] {
    const int start1 = 1 + static_cast<int>(rng() % 4);
    const int stop1 = start1 + static_cast<int>(rng() % 4);
    if (rng() % 3 == 0) return CcolPair::Ranges{std::to_string(start1) + ":eol", ""};
    const std::string first = std::to_string(start1) + ":" + std::to_string(stop1);
    if (rng() % 2 == 0) return CcolPair::Ranges{first, ""};
    const int start2 = stop1 + 1 + static_cast<int>(rng() % 3);
    return CcolPair::Ranges{
        first, std::to_string(start2) + ":" + (rng() % 2 ? "eol" : std::to_string(start2 + 2))};
  };
  auto randomText = [&rng] {
    static const char* const kPieces[] = {"a", "b", " ", "ab", "xy", "12", "q"};
    std::string text;
    const int lines = static_cast<int>(rng() % 12);
    for (int k = 0; k < lines; ++k) {
      const int pieces = static_cast<int>(rng() % 5);
      for (int p = 0; p < pieces; ++p) text += kPieces[rng() % 7];
      text += "\n";
    }
    return text;
  };
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string newText = randomText();
    const std::string oldText = rng() % 2 ? newText : randomText();
    const auto newRanges = randomRanges();
    const auto oldRanges = rng() % 3 == 0 ? newRanges : randomRanges();
    std::vector<std::vector<std::int32_t>> seen;
    for (const char* listType : {"Long", "Chng", "Delta", "Ovsum"}) {
      SCOPED_TRACE(listType);
      CcolPair run(newText, oldText, listType, newRanges, oldRanges);
      ASSERT_FALSE(run.ctx.pair.CcolError) << newRanges.first << " " << oldRanges.first;
      const PairControl& p = run.ctx.pair;
      EXPECT_EQ(p.counts.Matches + p.counts.Reformats + p.counts.Inserts + p.counts.NewDp,
                p.counts.NewLines);
      EXPECT_EQ(p.counts.Matches + p.counts.Reformats + p.counts.Deletes + p.counts.OldDp,
                p.counts.OldLines);
      seen.push_back({p.counts.NewLines, p.counts.OldLines, p.counts.Matches, p.counts.Reformats,
                      p.counts.Inserts, p.counts.Deletes, p.counts.NewDp, p.counts.OldDp,
                      p.Differs});
      EXPECT_EQ(seen.front(), seen.back());
    }
  }
}

// An equal-stamped pair under Ccol counts its lines as the compared pair would: the Dp filter
// sees the compare columns, and a line shorter than the first column is a short Dp line.
TEST_F(DriverTest, EqualStampedCcolPairCountsAsTheComparedPair) {
  Check("Aeqf");
  Check("Ccol");
  ctx.options.ccolNew1 = ctx.options.ccolOld1 = "3:eol";
  ctx.options.dpItemIndex = 3;  // Dblk
  AddPair("a.txt", "abcdef\nab\nab    \nabcdef\n", "abcdef\nab\nab    \nabcdef\n");
  Run();
  ASSERT_TRUE(ctx.pair.EqualStamps);
  EXPECT_EQ(ctx.pair.counts.Matches, 2);
  EXPECT_EQ(ctx.pair.counts.NewDp, 2);  // "ab" is short, "ab    " holds only blanks in its columns
  EXPECT_EQ(ctx.pair.NewShortLines, 1);
  EXPECT_EQ(ctx.pair.counts.OldDp, 2);

  // The same files compared (stamps differ) give the same counts.
  FakeHost host2;
  FakeEnv env2;
  RunContext compared(host2);
  compared.env = &env2;
  compared.options = ctx.options;
  compared.inputs.NewInputDir = "/new";
  compared.inputs.OldInputDir = "/old";
  compared.inputs.NewPairNames = compared.inputs.OldPairNames = {"a.txt"};
  env2.AddFile("/new/a.txt", "abcdef\nab\nab    \nabcdef\n", kStamp);
  env2.AddFile("/old/a.txt", "abcdef\nab\nab    \nabcdef\n", kStamp + 1);
  RunCompare(compared);
  ASSERT_FALSE(compared.pair.EqualStamps);
  EXPECT_EQ(compared.pair.counts.Matches, ctx.pair.counts.Matches);
  EXPECT_EQ(compared.pair.counts.NewDp, ctx.pair.counts.NewDp);
  EXPECT_EQ(compared.pair.NewShortLines, ctx.pair.NewShortLines);
}

TEST_F(DriverTest, FinishPairAddsThePairToItsSummaryAndTheTotals) {
  ctx.summaries.resize(2);
  ctx.pair.Differs = 1;
  ctx.pair.ReturnCode = 1;
  ctx.pair.counts.NewLines = 10;
  ctx.pair.counts.OldLines = 9;
  ctx.pair.counts.Reformats = 2;
  ctx.pair.counts.Inserts = 3;
  ctx.pair.counts.Deletes = 4;
  ctx.pair.counts.PairedChanges = 1;
  ctx.pair.counts.NewPartDp = 5;
  ctx.run.totals.Inserts = 7;
  FinishPair(ctx.pair, ctx.summaries[1], ctx.run);
  const PairSummary& summary = ctx.summaries[1];
  EXPECT_TRUE(summary.Changed);
  EXPECT_EQ(summary.counts.TotalChanges, 8);
  EXPECT_EQ(summary.counts.NewLines, 10);
  EXPECT_EQ(ctx.run.totals.TotalChanges, 8);
  EXPECT_EQ(ctx.run.totals.Inserts, 10);
  EXPECT_EQ(ctx.run.totals.NewPartDp, 5);
  EXPECT_EQ(ctx.run.ChangedPairs, 1);
  EXPECT_EQ(ctx.run.MaxReturnCode, 1);
  EXPECT_EQ(ctx.summaries[0].counts.NewLines, 0);
}

}  // namespace
}  // namespace trelmox
