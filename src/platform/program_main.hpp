// The start and end the command-line programs share.
#pragma once

namespace zirp {

// Keeps the standard descriptors taken and the temporaries removed on a signal, then
// returns `run`'s exit code; an exception `run` lets out ends it with one line,
// "PROGRAM: internal error: ...", and exit code 1.
int runProgram(const char* program, int argc, char** argv, int (*run)(int, char**));

}  // namespace zirp
