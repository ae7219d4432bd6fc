// The batch runner's progress line on standard error's terminal: done, rate, time left.
#pragma once

#include <chrono>
#include <cstdint>

namespace zirp {

struct Progress {
  bool enabled = false;
  std::int64_t total = 0;
  std::int64_t done = 0;
  std::int64_t nextCheck = 0;
  bool shown = false;
  std::chrono::steady_clock::time_point start, lastShown;
};
void startProgress(Progress& progress, std::int64_t total, bool enabled);
void showProgress(Progress& progress);
// Clears the line, if one was shown.
void endProgress(Progress& progress);

// Counts `count` more done; looks at the clock only every few thousand, so that a chirp
// costs an add.
inline void advanceProgress(Progress& progress, std::int64_t count) {
  progress.done += count;
  if (progress.enabled && progress.done >= progress.nextCheck) showProgress(progress);
}

}  // namespace zirp
