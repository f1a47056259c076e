// The block names measure the same equal stretches as walking them pair by pair would, on
// sequences made to repeat: runs of one value, values taking turns, a block repeated, and the
// sides of unequal length with the limits cutting the stretches short.
#include "engine/run_ladder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace trelmox {
namespace {

int WalkedSteps(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b, int from,
                int to, int limit) {
  int steps = 0;
  while (steps < limit && from + steps < static_cast<int>(a.size()) &&
         to + steps < static_cast<int>(b.size()) && a[from + steps] == b[to + steps])
    ++steps;
  return steps;
}

std::vector<std::int32_t> Repetitive(std::mt19937& rng, int shape, int size) {
  std::vector<std::int32_t> out;
  while (static_cast<int>(out.size()) < size) {
    switch (shape) {
      case 0:  // runs of one value
        out.insert(out.end(), 1 + rng() % 40, static_cast<std::int32_t>(rng() % 3));
        break;
      case 1:  // two or three values taking turns, now and then another
        out.push_back(rng() % 50 == 0 ? 7 : static_cast<std::int32_t>(out.size() % 3));
        break;
      case 2:  // one block repeated, a value changed now and then
        for (int k = 0; k < 5; ++k) out.push_back(rng() % 30 == 0 ? 9 : k);
        break;
      default:  // a small alphabet at random
        out.push_back(static_cast<std::int32_t>(rng() % 2));
    }
  }
  out.resize(static_cast<std::size_t>(size));
  return out;
}

TEST(RunLadderTest, MeasuresWhatTheWalkMeasures) {
  RunLadder ladder;  // one ladder for every case, as a window after another reuses it
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int shape = static_cast<int>(seed % 4);
    const std::vector<std::int32_t> a = Repetitive(rng, shape, 1 + static_cast<int>(rng() % 300));
    const std::vector<std::int32_t> b = Repetitive(rng, shape, 1 + static_cast<int>(rng() % 300));
    ladder.Build(a, b);
    for (int from = 0; from <= static_cast<int>(a.size()); ++from) {
      for (int to = 0; to <= static_cast<int>(b.size()); to += 1 + static_cast<int>(rng() % 3)) {
        const int limit = rng() % 4 == 0 ? static_cast<int>(rng() % 20) : 1 << 20;
        ASSERT_EQ(ladder.EqualSteps(from, to, limit), WalkedSteps(a, b, from, to, limit))
            << "from " << from << " to " << to << " limit " << limit;
      }
    }
    // The old side against itself, also where it repeats further than any block the new side
    // shares (a short new side names few levels).
    for (int p = 0; p <= static_cast<int>(b.size()); p += 1 + static_cast<int>(rng() % 4)) {
      for (int q = p; q <= static_cast<int>(b.size()); q += 1 + static_cast<int>(rng() % 5)) {
        const int limit = rng() % 4 == 0 ? static_cast<int>(rng() % 20) : 1 << 20;
        ASSERT_EQ(ladder.SameOldSteps(p, q, limit), WalkedSteps(b, b, p, q, limit))
            << "old " << p << " against old " << q << " limit " << limit;
      }
    }
  }
}

// Whole sides equal, one side empty, one line each: the ends of the sequences bound a stretch.
TEST(RunLadderTest, StretchesEndAtTheSequencesEnds) {
  struct Case {
    std::vector<std::int32_t> a, b;
    int from, to, expected;
  };
  const std::vector<Case> cases = {
      {std::vector<std::int32_t>(64, 5), std::vector<std::int32_t>(64, 5), 0, 0, 64},
      {std::vector<std::int32_t>(64, 5), std::vector<std::int32_t>(100, 5), 10, 0, 54},
      {std::vector<std::int32_t>(64, 5), std::vector<std::int32_t>(100, 5), 0, 99, 1},
      {{}, {1, 2, 3}, 0, 0, 0},
      {{4}, {4}, 0, 0, 1},
      {{4}, {4}, 1, 1, 0},
      {{1, 2, 1, 2, 1, 2, 3}, {2, 1, 2, 1, 2, 4}, 1, 0, 5},
  };
  RunLadder ladder;
  for (const Case& c : cases) {
    ladder.Build(c.a, c.b);
    EXPECT_EQ(ladder.EqualSteps(c.from, c.to, 1 << 20), c.expected)
        << c.a.size() << " against " << c.b.size() << " from " << c.from << ", " << c.to;
  }
}

}  // namespace
}  // namespace trelmox
