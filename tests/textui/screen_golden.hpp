// Golden text screens: the whole screen as a UTF-8 text dump plus an attribute dump,
// kept as NAME.txt and NAME.attr under tests/golden. With ZIRP_UPDATE_GOLDEN=1 the
// tests write the current screen instead of comparing; review such files by eye.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render.hpp"
#include "platform/text_console.hpp"

namespace zirp {

inline bool updatingGoldens() {
  const char* flag = std::getenv("ZIRP_UPDATE_GOLDEN");
  return flag != nullptr && std::string(flag) == "1";
}

inline std::string goldenPath(const std::string& fileName) {
  return std::string(ZIRP_GOLDEN_DIR) + "/" + fileName;
}

inline std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Compares `actual` with the golden file, or rewrites it when updating.
inline void expectMatchesGoldenFile(const std::string& fileName, const std::string& actual) {
  const std::string path = goldenPath(fileName);
  if (updatingGoldens()) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream probe(path);
  ASSERT_TRUE(probe.good()) << "missing golden " << path << " (run with ZIRP_UPDATE_GOLDEN=1)";
  EXPECT_EQ(readTextFile(path), actual) << "screen differs from " << path;
}

// The current text screen against NAME.txt and NAME.attr.
inline void expectScreenMatchesGolden(const std::string& name) {
  expectMatchesGoldenFile(name + ".txt", textDump(textConsole()));
  expectMatchesGoldenFile(name + ".attr", attributeDump(textConsole()));
}

// What a screen shows, for screens that may differ only in the text colour of blank
// cells (a clear leaves the current text colour in every cell it touches): characters
// and backgrounds everywhere, text colours where a character is drawn.
inline void expectScreenShowsGolden(const std::string& name) {
  const std::string text = readTextFile(goldenPath(name + ".txt"));
  const std::string attributes = readTextFile(goldenPath(name + ".attr"));
  ASSERT_EQ(text, textDump(textConsole())) << "characters differ from " << name;
  ASSERT_EQ(attributes.size(), std::size_t{kTextCells * 3}) << name << ".attr";
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const int cell = (row - 1) * kTextColumns + column - 1;
      const int expected = std::stoi(attributes.substr(cell * 3, 2), nullptr, 16);
      const int actual = cellAttribute(column, row);
      const bool blank = cellChar(column, row) == ' ';
      EXPECT_EQ(actual >> 4, expected >> 4) << "background at " << column << "," << row;
      if (!blank) {
        EXPECT_EQ(actual, expected) << "colour at " << column << "," << row;
      }
    }
  }
}

// Screen coordinates of the cell as a readable attribute: text colour and background.
inline int cellText(int column, int row) {
  return cellAttribute(column, row) & 0x0F;
}
inline int cellBackground(int column, int row) {
  return (cellAttribute(column, row) >> 4) & 7;
}

}  // namespace zirp
