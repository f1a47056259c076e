// The input reader: line splitting, windows, compare columns, the raw difference test, the
// preparation of lines, and positioning by remembered line starts.
#include "engine/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/compare_columns.h"
#include "tests/fake_env.h"
#include "tests/fake_host.h"
#include "tests/stage_calls.h"

namespace trelmox {
namespace {

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : ctx(host) { ctx.env = &env; }

  // Opens both inputs on the given contents, as the pair set-up leaves them.
  void Open(const std::string& newText, const std::string& oldText) {
    env.AddFile("/n/new.txt", newText);
    env.AddFile("/o/old.txt", oldText);
    Attach(ctx.newInput, "/n/new.txt");
    Attach(ctx.oldInput, "/o/old.txt");
  }
  void Attach(InputFile& input, const std::string& path) {
    input.Reset();
    input.FileName = path;
    input.Handle = env.OpenForRead(path).value();
    input.ReadBuf = std::make_unique<char[]>(kReadBufSize);
    input.LineBuf = std::make_unique<char[]>(kLineLimit);
  }
  static std::vector<std::string> Texts(const LineTable& table, int count) {
    std::vector<std::string> texts;
    for (int k = 1; k <= count; ++k) texts.emplace_back(table[k].Text, table[k].Len);
    return texts;
  }
  std::vector<std::string> NewLines() { return Texts(ctx.newTable, ctx.newInput.WinCount); }
  // The window's lines as read, side 0 (new) or 1 (old): from the feed when the lines came from
  // one (whose window of a pair known to differ is left prepared), else from the table.
  std::vector<std::string> LinesAsRead(int side) {
    const InputFile& input = side == 0 ? ctx.newInput : ctx.oldInput;
    if (ctx.feed == nullptr) return Texts(side == 0 ? ctx.newTable : ctx.oldTable, input.WinCount);
    std::vector<std::string> texts;
    for (int k = 1; k <= input.WinCount; ++k) {
      const FedLine& line = ctx.feed->WindowLine(side, k);
      texts.emplace_back(line.text, line.len);
    }
    return texts;
  }
  // Reads windows as the driver does, until the pair is finished; gives each window's size.
  std::vector<int> WindowSizes() {
    std::vector<int> sizes;
    for (int guard = 0; !ctx.pair.Finished && guard < 10; ++guard) {
      ctx.newInput.WinStart = ctx.newInput.LinesDone;
      ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
      ReadWindowOf(ctx);
      sizes.push_back(ctx.newInput.WinCount);
      ctx.newInput.LinesDone += ctx.newInput.WinCount;
      ctx.oldInput.LinesDone += ctx.oldInput.WinCount;
    }
    return sizes;
  }

  // ctx is built on host and points to env, so it is declared last: members are destroyed in
  // reverse order, and ctx goes before the two it refers to.
  FakeHost host;
  FakeEnv env;
  RunContext ctx;
};

TEST_F(ReaderTest, LineEndsEmptyLinesAndMissingLastEndAtEveryBufferEdge) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR, LF and CR LF", "a\rb\nc\r\nd\n", {"a", "b", "c", "d"}},
      {"LF CR is two ends", "a\n\rb\n", {"a", " ", "b"}},
      {"empty lines", "\n\r\n\rx\n", {" ", " ", " ", "x"}},
      {"no last line end", "abc\ndef", {"abc", "def"}},
      {"lone CR at the end", "abc\r", {"abc"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    for (std::int64_t chunk : {1, 2, 3, 1 << 20}) {
      SCOPED_TRACE(std::string(c.name) + " chunk " + std::to_string(chunk));
      ctx.pair = PairControl{};
      env.SetReadChunk(chunk);
      Open(c.bytes, "");
      ReadWindowOf(ctx);
      EXPECT_EQ(NewLines(), c.lines);
      EXPECT_TRUE(ctx.pair.Finished);
    }
  }
}

TEST_F(ReaderTest, LongLinesAreCutInto2048CharacterSegments) {
  Open(std::string(2048, 'x') + "\r\n" + std::string(5000, 'y') + "\n", "");
  env.SetReadChunk(1000);
  ReadWindowOf(ctx);
  ASSERT_EQ(ctx.newInput.WinCount, 5);
  std::vector<int> lengths;
  for (int k = 1; k <= 5; ++k) lengths.push_back(ctx.newTable[k].Len);
  EXPECT_EQ(lengths, (std::vector<int>{2048, 1, 2048, 2048, 904}));
  EXPECT_EQ(std::string(ctx.newTable[2].Text, 1), " ");
  EXPECT_TRUE(ctx.newInput.LineSplit);
  EXPECT_EQ(ctx.newInput.LongestLine, 2048);
}

TEST_F(ReaderTest, EndOfTextCharacterEndsTheTextUnlessIeof) {
  const std::string bytes =
      "abc\x1A"
      "def\nghi\n";
  Open(bytes, "");
  ReadWindowOf(ctx);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(ctx.newInput.EofCharSeen);
  EXPECT_TRUE(ctx.pair.Finished);

  EditConfig(ctx).Ieof = 1;
  Open(bytes, "");
  ReadWindowOf(ctx);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"abc\x1A"
                                                  "def",
                                                  "ghi"}));
  EXPECT_TRUE(ctx.newInput.EofCharSeen);
}

