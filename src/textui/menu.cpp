// The bar menu: layout, drawing in the active and inactive colours, the help line, and
// the selection loop. The digits 1 to 4 are the menu's internal command characters for
// Esc, Up, Enter and Down, which is why typing them acts like those keys.
#include "textui/menu.hpp"

#include <cassert>
#include <string_view>

#include "platform/keyboard.hpp"
#include "platform/text_console.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

// Draws a menu on the text console and turns key presses into a choice. openMenu must run first,
// because it fills the item count, the window and the hot keys that the rest relies on.
// selectFromMenu then passes each key through menuCommandChar and menuStep, which change nothing,
// and lets moveSelection apply a move until a step ends the loop. Coordinates count from the
// console's current window, which the drawing steps share.
constexpr std::size_t kHelpLineChars = 67;  // 69 columns: a blank, the text, one spare

constexpr std::uint8_t kEscCommand = '1', kUpCommand = '2', kEnterCommand = '3', kDownCommand = '4';

void setMenuWindow(const BarMenu& menu) {
  setWindow(menu.left, menu.top, menu.right, menu.bottom);
}

void putChar(int x, int y, std::uint8_t c) {
  gotoXY(x, y);
  writeChar(c);
}

}  // namespace

// Hot keys and typed keys both pass through here, so they compare equal in menuStep.
std::uint8_t menuUpperCase(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  if (c == 132) return 142;  // ä
  if (c == 148) return 153;  // ö
  if (c == 129) return 154;  // ü
  return c;
}

std::uint8_t menuCommandChar(std::uint8_t key, std::uint8_t scanCode) {
  if (key == key::Esc) return kEscCommand;
  if (key == key::Enter) return kEnterCommand;
  if (key == 0) {
    if (scanCode == scan::Up) return kUpCommand;
    if (scanCode == scan::Down) return kDownCommand;
    return scanCode;
  }
  return menuUpperCase(key);
}

MenuStep menuStep(const BarMenu& menu, std::uint8_t c) {
  MenuStep step;
  // The first match wins, so of two items sharing a letter the earlier one is chosen.
  const auto found = menu.hotKeys.find(static_cast<char>(c));
  if (found != std::string::npos) {
    step.hotKeyPos = static_cast<int>(found) + 1;
    step.over = true;
    step.result = c;
  }
  // The command characters are looked at even after a hot key matched, so a menu whose
  // hot key is a digit 1 to 4 gets both effects.
  if (c == kEscCommand && menu.keys.escAllowed) {
    step.over = true;
    step.result = key::Esc;
  } else if (c == kUpCommand && menu.keys.upAllowed) {
    step.move = -1;
  } else if (c == kEnterCommand && menu.keys.enterAllowed) {
    step.over = true;
    step.result = static_cast<std::uint8_t>(menu.hotKeys[menu.selected - 1]);
  } else if (c == kDownCommand && menu.keys.downAllowed) {
    step.move = +1;
  }
  return step;
}

void initMenu(BarMenu& menu) {
  menu = BarMenu{};
}

void computeMenuWindow(BarMenu& menu) {
  // Entry 1 alone sets the width, so no other name may be longer. With left 10 and a first name of
  // 12 characters, right is 27 and the window has 18 columns: frame in 2, text in 4 to 15, frame
  // in 17.
  menu.right = static_cast<std::int16_t>(menu.left + menu.entries[1].name.size() + 5);
  // With top 1, default spacing, a title and five items this gives 1 + 1 + 2 + 1 + 4 = 9: title in
  // row 2, items in rows 4 to 8, frame in row 9.
  menu.bottom = static_cast<std::int16_t>(menu.top + menu.topMargin +
                                          (menu.entries[0].name.empty() ? 0 : menu.titleGap) +
                                          menu.bottomMargin + (menu.itemCount - 1) * menu.itemStep);
}

// The menu's window must be current, since shadowWindow takes its size from the console. The last
// column stays unwritten, so the bottom-right cell cannot scroll the window.
void drawMenuFrame(const BarMenu& menu) {
  shadowWindow(kDesktopColour, true);
  const int width = menu.right - menu.left + 1;
  const int height = menu.bottom - menu.top + 1;
  const MenuFrame& f = menu.frame;
  setTextColour(f.frameColour);
  setTextBackground(f.frameBackground);
  for (int x = 3; x <= width - 1; ++x) {
    putChar(x, 1, f.topLine);
    putChar(x, height, f.bottomLine);
  }
  for (int y = 2; y <= height; ++y) {
    putChar(2, y, f.leftSide);
    putChar(width - 1, y, f.rightSide);
  }
  // The corners come last because the loops above also write into three of these four cells.
  putChar(2, 1, f.topLeft);
  putChar(width - 1, 1, f.topRight);
  putChar(width - 1, height, f.bottomRight);
  putChar(2, height, f.bottomLeft);
}

