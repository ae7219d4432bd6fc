// The window's Print key: what the screen shows, as the same palette PNG a <shot> item of
// a key script writes, under a name made from the local time.
#pragma once

#include <ctime>
#include <string>

namespace zirp {

// "zirpenchor-YYYYMMDD-HHMMSS.png"; from the second attempt on (a name already taken in
// the same second) "-2", "-3", … before ".png".
std::string screenshotFileName(const std::tm& localTime, int attempt);

// Writes the current picture into the current folder under the first free name for the
// time `now`; returns false with `error` set when the file cannot be written.
bool saveScreenshot(std::time_t now, std::string& fileName, std::string& error);

}  // namespace zirp
