// The files written beside their targets until they are whole, so that a program ended by a
// signal removes them instead of leaving them behind: no target is ever replaced by a half
// file, and no half file stays beside it either.
#pragma once

#include <string>

namespace zirp {

// Notes a temporary file that a signal is to remove (silently not, past a few dozen at
// once: a program of ours has a handful).
void holdTemporary(const std::string& path);
// The temporary has been renamed into place or removed.
void releaseTemporary(const std::string& path);
// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every held temporary, then end the
// program as the signal would have. For the programs' main, not for a library's host.
void removeTemporariesOnSignals();

}  // namespace zirp
