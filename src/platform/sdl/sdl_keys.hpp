// The window's key rule: which key bytes an SDL key press or text input event gives.
// Printable characters only come from text input (that is how umlauts and AltGr arrive),
// so a key press gives bytes only for control and extended keys and nothing is delivered
// twice. Header-only and free of SDL's library so that its cases can be tested alone.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/keyboard.hpp"

namespace zirp {

struct KeyBytes {
  std::array<std::uint8_t, 2> bytes{};
  int count = 0;  // 0: the key gives nothing (printable keys come as text input)
};

constexpr KeyBytes plainKey(std::uint8_t b) {
  return KeyBytes{{b, 0}, 1};
}
constexpr KeyBytes extendedKey(std::uint8_t scanCode) {
  return KeyBytes{{0, scanCode}, 2};
}

// Key bytes of a key press. With Num Lock off the keypad's digit keys act as the cursor
// block; with it on they type digits, which arrive as text input.
constexpr KeyBytes keyBytesFor(SDL_Keycode sym, bool numLock) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return plainKey(key::Enter);
    case SDLK_ESCAPE:
      return plainKey(key::Esc);
    case SDLK_BACKSPACE:
      return plainKey(key::Backspace);
    case SDLK_TAB:
      return plainKey(key::Tab);
    case SDLK_UP:
      return extendedKey(scan::Up);
    case SDLK_DOWN:
      return extendedKey(scan::Down);
    case SDLK_LEFT:
      return extendedKey(scan::Left);
    case SDLK_RIGHT:
      return extendedKey(scan::Right);
    case SDLK_HOME:
      return extendedKey(scan::Home);
    case SDLK_END:
      return extendedKey(scan::End);
    case SDLK_PAGEUP:
      return extendedKey(scan::PgUp);
    case SDLK_PAGEDOWN:
      return extendedKey(scan::PgDn);
    case SDLK_INSERT:
      return extendedKey(scan::Ins);
    case SDLK_DELETE:
      return extendedKey(scan::Del);
    case SDLK_F11:
      return extendedKey(scan::F11);
    case SDLK_F12:
      return extendedKey(scan::F12);
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    return extendedKey(static_cast<std::uint8_t>(scan::F1 + (sym - SDLK_F1)));
  }
  if (!numLock) {
    switch (sym) {
      case SDLK_KP_8:
        return extendedKey(scan::Up);
      case SDLK_KP_2:
        return extendedKey(scan::Down);
      case SDLK_KP_4:
        return extendedKey(scan::Left);
      case SDLK_KP_6:
        return extendedKey(scan::Right);
      case SDLK_KP_7:
        return extendedKey(scan::Home);
      case SDLK_KP_1:
        return extendedKey(scan::End);
      case SDLK_KP_9:
        return extendedKey(scan::PgUp);
      case SDLK_KP_3:
        return extendedKey(scan::PgDn);
      case SDLK_KP_0:
        return extendedKey(scan::Ins);
      case SDLK_KP_PERIOD:
        return extendedKey(scan::Del);
      default:
        break;
    }
  }
  return {};
}

// Code page 437 bytes of a text input event's UTF-8 text. Characters the code page lacks,
// control characters and broken sequences give nothing, as a DOS keyboard would.
inline std::string textInputBytes(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > utf8.size()) {
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++i;
      continue;
    }
    i += length;
    // § and ¶ live below 32 in the code page; only the typed character must be printable.
    const int b = c >= 0x20 && c != 0x7F ? unicodeToCp437(c) : -1;
    if (b > 0) out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace zirp
