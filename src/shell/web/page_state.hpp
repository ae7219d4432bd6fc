// What the page's program keeps for the page beside the machine.
#pragma once

#include <cstdint>

namespace zirp {

// The seed the program started with (given, or from the clock).
std::uint64_t& pageStartSeed();

}  // namespace zirp
