// The program's outermost loop: start-up screens, the main menu, command dispatch,
// the save and restore of the text screen around graphics commands, shut-down.
#pragma once

namespace zirp {

// Runs start-up and the main loop until "eXit"; returns after the shut-down steps.
// The random generator is seeded by the caller (main) before this is called.
void runShell();

}  // namespace zirp