TEST_F(ReaderTest, EndOfTextCharacterFirstGivesNoLines) {
  Open(
      "\x1A"
      "abc\n",
      "");
  ReadWindowOf(ctx);
  EXPECT_EQ(ctx.newInput.WinCount, 0);
  EXPECT_TRUE(ctx.newInput.EofCharSeen);
}

TEST_F(ReaderTest, TabsAreBlanksExceptInTheListingPassWithXtab) {
  struct Case {
    Switch listingPass, xtab;
    const char* expected;
  } cases[] = {{0, 0, "a b"}, {0, 1, "a b"}, {1, 0, "a b"}, {1, 1, "a\tb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Open("a\tb\n", "");
    ctx.pair.ListingPass = c.listingPass;
    EditConfig(ctx).Xtab = c.xtab;
    RewindInputs(*ctx.config, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
    ReadLine(*ctx.config, ctx.pair, ctx.host, ctx.newInput);
    EXPECT_EQ(std::string(ctx.newInput.LineBuf.get(), ctx.newInput.LineLen), c.expected);
  }
}

TEST_F(ReaderTest, CompareColumnsAndShortLines) {
  RunConfig& config = EditConfig(ctx);
  config.Ccol = 1;
  Open("ABCDEFGHIJ\nAB\n", "AB\n");
  for (ColumnRanges* ranges : {&config.newColumns, &config.oldColumns}) {
    ranges->ColStart1 = 3;
    ranges->ColStop1 = 5;
    ranges->ColStart2 = 8;
    ranges->ColStop2 = 0;
    ranges->Range2Valid = 1;
  }
  ReadWindowOf(ctx);
  const LineEntry& full = ctx.newTable[1];
  EXPECT_EQ(full.ColLen, 6);
  EXPECT_EQ(std::string(full.Text, 6), "CDEHIJ");
  EXPECT_EQ(std::string(full.Text + 6, 4), "GHIJ");  // the rest is left as read
  EXPECT_FALSE(full.DpLine);
  const LineEntry& shortLine = ctx.newTable[2];
  EXPECT_EQ(shortLine.ColLen, 0);
  EXPECT_TRUE(shortLine.DpLine && shortLine.ShortLine);
  EXPECT_TRUE(ctx.newInput.ShortLineSeen);
  EXPECT_EQ(ctx.pair.NewShortLines, 1);
  EXPECT_EQ(ctx.pair.OldShortLines, 1);
  EXPECT_EQ(ctx.newInput.MaxColLen, 6);
}

// The reckoning the reader and the listing share; the text a line of "ABCDEFGHIJ" (or a prefix
// of it) gives under each set of ranges.
TEST(CompareColumnsTest, TextOfEachRangeSet) {
  struct Case {
    int start1, stop1, start2, stop2;
    bool range2;
    int len;
    const char* text;  // null: a short line
  } cases[] = {
      {3, 0, 0, 0, false, 10, "CDEFGHIJ"},
      {3, 0, 5, 6, true, 10, "CDEFGHIJ"},  // a first range to the end takes no second one
      {3, 5, 8, 0, true, 10, "CDEHIJ"},
      {3, 5, 8, 9, true, 10, "CDEHI"},
      {3, 5, 8, 9, false, 10, "CDE"},
      {3, 5, 8, 20, true, 10, "CDEHIJ"},  // stops past the end end there
      {3, 5, 8, 0, true, 6, "CDE"},       // the line ends before the second range
      {3, 5, 8, 0, true, 4, "CD"},
      {3, 5, 8, 0, true, 2, nullptr},
      {5, 3, 0, 0, false, 10, ""},  // a stop before the start takes nothing
      {5, 3, 4, 6, true, 10, "DEF"},
      {5, 3, 7, 6, true, 10, ""},
  };
  const std::string line = "ABCDEFGHIJ";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start1 << ":" << c.stop1 << "," << c.start2 << ":"
                                    << c.stop2 << " len " << c.len);
    ColumnRanges ranges;
    ranges.ColStart1 = c.start1;
    ranges.ColStop1 = c.stop1;
    ranges.ColStart2 = c.start2;
    ranges.ColStop2 = c.stop2;
    ranges.Range2Valid = c.range2;
    const CompareColumns columns = CompareColumnsOf(ranges, c.len);
    EXPECT_EQ(columns.shortLine, c.text == nullptr);
    if (c.text == nullptr) continue;
    std::string text;
    for (const ColumnSpan& span : columns.spans) text += line.substr(span.from, span.count);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(columns.Length(), static_cast<int>(text.size()));
  }
}

