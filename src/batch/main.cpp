// The program zirpenchor-batch: runs the real-time scheduler without a window and writes
// the scheduled chirps as CSV, for users who want numbers and for checking the model.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>

#include "batch/batch_run.hpp"
#include "platform/machine.hpp"
#include "platform/plain_decimal.hpp"

namespace {

constexpr int kUsageExitCode = 2;
constexpr int kOutputFailedExitCode = 1;

std::string footer() {
  return "Output (standard output): CSV with the header time_ms,individual; one row for every\n"
         "onset queued by the run, in the order queued: first the individuals that chirp at\n"
         "the start, then every scheduled chirp, until --chirps scheduled chirps are written.\n"
         "time_ms counts from the run's start, individual is its number (from 1). The same\n"
         "seed and settings give the same rows on every run, and the same chirps as the\n"
         "real-time view (commands A, L, F) schedules with that seed, shifted by its start.\n"
         "\n"
         "Settings for --set NAME=VALUE, each within the range its dialog allows (the plane\n"
         "modes round individualCount down to a square, as their dialog does):\n" +
         zirp::batchSettingsHelp() +
         "\n"
         "Exit codes: 0 done, 2 bad command line or setting (nothing is run), 1 out of memory\n"
         "or the output could not be written.\n"
         "Example: zirpenchor-batch --mode line --seed 7 --chirps 50 --set individualCount=10\n";
}

int run(int argc, char** argv) {
  CLI::App app{"Runs the Zirpenchor real-time chorus without a window and writes its chirps.",
               "zirpenchor-batch"};
  const std::map<std::string, zirp::RealtimeMode> modes{{"all", zirp::AllTogether},
                                                        {"line", zirp::Line},
                                                        {"plane4", zirp::PlaneFour},
                                                        {"plane8", zirp::PlaneEight}};
  std::string mode;
  zirp::BatchOptions options;
  app.set_version_flag("--version", std::string("zirpenchor-batch ") + ZIRP_VERSION);
  app.add_option("--mode", mode,
                 "Coupling: all (everyone hears everyone), line (two neighbours), plane4 or "
                 "plane8 (square grid, four or eight neighbours)")
      ->required()
      ->check(CLI::IsMember({"all", "line", "plane4", "plane8"}));
  app.add_option("--seed", options.seed, "Seed of the random generator (0 to 2^64 - 1)")
      ->required()
      ->check(zirp::plainDecimal<std::uint64_t>(0, UINT64_MAX));
  app.add_option("--chirps", options.chirps, "Scheduled chirps to write (0 to 10^12, default 1000)")
      ->check(zirp::plainDecimal<std::int64_t>(0, zirp::kMaxBatchChirps));
  app.add_option("--set", options.settings, "A setting as NAME=VALUE (repeatable, see below)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.footer(footer());

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << "zirpenchor-batch: " << error.what() << " (see --help)\n";
    return kUsageExitCode;
  }
  options.mode = modes.at(mode);

  int exitCode = 0;
  zirp::CsvWriter out;
  // Closed at the end, so that an error the system reports only at close is seen too.
  zirp::attachCsvWriter(out, STDOUT_FILENO, "standard output", true);
  try {
    std::string error;
    if (!zirp::runBatch(options, out, error)) {
      std::cerr << "zirpenchor-batch: " << error << "\n";
      exitCode = kUsageExitCode;
    }
  } catch (const zirp::ProgramExit& exit) {
    zirp::flushCsv(out);
    if (!exit.message.empty()) std::cerr << exit.message << "\n";
    exitCode = exit.code;
  }
  if (!zirp::closeCsv(out)) {
    std::cerr << "zirpenchor-batch: cannot write " << out.error << "\n";
    if (exitCode == 0) exitCode = kOutputFailedExitCode;
  }
  return exitCode;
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
