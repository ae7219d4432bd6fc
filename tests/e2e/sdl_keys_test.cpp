// The window's key rule: key presses and text input events to key bytes.
#include "platform/sdl/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zirp {
namespace {

std::vector<int> bytesOf(const KeyBytes& k) {
  return {k.bytes.begin(), k.bytes.begin() + k.count};
}

struct KeyCase {
  SDL_Keycode sym;
  bool numLock;
  std::vector<int> bytes;
};

TEST(SdlKeys, KeyPressesGiveControlAndExtendedKeysOnly) {
  const KeyCase cases[] = {
      {SDLK_RETURN, true, {13}},
      {SDLK_KP_ENTER, true, {13}},
      {SDLK_ESCAPE, true, {27}},
      {SDLK_BACKSPACE, true, {8}},
      {SDLK_TAB, true, {9}},
      {SDLK_UP, true, {0, 72}},
      {SDLK_DOWN, true, {0, 80}},
      {SDLK_LEFT, true, {0, 75}},
      {SDLK_RIGHT, true, {0, 77}},
      {SDLK_HOME, true, {0, 71}},
      {SDLK_END, true, {0, 79}},
      {SDLK_PAGEUP, true, {0, 73}},
      {SDLK_PAGEDOWN, true, {0, 81}},
      {SDLK_INSERT, true, {0, 82}},
      {SDLK_DELETE, true, {0, 83}},
      {SDLK_F1, true, {0, 59}},
      {SDLK_F5, true, {0, 63}},
      {SDLK_F10, true, {0, 68}},
      {SDLK_F11, true, {0, 133}},
      {SDLK_F12, true, {0, 134}},
      // Printable keys arrive as text input; a byte here would deliver them twice.
      {SDLK_SPACE, true, {}},
      {SDLK_a, true, {}},
      {SDLK_x, false, {}},
      {SDLK_1, true, {}},
      {SDLK_KP_8, true, {}},
      {SDLK_LSHIFT, true, {}},
      // Num Lock off: the keypad is the cursor block.
      {SDLK_KP_8, false, {0, 72}},
      {SDLK_KP_2, false, {0, 80}},
      {SDLK_KP_7, false, {0, 71}},
      {SDLK_KP_3, false, {0, 81}},
      {SDLK_KP_PERIOD, false, {0, 83}},
      {SDLK_KP_5, false, {}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(bytesOf(keyBytesFor(c.sym, c.numLock)), c.bytes)
        << "key " << c.sym << " numLock=" << c.numLock;
  }
}

TEST(SdlKeys, TextInputGivesCodePage437Bytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a", "a"},
      {" ", " "},
      {"X", "X"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", "\x84\x94\x81"},  // ä ö ü
      {"\xC3\x84\xC3\x96\xC3\x9C", "\x8E\x99\x9A"},  // Ä Ö Ü
      {"\xC3\x9F", "\xE1"},                          // ß
      {"\xC2\xA7", "\x15"},                          // §, below 32 in the code page
      {"1,5", "1,5"},                                // several characters in one event
      {"\xE2\x82\xAC", ""},                          // € is not in the code page
      {"\t\r\x7F", ""},                              // control characters never type
      {"\xC3", ""},                                  // cut-off sequence
      {"\xC3"
       "a",
       "a"},  // broken sequence, then ASCII
  };
  for (const auto& [utf8, expected] : cases) {
    EXPECT_EQ(textInputBytes(utf8), expected) << utf8;
  }
}

}  // namespace
}  // namespace zirp