// Whether two sides take the same characters: held to the plain reading, the compare texts of
// lines of every length, and to the answer worked out for each pair of ranges.
TEST(CompareColumnsTest, SameColumnsOfRangesWrittenOtherwise) {
  struct Ranges {
    int start1, stop1, start2, stop2;
    bool range2;
  };
  const struct {
    Ranges a, b;
    bool same;
  } cases[] = {
      {{3, 0, 0, 0, false}, {3, 0, 0, 0, false}, true},
      {{3, 0, 6, 8, true}, {3, 0, 0, 0, false}, true},  // the second range is never taken
      {{3, 4, 5, 0, true}, {3, 0, 0, 0, false}, true},  // two ranges that meet
      {{3, 2, 3, 0, true}, {3, 0, 0, 0, false}, true},  // the first takes nothing
      {{1, 2, 5, 4, true}, {1, 2, 0, 0, false}, true},  // the second takes nothing
      {{5, 3, 0, 0, false}, {5, 1, 0, 0, false}, true},
      {{5, 3, 0, 0, false}, {4, 3, 0, 0, false}, false},  // other lines are short
      {{1, 2, 4, 4, true}, {1, 4, 0, 0, false}, false},
      {{3, 5, 8, 0, true}, {3, 5, 8, 9, true}, false},
      {{3, 5, 8, 0, true}, {3, 5, 9, 0, true}, false},
  };
  auto decoded = [](const Ranges& r) {
    ColumnRanges ranges;
    ranges.Range1Valid = 1;
    ranges.ColStart1 = r.start1;
    ranges.ColStop1 = r.stop1;
    ranges.ColStart2 = r.start2;
    ranges.ColStop2 = r.stop2;
    ranges.Range2Valid = r.range2;
    return ranges;
  };
  std::string line;
  for (int k = 0; k < kLineLimit; ++k) line += static_cast<char>('!' + k % 90);
  auto text = [&line](const ColumnRanges& ranges, int len) {
    const CompareColumns columns = CompareColumnsOf(ranges, len);
    if (columns.shortLine) return std::string("short");
    std::string taken;
    for (const ColumnSpan& span : columns.spans) taken += line.substr(span.from, span.count);
    return taken;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.a.start1 << ":" << c.a.stop1 << "," << c.a.start2 << ":" << c.a.stop2 << " / "
                 << c.b.start1 << ":" << c.b.stop1 << "," << c.b.start2 << ":" << c.b.stop2);
    const ColumnRanges a = decoded(c.a);
    const ColumnRanges b = decoded(c.b);
    bool sameTexts = true;
    for (int len = 1; len <= kLineLimit && sameTexts; ++len)
      sameTexts = text(a, len) == text(b, len);
    EXPECT_EQ(sameTexts, c.same);
    EXPECT_EQ(SameCompareColumns(a, b), c.same);
    EXPECT_EQ(SameCompareColumns(b, a), c.same);
  }
}

TEST_F(ReaderTest, CobolCommentLinesNeedAStarInColumnSeven) {
  EditConfig(ctx).Dcob = 1;
  // The six-character line follows one whose seventh character was a star.
  Open("      *comment\nABCDEF\nABCDEF*\n", "");
  ReadWindowOf(ctx);
  EXPECT_TRUE(ctx.newTable[1].DpLine);
  EXPECT_FALSE(ctx.newTable[2].DpLine);
  EXPECT_TRUE(ctx.newTable[3].DpLine);
}

TEST_F(ReaderTest, DiffersComparesTheLinesAsRead) {
  struct Case {
    const char* name;
    std::string newText, oldText;
    bool differs;
  } cases[] = {
      {"equal", "a\nb\n", "a\nb\n", false},
      {"letter case, even with Icas", "Abc\n", "abc\n", true},
      {"lengths", "ab\n", "ab \n", true},
      {"line counts", "a\nb\n", "a\n", true},
      {"only the line ends", "a\r\nb\r\n", "a\nb", false},
      {"a tab against a blank", "a\tb\n", "a b\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.pair = PairControl{};
    EditConfig(ctx).Icas = 1;
    Open(c.newText, c.oldText);
    ReadWindowOf(ctx);
    EXPECT_EQ(ctx.pair.Differs != 0, c.differs);
  }
}

// With 7998 lines the end of the file is found while the window still has room. With 7999 the
// window is full before the end is seen, so the pair stays unfinished and an empty second window
// follows.
TEST_F(ReaderTest, WindowEdgesAt7998And7999And8000Lines) {
  struct Case {
    int lines;
    std::vector<int> windows;
  } cases[] = {{7998, {7998}}, {7999, {7999, 0}}, {8000, {7999, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string text;
    for (int n = 0; n < c.lines; ++n) text += "line " + std::to_string(n) + "\n";
    ctx.pair = PairControl{};
    Open(text, text);
    EXPECT_EQ(WindowSizes(), c.windows);
    EXPECT_EQ(ctx.oldInput.WinCount, c.windows.back());
    // The end sentinels name each other: after the second window of 8000 lines, with 1 line a
    // side, entry 2 has partner 2.
    EXPECT_EQ(ctx.newTable[ctx.newInput.WinCount + 1].Partner, ctx.oldInput.WinCount + 1);
    EXPECT_TRUE(ctx.newTable[ctx.newInput.WinCount + 1].EndMark);
  }
}

TEST_F(ReaderTest, ProgressEvery500NewLinesAndHaltStopsTheWindow) {
  std::string text;
  for (int n = 0; n < 1200; ++n) text += "x\n";
  Open(text, "");
  host.onEvents = [](FakeHost& h) { h.halt = h.eventRuns == 2; };
  ReadWindowOf(ctx);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Read Input Processing   - Line = 500 ",
                                                     "Read Input Processing   - Line = 1000 "}));
  EXPECT_EQ(ctx.newInput.WinCount, 1000);
  EXPECT_FALSE(ctx.pair.Finished);
}

