// The batch runner's command line as a library: the options of zirpenchor-batch and the
// checks across them, so that the program and the Python module read a run the same way
// and refuse a bad one with the same line.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/research_outputs.hpp"

namespace zirp {

struct BatchCommandLine {
  std::string mode;  // the value of --mode, as given
  BatchOptions options;
  std::int64_t steps = 1000;  // mode ca2
  ResearchOptions research;
  std::string settingsFile;  // --settings: a summary row or NAME=VALUE lines, before --set
  // Whether --chirps and --steps were given; valid while the app they belong to lives.
  CLI::Option* chirpsOption = nullptr;
  CLI::Option* stepsOption = nullptr;
};

// Adds every option of zirpenchor-batch to `app`, each stored into `line`.
void addBatchCommandLine(CLI::App& app, BatchCommandLine& line);

// After parsing: sets the mode and checks what no single option can (--steps only in
// mode ca2, --chirps not in it). False with one line in `error`.
bool checkBatchCommandLine(BatchCommandLine& line, std::string& error);

// The run's description for its research outputs.
RunDescription batchRunDescription(const BatchCommandLine& line);

// Parses `args` (without the program's name) as zirpenchor-batch does and checks them;
// false with CLI11's or the check's one line in `error`. For callers that build the
// command line themselves (the Python module); --help and --version are refused.
bool parseBatchCommandLine(const std::vector<std::string>& args, BatchCommandLine& line,
                           std::string& error);

}  // namespace zirp
