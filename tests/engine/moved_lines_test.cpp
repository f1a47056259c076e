// The moved-line pass: which lines that the ordered matching left alone are paired as moved.
#include "engine/moved_lines.h"

#include <gtest/gtest.h>

#include "tests/engine/match_fixture.h"

namespace trelmox {
namespace {

using V = std::vector<int>;

class MovedLinesTest : public MatchFixture {
 protected:
  void SetUp() override { EditConfig(ctx).Fmvl = 1; }
};

TEST_F(MovedLinesTest, MovedPairs) {
  const auto anchor = Lines("a", 6);
  struct Case {
    const char* name;
    std::vector<TestLine> newLines, oldLines;
    V moved;     // old partner of each moved new line, 0 otherwise
    V oldMoved;  // Moved of each old line
  } cases[] = {
      {"swapped blocks: the block not matched is moved",
       {"A", "B", "C", "D"},
       {"C", "D", "A", "B"},
       {0, 0, 1, 2},
       {1, 1, 0, 0}},
      // Q R S is found from R by the backward extension over Q, as one run.
      {"backward extension",
       Join({{"P", "Q", "R", "S"}, anchor}),
       Join({anchor, {"P", "Q", "w", "Q", "R", "S"}}),
       {7, 10, 11, 12, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1}},
      {"line twice in the old window: the longer run wins",
       Join({{"X", "Y"}, anchor}),
       Join({anchor, {"X", "q", "X", "Y"}}),
       {9, 10, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"line twice in the old window: at equal length the lower one",
       Join({{"X"}, anchor}),
       Join({anchor, {"X", "q", "X"}}),
       {7, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {"a prefix with the same key ends the moved run",
       Join({{"P", "abcd"}, anchor}),
       Join({anchor, {"P", "abcdVUUUUU"}}),
       {7, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 1, 0}},
      {"nothing moved", {"A", "B", "C"}, {"A", "X", "C"}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match(c.newLines, c.oldLines);
    EXPECT_EQ(MovedPartners(), c.moved);
    EXPECT_EQ(OldFlags(&LineEntry::Moved), c.oldMoved);
    for (int n = 1; n <= ctx.newInput.WinCount; ++n) {
      const LineEntry& line = ctx.newTable[n];
      if (!line.Moved) continue;
      EXPECT_TRUE(line.NoPartner) << n;
      EXPECT_FALSE(line.Matched) << n;
      EXPECT_EQ(ctx.oldTable[line.Partner].Partner, n);
    }
  }
}

TEST_F(MovedLinesTest, MatchedLinesAndLinesWithoutEqualAreLeftAlone) {
  Match({"A", "B", "C", "D", "only new"}, {"C", "D", "A", "B"});
  EXPECT_EQ(Partners(), (V{3, 4, 0, 0, 0}));
  EXPECT_EQ(NewFlags(&LineEntry::Moved), (V{0, 0, 1, 1, 0}));
  EXPECT_TRUE(ctx.newTable[5].NoPartner);
  // The pass chains old lines through Partner; the matched ones still name their partners.
  EXPECT_EQ(ctx.oldTable[3].Partner, 1);
  EXPECT_EQ(ctx.oldTable[4].Partner, 2);
}

TEST_F(MovedLinesTest, NothingMovesWithoutFmvl) {
  EditConfig(ctx).Fmvl = 0;
  Match({"A", "B", "C", "D"}, {"C", "D", "A", "B"});
  EXPECT_EQ(NewFlags(&LineEntry::Moved), (V{0, 0, 0, 0}));
  EXPECT_EQ(OldFlags(&LineEntry::Moved), (V{0, 0, 0, 0}));
}

TEST_F(MovedLinesTest, DpLinesAreNeverMoved) {
  EditConfig(ctx).DpActive = 1;
  Match({"A", "B", Dp(""), "C", "D"}, {"C", Dp(""), "D", "A", "B"});
  EXPECT_EQ(NewFlags(&LineEntry::Moved), (V{0, 0, 0, 1, 1}));
  EXPECT_EQ(OldFlags(&LineEntry::Moved), (V{1, 0, 1, 0, 0}));
}

// Moves are looked for only inside the window as the matcher left it.
TEST_F(MovedLinesTest, CutWindowLimitsTheSearch) {
  const auto run = Lines("a", 20);
  Match(Join({run, {"M"}}), Join({{"M"}, run}), /*lastWindow=*/false);
  EXPECT_EQ(ctx.newInput.WinCount, 20);
  EXPECT_EQ(OldFlags(&LineEntry::Moved)[0], 0);
}

}  // namespace
}  // namespace trelmox
