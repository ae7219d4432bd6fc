#include "platform/usable_cpus.hpp"

#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>

#include <cerrno>
#endif

namespace zirp {

namespace {

int onlineCpuCount() {
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace

int usableCpuCount() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The kernel refuses a set smaller than its own mask (EINVAL), which machines with more
  // than CPU_SETSIZE CPUs have: grow it until it fits.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* const set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, set);
    const int read = sched_getaffinity(0, bytes, set);
    const int count = read == 0 ? CPU_COUNT_S(bytes, set) : 0;
    const int failure = read == 0 ? 0 : errno;
    CPU_FREE(set);
    if (read == 0 && count > 0) return count;
    if (read == 0 || failure != EINVAL) break;
  }
#endif
  return onlineCpuCount();
}

}  // namespace zirp
