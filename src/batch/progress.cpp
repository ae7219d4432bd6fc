// The progress line, redrawn in place at most four times a second after the first second.
#include "batch/progress.hpp"

#include <cstdio>

namespace zirp {

namespace {

// Checks the progress clock only every so many onsets, so that a chirp costs an add.
constexpr std::int64_t kProgressStride = 4096;

}  // namespace

void startProgress(Progress& progress, std::int64_t total, bool enabled) {
  progress = Progress{};
  progress.enabled = enabled;
  progress.total = total;
  progress.nextCheck = kProgressStride;
  progress.start = progress.lastShown = std::chrono::steady_clock::now();
}

void showProgress(Progress& p) {
  p.nextCheck = p.done + kProgressStride;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - p.start).count();
  if (elapsed < 1.0 || (p.shown && now - p.lastShown < std::chrono::milliseconds(250))) return;
  p.lastShown = now;
  p.shown = true;
  const double rate = static_cast<double>(p.done) / elapsed;
  const double left =
      p.total > p.done && rate > 0 ? static_cast<double>(p.total - p.done) / rate : 0;
  const int percent =
      p.total > 0
          ? static_cast<int>(100.0 * static_cast<double>(p.done) / static_cast<double>(p.total))
          : 0;
  const long leftSeconds = static_cast<long>(left + 0.5);
  std::fprintf(stderr, "\r\033[Kzirpenchor-batch: %d%% %lld of %lld, %.0f a second, %ld:%02ld left",
               percent > 100 ? 100 : percent, static_cast<long long>(p.done),
               static_cast<long long>(p.total), rate, leftSeconds / 60, leftSeconds % 60);
  std::fflush(stderr);
}

void endProgress(Progress& p) {
  if (p.shown) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  p.shown = false;
}

}  // namespace zirp
