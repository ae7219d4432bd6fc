// The options of zirpenchor-batch, shared by the program and the Python module.
#include "batch/batch_command_line.hpp"

#include <algorithm>

#include "model/settings_file.hpp"
#include "platform/plain_decimal_option.hpp"

namespace zirp {

// Binds the batch runner's options to one BatchCommandLine, checks what spans several of them and
// reduces the result to a run description. The order is add, parse, checkBatchCommandLine, then
// batchRunDescription, because only the check turns the mode's name into options.mode. The bound
// fields must outlive the parse. parseBatchCommandLine does the first three steps with an app of
// its own.
void addBatchCommandLine(CLI::App& app, BatchCommandLine& line) {
  std::vector<std::string> modeNames;
  for (const BatchModeInfo& m : batchModes()) modeNames.emplace_back(m.name);
  app.add_option("--mode", line.mode,
                 "Engine and coupling: all, line, plane4, plane8 (real time), sequence, ca1 "
                 "(time course), ca2 (automaton); see below")
      ->required()
      ->check(CLI::IsMember(modeNames));
  addPlainDecimalOption<std::uint64_t>(app, "--seed", line.options.seed, 0, UINT64_MAX,
                                       "Seed of the random generator (0 to 2^64 - 1)")
      ->required();
  line.chirpsOption = addPlainDecimalOption<std::int64_t>(
      app, "--chirps", line.options.chirps, 0, kMaxBatchChirps,
      "Scheduled (computed) chirps to write (0 to 10^12, default 1000)");
  app.add_option("--set", line.options.settings, "A setting as NAME=VALUE (repeatable, see below)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.add_option("--settings", line.settingsFile,
                 "Start from the settings of a summary row (the first row of a table with its "
                 "header) or of NAME=VALUE lines; --set overrides them")
      ->type_name("FILE");
  line.stepsOption = addPlainDecimalOption<std::int64_t>(
      app, "--steps", line.steps, 0, kMaxGridBatchSteps,
      "Steps of the automaton to run (mode ca2; 0 to 10^9, default 1000)");
  addResearchOptions(app, line.research);
}

bool checkBatchCommandLine(BatchCommandLine& line, std::string& error) {
  // An unknown name would leave options.mode as it was; the IsMember check on --mode has refused
  // such names during the parse.
  findBatchMode(line.mode, line.options.mode);
  const bool grid = line.options.mode == Automaton;
  // count() tells a given option from its default, so even an explicit --steps 1000 is refused
  // outside ca2.
  if (!grid && line.stepsOption->count() > 0) {
    error = "--steps applies only to mode ca2; the other modes count --chirps";
    return false;
  }
  if (grid && line.chirpsOption->count() > 0) {
    error = "--chirps does not apply to mode ca2; it counts --steps";
    return false;
  }
  if (!line.settingsFile.empty()) {
    std::vector<SettingAssignment> read;
    if (!readSettingsFile(line.settingsFile, read, error)) {
      error = "--settings " + error;
      return false;
    }
    // What this mode reads; a row of another mode may hold more. The plane modes name
    // their neighbourhood themselves.
    const bool plane = line.options.mode == PlaneFour || line.options.mode == PlaneEight;
    std::vector<std::string> assignments;
    for (const SettingAssignment& a : read) {
      // Dropped silently, whereas applyBatchSetting refuses a setting the mode does not read;
      // without this filter, a row of another mode would fail.
      if (!readsSetting(*a.setting, line.options.mode)) continue;
      // A fourNeighbours=1 from the file would otherwise make plane8 fail in contradictsMode.
      if (plane && a.setting->name == "fourNeighbours") continue;
      assignments.push_back(std::string(a.setting->name) + "=" + a.value);
    }
    // Put in front because the last value of a name wins: X=1 from the file and --set X=2 give the
    // list X=1, X=2, hence 2.
    line.options.settings.insert(line.options.settings.begin(), assignments.begin(),
                                 assignments.end());
  }
  return true;
}

RunDescription batchRunDescription(const BatchCommandLine& line) {
  const bool grid = line.options.mode == Automaton;
  RunDescription run;
  run.runMode = line.options.mode;
  run.mode = line.mode;
  run.seed = line.options.seed;
  // The length counts automaton steps in ca2 and scheduled chirps in the other modes.
  run.length = grid ? line.steps : line.options.chirps;
  return run;
}

bool parseBatchCommandLine(const std::vector<std::string>& args, BatchCommandLine& line,
                           std::string& error) {
  CLI::App app;
  // Called without a name, this removes CLI11's built-in help flag, so --help fails as an unknown
  // argument instead of ending the parse with a help request.
  app.set_help_flag();
  addBatchCommandLine(app, line);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& failure) {
    error = failure.what();
    return false;
  }
  const bool checked = checkBatchCommandLine(line, error);
  line.chirpsOption = line.stepsOption = nullptr;  // they belonged to `app`
  return checked;
}

}  // namespace zirp
