// What the scheduler and time-course tests compare: onsets as (individual, time), the
// onsets a queue holds, and settings without noise.
#pragma once

#include <ostream>
#include <vector>

#include "chorus/chorus.hpp"
#include "model/settings.hpp"

namespace zirp {

struct Onset {
  int index;
  Millis time;
  bool operator==(const Onset&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Onset& o) {
  return out << "{" << o.index << " at " << o.time << "}";
}

// The queue's onsets from head to tail.
inline std::vector<Onset> queuedOnsets(const ChirpQueue& queue) {
  std::vector<Onset> onsets;
  for (const ChirpEvent* e = queue.head; e != nullptr; e = e->next) {
    onsets.push_back({e->index, e->time});
  }
  return onsets;
}

// No spread of start phases and no noise in the responses.
inline void noiseOff() {
  simSettings().phaseSpread = 0;
  simSettings().shiftSpread = 0;
}

}  // namespace zirp
