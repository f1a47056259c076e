// Bump allocator for a window's line texts.
#include "engine/text_arena.h"

#include "platform/heap.h"

namespace trelmox {

char* TextArena::AllocSlow(std::size_t n) {
  while (blocks_.empty() || used_ + n > sizes_[current_]) {
    if (!blocks_.empty() && current_ + 1 < blocks_.size()) {
      // Blocks of earlier windows are taken again in turn before new ones are made.
      ++current_;
      used_ = 0;
      continue;
    }
    blocks_.push_back(MakeBlock(n));
    sizes_.push_back(blocks_.back().get_deleter().size);
    current_ = blocks_.size() - 1;
    used_ = 0;
  }
  char* room = blocks_[current_].get() + used_;
  used_ += n;
  return room;
}

void TextArena::FreeBlock::operator()(char* block) const {
  if (large)
    FreeZeroedLargePages(block, size);
  else
    delete[] block;
}

TextArena::Block TextArena::MakeBlock(std::size_t n) {
  if (largePages_) {
    const std::size_t size = n > kLargePagesBlockSize ? n : kLargePagesBlockSize;
    if (void* pages = ZeroedLargePages(size)) return Block(static_cast<char*>(pages), {size, true});
  }
  const std::size_t size = n > kBlockSize ? n : kBlockSize;
  // Every byte is written before it is read, so the block needs no clearing.
  return Block(std::make_unique_for_overwrite<char[]>(size).release(), {size, false});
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
