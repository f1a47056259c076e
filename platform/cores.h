// How many processors this process may run on.
#ifndef TRELMOX_PLATFORM_CORES_H_
#define TRELMOX_PLATFORM_CORES_H_

namespace trelmox {

// The processors the process may be scheduled on, at least 1: a program started under taskset
// or in a container limited to some processors gets that many, not the machine's count.
int UsableCoreCount();

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_CORES_H_
