// Bump allocator for a window's line texts.
#include "engine/text_arena.h"

namespace trelmox {

char* TextArena::AllocSlow(std::size_t n) {
  while (blocks_.empty() || used_ + n > sizes_[current_]) {
    if (!blocks_.empty() && current_ + 1 < blocks_.size()) {
      // Blocks of earlier windows are taken again in turn before new ones are made.
      ++current_;
      used_ = 0;
      continue;
    }
    std::size_t size = n > kBlockSize ? n : kBlockSize;
    // Every byte is written before it is read, so the block needs no clearing.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    sizes_.push_back(size);
    current_ = blocks_.size() - 1;
    used_ = 0;
  }
  char* room = blocks_[current_].get() + used_;
  used_ += n;
  return room;
}

void TextArena::Reset() {
  current_ = 0;
  used_ = 0;
}

void TextArena::Release() {
  blocks_.clear();
  sizes_.clear();
  Reset();
}

}  // namespace trelmox
