// What the processor offers beyond the baseline, read once at start-up. Code that has a
// wider version tests the flag at each call instead of leaving the choice to a load-time
// resolver: a resolver runs before a sanitizer's run time is set up, and crashes there.
#pragma once

namespace zirp {

inline bool detectAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;  // WebAssembly and other processors: the baseline paths only
#endif
}

inline bool detectAvx512() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
#else
  return false;
#endif
}

inline const bool gProcessorHasAvx2 = detectAvx2();
inline const bool gProcessorHasAvx512 = detectAvx512();

}  // namespace zirp
