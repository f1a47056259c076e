// Bump allocator for a window's line texts.
#include "engine/text_arena.h"

namespace trelmox {

char* TextArena::Alloc(std::size_t n) {
  if (blocks_.empty() || used_ + n > sizes_.back()) {
    std::size_t size = n > kBlockSize ? n : kBlockSize;
    blocks_.push_back(std::make_unique<char[]>(size));
    sizes_.push_back(size);
    used_ = 0;
  }
  char* room = blocks_.back().get() + used_;
  used_ += n;
  return room;
}

void TextArena::Reset() {
  if (blocks_.size() > 1) {
    blocks_.resize(1);
    sizes_.resize(1);
  }
  used_ = 0;
}

}  // namespace trelmox
