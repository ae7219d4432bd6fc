// Where the paused note goes in full screen: in a black bar when one holds it, never off
// the output, and over the screen only when no bar is wide or high enough.
#include "platform/window_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/panel_render.hpp"

namespace zirp {
namespace {

enum class Place { Below, Left, Over };

bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(NoteBox, StandsInABarWhenOneHoldsIt) {
  const std::string german = "angehalten (Pause: weiter)";  // 26 characters
  struct Case {
    int width, height;
    Place place;
    int rows, magnify;
  };
  const std::vector<Case> cases = {
      {1280, 1024, Place::Below, 1, 1},  // 5:4, 32 rows below the screen
      {1920, 1080, Place::Left, 1, 1},   // 16:9, 240 columns beside it: one line
      {1920, 1200, Place::Left, 2, 1},   // 16:10, 160 columns: wrapped
      {3840, 2160, Place::Left, 1, 2},   // glyphs doubled beside a screen of 2160 rows
      {1024, 768, Place::Over, 1, 1},    // 4:3, no bar at all
      {1288, 976, Place::Over, 1, 1},    // bars of 5 rows above and below: too low
      {100, 75, Place::Over, 3, 1},      // narrower than the note: wrapped over the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const PixelRect screen = windowLayout(c.width, c.height, false).screen;
    const NoteBox note = noteBox(c.width, c.height, screen, german);
    EXPECT_EQ(note.rows, c.rows);
    EXPECT_EQ(note.magnify, c.magnify);
    EXPECT_EQ(note.box.width, note.columns * 8 * c.magnify);
    EXPECT_EQ(note.box.height, note.rows * 16 * c.magnify);
    EXPECT_GE(note.box.x, 0);
    EXPECT_GE(note.box.y, 0);
    EXPECT_LE(note.box.x + note.box.width, c.width);
    EXPECT_LE(note.box.y + note.box.height, c.height);
    EXPECT_EQ(overlaps(note.box, screen), c.place == Place::Over);
    switch (c.place) {
      case Place::Below:
        EXPECT_GE(note.box.y, screen.y + screen.height);
        EXPECT_EQ(note.columns, noteColumns(german));
        break;
      case Place::Left:
        EXPECT_LE(note.box.x + note.box.width, screen.x);
        break;
      case Place::Over:
        EXPECT_EQ(note.box.y + note.box.height, std::min(c.height, screen.y + screen.height));
        break;
    }
  }
}

TEST(NoteBox, PictureIsTheWrappedTextInTheHintsColours) {
  std::vector<std::uint8_t> pixels;
  const std::string text = "paused (Pause: go on)";
  const int columns = 16, rows = noteRows(text, columns);
  ASSERT_EQ(rows, 2);  // " paused (Pause:" and " go on)"
  renderNote(text, systemFont(), columns, rows, pixels);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(columns * 8 * rows * 16));
  // The blank first column is all ground (red); the text is white on it.
  bool white = false;
  for (int y = 0; y < rows * 16; ++y) {
    for (int x = 0; x < columns * 8; ++x) {
      const std::uint8_t p = pixels[static_cast<std::size_t>(y * columns * 8 + x)];
      if (x < 8) {
        EXPECT_EQ(p, 4);
      }
      EXPECT_TRUE(p == 4 || p == 15);
      white = white || p == 15;
    }
  }
  EXPECT_TRUE(white);
}

}  // namespace
}  // namespace zirp
