// The heap as the program sees it: a free-memory figure and allocation that can fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace zirp {

// Available memory in bytes, capped at 2,147,483,647, or the override when set.
std::int64_t freeMemoryBytes();
void setFreeMemoryOverride(std::int64_t bytes);  // negative: no override

// Tests make allocation fail: after `count` more successful allocations every further
// one fails until reset with a negative count.
void setAllocationBudget(std::int64_t count);
bool allocationAllowed();  // consumes one unit of the machine's budget
// The same rule on a budget of a run's own (negative: no limit), touching no machine.
inline bool allocationAllowed(std::int64_t& budget) {
  if (budget < 0) return true;
  if (budget == 0) return false;
  --budget;
  return true;
}
// The machine's budget, for a run that takes it over and gives back what is left.
std::int64_t& machineAllocationBudget();

// Allocates a T, or returns nullptr when the heap (or the test budget) refuses.
template <class T, class... Args>
T* tryAllocate(Args&&... args) {
  if (!allocationAllowed()) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

}  // namespace zirp
