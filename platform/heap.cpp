#include "platform/heap.h"

#include <sys/mman.h>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace trelmox {

void* ZeroedPages(std::size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void FreeZeroedPages(void* pages, std::size_t bytes) {
  if (pages != nullptr) munmap(pages, bytes);
}

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__) && defined(M_TOP_PAD)
  // 4 MiB: more saved nothing in alternating runs, less kept part of the cost.
  static const bool done = [] { return mallopt(M_TOP_PAD, 4 << 20) == 1; }();
  (void)done;
#endif
}

}  // namespace trelmox
