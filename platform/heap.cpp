#include "platform/heap.h"

#include <sys/mman.h>

#include <cstdlib>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TRELMOX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELMOX_ADDRESS_SANITIZER 1
#endif
#endif

namespace trelmox {

#if defined(TRELMOX_ADDRESS_SANITIZER)
// The sanitizer checks only what its own allocator handed out: an overrun of a line table must
// show there, whatever the pages cost.
void* ZeroedPages(std::size_t bytes) { return std::calloc(1, bytes); }

void FreeZeroedPages(void* pages, std::size_t) { std::free(pages); }
#else
void* ZeroedPages(std::size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void FreeZeroedPages(void* pages, std::size_t bytes) {
  if (pages != nullptr) munmap(pages, bytes);
}
#endif

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__) && defined(M_TOP_PAD)
  // 4 MiB: more saved nothing in alternating runs, less kept part of the cost.
  static const bool done = [] { return mallopt(M_TOP_PAD, 4 << 20) == 1; }();
  (void)done;
#endif
}

}  // namespace trelmox
