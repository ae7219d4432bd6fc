// The real-time chorus: the commands A, L and F and the loop that runs them.
#pragma once

#include <cstdint>

namespace zirp {

enum RealtimeMode : int { AllTogether = 0, Line = 1, PlaneFour = 2, PlaneEight = 3 };

void menuAllTogether();
void menuLine();
void menuPlane();
void runRealtime(RealtimeMode mode);

}  // namespace zirp
