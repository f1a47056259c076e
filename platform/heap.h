// Process-wide settings of the C library's memory allocator.
#ifndef TRELMOX_PLATFORM_HEAP_H_
#define TRELMOX_PLATFORM_HEAP_H_

#include <cstddef>

namespace trelmox {

// Memory of the given size straight from the system, zeroed, whose pages cost nothing until
// they are touched; nullptr when the system has none. The C library's calloc gives that only
// when it has to ask the system for more, and with heaps that grow in large steps it rarely has
// to: it then zeroes the whole block, touching every page of it.
void* ZeroedPages(std::size_t bytes);
// Gives back what ZeroedPages gave, with the same size.
void FreeZeroedPages(void* pages, std::size_t bytes);

// As ZeroedPages, but cut from pages of 2 MiB where the system hands them out on request
// (Linux's transparent huge pages in "madvise" or "always" mode), else from ordinary pages: one
// page fault and one clearing instead of 512 of each. Blocks follow each other in those pages,
// so that a few blocks that are mostly used share the cost; each 2 MiB page is cleared whole
// when first touched, so a block that stays mostly untouched costs more than it saves. Safe
// from any thread.
void* ZeroedLargePages(std::size_t bytes);
// Gives back what ZeroedLargePages gave, with the same size.
void FreeZeroedLargePages(void* pages, std::size_t bytes);

// Makes every thread's heap grow, and give memory back, in steps of a few MiB rather than of the
// pages one allocation asks for. Each helper and worker thread of a directory run gets a heap of
// its own, and each step of it changes the process's memory map, which holds up the page faults
// of every other thread meanwhile: with small steps, a run of 1,585 small pairs took a third
// longer on 15 workers and a sixth longer on 8. What a step reserves is not touched until it is
// handed out, so long as large zeroed blocks come from ZeroedPages rather than calloc. Safe to
// call more than once and from any thread; it lasts for the rest of the process.
void GrowHeapsInLargeSteps();

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_HEAP_H_
