// The bar menu: a framed, shadowed list of items with hot-key letters, a highlighted
// bar moved by Up and Down, and a help line at the bottom of the screen. All texts are
// code page 437. The key rules are pure functions so that they can be tested alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zirp {

struct MenuEntry {
  std::string name;            // up to 25 characters; entry 0 holds the title
  std::uint8_t hotKeyPos = 0;  // 1-based within `name`; 0 for the title
  std::string helpText;        // up to 70 characters; the help line shows 67
};

struct MenuColours {
  std::uint8_t background = 7;
  std::uint8_t barBackground = 0;
  std::uint8_t titleActive = 0;
  std::uint8_t barHotActive = 12;
  std::uint8_t barTextActive = 11;
  std::uint8_t barHotInactive = 7;
  std::uint8_t barTextInactive = 15;
  std::uint8_t hotActive = 4;
  std::uint8_t textActive = 0;
  std::uint8_t hotInactive = 8;  // also the title while inactive
  std::uint8_t textInactive = 15;
};

struct MenuFrame {
  std::uint8_t frameColour = 0;
  std::uint8_t frameBackground = 7;
  std::uint8_t topLine = 205;
  std::uint8_t bottomLine = 205;
  std::uint8_t leftSide = 186;
  std::uint8_t rightSide = 186;
  std::uint8_t topLeft = 201;
  std::uint8_t topRight = 187;
  std::uint8_t bottomRight = 188;
  std::uint8_t bottomLeft = 200;
};

struct MenuKeys {
  bool escAllowed = true;
  bool enterAllowed = true;
  bool upAllowed = true;
  bool downAllowed = true;
};

constexpr int kMenuItemCapacity = 20;

struct BarMenu {
  std::array<MenuEntry, kMenuItemCapacity + 1> entries;  // 0 is the title
  std::uint8_t itemCount = 0;
  std::int16_t topMargin = 1;
  std::int16_t titleGap = 2;
  std::int16_t itemStep = 1;
  std::int16_t bottomMargin = 1;
  std::int16_t left = 1, top = 1;
  std::int16_t right = 1, bottom = 1;
  std::uint8_t selected = 1;
  MenuColours colours;
  MenuFrame frame;
  MenuKeys keys;
  std::string hotKeys;  // upper case, in item order
};

// Empty entries, default spacing, colours, frame and keys.
void initMenu(BarMenu& menu);
// Counts the items, computes the window, builds the hot keys and draws the menu active.
void openMenu(BarMenu& menu);
// Waits for a choice: the chosen item's upper-case hot-key letter, or Esc (27) when Esc
// is enabled and pressed. Leaves the menu drawn inactive with the bar on the choice.
std::uint8_t selectFromMenu(BarMenu& menu);
// Title, items (active) and help line again; not the frame or the shadow.
void redrawMenu(BarMenu& menu);

// Internal steps, exposed for the tests.
void computeMenuWindow(BarMenu& menu);
void drawMenuFrame(const BarMenu& menu);
void drawMenuItems(const BarMenu& menu, bool active);
// Row 25, columns 12..80: a blank and at most the first 67 characters of `text`.
void showHelpLine(const std::string& text);
void moveSelection(BarMenu& menu, int step);

// Upper case as the menu knows it: a-z and the three umlauts.
std::uint8_t menuUpperCase(std::uint8_t c);
// The command character of a key: `key` is the first byte read, `scanCode` the second
// byte of an extended key (ignored otherwise). Esc -> '1', Up -> '2', Enter -> '3',
// Down -> '4', another scan code -> the character of that code, letters upper-cased.
std::uint8_t menuCommandChar(std::uint8_t key, std::uint8_t scanCode);

// What one command character does to a menu in its current state.
struct MenuStep {
  bool over = false;        // the selection ends
  std::uint8_t result = 0;  // the character returned when over
  int hotKeyPos = 0;        // p: 1-based position in hotKeys, 0 if absent
  int move = 0;             // -1 or +1: the bar moves
};
MenuStep menuStep(const BarMenu& menu, std::uint8_t c);

}  // namespace zirp
