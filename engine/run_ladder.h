// The equal stretches between a line of the new window and a line of the old, measured in a few
// lookups instead of a step per pair: the matcher's run walks use it in windows where they would
// otherwise step over the same long stretches from candidate after candidate (long runs of one
// line, two or three values taking turns, a block repeated all the way).
#ifndef TRELMOX_ENGINE_RUN_LADDER_H_
#define TRELMOX_ENGINE_RUN_LADDER_H_

#include <cstdint>
#include <vector>

namespace trelmox {

// Blocks of 1, 2, 4, ... lines of each side are named so that two blocks of one size have the
// same name exactly when their lines' classes are the same, one by one: a block is named by the
// names of its two halves, which is exact (no hash decides equality). A stretch of equal pairs is
// then the greedy sum of the largest blocks that still agree.
class RunLadder {
 public:
  // Names the blocks of the two class sequences (the classes of the lines a walk visits, in
  // order; equal numbers mean equal lines). Keeps its room for the next window.
  void Build(const std::vector<std::int32_t>& newClasses,
             const std::vector<std::int32_t>& oldClasses);

  // How many pairs from new position a and old position b on (0-based, within the sequences)
  // are equal one after the other, at most limit.
  // REQUIRES: Build; a and b within the sequences or at their ends.
  int EqualSteps(int a, int b, int limit) const;

  // How many old positions from p and from q on hold the same classes one after the other, at
  // most limit: how far the old side repeats itself with period q - p.
  // REQUIRES: Build; p and q within the old sequence or at its end.
  int SameOldSteps(int p, int q, int limit) const;

 private:
  std::int32_t Intern(std::uint64_t halves);
  void StartLevel();
  // Equal names from positions x and y on (new positions first, then old), at most limit.
  int StepsAlike(int x, int y, int limit) const;

  int newSize_ = 0, oldSize_ = 0;
  // names_[j][p] names the block of 2^j lines from p, the new side's positions first, then the
  // old side's; only blocks that fit inside their own side are named.
  std::vector<std::vector<std::int32_t>> names_;
  int levels_ = 0;
  std::vector<std::uint64_t> slotKeys_;  // open addressing for one level's names
  std::vector<std::int32_t> slotNames_;
  std::vector<std::uint32_t> slotLevel_;  // the level a slot was filled for
  std::uint32_t level_ = 0;
  std::int32_t nextName_ = 0;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_RUN_LADDER_H_
