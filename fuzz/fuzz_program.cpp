// Fuzz target: the whole program, headless and in process, with the input as the keys
// typed from the start. Virtual time is bounded per input, so every input ends: by eXit,
// by running out of keys, or at the bound. The save file goes to the current folder; it
// is removed before each input, and a run that left one must have left all 4,096 bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.hpp"
#include "shell/shell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unlink("SCHIRM.TMP");
  // Ten virtual minutes: long enough for runs of every view, short enough to stay fast.
  zirp::fuzz::BoundedFrontend frontend(600'000'000);
  zirp::fuzz::freshMachine(&frontend, size);
  zirp::machine().script = zirp::fuzz::rawKeys(data, size);
  int code = 0;
  bool outOfMemory = false;
  try {
    zirp::runShell();
  } catch (const zirp::ProgramExit& exit) {
    code = exit.code;
    outOfMemory = exit.message.find("out of memory") != std::string::npos;
  }
  zirp::machine().frontend = nullptr;
  // eXit (0), out of keys (3), no memory left for a chirp event (1), the bound: the ends
  // a user can meet. Keys alone name no picture or dump, and the folder stays writable,
  // so neither a lost output nor a save-file error may occur.
  if (code != 0 && code != 3 && !(code == 1 && outOfMemory) &&
      code != zirp::fuzz::kTimeBoundExitCode) {
    std::fprintf(stderr, "fuzz_program: exit code %d\n", code);
    std::abort();
  }
  struct stat info {};
  if (stat("SCHIRM.TMP", &info) == 0 && info.st_size != 4096) {
    std::fprintf(stderr, "fuzz_program: SCHIRM.TMP has %lld bytes\n",
                 static_cast<long long>(info.st_size));
    std::abort();
  }
  return 0;
}
