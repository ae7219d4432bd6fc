// Pacing of simulated time against the wall clock. The due time of the next step is
// kept cumulatively, so rounding and the time spent drawing do not add up to drift; a
// stall longer than the slack drops the debt, so that the chart never races.
#include "platform/pace.hpp"

#include <cmath>
#include <cstdlib>

#include "platform/clock.hpp"
#include "platform/machine.hpp"
#include "platform/plain_decimal.hpp"

namespace zirp {

namespace {

// Behind the due time by more than this, pacing starts again from now.
constexpr double kPaceSlackMicros = 100'000.0;

// The whole part as every numeric option reads it (plain decimal digits, no leading
// zeros), then optionally a point and more digits.
bool isPlainDecimal(const std::string& text) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  if (!parsePlainDecimal<std::int64_t>(whole, 0, static_cast<std::int64_t>(kPaceFactorMax))) {
    return false;
  }
  if (point == std::string::npos) return true;
  const std::string fraction = text.substr(point + 1);
  return !fraction.empty() && fraction.find_first_not_of("0123456789") == std::string::npos;
}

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
  if (isPlainDecimal(text)) {
    const double factor = std::strtod(text.c_str(), nullptr);
    if (factor >= kPaceFactorMin && factor <= kPaceFactorMax) {
      pace.factor = factor;
      return true;
    }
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
