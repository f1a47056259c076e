// Block names of the two windows for the matcher's run walks.
#include "engine/run_ladder.h"

#include <algorithm>
#include <cassert>

namespace trelmox {

std::int32_t RunLadder::Intern(std::uint64_t halves) {
  const std::size_t mask = slotKeys_.size() - 1;
  for (std::size_t slot = (halves * 0x9E3779B97F4A7C15ULL) >> 40 & mask;;
       slot = (slot + 1) & mask) {
    if (slotLevel_[slot] != level_) {
      slotLevel_[slot] = level_;
      slotKeys_[slot] = halves;
      slotNames_[slot] = nextName_;
      return nextName_++;
    }
    if (slotKeys_[slot] == halves) return slotNames_[slot];
  }
}

// Each level numbers its names afresh; a slot belongs to the level in hand only when it carries
// the level's number, so that starting a level clears nothing.
void RunLadder::StartLevel() {
  nextName_ = 0;
  if (++level_ == 0) {
    std::fill(slotLevel_.begin(), slotLevel_.end(), 0);
    level_ = 1;
  }
}

void RunLadder::Build(const std::vector<std::int32_t>& newClasses,
                      const std::vector<std::int32_t>& oldClasses) {
  newSize_ = static_cast<int>(newClasses.size());
  oldSize_ = static_cast<int>(oldClasses.size());
  const int total = newSize_ + oldSize_;
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(total)) capacity *= 2;
  slotKeys_.resize(capacity);
  slotNames_.resize(capacity);
  slotLevel_.resize(capacity);
  if (names_.empty()) names_.emplace_back();
  // Level 0 is named afresh too, so that every name of a level is below the number of blocks.
  std::vector<std::int32_t>& first = names_[0];
  first.resize(static_cast<std::size_t>(total));
  StartLevel();
  for (int p = 0; p < total; ++p) {
    const std::int32_t c = p < newSize_ ? newClasses[static_cast<std::size_t>(p)]
                                        : oldClasses[static_cast<std::size_t>(p - newSize_)];
    first[static_cast<std::size_t>(p)] = Intern(static_cast<std::uint32_t>(c));
  }
  levels_ = 1;
  for (int half = 1; 2 * half <= std::min(newSize_, oldSize_); half *= 2) {
    if (names_.size() <= static_cast<std::size_t>(levels_)) names_.emplace_back();
    const std::vector<std::int32_t>& below = names_[static_cast<std::size_t>(levels_ - 1)];
    std::vector<std::int32_t>& level = names_[static_cast<std::size_t>(levels_)];
    level.assign(static_cast<std::size_t>(total), -1);
    StartLevel();
    bool shared = false;
    auto name = [&](int p) {
      const std::uint64_t halves =
          static_cast<std::uint64_t>(below[static_cast<std::size_t>(p)]) << 32 |
          static_cast<std::uint32_t>(below[static_cast<std::size_t>(p + half)]);
      return Intern(halves);
    };
    for (int p = 0; p + 2 * half <= newSize_; ++p) level[static_cast<std::size_t>(p)] = name(p);
    // Names are numbered as they first appear, so those below this count are on the new side.
    const std::int32_t newNames = nextName_;
    for (int p = newSize_; p + 2 * half <= total; ++p) {
      const std::int32_t n = name(p);
      level[static_cast<std::size_t>(p)] = n;
      shared = shared || n < newNames;
    }
    // No block of this size is on both sides: no stretch reaches it, nor any larger one.
    if (!shared) break;
    ++levels_;
  }
}

int RunLadder::EqualSteps(int a, int b, int limit) const {
  assert(a >= 0 && a <= newSize_ && b >= 0 && b <= oldSize_);
  return StepsAlike(a, newSize_ + b, std::min({limit, newSize_ - a, oldSize_ - b}));
}

int RunLadder::SameOldSteps(int p, int q, int limit) const {
  assert(p >= 0 && p <= oldSize_ && q >= 0 && q <= oldSize_);
  return StepsAlike(newSize_ + p, newSize_ + q, std::min({limit, oldSize_ - p, oldSize_ - q}));
}

int RunLadder::StepsAlike(int x, int y, int limit) const {
  auto agree = [this, x, y, limit](int level, int length) {
    if (length + (1 << level) > limit) return false;
    const std::vector<std::int32_t>& names = names_[static_cast<std::size_t>(level)];
    return names[static_cast<std::size_t>(x + length)] ==
           names[static_cast<std::size_t>(y + length)];
  };
  // Up by blocks of 1, 2, 4, ... while they agree, then down: a stretch of L pairs costs about
  // twice log L lookups, however large the window. The levels stop where no block is on both
  // sides, so a stretch of the old side against itself may reach past the top: climb again.
  int length = 0;
  for (;;) {
    int level = 0;
    for (; level < levels_ && agree(level, length); ++level) length += 1 << level;
    const bool atTop = level == levels_;
    for (--level; level >= 0; --level)
      if (agree(level, length)) length += 1 << level;
    if (!atTop) return length;
  }
}

}  // namespace trelmox