void drawMenuItems(const BarMenu& menu, bool active) {
  const MenuColours& c = menu.colours;
  int y = menu.topMargin + 1;
  if (!menu.entries[0].name.empty()) {
    setTextBackground(c.background);
    setTextColour(active ? c.titleActive : c.hotInactive);
    gotoXY(4, y);
    writeText(menu.entries[0].name);
    y += menu.titleGap;
  }
  for (int i = 1; i <= menu.itemCount; ++i) {
    const bool bar = i == menu.selected;
    int hot, text;
    if (bar) {
      setTextBackground(c.barBackground);
      hot = active ? c.barHotActive : c.barHotInactive;
      text = active ? c.barTextActive : c.barTextInactive;
    } else {
      setTextBackground(c.background);
      hot = active ? c.hotActive : c.hotInactive;
      text = active ? c.textActive : c.textInactive;
    }
    const std::string& name = menu.entries[i].name;
    gotoXY(4, y);
    for (std::size_t k = 0; k < name.size(); ++k) {
      setTextColour(static_cast<int>(k) + 1 == menu.entries[i].hotKeyPos ? hot : text);
      writeChar(static_cast<std::uint8_t>(name[k]));
    }
    y += menu.itemStep;
  }
  showHelpLine(menu.entries[menu.selected].helpText);
  // The help line has made its own row the current window; without this, later coordinates would
  // count from there.
  setMenuWindow(menu);
}

void showHelpLine(const std::string& text) {
  setWindow(12, kTextRows, kTextColumns, kTextRows);
  setTextColour(0);
  setTextBackground(3);
  clearWindow();
  writeChar(' ');
  // The 68th character would land in the line's last cell and scroll the one-row
  // window away, so a longer text shows its first 67 characters instead.
  writeText(std::string_view(text).substr(0, kHelpLineChars));
}

void moveSelection(BarMenu& menu, int step) {
  int selected = menu.selected + step;
  // Wraps at both ends: with five items, Down from 5 gives 6 and then 1, Up from 1 gives 0 and
  // then 5.
  if (selected <= 0) selected = menu.itemCount;
  if (selected > menu.itemCount) selected = 1;
  menu.selected = static_cast<std::uint8_t>(selected);
  drawMenuItems(menu, true);
}

void openMenu(BarMenu& menu) {
  // Entry 1 counts even if empty; the first empty name after it ends the list. The capacity is
  // tested first, so the index stays inside the array.
  int count = 1;
  while (count < kMenuItemCapacity && !menu.entries[count + 1].name.empty()) ++count;
  menu.itemCount = static_cast<std::uint8_t>(count);
  assert(menu.selected >= 1 && menu.selected <= menu.itemCount && "the bar needs an item");
  computeMenuWindow(menu);
  menu.hotKeys.clear();
  for (int i = 1; i <= menu.itemCount; ++i) {
    const MenuEntry& entry = menu.entries[i];
    const std::size_t pos = entry.hotKeyPos;
    assert(pos >= 1 && pos <= entry.name.size() && "every item needs its hot-key letter");
    // With asserts compiled out, a bad position yields 0 instead of a read outside the name, and
    // hotKeys still gets one character per item.
    const std::uint8_t letter =
        pos >= 1 && pos <= entry.name.size() ? static_cast<std::uint8_t>(entry.name[pos - 1]) : 0;
    menu.hotKeys.push_back(static_cast<char>(menuUpperCase(letter)));
  }
  setMenuWindow(menu);
  setTextBackground(menu.colours.background);
  clearWindow();
  drawMenuFrame(menu);
  drawMenuItems(menu, true);
}

std::uint8_t selectFromMenu(BarMenu& menu) {
  MenuStep step;
  do {
    const std::uint8_t first = readKey();
    const std::uint8_t second = first == 0 ? readKey() : 0;
    step = menuStep(menu, menuCommandChar(first, second));
    if (step.move != 0) moveSelection(menu, step.move);
  } while (!step.over);
  // Positions in hotKeys equal item numbers, so the bar can jump straight to the chosen item.
  if (step.hotKeyPos > 0) menu.selected = static_cast<std::uint8_t>(step.hotKeyPos);
  drawMenuItems(menu, false);
  return step.result;
}

void redrawMenu(BarMenu& menu) {
  setMenuWindow(menu);
  drawMenuItems(menu, true);
}

}  // namespace zirp
