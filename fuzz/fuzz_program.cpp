// Fuzz target: the whole program, headless and in process, with the input as the keys
// typed from the start. Virtual time is bounded per input, so every input ends: by eXit,
// by running out of keys, or at the bound. The save file goes to the current folder.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.hpp"
#include "platform/heap.hpp"
#include "shell/shell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Ten virtual minutes: long enough for runs of every view, short enough to stay fast.
  zirp::fuzz::BoundedFrontend frontend(600'000'000);
  zirp::fuzz::freshMachine(&frontend, size);
  zirp::machine().script = zirp::fuzz::rawKeys(data, size);
  try {
    zirp::runShell();
  } catch (const zirp::ProgramExit& exit) {
    // Out of keys (3), the bound, or a failed save file: all ends a user can meet.
    (void)exit;
  }
  zirp::machine().frontend = nullptr;
  return 0;
}
