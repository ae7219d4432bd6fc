// The CPUs a process may run on are those of its affinity mask, which a scheduler or
// taskset narrows, not every CPU online.
#include "platform/usable_cpus.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace zirp {
namespace {

// The CPUs of the calling thread's mask, lowest first.
std::vector<int> cpusOfMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

TEST(UsableCpus, CountsTheMaskNotTheMachine) {
  const std::vector<int> cpus = cpusOfMask();
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(usableCpuCount(), static_cast<int>(cpus.size()));
  // A thread confined to one CPU, then to two where there are two, counts only those.
  for (std::size_t take : {std::size_t{1}, std::size_t{2}}) {
    if (take > cpus.size()) continue;
    int counted = 0;
    std::thread confined([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t k = 0; k < take; ++k) CPU_SET(cpus[k], &set);
      ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
      counted = usableCpuCount();
    });
    confined.join();
    EXPECT_EQ(counted, static_cast<int>(take));
  }
}

}  // namespace
}  // namespace zirp