TEST_F(ReaderTest, AFailedReadEndsTheInputLikeItsEnd) {
  Open("one\ntwo\nthree\n", "one\n");
  env.FaultsOf("/n/new.txt").readFailAt = 6;
  ReadWindowOf(ctx);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"one", "tw"}));
  EXPECT_TRUE(ctx.pair.Finished);
}

TEST_F(ReaderTest, AnInputThatCannotBePositionedGivesNoFurtherLines) {
  Open("a\nb\n", "a\nb\n");
  env.FaultsOf("/o/old.txt").seeksBeforeFailure = 0;
  ReadWindowOf(ctx);
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{"Error while trying to open \"/o/old.txt\" File"}));
  EXPECT_TRUE(ctx.oldInput.OpenError);
  EXPECT_EQ(ctx.oldInput.WinCount, 0);
  EXPECT_EQ(ctx.newInput.WinCount, 2);
  EXPECT_TRUE(ctx.pair.Finished);
  ReadWindowOf(ctx);  // asked once only: the input stays ended for the pair
  EXPECT_EQ(host.messages.size(), 1u);
  RewindInputs(*ctx.config, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
  ReadLine(*ctx.config, ctx.pair, ctx.host, ctx.oldInput);
  EXPECT_TRUE(ctx.oldInput.Eof);
}

