// The keyboard as the program reads it: a queue of key bytes. Ordinary keys are one
// code page 437 byte; an extended key is 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <deque>

namespace zirp {

namespace scan {
constexpr std::uint8_t Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79, PgUp = 73,
                       PgDn = 81, Ins = 82, Del = 83, F1 = 59, F10 = 68, F11 = 133, F12 = 134;
}
namespace key {
constexpr std::uint8_t Enter = 13, Esc = 27, Backspace = 8, Tab = 9, Space = 32;
}

using KeyQueue = std::deque<std::uint8_t>;

// Non-blocking: is a key byte waiting? Lets the front end pump events and the key script
// run; a test that finds nothing counts as one poll (see Frontend::onEmptyPoll).
bool keyPressed();
// Blocking: the next key byte.
std::uint8_t readKey();

}  // namespace zirp
