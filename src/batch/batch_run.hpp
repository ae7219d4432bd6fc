// The batch runner's engine: user settings by name, checked as the dialogs check them,
// and a real-time run without a window whose scheduled onsets are written as CSV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/csv_writer.hpp"
#include "realtime/realtime.hpp"

namespace zirp {

// One line for each name --set accepts, with its allowed values, in the order of the
// settings record.
std::string batchSettingsHelp();
// Checks and stores one NAME=VALUE into the settings; on refusal returns false and sets
// `error` to one line that names the setting and its allowed values.
bool applyBatchSetting(const std::string& assignment, std::string& error);

// The largest --chirps: far beyond any run anyone waits for, but a bound all the same.
constexpr std::int64_t kMaxBatchChirps = 1'000'000'000'000;

struct BatchOptions {
  RealtimeMode mode = AllTogether;
  std::uint64_t seed = 0;
  std::int64_t chirps = 1000;         // scheduled chirps to write after the starting onsets
  std::vector<std::string> settings;  // NAME=VALUE, applied in order
};

// Checks every setting first (nothing runs when one is refused: returns false with
// `error` set), then runs on a fresh headless machine whose virtual clock reads 0 and
// writes "time_ms,individual" rows: the starting onsets, then each scheduled chirp,
// with times relative to the run's start. It stops early once `out` has failed; the caller
// reports the writer's error.
bool runBatch(const BatchOptions& options, CsvWriter& out, std::string& error);

}  // namespace zirp
