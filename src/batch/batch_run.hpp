// The batch runner's engine: user settings by name, checked as the dialogs check them and
// against the modes that read them, and a run without a window whose onsets go, row by row,
// to a sink (the CSV writer, or anything that wants the onsets).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/run_mode.hpp"
#include "platform/csv_writer.hpp"
#include "realtime/realtime.hpp"
#include "realtime/scheduler.hpp"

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
// Checks and stores one NAME=VALUE into the settings; on refusal returns false and sets
// `error` to one line that names the setting and its allowed values, or the modes that
// read it when `mode` does not.
bool applyBatchSetting(RunMode mode, const std::string& assignment, std::string& error);

// Each setting that `mode` reads, by name, with its value in the settings record as text
// (booleans 0 or 1, reals in the shortest form that reads back exactly), in the order of
// batchSettingsHelp.
struct BatchSettingValue {
  std::string name, value;
};
std::vector<BatchSettingValue> batchSettingValues(RunMode mode);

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

// Hands `sink` the onsets queued at the start and frees them, then `count` onsets, each
// appended to the queue by `computeOne` and taken off it once handed on; times unwrapped
// by `clock`. Stops as soon as the sink returns false.
template <typename ComputeOne>
void feedOnsets(ChirpQueue& queue, UnwrappedMillis clock, std::int64_t count,
                const ComputeOne& computeOne, const OnsetSink& sink) {
  bool writing = true;
  for (const ChirpEvent* e = queue.head; e != nullptr && writing; e = e->next) {
    writing = sink(clock.next(e->time), e->index);
  }
  freeQueue(queue);
  for (std::int64_t k = 0; k < count && writing; ++k) {
    computeOne();
    writing = sink(clock.next(queue.tail->time), queue.tail->index);
    removeHead(queue);
  }
}

// Calls `started`, then `body`, on a fresh headless machine for `options` (the settings
// checked and applied in order, the generator seeded), which lets go of the front end
// afterwards, also when `body` throws. False with `error` set when a setting is refused;
// then nothing runs.
bool runOnBatchMachine(const BatchOptions& options, std::string& error,
                       const std::function<void()>& started, const std::function<void()>& body);

// Checks every setting first (nothing runs when one is refused: returns false with `error`
// set), then calls `started` once and runs the mode on a fresh headless machine whose
// virtual clock reads 0, handing `sink` the starting onsets and then each computed onset.
bool runBatchRows(const BatchOptions& options, const OnsetSink& sink, std::string& error,
                  const std::function<void()>& started = {});
// The same rows as CSV under the header "time_ms,individual". It stops early once `out` has
// failed; the caller reports the writer's error.
bool runBatch(const BatchOptions& options, CsvWriter& out, std::string& error);

}  // namespace zirp
