// The program zirpenchor-batch: runs the real-time scheduler, the time-course engine or
// the two-dimensional automaton without a window and writes the chirps as CSV, for users
// who want numbers and for checking the model.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <string>

#include "batch/batch_command_line.hpp"
#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "batch/replay.hpp"
#include "batch/research_outputs.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/program_main.hpp"
#include "zirp_version.hpp"

namespace {

// Parses the command line, picks one of three paths (replay of a summary table, the automaton, or
// a chorus mode) and turns every outcome into an exit code. Both run paths first open the outputs,
// then pass runWithOutputs a callback that builds a sink over them and feeds it the run, so
// committing, discarding and error reporting are in one place. Settings are checked inside that
// callback, after the outputs are open, which is why a refusal has to discard them.
constexpr int kUsageExitCode = 2;

// The list of settings comes from batchSettingsHelp at run time; the rest is fixed text, so a
// change to the exit codes, the CSV columns or the default lengths has to be repeated here by
// hand.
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
         "Example: zirpenchor-batch --mode line --seed 7 --chirps 50 --set individualCount=10\n"
         "\n"
         "zirpenchor-batch --replay SUMMARY.csv runs every row of a summary table (with its\n"
         "header) again from the mode, seed, length, settings and statistics options it holds\n"
         "and prints per row whether the new row is identical, or the columns that differ;\n"
         "exit code 0 when every row is identical, 1 when one is not, 2 when the file is no\n"
         "summary table.\n";
}

// Runs `runRows` (false with `error` when a setting is refused) into the opened outputs
// and puts them in place; a refused setting or a lost output leaves no file behind.
template <typename RunRows>
int runWithOutputs(zirp::ResearchOutputs& outputs, const RunRows& runRows) {
  std::string error;
  int exitCode = 0;
  try {
    // False means a setting was refused before any row was made. The outputs are finished only
    // after a true result, so just one of the two calls fills `error`.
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
    // The message is printed without a prefix because the thrower supplies it: a grid that cannot
    // be built arrives here as code 1 with text already starting "zirpenchor-batch: ".
    if (!exit.message.empty()) std::cerr << exit.message << "\n";
    exitCode = exit.code;
  }
  return exitCode;
}

// Mode ca2 writes rows of cells (time_ms,row,column,onset_ms) as its events; the other
// outputs take its cells as the individuals.
int runGridMode(const zirp::BatchCommandLine& line) {
  std::string error;
  zirp::ResearchOutputs outputs;
  if (!zirp::openResearchOutputs(outputs, line.research, zirp::batchRunDescription(line), error)) {
    std::cerr << "zirpenchor-batch: " << error << "\n";
    return kUsageExitCode;
  }
  // `refusal` is the error string inside runWithOutputs, not the one above. The sink stays alive
  // until the run returns, as runGridBatchRows takes its grid part by reference.
  return runWithOutputs(outputs, [&](std::string& refusal) {
    const zirp::ResearchGridSink sink = zirp::researchGridSink(outputs);
    return zirp::runGridBatchRows(line.options, line.steps, sink.grid, refusal, sink.started);
  });
}

// --replay SUMMARY.csv stands alone: every run it makes takes its options from a row.
int replay(int argc, char** argv) {
  // The count is tested first, so argv[1] exists when it is read. "--seed 7 --replay s.csv" gives
  // argc 5 and is refused with code 2.
  if (argc != 3 || std::string(argv[1]) != "--replay") {
    std::cerr << "zirpenchor-batch: --replay takes one summary file and no other option (see "
                 "--help)\n";
    return kUsageExitCode;
  }
  const int code = zirp::replaySummary(argv[2], "/proc/self/exe", std::cout, std::cerr);
  std::string error;
  // Closing can reveal a failed write, so a report that did not get out overrides the replay's own
  // result, even 0.
  if (!zirp::closeStandardOutput(error)) {
    std::cerr << "zirpenchor-batch: " << error << "\n";
    return zirp::kOutputLostExitCode;
  }
  return code;
}

int run(int argc, char** argv) {
  // Has to precede all stream output, since its effect is not portable once the standard streams
  // have been used.
  std::ios::sync_with_stdio(false);
  // Looks at every position, so --replay among other options reaches replay's refusal instead of
  // the ordinary parser.
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--replay") return replay(argc, argv);
  }
  CLI::App app{"Runs a Zirpenchor chorus without a window and writes its chirps.",
               "zirpenchor-batch"};
  zirp::BatchCommandLine line;
  app.set_version_flag("--version", std::string("zirpenchor-batch ") + ZIRP_VERSION);
  zirp::addBatchCommandLine(app, line);
  zirp::addThreadsOption(app, line.research);
  app.footer(footer() + "\n" + zirp::researchHelp());

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return zirp::printStandardOutput("zirpenchor-batch", app.help());
  } catch (const CLI::CallForVersion& version) {
    return zirp::printStandardOutput("zirpenchor-batch", std::string(version.what()) + "\n");
  } catch (const CLI::ParseError& error) {
    std::cerr << "zirpenchor-batch: " << error.what() << " (see --help)\n";
    return kUsageExitCode;
  }
  std::string error;
  if (!zirp::checkBatchCommandLine(line, error)) {
    std::cerr << "zirpenchor-batch: " << error << " (see --help)\n";
    return kUsageExitCode;
  }
  if (line.options.mode == zirp::Automaton) return runGridMode(line);

  zirp::ResearchOutputs outputs;
  if (!zirp::openResearchOutputs(outputs, line.research, zirp::batchRunDescription(line), error)) {
    std::cerr << "zirpenchor-batch: " << error << "\n";
    return kUsageExitCode;
  }
  return runWithOutputs(outputs, [&](std::string& refusal) {
    const zirp::ResearchSink sink = zirp::researchSink(outputs);
    // The facts go in as a separate argument here, whereas the automaton's sink carries them as a
    // member.
    return zirp::runBatchRows(line.options, sink.onset, refusal, sink.started, sink.facts);
  });
}

}  // namespace

int main(int argc, char** argv) {
  return zirp::runProgram("zirpenchor-batch", argc, argv, run);
}
