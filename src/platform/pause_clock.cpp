// The pause rule of the window's clock.
#include "platform/pause_clock.hpp"

namespace zirp {

std::int64_t programMicros(const PauseClock& clock, std::int64_t rawMicros) {
  const std::int64_t until = clock.paused ? clock.pausedAtMicros : rawMicros;
  return until - clock.pausedTotalMicros;
}

void togglePause(PauseClock& clock, std::int64_t rawMicros) {
  if (clock.paused) {
    // Paused at 500 and resumed at 800, the total grows by 300: the program's time reads 500
    // before and after this press, without a jump.
    clock.pausedTotalMicros += rawMicros - clock.pausedAtMicros;
  } else {
    clock.pausedAtMicros = rawMicros;
  }
  clock.paused = !clock.paused;
}

}  // namespace zirp
