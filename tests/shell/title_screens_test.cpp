// The comment screen and the title window: the banner, and that switching the title
// window off gives back exactly what lay around it.
#include "shell/title_screens.hpp"

#include <gtest/gtest.h>

#include "machine_fixture.hpp"
#include "platform/text_console.hpp"
#include "shell/main_menu.hpp"
#include "textui/menu.hpp"

namespace zirp {
namespace {

TEST(TitleBanner, DotsAroundEveryLetter) {
  const std::string banner = titleBanner("Zirpenchorsimulator");
  ASSERT_EQ(banner.size(), 39u);
  const std::string title = "Zirpenchorsimulator";
  for (std::size_t i = 0; i < banner.size(); ++i) {
    // Positions counted from 1: the letters stand at the even ones.
    if ((i + 1) % 2 == 0) {
      EXPECT_EQ(banner[i], title[i / 2]) << i;
    } else {
      EXPECT_EQ(static_cast<std::uint8_t>(banner[i]), 249) << i;
    }
  }
}

class TitleScreenTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    showCommentScreen();
    setupMainMenu(menu);
    openMenu(menu);
  }
  BarMenu menu;
};

TEST_F(TitleScreenTest, CommentScreenRows) {
  EXPECT_EQ(cellChar(1, 25), 'K');
  EXPECT_EQ(cellChar(10, 25), ':');
  EXPECT_EQ(cellAttribute(1, 25), 0x30);
  EXPECT_EQ(cellAttribute(1, 1), 0x70);
  EXPECT_EQ(cellAttribute(40, 2), 0x47);  // the desktop: red
}

TEST_F(TitleScreenTest, OffRemovesEverythingOfTheTitleWindow) {
  const auto before = textConsole().memory;
  showTitleScreen(true);
  EXPECT_NE(textConsole().memory, before);
  showTitleScreen(false);
  EXPECT_EQ(textConsole().memory, before);
  EXPECT_EQ(textConsole().textColour, 7);
}

TEST_F(TitleScreenTest, DrawingTwiceGivesTheSameScreen) {
  showTitleScreen(true);
  const auto once = textConsole().memory;
  showTitleScreen(true);
  EXPECT_EQ(textConsole().memory, once);
}

TEST_F(TitleScreenTest, BannerRowsInYellowOnBlue) {
  showTitleScreen(true);
  // The bars and the banner start in screen column 34 on rows 5 to 7.
  EXPECT_EQ(cellChar(33, 6), ' ');
  EXPECT_EQ(cellChar(34, 5), 220);
  EXPECT_EQ(cellChar(34, 6), 249);
  EXPECT_EQ(cellChar(35, 6), 'Z');
  EXPECT_EQ(cellChar(72, 7), 223);
  EXPECT_EQ(cellChar(73, 7), ' ');
  EXPECT_EQ(cellAttribute(34, 6), 0x1E);
  EXPECT_EQ(cellChar(31, 3), 201);  // yellow frame
  EXPECT_EQ(cellAttribute(31, 3), 0x1E);
  EXPECT_EQ(textConsole().textColour, 7);
}

}  // namespace
}  // namespace zirp
