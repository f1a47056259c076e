// What the processor can do, as the C library found out before main; the engine picks its
// vector forms from these answers.
#ifndef TRELMOX_PLATFORM_CPU_FEATURES_H_
#define TRELMOX_PLATFORM_CPU_FEATURES_H_

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
// The header is written in C, and clang's C++ has no _Bool of its own.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace trelmox {

#if defined(__x86_64__)
// The C library's answers where it gives them: libgcc's __builtin_cpu_supports asks the
// processor again at start-up, and each question stops a virtual machine, a noticeable share of
// a small compare. They also leave out what GLIBC_TUNABLES tells the library to leave out.
#if defined(CPU_FEATURE_ACTIVE)
inline bool CpuHasSsse3() { return CPU_FEATURE_ACTIVE(SSSE3); }
inline bool CpuHasAvx2Popcnt() { return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT); }
inline bool CpuHasByteCompression() {
  return CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
         CPU_FEATURE_ACTIVE(BMI2);
}
#else
inline bool CpuHasSsse3() { return __builtin_cpu_supports("ssse3"); }
inline bool CpuHasAvx2Popcnt() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
inline bool CpuHasByteCompression() {
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2");
}
#endif
#endif

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_CPU_FEATURES_H_
