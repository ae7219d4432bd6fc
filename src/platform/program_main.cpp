/*
 * Makes the process-wide preparations before the program's own code runs, so they already hold
 * when it opens files, and turns an escaping std::exception into an exit code.
 */
#include "platform/program_main.hpp"

#include <exception>
#include <iostream>

#include "platform/standard_descriptors.hpp"
#include "platform/temporary_files.hpp"

namespace zirp {

int runProgram(const char* program, int argc, char** argv, int (*run)(int, char**)) {
  keepStandardDescriptorsTaken();
  removeTemporariesOnSignals();
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << program << ": internal error: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace zirp
