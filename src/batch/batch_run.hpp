// The batch runner's engine: user settings by name, checked as the dialogs check them and
// against the modes that read them, and a run without a window whose onsets go, row by row,
// to a sink (the CSV writer, or anything that wants the onsets).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chorus/chorus.hpp"
#include "model/run_mode.hpp"
#include "model/settings.hpp"
#include "platform/csv_writer.hpp"

namespace zirp {

// A mode as --mode names it (runModeName) and --help describes it.
struct BatchModeInfo {
  RunMode mode;
  std::string_view name;    // the value of --mode
  const char* description;  // one line for --help
};

// Every mode, in the order of --help.
const std::vector<BatchModeInfo>& batchModes();
const BatchModeInfo& batchModeInfo(RunMode mode);
// The mode called `name`; false when there is none.
bool findBatchMode(std::string_view name, RunMode& mode);

// One line for each name --set accepts, with its allowed values, in the order of the
// settings record; then, per mode, the settings it reads.
std::string batchSettingsHelp();
// Checks and stores one NAME=VALUE into `settings`; on refusal returns false and sets
// `error` to one line that names the setting and its allowed values, or the modes that
// read it when `mode` does not.
bool applyBatchSetting(SimSettings& settings, RunMode mode, const std::string& assignment,
                       std::string& error);

// Each setting that `mode` reads, by name, with its value in the settings record as text
// (booleans 0 or 1, reals in the shortest form that reads back exactly), in the order of
// batchSettingsHelp.
struct BatchSettingValue {
  std::string name, value;
};
std::vector<BatchSettingValue> batchSettingValues(RunMode mode);
// The same from `settings` instead of the process's record.
std::vector<BatchSettingValue> batchSettingValues(const SimSettings& settings, RunMode mode);

// The largest --chirps: far beyond any run anyone waits for, but a bound all the same.
constexpr std::int64_t kMaxBatchChirps = 1'000'000'000'000;

struct BatchOptions {
  RunMode mode = AllTogether;
  std::uint64_t seed = 0;
  std::int64_t chirps = 1000;         // computed onsets to write after the starting onsets
  std::vector<std::string> settings;  // NAME=VALUE, applied in order
};

// The model's clock wraps at 2^31 ms; the batch runner's times go on past it. Each time
// read is taken as the nearest one to the last (so times may run back, but by less than
// 2^31 ms), counted from the first.
struct UnwrappedMillis {
  Millis last = 0;
  std::int64_t lastUnwrapped = 0;
  std::int64_t next(Millis time);
};

// Receives every row of a run, in output order: the onset's time in ms from the run's start
// and the individual's number. Returning false stops the run (its output failed).
using OnsetSink = std::function<bool(std::int64_t timeMs, int individual)>;

// Hands `sink` the run's starting onsets and frees them, then `count` onsets, each
// scheduled and taken off the queue once handed on; times unwrapped by `clock`. Stops as
// soon as the sink returns false.
void feedOnsets(ChorusRun& run, UnwrappedMillis clock, std::int64_t count, const OnsetSink& sink);

// The settings of a run of `options`: the defaults with every NAME=VALUE checked and
// applied in order (the plane modes square the population, as their dialog does). False
// with `error` set when one is refused.
bool batchSettingsFor(const BatchOptions& options, SimSettings& settings, std::string& error);

// A run of a chorus mode (all but ca2) from `settings` and `seed`, started at time 0,
// handing `sink` the starting onsets and then `chirps` scheduled ones, and at its end
// `facts`, when given, what the engine knows of each individual. It touches no process
// state, so runs on different threads give what each gives alone.
void runChorusRows(RunMode mode, const SimSettings& settings, std::uint64_t seed,
                   std::int64_t chirps, const OnsetSink& sink, EngineFacts* facts = nullptr);

// Checks the settings of `options` (false with `error` set when one is refused; then
// nothing runs), puts them into the process's record, which the outputs describe, and
// calls `started`, then `body`.
bool runWithBatchSettings(const BatchOptions& options, std::string& error,
                          const std::function<void()>& started, const std::function<void()>& body);

// As runWithBatchSettings, with the run of runChorusRows as its body.
bool runBatchRows(const BatchOptions& options, const OnsetSink& sink, std::string& error,
                  const std::function<void()>& started = {}, EngineFacts* facts = nullptr);
// The same rows as CSV under the header "time_ms,individual". It stops early once `out` has
// failed; the caller reports the writer's error.
bool runBatch(const BatchOptions& options, CsvWriter& out, std::string& error);

}  // namespace zirp
