// The text screen save file: 4,096 bytes of screen memory as 32 records of 128 bytes.
#pragma once

#include <string>

namespace zirp {

// Each ends the program with the run-time error report when any step fails.
void saveTextScreen(const std::string& name);
void restoreTextScreen(const std::string& name);

}  // namespace zirp
