// The dialog that edits the chirp duration and the phase-response curve.
#pragma once

namespace zirp {

// True when confirmed and written back, false when cancelled.
bool oscillatorSetup();

}  // namespace zirp
