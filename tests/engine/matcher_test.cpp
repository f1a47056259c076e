// The line matcher on small windows: which lines become partners, which stay unmatched, when the
// window is cut, and what the status line shows.
#include "engine/matcher.h"

#include <gtest/gtest.h>

#include "tests/engine/match_fixture.h"

namespace trelmox {
namespace {

using V = std::vector<int>;

class MatcherTest : public MatchFixture {};

TEST_F(MatcherTest, PartnersOfSmallWindows) {
  struct Case {
    const char* name;
    std::vector<TestLine> newLines, oldLines;
    V partners;  // old partner of each new line, 0 when unmatched
  } cases[] = {
      {"one equal pair in short windows", {"x", "A", "y"}, {"p", "A", "q"}, {0, 2, 0}},
      // The first A has forward length 1, so the second old A is never tried.
      {"duplicate old line", {"A", "B"}, {"A", "A", "B"}, {1, 3}},
      // B C is applied first; A at the window start is dropped against the front boundary and
      // paired with the first old A by the next cycle.
      {"front boundary at the window start", {"A", "B", "C"}, {"A", "X", "A", "B", "C"}, {1, 4, 5}},
      {"crossing single pairs: first recorded wins", {"A", "B"}, {"B", "A"}, {2, 0}},
      {"crossing runs: longer wins", {"A1", "A2", "B"}, {"B", "A1", "A2"}, {2, 3, 0}},
      {"crossing runs of equal length: first recorded wins",
       {"A", "B", "C", "D"},
       {"C", "D", "A", "B"},
       {3, 4, 0, 0}},
      {"only blank positions differ", {"a b c", " x", "q"}, {"abc ", "x  ", "r"}, {1, 2, 0}},
      // Same key and the new text is the front of the old one: still different lines.
      {"prefix with the same key", {"abcd", "z"}, {"abcdVUUUUU", "z"}, {0, 2}},
      {"empty lines match each other", {"", "A"}, {"  ", "A"}, {1, 2}},
      {"empty new window", {}, {"A", "B"}, {}},
      {"empty old window", {"A", "B"}, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match(c.newLines, c.oldLines);
    EXPECT_EQ(Partners(), c.partners);
  }
}

TEST_F(MatcherTest, IdenticalWindowsOfTwentyLinesMatchLineForLine) {
  for (bool lastWindow : {true, false}) {
    SCOPED_TRACE(lastWindow ? "last window" : "window with a successor");
    Match(Lines("a", 20), Lines("a", 20), lastWindow);
    V expected;
    for (int k = 1; k <= 20; ++k) expected.push_back(k);
    EXPECT_EQ(Partners(), expected);
    EXPECT_EQ(ctx.newInput.WinCount, 20);
    EXPECT_EQ(ctx.oldInput.WinCount, 20);
    EXPECT_TRUE(ctx.newTable[1].RunStart);
    EXPECT_FALSE(ctx.newTable[2].RunStart);
  }
}

TEST_F(MatcherTest, LongRunCycleCutsTheWindowAfterTheFurthestRun) {
  const auto newLines = Join({Lines("a", 20), Lines("x", 5)});
  const auto oldLines = Join({Lines("z", 3), Lines("a", 20), Lines("y", 5)});
  Match(newLines, oldLines, /*lastWindow=*/false);
  ASSERT_EQ(ctx.newInput.WinCount, 20);
  ASSERT_EQ(ctx.oldInput.WinCount, 23);
  EXPECT_EQ(ctx.newInput.WinLast, 20);
  EXPECT_EQ(ctx.oldInput.WinLast, 23);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(ctx.newTable[n].Partner, n + 3);
  // x1 had no partner; as the new end sentinel it is clean again.
  const LineEntry& newEnd = ctx.newTable[21];
  EXPECT_TRUE(newEnd.RunStart && newEnd.EndMark);
  EXPECT_FALSE(newEnd.Matched || newEnd.NoPartner || newEnd.DpLine || newEnd.Moved);
  EXPECT_EQ(newEnd.Partner, 24);
  EXPECT_EQ(newEnd.Key, 0);
  EXPECT_EQ(newEnd.Text, nullptr);
  EXPECT_EQ(ctx.newTable[22].Text, nullptr);  // the cut lines are read again next window
  const LineEntry& oldEnd = ctx.oldTable[24];
  EXPECT_TRUE(oldEnd.RunStart && oldEnd.EndMark);
  EXPECT_EQ(oldEnd.Partner, 21);
  EXPECT_EQ(oldEnd.Key, 0);
  EXPECT_EQ(OldFlags(&LineEntry::Matched)[0], 0);  // z1..z3 stay deleted
}

TEST_F(MatcherTest, LastWindowIsNeverCut) {
  Match(Join({Lines("a", 20), Lines("x", 5)}), Join({Lines("a", 20), Lines("y", 5)}));
  EXPECT_EQ(ctx.newInput.WinCount, 25);
  EXPECT_EQ(ctx.oldInput.WinCount, 25);
  EXPECT_EQ(NewFlags(&LineEntry::NoPartner)[20], 1);
}

// The window is cut only when the long-run cycle applies a run, which needs more than 15 lines
// on both sides and a run of at least 4 pairs.
TEST_F(MatcherTest, CutNeedsLongRunCycle) {
  struct Case {
    const char* name;
    int newCount, oldCount, runLength;
    int expectedNewCount;
  } cases[] = {
      {"16 and 16 lines, run of 4", 16, 16, 4, 4},
      {"16 and 15 lines: no long-run cycle", 16, 15, 4, 16},
      {"run of 3 is below the long-run threshold", 20, 20, 3, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto newLines = Join({Lines("a", c.runLength), Lines("n", c.newCount - c.runLength)});
    const auto oldLines = Join({Lines("a", c.runLength), Lines("o", c.oldCount - c.runLength)});
    Match(newLines, oldLines, /*lastWindow=*/false);
    EXPECT_EQ(ctx.newInput.WinCount, c.expectedNewCount);
    for (int n = 1; n <= c.runLength; ++n) EXPECT_EQ(ctx.newTable[n].Partner, n);
  }
}

TEST_F(MatcherTest, NewLineWithoutEqualOldLineHasNoPartner) {
  Match({"A", "gone", "B"}, {"A", "B", "C"});
  EXPECT_EQ(NewFlags(&LineEntry::NoPartner), (V{0, 1, 0}));
  EXPECT_EQ(Partners(), (V{1, 0, 2}));
}

// A single pair far apart is below the long-run threshold; the normal cycle that follows
// accepts it, and since no run was applied by the long-run cycle the window is not cut.
TEST_F(MatcherTest, EqualLinesFarApartAreMatchedByTheNormalCycle) {
  Match(Join({{TestLine("X")}, Lines("n", 30)}), Join({Lines("o", 30), {TestLine("X")}}),
        /*lastWindow=*/false);
  EXPECT_EQ(ctx.newInput.WinCount, 31);
  EXPECT_EQ(ctx.oldInput.WinCount, 31);
  EXPECT_EQ(Partners()[0], 31);
}

TEST_F(MatcherTest, LongRunBridgesOneChangedLine) {
  const auto newLines = Join({Lines("a", 5), {TestLine("X")}, Lines("a", 3, 6), Lines("p", 10)});
  const auto oldLines = Join({Lines("a", 5), {TestLine("Y")}, Lines("a", 3, 6), Lines("q", 10)});
  Match(newLines, oldLines);
  const V partners = Partners();
  EXPECT_EQ(V(partners.begin(), partners.begin() + 9), (V{1, 2, 3, 4, 5, 0, 7, 8, 9}));
  EXPECT_TRUE(ctx.newTable[6].NoPartner);
  EXPECT_FALSE(ctx.oldTable[6].Matched);
  // One applied run: only its first line starts a run.
  EXPECT_TRUE(ctx.newTable[1].RunStart);
  EXPECT_FALSE(ctx.newTable[7].RunStart);
}

// A bridged run that overlaps the old side of a longer applied run is trimmed at its front,
// across its gap; what is left still counts as a long run, so the window is cut after it.
TEST_F(MatcherTest, FrontTrimWalksOverABridgedGap) {
  const auto t = [](int first, int count) { return Lines("t", count, first); };
  const auto newLines =
      Join({t(1, 12), t(5, 4), {TestLine("X")}, t(10, 3), Lines("u", 4), Lines("p", 5)});
  const auto oldLines = Join({t(1, 12), Lines("u", 4), Lines("q", 5)});
  Match(newLines, oldLines, /*lastWindow=*/false);
  EXPECT_EQ(ctx.newInput.WinCount, 24);
  EXPECT_EQ(ctx.oldInput.WinCount, 16);
  EXPECT_EQ(Partners(),
            (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 13, 14, 15, 16}));
  EXPECT_TRUE(ctx.newTable[21].RunStart);
}

// A bridged run that reaches into the old lines of the next applied run is trimmed at its back;
// the walk bridges its gap, so the part before the boundary is applied as one run.
TEST_F(MatcherTest, BackTrimWalksOverABridgedGap) {
  const auto t = [](int first, int count) { return Lines("t", count, first); };
  const auto newLines = Join(
      {t(5, 4), {TestLine("X")}, t(10, 3), t(13, 3), {TestLine("Y")}, t(13, 12), Lines("p", 3)});
  const auto oldLines = Join({Lines("o", 4), t(5, 20), Lines("q", 3)});
  Match(newLines, oldLines);
  EXPECT_EQ(Partners(), (V{5,  6,  7,  8,  0,  10, 11, 12, 0,  0,  0, 0, 13, 14,
                           15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0, 0, 0}));
  EXPECT_EQ(NewFlags(&LineEntry::RunStart)[1], 1);
  EXPECT_EQ(NewFlags(&LineEntry::RunStart)[5], 0);  // bridged, not a run of its own
  EXPECT_TRUE(ctx.newTable[5].NoPartner);
}

TEST_F(MatcherTest, DpLinesAreSteppedOverInsideRuns) {
  EditConfig(ctx).DpActive = 1;
  Match({"A", Dp("// note"), "B", "C"}, {"A", "B", Dp("// other"), Dp(""), "C"});
  EXPECT_EQ(Partners(), (V{1, 0, 2, 5}));
  EXPECT_TRUE(ctx.newTable[1].RunStart);
  EXPECT_FALSE(ctx.newTable[3].RunStart);  // one run spans the Dp lines
  EXPECT_EQ(OldFlags(&LineEntry::Matched), (V{1, 1, 0, 0, 1}));
}

// With compare columns, lines shorter than the first column carry DpLine although no Dp code is
// in force. Their compare texts are empty and equal, but they must not be matched.
TEST_F(MatcherTest, ShortLinesUnderCcolAreSteppedOver) {
  EditConfig(ctx).Ccol = 1;
  LoadWindows(ctx, {"A", "s", "B"}, {"A", "t", "B"});
  for (LineTable* table : {&ctx.newTable, &ctx.oldTable}) {
    LineEntry& shortLine = (*table)[2];
    shortLine.DpLine = shortLine.ShortLine = 1;
    shortLine.Text[0] = shortLine.Text[1] = 0;
    shortLine.CmpLen = 1;
    shortLine.Key = 65535;
  }
  ctx.pair.Finished = 1;
  MatchWindow(*ctx.config, ctx.pair, WindowOf(ctx), ctx.match, StageHost(ctx));
  EXPECT_EQ(Partners(), (V{1, 0, 3}));
  EXPECT_FALSE(ctx.newTable[3].RunStart);
}

TEST_F(MatcherTest, StepOperationsSkipDpLinesOnlyWhenAFilterIsInForce) {
  LoadWindows(ctx, {"A", Dp("x"), Dp("y"), "B"}, {Dp("x"), "A"});
  EXPECT_EQ(NextNewLine(*ctx.config, WindowOf(ctx), 2), 2);
  EXPECT_EQ(PrevNewLine(*ctx.config, WindowOf(ctx), 3), 3);
  EditConfig(ctx).DpActive = 1;
  EXPECT_EQ(NextNewLine(*ctx.config, WindowOf(ctx), 2), 4);
  EXPECT_EQ(NextNewLine(*ctx.config, WindowOf(ctx), 5), 5);  // past the window: the end sentinel
  EXPECT_EQ(NextNewLine(*ctx.config, WindowOf(ctx), 9), 5);
  EXPECT_EQ(PrevNewLine(*ctx.config, WindowOf(ctx), 3), 1);
  EXPECT_EQ(NextOldLine(*ctx.config, WindowOf(ctx), 1), 2);
  EXPECT_EQ(PrevOldLine(*ctx.config, WindowOf(ctx), 1),
            1);  // line 1 is given even when it is a Dp line
}

TEST_F(MatcherTest, StatusTextAtEveryFiftiethWindowCountedFromTheLastFullOne) {
  ctx.newInput.WinStart = 100;
  ctx.oldInput.WinStart = 200;
  auto matcherTexts = [this] {
    std::vector<std::string> texts;
    for (const std::string& text : host.statuses)
      if (text.rfind("Compare Lines", 0) == 0) texts.push_back(text);
    return texts;
  };
  Match({"A"}, {"A"});
  ASSERT_EQ(matcherTexts().size(), 1u);
  EXPECT_EQ(matcherTexts()[0],
            "Compare Lines Pass Count (0) Compare Cycles (102) New Counter, (202) Old Counter");
  EXPECT_EQ(host.busyStates.size(), 1u);
  EXPECT_EQ(host.eventRuns, 1);
  // A window with an empty side keeps counting: the next 49 show nothing, the 50th shows again.
  for (int k = 1; k < 50; ++k) Match({}, {"A"});
  EXPECT_EQ(matcherTexts().size(), 1u);
  EXPECT_EQ(host.eventRuns, 1);
  Match({}, {"A"});
  ASSERT_EQ(matcherTexts().size(), 2u);
  EXPECT_EQ(matcherTexts()[1],
            "Compare Lines Pass Count (50) Compare Cycles (101) New Counter, (201) Old Counter");
  Match({"A"}, {"A"});  // a full window starts again from 0
  EXPECT_EQ(matcherTexts().size(), 3u);
}

// The tables of one window are kept for the next; nothing of the earlier window may leak into
// the next result.
TEST_F(MatcherTest, NothingOfTheWindowBeforeLeaksIntoTheNext) {
  for (bool fmvl : {false, true}) {
    SCOPED_TRACE(fmvl ? "Fmvl" : "no Fmvl");
    EditConfig(ctx).Fmvl = fmvl;
    const auto newLines = Join({Lines("b", 3), {"A"}, Lines("c", 2)});
    const auto oldLines = Join({{"A"}, Lines("c", 2), Lines("b", 3)});
    Match(newLines, oldLines);
    const V expected = Partners();
    const V expectedMoved = MovedPartners();
    Match(Join({Lines("c", 40), Lines("b", 30), {"A"}}), Join({Lines("b", 30), Lines("c", 45)}));
    Match(newLines, oldLines);
    EXPECT_EQ(Partners(), expected);
    EXPECT_EQ(MovedPartners(), expectedMoved);
  }
}

}  // namespace
}  // namespace trelmox