TEST(SqueezeBlanksTest, NonBlanksToTheFrontAndAnEvenLength) {
  struct Case {
    std::string text;
    std::string squeezed;  // bytes of the compare text, padding zero included
    int length;
  } cases[] = {
      {"a b", "ab", 2},
      {" abc ", std::string("abc\0", 4), 4},
      {"    ", std::string("\0\0", 2), 1},
      {"a\tb", std::string("a\tb\0", 4), 4},  // a tab is no blank here
      // Long lines go in pieces of 16 and 64 bytes: blanks on both sides of their edges.
      {std::string(63, 'x') + "  y" + std::string(60, ' ') + "z",
       std::string(63, 'x') + "yz" + std::string(1, '\0'), 66},
      {" " + std::string(15, 'a') + " " + std::string(16, 'b') + std::string(100, ' '),
       std::string(15, 'a') + std::string(16, 'b') + std::string(1, '\0'), 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int n = static_cast<int>(c.text.size());
    std::string room = c.text + std::string(4, '?');
    EXPECT_EQ(SqueezeBlanks(room.data(), n), c.length);
    EXPECT_EQ(room.substr(0, c.squeezed.size()), c.squeezed);
    // Into room of its own, the text left as it was.
    std::string other(c.text.size() + 2, '?');
    EXPECT_EQ(SqueezeBlanks(c.text.data(), n, other.data()), c.length);
    EXPECT_EQ(other.substr(0, c.squeezed.size()), c.squeezed);
  }
}

TEST(FoldCaseTest, OnlyTheLettersAToZ) {
  // @ and [ are the ASCII neighbours of A and Z, so a range that is one too wide shows up. The
  // literal is split because 0 and 9 would be read as part of the hex escape.
  std::string text =
      "AZaz@[\xC4"
      "09";
  FoldCase(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(text,
            "azaz@[\xC4"
            "09");
}

TEST_F(ReaderTest, PrepareWindowGivesCompareTextsAndKeys) {
  EditConfig(ctx).Icas = 1;
  Open("A b\n\nabc\n", "");
  ReadWindowOf(ctx);
  PrepareWindowOf(ctx);
  EXPECT_EQ(host.statuses.back(), "Processing Data.");
  const LineEntry& folded = ctx.newTable[1];
  EXPECT_EQ(std::string(folded.Text, folded.CmpLen), "ab");
  EXPECT_EQ(folded.Key, 'a' + 'b' * 256);
  const LineEntry& empty = ctx.newTable[2];
  EXPECT_EQ(empty.CmpLen, 1);
  EXPECT_EQ(empty.Key, 65535);
  const LineEntry& odd = ctx.newTable[3];
  EXPECT_EQ(odd.CmpLen, 4);
  EXPECT_EQ(odd.Key, 'a' + 'b' * 256 + 'c');
}

TEST_F(ReaderTest, PrepareWindowKeysOfLongLinesWrapAtSixteenBits) {
  Open(" " + std::string(100, '\xFF') + " " + std::string(100, '\xFF') + "\n", "");
  ReadWindowOf(ctx);
  PrepareWindowOf(ctx);
  const LineEntry& entry = ctx.newTable[1];
  EXPECT_EQ(entry.CmpLen, 200);
  EXPECT_EQ(std::string(entry.Text, 200), std::string(200, '\xFF'));
  EXPECT_EQ(entry.Key, (100 * 0xFFFF) & 0xFFFF);
}

// A line's compare text (its non-blanks, padded with a zero to an even length, one zero for
// none) and key (the sum of its little-endian 16-bit words, 65535 for 0), as the rules read.
struct PlainCompare {
  std::string text;
  std::uint16_t key;
};
PlainCompare PlainCompareOf(const std::string& line) {
  std::string packed;
  for (const char c : line)
    if (c != ' ') packed += c;
  if (packed.empty())
    packed = std::string(1, '\0');
  else if (packed.size() % 2 != 0)
    packed += '\0';
  std::uint32_t sum = 0;
  for (std::size_t b = 0; b < packed.size(); ++b)
    sum += static_cast<std::uint32_t>(static_cast<unsigned char>(packed[b])) << (b % 2 * 8);
  const std::uint16_t key = static_cast<std::uint16_t>(sum) == 0 ? 65535 : sum & 0xFFFF;
  return {packed, key};
}

// Lines of every length up to past four 16-byte pieces, blanks scattered so that the packed
// bytes land at odd and even offsets, high bytes among them: each compare text and key as a
// plain reading of the rules gives them.
TEST_F(ReaderTest, PrepareWindowKeysMatchThePlainWordSum) {
  const std::string alphabet = std::string("  a Z~") + '\x80' + '\xFF';
  std::uint32_t seed = 7;
  std::vector<std::string> lines;
  std::string text;
  for (int len = 1; len <= 80; ++len) {
    for (int variant = 0; variant < 6; ++variant) {
      std::string line;
      for (int c = 0; c < len; ++c) {
        seed = seed * 1103515245u + 12345u;
        line += alphabet[(seed >> 16) % alphabet.size()];
      }
      lines.push_back(line);
      text += line + "\n";
    }
  }
  Open(text, "");
  ReadWindowOf(ctx);
  PrepareWindowOf(ctx);
  ASSERT_EQ(ctx.newInput.WinCount, static_cast<int>(lines.size()));
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    const std::string& line = lines[k - 1];
    SCOPED_TRACE(line);
    const PlainCompare want = PlainCompareOf(line);
    const LineEntry& entry = ctx.newTable[static_cast<int>(k)];
    EXPECT_EQ(std::string(entry.Text, entry.CmpLen), want.text);
    EXPECT_EQ(entry.Key, want.key);
  }
}

// The compare pass squeezes a line while it splits it where the processor can: TABs turned to
// blanks, control bytes kept, CR LF and the end-of-text mark at buffer edges, segments of long
// lines. Each compare text must be the plain squeeze of the line as read, and the line as read
// (kept for the listing pass) must stay as it was.
TEST_F(ReaderTest, PrepareWindowSqueezesEveryLineAsReadWhereverTheBufferEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    Switch xtab, ieof;
  } cases[] = {
      {"tabs", "\ta\t b\t\n\t\t\n  x\ty  z\r\n", 0, 0},
      {"tabs under Xtab", "\ta\t b\t\n\t\t\n  x\ty  z\r\n", 1, 0},
      {"control bytes", std::string("a\x01 b\x1B\x19 ") + std::string(40, 'c') + "\x01\n\x02\n", 0,
       0},
      {"end-of-text mark read over",
       std::string(30, ' ') + "ab\x1A  cd" + std::string(50, 'e') + " \x1A\nf\n", 0, 1},
      {"long line in segments",
       " " + std::string(2100, 'y') + "  " + std::string(3000, ' ') + "z\n", 0, 0},
      {"blank and empty lines", "\n    \n\r\n" + std::string(70, ' ') + "\n \x80\xFF \n", 0, 0},
  };
  for (const Case& c : cases) {
    for (std::int64_t chunk : {1, 5, 33, 1 << 20}) {
      SCOPED_TRACE(std::string(c.name) + " chunk " + std::to_string(chunk));
      ctx.pair = PairControl{};
      EditConfig(ctx).Xtab = c.xtab;
      EditConfig(ctx).Ieof = c.ieof;
      env.SetReadChunk(chunk);
      Open(c.bytes, "");
      ReadWindowOf(ctx);
      std::vector<std::string> lines = NewLines();
      std::vector<const char*> rooms;
      for (int k = 1; k <= ctx.newInput.WinCount; ++k) rooms.push_back(ctx.newTable[k].Text);
      PrepareWindowOf(ctx);
      ASSERT_FALSE(lines.empty());
      for (int k = 1; k <= ctx.newInput.WinCount; ++k) {
        const std::string& line = lines[static_cast<std::size_t>(k - 1)];
        SCOPED_TRACE(k);
        EXPECT_EQ(line.find('\t'), std::string::npos);
        const PlainCompare want = PlainCompareOf(line);
        const LineEntry& entry = ctx.newTable[k];
        EXPECT_EQ(std::string(entry.Text, static_cast<std::size_t>(entry.CmpLen)), want.text);
        EXPECT_EQ(entry.Key, want.key);
        EXPECT_EQ(std::string(rooms[static_cast<std::size_t>(k - 1)], line.size()), line);
      }
    }
  }
}

