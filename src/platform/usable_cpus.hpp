// How many CPUs this process may run on: those of its affinity mask, which a batch
// scheduler's cgroup or `taskset` narrows, rather than every CPU the machine has online.
#pragma once

namespace zirp {

// At least 1. The calling thread's affinity mask where the system has one; otherwise (or
// where it cannot be read) std::thread::hardware_concurrency(), or 1 where that is 0.
int usableCpuCount();

}  // namespace zirp
