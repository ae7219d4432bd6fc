// The program zirpenchor-batch: runs the real-time scheduler, the time-course engine or
// the two-dimensional automaton without a window and writes the chirps as CSV, for users
// who want numbers and for checking the model.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "batch/research_outputs.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/plain_decimal.hpp"

namespace {

constexpr int kUsageExitCode = 2;

std::string footer() {
  return "Output (standard output): CSV with the header time_ms,individual; one row for every\n"
         "onset queued by the run, in the order queued: first the individuals that chirp at\n"
         "the start, then every scheduled chirp, until --chirps scheduled chirps are written.\n"
         "time_ms counts from the run's start, individual is its number (from 1). The same\n"
         "seed and settings give the same rows on every run, and the same chirps as the view\n"
         "schedules with that seed: the real-time view (commands A, L, F) shifted by its start,\n"
         "the time course (commands S, E) in its simulated time, which starts at 0.\n"
         "\n"
         "Mode ca2 (the automaton) writes time_ms,row,column,onset_ms instead: one row for\n"
         "every chirp start in the order each step visits the cells (row by row), for --steps\n"
         "steps (default 1000); time_ms is the step's time and onset_ms the chirp's onset, both\n"
         "from the run's start as the view's time box shows them. The rows are the chirp starts\n"
         "the view (command Z) shows with that seed; its cells are not drawn.\n"
         "\n"
         "Settings for --set NAME=VALUE, each within the range its dialog allows (the plane\n"
         "modes round individualCount down to a square, as their dialog does); a setting the\n"
         "chosen mode does not read is refused, and the modes that read it are named. A name\n"
         "given twice takes its last value; no blanks or line breaks anywhere:\n" +
         zirp::batchSettingsHelp() +
         "\n"
         "Exit codes: 0 done; 1 out of memory, or an output could not be written (one line\n"
         "names it and the system's reason: a full disk, say); 2 bad command line or setting\n"
         "(nothing is run).\n"
         "Example: zirpenchor-batch --mode line --seed 7 --chirps 50 --set individualCount=10\n";
}

// Help and version go through std::cout: text lost there is an error as for the CSV.
int printed(const std::string& text) {
  std::cout << text;
  std::string error;
  if (zirp::closeStandardOutput(error)) return 0;
  std::cerr << "zirpenchor-batch: " << error << "\n";
  return zirp::kOutputLostExitCode;
}

// Runs `runRows` (false with `error` when a setting is refused) into the opened outputs
// and puts them in place; a refused setting or a lost output leaves no file behind.
template <typename RunRows>
int runWithOutputs(zirp::ResearchOutputs& outputs, const RunRows& runRows) {
  std::string error;
  int exitCode = 0;
  try {
    if (!runRows(error)) {
      zirp::discardResearchOutputs(outputs);
      std::cerr << "zirpenchor-batch: " << error << "\n";
      exitCode = kUsageExitCode;
    } else if (!zirp::finishResearchOutputs(outputs, error)) {
      std::cerr << "zirpenchor-batch: " << error << "\n";
      exitCode = zirp::kOutputLostExitCode;
    }
  } catch (const zirp::ProgramExit& exit) {
    zirp::discardResearchOutputs(outputs);
    if (!exit.message.empty()) std::cerr << exit.message << "\n";
    exitCode = exit.code;
  }
  return exitCode;
}

// Mode ca2 writes rows of cells (time_ms,row,column,onset_ms) as its events; the other
// outputs take its cells as the individuals.
int runGridMode(const zirp::BatchOptions& options, std::int64_t steps,
                const zirp::ResearchOptions& research, bool chirpsGiven, bool stepsGiven) {
  const auto refuse = [](const std::string& message) {
    std::cerr << "zirpenchor-batch: " << message << " (see --help)\n";
    return kUsageExitCode;
  };
  if (options.mode != zirp::Automaton && stepsGiven) {
    return refuse("--steps applies only to mode ca2; the other modes count --chirps");
  }
  if (chirpsGiven) return refuse("--chirps does not apply to mode ca2; it counts --steps");
  std::string error;
  zirp::ResearchOutputs outputs;
  if (!zirp::openResearchOutputs(outputs, research, {options.mode, "ca2", options.seed, steps},
                                 error)) {
    std::cerr << "zirpenchor-batch: " << error << "\n";
    return kUsageExitCode;
  }
  return runWithOutputs(outputs, [&](std::string& refusal) {
    const zirp::ResearchGridSink sink = zirp::researchGridSink(outputs);
    return zirp::runGridBatchRows(options, steps, sink.grid, refusal, sink.started);
  });
}

int run(int argc, char** argv) {
  CLI::App app{"Runs a Zirpenchor chorus without a window and writes its chirps.",
               "zirpenchor-batch"};
  std::vector<std::string> modeNames;
  for (const zirp::BatchModeInfo& m : zirp::batchModes()) modeNames.emplace_back(m.name);
  std::string mode;
  zirp::BatchOptions options;
  app.set_version_flag("--version", std::string("zirpenchor-batch ") + ZIRP_VERSION);
  app.add_option("--mode", mode,
                 "Engine and coupling: all, line, plane4, plane8 (real time), sequence, ca1 "
                 "(time course), ca2 (automaton); see below")
      ->required()
      ->check(CLI::IsMember(modeNames));
  zirp::addPlainDecimalOption<std::uint64_t>(app, "--seed", options.seed, 0, UINT64_MAX,
                                             "Seed of the random generator (0 to 2^64 - 1)")
      ->required();
  auto* chirps = zirp::addPlainDecimalOption<std::int64_t>(
      app, "--chirps", options.chirps, 0, zirp::kMaxBatchChirps,
      "Scheduled (computed) chirps to write (0 to 10^12, default 1000)");
  app.add_option("--set", options.settings, "A setting as NAME=VALUE (repeatable, see below)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  std::int64_t steps = 1000;
  auto* stepsOption = zirp::addPlainDecimalOption<std::int64_t>(
      app, "--steps", steps, 0, zirp::kMaxGridBatchSteps,
      "Steps of the automaton to run (mode ca2; 0 to 10^9, default 1000)");
  zirp::ResearchOptions research;
  zirp::addResearchOptions(app, research);
  app.footer(footer() + "\n" + zirp::researchHelp());

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return printed(app.help());
  } catch (const CLI::CallForVersion& version) {
    return printed(std::string(version.what()) + "\n");
  } catch (const CLI::ParseError& error) {
    std::cerr << "zirpenchor-batch: " << error.what() << " (see --help)\n";
    return kUsageExitCode;
  }
  zirp::findBatchMode(mode, options.mode);
  if (options.mode == zirp::Automaton || stepsOption->count() > 0) {
    return runGridMode(options, steps, research, chirps->count() > 0, stepsOption->count() > 0);
  }

  std::string error;
  zirp::ResearchOutputs outputs;
  if (!zirp::openResearchOutputs(outputs, research,
                                 {options.mode, mode, options.seed, options.chirps}, error)) {
    std::cerr << "zirpenchor-batch: " << error << "\n";
    return kUsageExitCode;
  }
  return runWithOutputs(outputs, [&](std::string& refusal) {
    const zirp::ResearchSink sink = zirp::researchSink(outputs);
    return zirp::runBatchRows(options, sink.onset, refusal, sink.started);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "zirpenchor-batch: internal error: " << error.what() << "\n";
    return 1;
  }
}
