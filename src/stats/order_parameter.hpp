// The order parameters of a set of phases (fractions of a period), and the phase an
// individual has between two of its onsets: the definitions every measure of the
// statistics is made of, so that anyone can recompute them from the onsets alone.
#pragma once

#include <cstdint>
#include <span>

namespace zirp {

// Kuramoto-Daido R_k = |mean of e^(2 pi i k phase)|; 0 for no phases. R_1 is 1 when all
// are in step; R_2 is 1 also for two groups in antiphase, where R_1 is near 0.
double daidoOrder(std::span<const double> phases, int k);
// R_1 alone.
double orderParameter(std::span<const double> phases);

struct OrderPair {
  double r1 = 0, r2 = 0;
};
OrderPair orderPair(std::span<const double> phases);

// The phase of an individual at t between its onsets before <= t < after.
double phaseBetween(std::int64_t before, std::int64_t after, std::int64_t t);

}  // namespace zirp
