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
  // Blocks made from now on are of large pages (ZeroedLargePages): for windows whose texts
  // fill most of a block, whose pages would otherwise each cost a fault of their own.
  void UseLargePages() { largePages_ = true; }
  // Frees the blocks too, for a reader that no longer takes room here.
  void Release();

 private:
  // Large enough that a window of ordinary lines fits in a handful of blocks.
  static constexpr std::size_t kBlockSize = 1 << 20;
  // Blocks of large pages follow each other in those pages, so small ones waste nothing but the
  // tail of the last: what a window does not use of them is never touched.
  static constexpr std::size_t kLargePagesBlockSize = 128 << 10;
  struct FreeBlock {
    std::size_t size = 0;
    bool large = false;
    void operator()(char* block) const;
  };
  using Block = std::unique_ptr<char[], FreeBlock>;
  // Takes the next block, or makes one, and room from it.
  char* AllocSlow(std::size_t n);
  Block MakeBlock(std::size_t n);
  std::vector<Block> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t current_ = 0;  // the block room is taken from
  std::size_t used_ = 0;     // bytes taken from the current block
  bool largePages_ = false;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_TEXT_ARENA_H_
