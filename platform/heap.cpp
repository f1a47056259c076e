#include "platform/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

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

void* ZeroedLargePages(std::size_t bytes) { return std::calloc(1, bytes); }

void FreeZeroedLargePages(void* pages, std::size_t) { std::free(pages); }
#else
void* ZeroedPages(std::size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void FreeZeroedPages(void* pages, std::size_t bytes) {
  if (pages != nullptr) munmap(pages, bytes);
}

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

std::size_t SmallPage() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Large pages are cut into the blocks asked for, so that blocks smaller than a page share one:
// each page is cleared whole when it is first touched.
struct LargePageCutter {
  std::mutex lock;
  char* next = nullptr;
  std::size_t left = 0;
};

LargePageCutter& Cutter() {
  static LargePageCutter cutter;
  return cutter;
}

}  // namespace

void* ZeroedLargePages(std::size_t bytes) {
  const std::size_t size = RoundUp(std::max<std::size_t>(bytes, 1), SmallPage());
  LargePageCutter& cutter = Cutter();
  std::lock_guard<std::mutex> hold(cutter.lock);
  if (size > cutter.left) {
    const std::size_t span = RoundUp(size, kLargePage);
    // A large page must start on a boundary of its size: map one more and trim both ends.
    void* mapped = mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1));
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail = kLargePage - static_cast<std::size_t>(aligned - start);
    if (tail > 0) munmap(aligned + span, tail);
#if defined(MADV_HUGEPAGE)
    // Refused where the system has no such pages: the ordinary ones serve all the same.
    madvise(aligned, span, MADV_HUGEPAGE);
#endif
    // What is left of the page before stays mapped but untouched.
    cutter.next = aligned;
    cutter.left = span;
  }
  char* block = cutter.next;
  cutter.next += size;
  cutter.left -= size;
  return block;
}

void FreeZeroedLargePages(void* pages, std::size_t bytes) {
  // Never handed out again: the cutter only moves on, so what it gives is always fresh.
  if (pages != nullptr) munmap(pages, RoundUp(std::max<std::size_t>(bytes, 1), SmallPage()));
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