TEST_F(ReaderTest, PrepareWindowSqueezesOnlyTheCompareColumns) {
  EditConfig(ctx).Ccol = 1;
  Open("ABCDEF\n", "");
  EditConfig(ctx).newColumns.ColStart1 = 2;
  EditConfig(ctx).newColumns.ColStop1 = 3;
  ReadWindowOf(ctx);
  PrepareWindowOf(ctx);
  EXPECT_EQ(ctx.newTable[1].CmpLen, 2);
  EXPECT_EQ(std::string(ctx.newTable[1].Text, 2), "BC");
}

// A reader without remembered offsets: each window reads the file from its start and skips
// WinStart lines. The real reader must give exactly what this one gives.
struct ReferenceInput {
  std::string bytes;
  std::size_t pos = 0;
  // eof is set by the call that finds no character, not by the one that returns the last line, so
  // callers must test it before using line.
  bool eof = false, eofCharSeen = false, lineSplit = false;
  int longest = 0;
  std::string line;
};

void ReferenceReadLine(ReferenceInput& in, bool ieof, bool keepTabs) {
  in.line.clear();
  while (true) {
    if (in.pos >= in.bytes.size()) {
      // Characters already collected form a last line without an end; eof then comes with the next
      // call.
      if (in.line.empty()) in.eof = true;
      break;
    }
    unsigned char c = static_cast<unsigned char>(in.bytes[in.pos]);
    if (c == 13 || c == 10) {
      ++in.pos;
      // Only LF after CR is taken along, so LF CR falls out as two ends.
      if (c == 13 && in.pos < in.bytes.size() && in.bytes[in.pos] == 10) ++in.pos;
      if (in.line.empty()) in.line = " ";
      break;
    }
    if (c == 26) {
      in.eofCharSeen = true;
      // pos stays on the character, so the next call meets it with an empty line and reports the
      // end. With ieof the code falls through and stores it like any other.
      if (!ieof) {
        if (in.line.empty()) in.eof = true;
        break;
      }
    }
    if (c == 9 && !keepTabs) c = ' ';
    in.line += static_cast<char>(c);
    ++in.pos;
    // Returning here leaves a line end right behind the segment for the next call, which then
    // gives a blank line.
    if (in.line.size() == 2048) {
      in.lineSplit = true;
      break;
    }
  }
  in.longest = std::max(in.longest, static_cast<int>(in.line.size()));
}

void ReferenceRewind(ReferenceInput& in, int winStart, bool ieof, bool keepTabs) {
  // Only the position and eof are reset. The other flags and longest build up over the whole file,
  // and reading the skipped lines again cannot change them.
  in.pos = 0;
  in.eof = false;
  for (int n = 0; n < winStart; ++n) ReferenceReadLine(in, ieof, keepTabs);
}

// Lines of every kind and line ends of every kind; with Ieof scattered 26s inside lines, without
// it one 26 in the last window, which ends the text there.
// longShare of every 200 lines are over 2,040 characters long.
std::string Generated(int lines, unsigned seed, bool ieof, unsigned longShare = 3) {
  std::string text;
  unsigned state = seed;
  auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
  static const char* kEnds[] = {"\n", "\r\n", "\r", "\n\r"};
  for (int n = 0; n < lines; ++n) {
    unsigned pick = next() % 200;
    if (pick < longShare)
      text += std::string(2040 + next() % 2200, 'L');
    else if (pick < 16)
      text += "";
    else
      text += "line\t" + std::to_string(n) + std::string(next() % 60, 'a' + n % 26);
    if ((ieof && pick == 50) || (!ieof && n == lines - 300)) text += '\x1A';
    text += kEnds[next() % 4];
  }
  return text;
}

