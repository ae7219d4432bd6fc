// The time-course view is not built yet: the command returns at once, in text mode,
// as a cancelled dialog would.
#include "timecourse/sequence_view.hpp"

namespace zirp {

void runSequenceView(int) {}

}  // namespace zirp
