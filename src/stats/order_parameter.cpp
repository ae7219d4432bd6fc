// The order parameters, computed the plain way: one cos and sin per phase.
#include "stats/order_parameter.hpp"

#include <cmath>
#include <numbers>

namespace zirp {

double daidoOrder(std::span<const double> phases, int k) {
  if (phases.empty()) return 0;
  double sumCos = 0, sumSin = 0;
  for (const double phase : phases) {
    // With k = 2, phases 0 and 0.5 give angles 0 and 2 pi, which add up to a result of 1; with k =
    // 1 they cancel.
    const double angle = 2 * std::numbers::pi * k * phase;
    sumCos += std::cos(angle);
    sumSin += std::sin(angle);
  }
  return std::hypot(sumCos, sumSin) / static_cast<double>(phases.size());
}

double orderParameter(std::span<const double> phases) {
  return daidoOrder(phases, 1);
}

OrderPair orderPair(std::span<const double> phases) {
  return {daidoOrder(phases, 1), daidoOrder(phases, 2)};
}

// The two onsets must differ, or this divides by zero; onsets 1000 and 1400 with t = 1100 give
// 0.25.
double phaseBetween(std::int64_t before, std::int64_t after, std::int64_t t) {
  return static_cast<double>(t - before) / static_cast<double>(after - before);
}

}  // namespace zirp
