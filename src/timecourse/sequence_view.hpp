// The time-course view and the one-dimensional automaton (commands S and E).
#pragma once

namespace zirp {

// Mode 0: time course of the whole population; mode 1: one-dimensional automaton.
void runSequenceView(int mode);

}  // namespace zirp
