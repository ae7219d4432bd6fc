// The seven kinds of run: the four couplings of the real-time chorus, the two of the
// time course, and the two-dimensional automaton. One enum for every layer (views,
// batch runner, Python module), so a mode is never a bare number past its entry point.
#pragma once

#include <string_view>

namespace zirp {

// The first four are the real-time couplings, numbered as the real-time dialog and
// scheduler number them.
enum RunMode : int {
  AllTogether = 0,
  Line = 1,
  PlaneFour = 2,
  PlaneEight = 3,
  SequenceAll = 4,   // command S: the time course, everyone hears everyone
  SequenceLine = 5,  // command E: the one-dimensional automaton
  Automaton = 6,     // command Z
};

constexpr int kRunModeCount = 7;

constexpr bool isRealtimeMode(RunMode mode) {
  return mode >= AllTogether && mode <= PlaneEight;
}
constexpr bool isSequenceMode(RunMode mode) {
  return mode == SequenceAll || mode == SequenceLine;
}
constexpr bool isPlaneMode(RunMode mode) {
  return mode == PlaneFour || mode == PlaneEight;
}

// The name the batch runner, the summary and the Python module use: all, line, plane4,
// plane8, sequence, ca1, ca2.
constexpr std::string_view runModeName(RunMode mode) {
  constexpr std::string_view names[kRunModeCount] = {"all",      "line", "plane4", "plane8",
                                                     "sequence", "ca1",  "ca2"};
  return names[mode];
}

// A set of modes, one bit per mode.
using RunModeSet = unsigned;
constexpr RunModeSet runModeBit(RunMode mode) {
  return 1u << mode;
}

}  // namespace zirp