TEST_F(ReaderTest, PositioningByLineStartsEqualsReadingFromTheStart) {
  struct Case {
    bool ieof;
    std::int64_t chunk;
    unsigned longShare;  // of 200 lines; at 80 a window holds more than the reader keeps
    // The first windows are cut a few hundred lines in, so that the rest of the pair is read
    // once with the cut tails kept.
    bool cutEarly = false;
  };
  const Case cases[] = {{false, std::int64_t{1} << 20, 3},
                        {false, 4093, 3},
                        {true, std::int64_t{1} << 20, 3},
                        {true, 4093, 3},
                        {false, std::int64_t{1} << 20, 80},
                        {false, std::int64_t{1} << 20, 3, true},
                        {true, 4093, 3, true}};
  for (const Case& c : cases) {
    const bool ieof = c.ieof;
    const std::int64_t chunk = c.chunk;
    // Without Xtab the listing pass gets the compare pass's lines again from memory.
    const bool xtab = chunk == 4093;
    SCOPED_TRACE(std::string("Ieof ") + (ieof ? "on" : "off") + " chunk " + std::to_string(chunk) +
                 " long lines " + std::to_string(c.longShare) + (c.cutEarly ? " cut early" : ""));
    ReferenceInput refNew;
    ReferenceInput refOld;
    refNew.bytes = Generated(17500, 7, ieof, c.longShare);
    refOld.bytes = Generated(17000, 11, ieof, c.longShare);
    bool keptPart = false;
    ASSERT_GT(refNew.bytes.size(), static_cast<std::size_t>(kReadBufSize));
    ctx.run = CompareRun{};
    ctx.config = std::make_shared<const RunConfig>();
    ctx.pair = PairControl{};
    EditConfig(ctx).Ieof = ieof;
    EditConfig(ctx).Xtab = xtab;
    env.SetReadChunk(chunk);
    Open(refNew.bytes, refOld.bytes);
    // The sizes the pair's set-up finds; a pair without them is never fed.
    ctx.newInput.reader.fileSize = static_cast<std::int64_t>(refNew.bytes.size());
    ctx.oldInput.reader.fileSize = static_cast<std::int64_t>(refOld.bytes.size());
    const int opensBefore = env.openCount;
    bool refDiffers = false;
    int windows = 0;
    while (!ctx.pair.Finished && windows < 20) {
      ++windows;
      SCOPED_TRACE("window " + std::to_string(windows));
      ctx.newInput.WinStart = ctx.newInput.LinesDone;
      ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
      ReadWindowOf(ctx);

      ReferenceRewind(refNew, ctx.newInput.WinStart, ieof, false);
      ReferenceRewind(refOld, ctx.oldInput.WinStart, ieof, false);
      std::vector<std::string> newLines, oldLines;
      while (true) {
        if (newLines.size() + 1 >= 8000) break;
        if (!refNew.eof) {
          ReferenceReadLine(refNew, ieof, false);
          if (!refNew.eof) newLines.push_back(refNew.line);
        }
        if (oldLines.size() + 1 >= 8000) break;
        if (!refOld.eof) {
          ReferenceReadLine(refOld, ieof, false);
          if (!refOld.eof) oldLines.push_back(refOld.line);
          if (!refNew.eof && refNew.line != refOld.line) refDiffers = true;
        }
        if (refNew.eof && refOld.eof) break;
      }
      if (newLines.size() != oldLines.size()) refDiffers = true;
      ASSERT_EQ(LinesAsRead(0), newLines);
      ASSERT_EQ(LinesAsRead(1), oldLines);
      EXPECT_EQ(ctx.pair.Differs != 0, refDiffers);
      EXPECT_EQ(ctx.pair.Finished != 0, refNew.eof && refOld.eof);
      for (auto [input, ref] : {std::pair{&ctx.newInput, &refNew}, {&ctx.oldInput, &refOld}}) {
        EXPECT_EQ(input->EofCharSeen != 0, ref->eofCharSeen);
        EXPECT_EQ(input->LineSplit != 0, ref->lineSplit);
        EXPECT_EQ(input->LongestLine, ref->longest);
      }

      keptPart = keptPart || KeptInTableCount(ctx.newInput) < ctx.newInput.WinCount;
      const int readNew = ctx.newInput.WinCount;
      const int readOld = ctx.oldInput.WinCount;
      // The matcher may keep fewer lines; the cut ones are read again with the next window.
      if (!ctx.pair.Finished && c.cutEarly && windows <= 4) {
        ctx.newInput.WinCount = std::min(ctx.newInput.WinCount, 150 + 11 * windows);
        ctx.oldInput.WinCount = std::min(ctx.oldInput.WinCount, 190);
      } else if (!ctx.pair.Finished) {
        ctx.newInput.WinCount = std::max(0, ctx.newInput.WinCount - 37 * windows);
        ctx.oldInput.WinCount = std::max(0, ctx.oldInput.WinCount - 101);
      }

      // The listing pass reads the kept lines again, tabs kept under Xtab; lines beyond the
      // ones the window read come from the file where a re-read would stand.
      ctx.pair.ListingPass = 1;
      RewindInputs(*ctx.config, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
      ReferenceRewind(refNew, ctx.newInput.WinStart, ieof, xtab);
      ReferenceRewind(refOld, ctx.oldInput.WinStart, ieof, xtab);
      for (auto [input, ref, read] :
           {std::tuple{&ctx.oldInput, &refOld, readOld}, {&ctx.newInput, &refNew, readNew}}) {
        const int wanted = windows % 2 == 0 ? read + 3 : input->WinCount;
        for (int k = 1; k <= wanted; ++k) {
          ReadLine(*ctx.config, ctx.pair, ctx.host, *input);
          ReferenceReadLine(*ref, ieof, xtab);
          ASSERT_EQ(input->Eof != 0, ref->eof) << k;
          if (ref->eof) break;
          ASSERT_EQ(std::string(input->LineBuf.get(), input->LineLen), ref->line) << k;
        }
      }
      ctx.pair.ListingPass = 0;
      ctx.newInput.LinesDone += ctx.newInput.WinCount;
      ctx.oldInput.LinesDone += ctx.oldInput.WinCount;
    }
    EXPECT_GE(windows, 3);
    EXPECT_TRUE(ctx.pair.Finished);
    EXPECT_EQ(keptPart, c.longShare > 3);
    // Kept tails come from both files opened once more.
    EXPECT_EQ(env.openCount - opensBefore, c.cutEarly ? 2 : 0);
    ctx.work.Release();
  }
}

// A window cut inside a block comment: the next window's lines, whether kept from the cut tail or
// read again, are classified from the comment still open, and prepared alike.
TEST_F(ReaderTest, AKeptTailIsPreparedAsAReadAgainOne) {
  std::string text;
  for (int k = 0; k < 12000; ++k) {
    if (k == 100) text += "int opened; /* a comment that runs on\n";
    if (k == 3000) text += "   and ends */ int closed;\n";
    text += "Value_" + std::to_string(k % 40) + " = \"Text\"; " + std::to_string(k) + "\n";
  }
  const std::string oldText = text + "one more line\n";
  Open(text, oldText);
  EditConfig(ctx).DpActive = 1;
  EditConfig(ctx).Dcpp = 1;
  EditConfig(ctx).Icas = 1;
  ctx.newInput.reader.fileSize = ctx.oldInput.reader.fileSize =
      static_cast<std::int64_t>(text.size());
  struct Prepared {
    std::string text;
    int dpLine, partDp, cmpLen, key;
    bool operator==(const Prepared&) const = default;
  };
  // Each window's prepared new lines, the windows cut at 150 and 400 lines.
  auto windows = [this](bool keep) {
    ctx.keepCutTails = keep;
    std::vector<std::vector<Prepared>> seen;
    for (int cut : {150, 400, 0}) {
      ctx.newInput.WinStart = ctx.newInput.LinesDone;
      ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
      ReadWindowOf(ctx);
      PrepareWindowOf(ctx);
      std::vector<Prepared>& lines = seen.emplace_back();
      for (int k = 1; k <= ctx.newInput.WinCount; ++k) {
        const LineEntry& e = ctx.newTable[k];
        lines.push_back({e.DpLine ? "" : std::string(e.Text, e.CmpLen), e.DpLine, e.PartDp,
                         e.CmpLen, e.DpLine ? 0 : e.Key});
      }
      if (cut > 0) ctx.newInput.WinCount = ctx.oldInput.WinCount = cut;
      for (InputFile* input : {&ctx.newInput, &ctx.oldInput}) {
        DpRestoreCarry(ctx.PairIndex, *input,
                       input == &ctx.newInput ? ctx.dp.newSide : ctx.dp.oldSide,
                       input->WinCount + 1);
        input->LinesDone += input->WinCount;
      }
    }
    return seen;
  };
  const auto kept = windows(true);
  EXPECT_EQ(env.openCount, 4);
  ctx.work.Release();
  ctx.pair = PairControl{};
  Open(text, oldText);
  ctx.newInput.reader.fileSize = ctx.oldInput.reader.fileSize =
      static_cast<std::int64_t>(text.size());
  const auto reread = windows(false);
  ASSERT_EQ(kept.size(), reread.size());
  for (std::size_t w = 0; w < kept.size(); ++w) {
    SCOPED_TRACE("window " + std::to_string(w + 1));
    EXPECT_EQ(kept[w], reread[w]);
  }
  // The second window starts inside the comment: its first lines are Dp lines.
  EXPECT_EQ(reread[1][0].dpLine, 1);
}

TEST_F(ReaderTest, AWindowStartBeforeTheRememberedLinesReadsFromTheFileStart) {
  Open("a\nb\nc\nd\n", "a\nb\nc\nd\n");
  ReadWindowOf(ctx);
  ctx.newInput.WinStart = 2;
  ReadWindowOf(ctx);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"c", "d"}));
  ctx.newInput.WinStart = 1;
  ReadWindowOf(ctx);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"b", "c", "d"}));
}

}  // namespace
}  // namespace trelmox
