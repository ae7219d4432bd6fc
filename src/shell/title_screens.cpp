// The comment screen and the title window. The caption and the credit lines describe
// the program itself; their rows, centring and colours are fixed, the words are ours.
#include "shell/title_screens.hpp"

#include <array>
#include <string>

#include "platform/cp437.hpp"
#include "platform/language.hpp"
#include "platform/text_console.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

constexpr char kTitle[] = "Zirpenchorsimulator";
constexpr char kBannerDot = static_cast<char>(249);
constexpr char kUpperHalf = static_cast<char>(220);
constexpr char kLowerHalf = static_cast<char>(223);

constexpr int kTitleLeft = 30, kTitleTop = 3, kTitleRight = 75, kTitleBottom = 23;

// Rows 9, 12, 16 and 20 stay empty, so the credits fall into blocks; the texts are the
// language's "title.rowN".
constexpr int kCreditRows[] = {6, 7, 8, 10, 11, 13, 14, 15, 17, 18, 19};

}  // namespace

std::string titleBanner(std::string_view title) {
  std::string banner(1, kBannerDot);
  for (const char letter : title) {
    banner.push_back(letter);
    banner.push_back(kBannerDot);
  }
  return banner;
}

void showCommentScreen() {
  textMode();
  setTextBackground(kDesktopColour);
  clearWindow();

  setWindow(1, kTextRows, kTextColumns, kTextRows);
  setTextBackground(3);
  clearWindow();
  setTextColour(0);
  writeText(toCp437(uiText("screen.comment")));

  setWindow(1, 1, kTextColumns, 1);
  setTextBackground(7);
  clearWindow();
  setTextColour(0);
  centreText(toCp437(uiText("screen.caption")), 1);
}

void showTitleScreen(bool on) {
  setWindow(kTitleLeft, kTitleTop, kTitleRight, kTitleBottom);
  if (!on) {
    setTextBackground(kDesktopColour);
    shadowWindow(kDesktopColour, false);
    clearWindow();
    setTextColour(7);
    return;
  }
  shadowWindow(kDesktopColour, true);
  setTextBackground(1);
  clearWindow();
  drawFrame(14);
  const std::string banner = titleBanner(kTitle);
  centreText(std::string(banner.size(), kUpperHalf), 3);
  centreText(banner, 4);
  centreText(std::string(banner.size(), kLowerHalf), 5);
  for (const int row : kCreditRows) {
    centreText(toCp437(uiText("title.row" + std::to_string(row))), row);
  }
  setTextColour(7);
}

}  // namespace zirp
