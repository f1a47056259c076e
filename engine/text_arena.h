// Bump allocator for the line texts of one window: one allocation per block instead of one per
// line, all released together when the window's table is cleared.
#ifndef TRELMOX_ENGINE_TEXT_ARENA_H_
#define TRELMOX_ENGINE_TEXT_ARENA_H_

#include <cstddef>
#include <memory>
#include <vector>

namespace trelmox {

class TextArena {
 public:
  // Room for n bytes, stable until Reset.
  char* Alloc(std::size_t n) {
    if (!blocks_.empty() && used_ + n <= sizes_[current_]) {
      char* room = blocks_[current_].get() + used_;
      used_ += n;
      return room;
    }
    return AllocSlow(n);
  }
  // Frees the last n bytes of the room the latest Alloc gave.
  void GiveBack(std::size_t n) { used_ -= n; }
  // Makes all room free again; keeps the blocks for the next window.
  void Reset();
  // Frees the blocks too, for a reader that no longer takes room here.
  void Release();

 private:
  // Large enough that a window of ordinary lines fits in a handful of blocks.
  static constexpr std::size_t kBlockSize = 1 << 20;
  // Takes the next block, or makes one, and room from it.
  char* AllocSlow(std::size_t n);
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t current_ = 0;  // the block room is taken from
  std::size_t used_ = 0;     // bytes taken from the current block
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_TEXT_ARENA_H_
