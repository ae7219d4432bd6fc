// The PC speaker: one tone on or off.
#pragma once

namespace zirp {

void soundOn(int frequencyHz);
void soundOff();

}  // namespace zirp
