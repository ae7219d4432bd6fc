// Standard input, output and error as the program found them at its start.
#pragma once

namespace zirp {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes its number (a temporary file on descriptor 1 would receive
// everything meant for standard output). The stand-in is opened the wrong way round
// (output read-only, input write-only), so that using it fails as the closed descriptor
// would, with EBADF, and a lost output is still reported. Call first in main.
void keepStandardDescriptorsTaken();

}  // namespace zirp
