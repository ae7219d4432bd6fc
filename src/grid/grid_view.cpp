// The automaton is not built yet: the command returns at once, in text mode, as a
// cancelled dialog would.
#include "grid/grid_view.hpp"

namespace zirp {

void menuGrid() {}

}  // namespace zirp
