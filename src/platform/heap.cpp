// The free-memory figure and the allocation budget that lets tests make the heap fail.
#include "platform/heap.hpp"

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/machine.hpp"

namespace zirp {

namespace {
constexpr std::int64_t kFreeMemoryCap = 2147483647;

std::int64_t availableSystemMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::int64_t kib = 0;
  std::string unit;
  // Reads lines such as "MemAvailable: 3000000 kB" as three words. A file that cannot be opened,
  // or a word that does not fit, ends the loop and gives the cap.
  while (meminfo >> name >> kib >> unit) {
    if (name == "MemAvailable:") return kib * 1024;
  }
  return kFreeMemoryCap;
}
}  // namespace

std::int64_t freeMemoryBytes() {
  const std::int64_t override = machine().freeMemoryOverride;
  // An override of 0 counts as a real figure, no memory free; the cap below applies to overrides
  // too.
  const std::int64_t bytes = override >= 0 ? override : availableSystemMemory();
  return std::min(bytes, kFreeMemoryCap);
}

void setFreeMemoryOverride(std::int64_t bytes) {
  machine().freeMemoryOverride = bytes;
}

void setAllocationBudget(std::int64_t count) {
  machine().allocationBudget = count;
}

bool allocationAllowed() {
  // Passes the budget by reference, so a successful call uses up one unit of it.
  return allocationAllowed(machine().allocationBudget);
}

std::int64_t& machineAllocationBudget() {
  return machine().allocationBudget;
}

}  // namespace zirp
