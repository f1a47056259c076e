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

// The same lines with the other line ends: CR LF ended text loses its CRs, LF ended text gains
// them.
std::string OtherLineEnds(const std::string& text) {
  if (text.find("\r\n") != std::string::npos) return WithoutCr(text);
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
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
  // LF ended text, counted a block of line feeds at a time: short lines only (the longest is
  // then found between two line feeds of one block), a longer line late, empty lines, lines
  // around the 2048-character segment, and a lone CR and a 26 among them.
  const std::string lfBody = WithoutCr(body);
  std::string lfShort;
  for (int k = 0; lfShort.size() < 40000; ++k)
    lfShort += std::string(static_cast<std::size_t>(k * 7 % 61), 'a' + k % 26) + "\n";
  const std::string lfLongLate = lfShort + std::string(300, 'z') + "\n" + lfShort;
  // Lines of one character but one of 40, which starts and ends within the 64 bytes from 1024.
  std::string lfInsideBlock;
  for (int k = 0; k < 512; ++k) lfInsideBlock += "a\n";
  lfInsideBlock += "bb\nc\n" + std::string(40, 'L') + "\n";
  for (int k = 0; k < 500; ++k) lfInsideBlock += "a\n";
  std::string lfSegments = lfShort.substr(0, 5000);
  for (int length : {2046, 2047, 2048, 2049, 4096, 4097, 6000})
    lfSegments +=
        std::string(static_cast<std::size_t>(length), 'S') + "\n\n" + lfShort.substr(0, 300);
  std::string lfMixed = lfBody.substr(0, 200000);
  lfMixed.insert(70001, "lone\rCR\n");
  lfMixed.insert(150003, "x\x1Ay\n");
  // Bytes beyond ASCII whose low four bits are those of a CR or a 26, and a CR among them.
  std::string lfHigh = lfBody.substr(0, 100000);
  for (std::size_t at = 1000; at < 90000; at += 997) lfHigh.insert(at, "\xCD\x8A\xFA\x9D");
  lfHigh.insert(60001, "\xED\r\xBA\n");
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
      {"LF: plain", lfBody, false, 0},
      {"LF: last line without an end", lfBody + "tail", false, 0},
      {"LF: short lines only", lfShort, false, 0},
      {"LF: a longer line late", lfLongLate, false, 0},
      {"LF: the longest line inside a block of short ones", lfInsideBlock, false, 0},
      {"LF: lines about a segment long", lfSegments, false, 0},
      {"LF: a lone CR and a 26", lfMixed, false, 0},
      {"LF: a lone CR and a 26 kept by Ieof", lfMixed, true, 0},
      {"LF: bytes beyond ASCII, a CR among them", lfHigh, false, 0},
      {"LF: Halt before the first line", lfBody, false, 1},
      {"LF: Halt in a later window", lfBody, false, 40},
      {"LF: read whole, Halt before the first line", lfShort, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen counted = RunOnePair(c.bytes, c.bytes, c.ieof, c.haltAt);
    const Seen read = RunOnePair(c.bytes, OtherLineEnds(c.bytes), c.ieof, c.haltAt);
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

// Files of one size that differ in one byte are read, wherever the byte is: in the first or last
// byte of a block the compare takes at once, in the short tail, after a 26 that ends the text.
TEST(ReaderIdenticalTest, PairsThatDifferInOneByteAreRead) {
  std::string small;  // read whole at set-up
  for (int k = 0; small.size() < 30000; ++k) small += "line " + std::to_string(k) + "\n";
  std::string large;  // read through before the first window
  for (int k = 0; large.size() < 300000; ++k) large += "entry " + std::to_string(k) + "\n";
  std::string ended = small;
  ended.insert(100, "\x1A");
  for (const std::string* text : {&small, &large, &ended}) {
    for (std::size_t at : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{200},
                           text->size() - 70, text->size() - 1}) {
      SCOPED_TRACE(std::to_string(text->size()) + " bytes, byte " + std::to_string(at));
      std::string changed = *text;
      changed[at] = changed[at] == '#' ? '%' : '#';
      const Seen seen = RunOnePair(changed, *text, false, 0);
      EXPECT_FALSE(seen.counted);
    }
  }
}

}  // namespace
}  // namespace trelmox
