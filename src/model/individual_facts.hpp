// What only a run's engine knows of each individual, handed to the research outputs as
// data: the statistics read onsets, and recorded onsets have none of this.
#pragma once

#include <cstdint>
#include <vector>

namespace zirp {

struct IndividualFacts {
  std::int32_t period = 0;    // ms, as drawn at the start
  std::int32_t x = 0, y = 0;  // on screen, or row and column of the automaton's cell
  std::int64_t heard = 0;     // chirps of others it responded to
  std::int64_t masked = 0;    // chirps of others it would have heard but for masking
};

struct EngineFacts {
  enum class Place { None, Screen, Cell };
  Place place = Place::None;  // what x and y are; None: the mode has no place
  bool masking = false;       // the all-together couplings, where chirps can be masked
  std::vector<IndividualFacts> individuals;  // index 0 unused; empty: no engine ran
};

}  // namespace zirp
