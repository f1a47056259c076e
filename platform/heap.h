// Process-wide settings of the C library's memory allocator.
#ifndef TRELMOX_PLATFORM_HEAP_H_
#define TRELMOX_PLATFORM_HEAP_H_

namespace trelmox {

// Makes every thread's heap grow, and give memory back, in steps of a few MiB rather than of the
// pages one allocation asks for. Each helper and worker thread of a directory run gets a heap of
// its own, and each step of it changes the process's memory map, which holds up the page faults
// of every other thread meanwhile: with small steps, a run of 1,585 small pairs took a third
// longer on 15 workers and a sixth longer on 8. The price is that each heap keeps up to a step of
// what it has freed (that run's peak went from 11 to 20 MB). Safe to call more than once and
// from any thread; it lasts for the rest of the process.
void GrowHeapsInLargeSteps();

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_HEAP_H_
