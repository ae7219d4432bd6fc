// The bar menu: its key rule as a pure function, and the selection loop driven by keys
// on a small menu of three items (one with an umlaut hot key).
#include "textui/menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_fixture.hpp"
#include "platform/text_console.hpp"
#include "textui/screen_golden.hpp"

namespace zirp {
namespace {

struct CommandCharCase {
  std::uint8_t key, scanCode, expected;
};

TEST(MenuCommandChar, MapsKeysToCommandCharacters) {
  const CommandCharCase cases[] = {
      {27, 0, '1'},  {13, 0, '3'},  {0, 72, '2'},  {0, 80, '4'},
      {0, 79, 'O'},  {0, 83, 'S'},  {0, 68, 'D'},  {0, 59, ';'},   // End, Del, F10, F1
      {'a', 0, 'A'}, {'z', 0, 'Z'}, {'Q', 0, 'Q'}, {132, 0, 142},  // ä -> Ä
      {148, 0, 153}, {129, 0, 154}, {'1', 0, '1'}, {'4', 0, '4'},
      {'?', 0, '?'}, {' ', 0, ' '}, {142, 0, 142},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menuCommandChar(c.key, c.scanCode), c.expected)
        << "key " << int(c.key) << " scan " << int(c.scanCode);
  }
}

BarMenu threeItemMenu() {
  BarMenu menu;
  initMenu(menu);
  menu.entries[0].name = " Titel ";
  menu.entries[1] = {" Eins   ", 2, "erste Hilfe"};
  menu.entries[2] = {" \x84pfel  ", 2, "zweite Hilfe"};  // "Äpfel" in code page 437
  menu.entries[3] = {" drei   ", 2, "dritte Hilfe"};
  menu.left = 10;
  menu.top = 5;
  menu.selected = 1;
  return menu;
}

struct StepCase {
  const char* name;
  std::uint8_t c;
  bool escAllowed;
  int selected;
  MenuStep expected;
};

TEST(MenuStep, DecidesWhatACommandCharacterDoes) {
  const StepCase cases[] = {
      {"hot key chooses", 'D', true, 1, {true, 'D', 3, 0}},
      {"umlaut hot key", 142, true, 1, {true, 142, 2, 0}},
      {"Esc enabled", '1', true, 2, {true, 27, 0, 0}},
      {"Esc disabled", '1', false, 2, {false, 0, 0, 0}},
      {"Up", '2', true, 2, {false, 0, 0, -1}},
      {"Enter takes the bar", '3', true, 2, {true, 142, 0, 0}},
      {"Down", '4', true, 2, {false, 0, 0, +1}},
      {"unknown", 'Q', true, 2, {false, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    BarMenu menu = threeItemMenu();
    menu.hotKeys =
        "E\x8E"
        "D";
    menu.itemCount = 3;
    menu.selected = static_cast<std::uint8_t>(c.selected);
    menu.keys.escAllowed = c.escAllowed;
    const MenuStep step = menuStep(menu, c.c);
    EXPECT_EQ(step.over, c.expected.over) << c.name;
    EXPECT_EQ(step.result, c.expected.result) << c.name;
    EXPECT_EQ(step.hotKeyPos, c.expected.hotKeyPos) << c.name;
    EXPECT_EQ(step.move, c.expected.move) << c.name;
  }
}

TEST(MenuStep, DisabledMovesAndEnterDoNothing) {
  BarMenu menu = threeItemMenu();
  menu.hotKeys =
      "E\x8E"
      "D";
  menu.itemCount = 3;
  menu.keys = MenuKeys{false, false, false, false};
  for (const std::uint8_t c : {'1', '2', '3', '4'}) {
    const MenuStep step = menuStep(menu, c);
    EXPECT_FALSE(step.over) << c;
    EXPECT_EQ(step.move, 0) << c;
  }
}

class MenuTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    menu = threeItemMenu();
    openMenu(menu);
  }
  BarMenu menu;
};

TEST_F(MenuTest, OpenComputesWindowAndHotKeys) {
  EXPECT_EQ(menu.itemCount, 3);
  EXPECT_EQ(menu.right, 10 + 8 + 5);
  EXPECT_EQ(menu.bottom, 5 + 1 + 2 + 1 + 2);
  EXPECT_EQ(menu.hotKeys,
            "E\x8E"
            "D");
  EXPECT_EQ(cellChar(11, 5), 201);  // frame from window column 2
  EXPECT_EQ(cellChar(13, 6), ' ');  // title from window column 4 on row topMargin + 1
  EXPECT_EQ(cellChar(14, 6), 'T');
  EXPECT_EQ(cellAttribute(14, 6), 0x70);  // title active: black on light grey
  EXPECT_EQ(cellAttribute(14, 8), 0x0C);  // bar hot key active: light red on black
  EXPECT_EQ(cellAttribute(15, 8), 0x0B);  // bar text active: light cyan on black
  EXPECT_EQ(cellAttribute(14, 9), 0x74);  // other hot key active: red on light grey
  EXPECT_EQ(cellAttribute(15, 9), 0x70);
  EXPECT_EQ(cellChar(13, 25), 'e');  // help line " erste Hilfe" from column 12
  EXPECT_EQ(cellAttribute(13, 25), 0x30);
}

// Item 1 always counts; the named entries after it count up to the capacity of 20.
class OpenMenuTest : public MachineTest {};

TEST_F(OpenMenuTest, CountsItemOneAndEveryNamedEntry) {
  struct Case {
    const char* what;
    std::vector<int> named;  // entries 2..20 that get a name
    int itemCount;
  } cases[] = {
      {"item 1 alone", {}, 1},
      {"contiguous", {2, 3}, 3},
      {"all twenty", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 20},
  };
  for (const auto& c : cases) {
    BarMenu menu;
    initMenu(menu);
    menu.entries[1] = {" Eins ", 2, ""};
    for (const int i : c.named) menu.entries[i] = {" Name ", 2, ""};
    menu.left = 1;
    menu.top = 1;
    openMenu(menu);
    EXPECT_EQ(menu.itemCount, c.itemCount) << c.what;
    EXPECT_EQ(menu.hotKeys.size(), static_cast<std::size_t>(c.itemCount)) << c.what;
  }
}

// Row 25 from column 12 holds a blank and 67 characters; a longer help text is cut
// there instead of writing the line's last cell, which would scroll it away.
TEST_F(MenuTest, HelpLineShowsAtMost67Characters) {
  struct Case {
    std::size_t length, shown;
  } cases[] = {{1, 1}, {67, 67}, {68, 67}, {70, 67}};
  for (const auto& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
    showHelpLine(text);
    EXPECT_EQ(cellChar(11, 25), ' ') << c.length;  // outside the help line
    EXPECT_EQ(cellChar(12, 25), ' ') << c.length;
    for (std::size_t i = 0; i < 68; ++i) {
      const int column = 13 + static_cast<int>(i);
      EXPECT_EQ(cellChar(column, 25), i < c.shown ? text[i] : ' ') << c.length << " @" << column;
      EXPECT_EQ(cellAttribute(column, 25), 0x30) << c.length << " @" << column;
    }
  }
}

struct SelectCase {
  const char* keys;
  std::uint8_t result;
  int selected;
};

TEST_F(MenuTest, SelectionByKeys) {
  const SelectCase cases[] = {
      {"<Enter>", 'E', 1},
      {"<Up><Enter>", 'D', 3},        // Up on item 1 wraps to the last
      {"<Up><Down><Enter>", 'E', 1},  // Down on the last wraps to item 1
      {"d", 'D', 3},                  // hot key in lower case, no Enter needed
      {"\xC3\xA4", 142, 2},           // ä chooses "Äpfel"
      {"xyz<F1>D", 'D', 3},           // unknown keys are ignored
      {"4<Enter>", 142, 2},           // 4 is Down, 3 is Enter
      {"43", 142, 2},
      {"2<Enter>", 'D', 3},    // 2 is Up
      {"<Down><Esc>", 27, 2},  // Esc keeps the bar where it is
      {"41", 27, 2},           // 1 is Esc
  };
  for (const auto& c : cases) {
    menu.selected = 1;
    typeKeys(c.keys);
    EXPECT_EQ(selectFromMenu(menu), c.result) << c.keys;
    EXPECT_EQ(menu.selected, c.selected) << c.keys;
  }
}

TEST_F(MenuTest, DisabledEscIsIgnored) {
  menu.keys.escAllowed = false;
  typeKeys("<Esc>1<Down><Enter>");
  EXPECT_EQ(selectFromMenu(menu), 142);
  EXPECT_EQ(beepCount(), 0);
}

TEST_F(MenuTest, ChoiceLeavesMenuInactiveUntilRedrawn) {
  typeKeys("<Down><Enter>");
  selectFromMenu(menu);
  EXPECT_EQ(cellAttribute(14, 6), 0x78);  // title inactive: dark grey
  EXPECT_EQ(cellAttribute(14, 9), 0x07);  // bar hot key inactive: light grey on black
  EXPECT_EQ(cellAttribute(15, 9), 0x0F);  // bar text inactive: white on black
  EXPECT_EQ(cellAttribute(14, 8), 0x78);  // other hot key inactive: dark grey
  EXPECT_EQ(cellAttribute(15, 8), 0x7F);  // other text inactive: white
  EXPECT_EQ(cellChar(13, 25), 'z');       // help of the chosen item
  redrawMenu(menu);
  EXPECT_EQ(cellAttribute(14, 9), 0x0C);
  EXPECT_EQ(cellAttribute(14, 6), 0x70);
}

}  // namespace
}  // namespace zirp
