// The two-dimensional automaton (command Z).
#pragma once

namespace zirp {

void menuGrid();

}  // namespace zirp
