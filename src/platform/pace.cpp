// Pacing of simulated time against the wall clock. The due time of the next step is
// kept cumulatively, so rounding and the time spent drawing do not add up to drift; a
// stall longer than the slack drops the debt, so that the chart never races.
#include "platform/pace.hpp"

#include <cmath>

#include "platform/clock.hpp"
#include "platform/machine.hpp"
#include "platform/numbers.hpp"

namespace zirp {

namespace {

// Behind the due time by more than this, pacing starts again from now.
constexpr double kPaceSlackMicros = 100'000.0;

}  // namespace

bool parsePaceSetting(const std::string& text, PaceSetting& pace, std::string& error) {
  if (text == "free") {
    pace.factor = 0.0;
    return true;
  }
  if (text == "real") {
    pace.factor = 1.0;
    return true;
  }
  if (double factor = 0; parsePlainReal(text, kPaceFactorMin, kPaceFactorMax, factor)) {
    pace.factor = factor;
    return true;
  }
  error = "takes free, real or a speed-up factor from 0.01 to 1000000 in plain decimal digits";
  return false;
}

void paceSimulatedStep(std::int32_t simulatedMs) {
  Machine& m = machine();
  if (m.pace.factor <= 0.0 || simulatedMs <= 0) return;
  const auto now = static_cast<double>(platformMicros());
  if (!m.paceDueMicros || now - *m.paceDueMicros > kPaceSlackMicros) m.paceDueMicros = now;
  *m.paceDueMicros += simulatedMs * 1000.0 / m.pace.factor;
  waitForKeyOrMicros(static_cast<std::int64_t>(std::ceil(*m.paceDueMicros)));
}

}  // namespace zirp
