// Byte-identical pairs counted instead of read against the same lines read as ever: a pair whose
// old file ends its lines with LF where the new one has CR LF gives the same lines but is read.
// Both runs must show the same report, host calls and records, over line ends split by a
// refill, 2048-character segments, character 26 with and without Ieof, and Halt, in pairs larger
// than a refill and within one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/driver.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"

namespace trelmox {
namespace {

// Lines of assorted lengths, CR LF ended, to a little over two refills.
std::string Body() {
  std::string text;
  for (int k = 0; text.size() < 2 * 1048576 + 5000; ++k)
    text +=
        "line " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 97), 'x') + "\r\n";
  return text;
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (std::size_t p = 0; p < text.size(); ++p)
    if (!(text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n')) out += text[p];
  return out;
}

struct Seen {
  std::vector<std::string> report, statuses;
  std::vector<int> busyStates;
  int eventRuns = 0;
  std::string message;
  std::int32_t newLongest = 0, oldLongest = 0;
  int newSplit = 0, newEofChar = 0, oldEofChar = 0;
  bool counted = false;
};

Seen RunOnePair(const std::string& newBytes, const std::string& oldBytes, bool ieof, int haltAt) {
  MemEnv env;
  env.AddFile("/n/a.txt", newBytes);
  env.AddFile("/o/a.txt", oldBytes);
  FakeHost host;
  if (haltAt > 0)
    host.onEvents = [haltAt](FakeHost& h) {
      if (h.eventRuns == haltAt) h.halt = true;
    };
  RunContext ctx(host);
  ctx.env = &env;
  ctx.options.listType = "Delta";
  for (PreferenceBox& box : ctx.options.preferences)
    if (box.caption == std::string("Ieof")) box.checked = ieof;
  ctx.inputs.NewInputDir = "/n";
  ctx.inputs.OldInputDir = "/o";
  ctx.inputs.NewPairNames = {"a.txt"};
  ctx.inputs.OldPairNames = {"a.txt"};
  RunResult result = RunCompare(ctx);
  Seen seen;
  seen.report = ctx.MainReport.Lines();
  seen.statuses = host.statuses;
  seen.busyStates = host.busyStates;
  seen.eventRuns = host.eventRuns;
  seen.message = result.message;
  seen.newLongest = ctx.newInput.LongestLine;
  seen.oldLongest = ctx.oldInput.LongestLine;
  seen.newSplit = ctx.newInput.LineSplit;
  seen.newEofChar = ctx.newInput.EofCharSeen;
  seen.oldEofChar = ctx.oldInput.EofCharSeen;
  seen.counted = ctx.newInput.reader.identicalLines >= 0;
  return seen;
}

TEST(ReaderIdenticalTest, CountedPairsShowWhatReadPairsShow) {
  const std::string body = Body();
  std::string crAtRefill = body;
  crAtRefill.replace(1048576 - 1, 2, "\r\n");  // a CR LF split by the first refill
  std::string longLines = body;
  longLines.insert(1000, std::string(2048, 'L') + "\r\n" + std::string(5000, 'M'));
  std::string endMark = body;
  endMark.insert(1500000,
                 "abc\x1A"
                 "def\r\n");
  // Pairs the set-up's first look reads whole, and one a little larger, of several windows.
  const std::string small = body.substr(0, 30000);
  std::string smallEndMark = small;
  smallEndMark.insert(20000,
                      "abc\x1A"
                      "def\r\n");
  std::string smallWindows;  // three windows of short lines, 149 KB
  for (int k = 0; k < 20000; ++k) smallWindows += "l" + std::to_string(k) + "\r\n";
  const std::string wholeWindows = smallWindows.substr(0, 80000);  // two windows read whole
  struct Case {
    const char* name;
    std::string bytes;
    bool ieof;
    int haltAt;
  } cases[] = {
      {"plain", body, false, 0},
      {"CR LF across a refill", crAtRefill, false, 0},
      {"last line without an end", body + "tail", false, 0},
      {"lone CR at the end", body + "end\r", false, 0},
      {"2048 characters and more", longLines, false, 0},
      {"character 26 ends the text", endMark, false, 0},
      {"character 26 kept by Ieof", endMark, true, 0},
      {"Halt in the first window", body, false, 3},
      {"Halt in a later window", body, false, 40},
      {"read whole at set-up", small, false, 0},
      {"read whole, last line without an end", small + "tail", false, 0},
      {"read whole, character 26 ends the text", smallEndMark, false, 0},
      {"read whole, character 26 kept by Ieof", smallEndMark, true, 0},
      {"read whole, Halt", small, false, 2},
      {"read whole, two windows", wholeWindows, false, 0},
      {"read whole, two windows, Halt in the second", wholeWindows, false, 25},
      {"several windows of short lines", smallWindows, false, 0},
      {"several windows of short lines, Halt in a later one", smallWindows, false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen counted = RunOnePair(c.bytes, c.bytes, c.ieof, c.haltAt);
    const Seen read = RunOnePair(c.bytes, WithoutCr(c.bytes), c.ieof, c.haltAt);
    EXPECT_TRUE(counted.counted);
    EXPECT_FALSE(read.counted);
    // The old file's header line names the same file; only its bytes differ.
    EXPECT_EQ(counted.report, read.report);
    EXPECT_EQ(counted.statuses, read.statuses);
    EXPECT_EQ(counted.busyStates, read.busyStates);
    EXPECT_EQ(counted.eventRuns, read.eventRuns);
    EXPECT_EQ(counted.message, read.message);
    EXPECT_EQ(counted.newLongest, read.newLongest);
    EXPECT_EQ(counted.oldLongest, read.oldLongest);
    EXPECT_EQ(counted.newSplit, read.newSplit);
    EXPECT_EQ(counted.newEofChar, read.newEofChar);
    EXPECT_EQ(counted.oldEofChar, read.oldEofChar);
  }
}

}  // namespace
}  // namespace trelmox
