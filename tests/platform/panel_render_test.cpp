// The side panel's picture: wrapping with a hanging indent, the order of its parts, the
// cut at the bottom, swatches in their colour and the sparkline's height.
#include "platform/panel_render.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zirp {
namespace {

PanelContent sample() {
  PanelContent c;
  c.screenTitle = "Linear";
  c.hint = "Die Seite ist voll";
  c.sections.push_back(
      {PanelSectionKind::WindowKeys, "Fenster", {{PanelLineKind::Key, "F1", "Hilfe", -1}}});
  c.sections.push_back({PanelSectionKind::Legend,
                        "Bild",
                        {{PanelLineKind::Swatch, "", "gelb: es zirpt", 14},
                         {PanelLineKind::Text, "", "eins zwei drei vier fünf", -1}}});
  c.sections.push_back({PanelSectionKind::Keys,
                        "Tasten",
                        {{PanelLineKind::Key, "Esc", "zurück zum Menü", -1},
                         {PanelLineKind::Key, "andere", "ohne Wirkung", -1}}});
  c.readout.shown = true;
  c.readout.known = true;
  c.readout.title = "Gleichtakt";
  c.readout.r1Label = "R1";
  c.readout.r2Label = "R2";
  c.readout.r1 = 0.5;
  c.readout.r1History = {0.0, 1.0};
  c.readout.r2History = {0.5};
  c.readout.caption = "R1";
  return c;
}

TEST(SidePanel, LayoutOrderWrapAndIndent) {
  const std::vector<std::string> lines = sidePanelLines(sample(), 16, 40);
  const std::vector<std::string> expected = {
      " Linear",
      "",
      " Die Seite ist",  // the hint first, wrapped under its text
      " voll",
      "",
      "Tasten",  // then the keys, padded to the widest key
      "Esc    zur\x81"
      "ck",
      "       zum Men\x81",
      "andere ohne",
      "       Wirkung",
      "",
      "Gleichtakt",
      "R1 0.50",
      "R2 0.00",
      "R1",
      "",
      "Bild",
      "\xDB\xDB gelb: es",
      "   zirpt",
      "eins zwei drei",
      "vier f\x81nf",
      "",
      "Fenster",  // the window's own keys last
      "F1 Hilfe",
  };
  EXPECT_EQ(lines, expected);
}

TEST(SidePanel, CutAtTheBottomSaysSo) {
  const std::vector<std::string> lines = sidePanelLines(sample(), 16, 6);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], " voll");
  EXPECT_EQ(lines[5], "...");
}

TEST(SidePanel, PixelsOfGroundSwatchAndSparkline) {
  Cp437Font font;
  for (auto& glyph : font.glyphs) glyph.fill(0xFF);  // every glyph a full block
  font.glyphs[' '].fill(0);
  std::vector<std::uint8_t> pixels;
  const int columns = 16, rows = 40, width = columns * kGlyphWidth;
  renderSidePanel(sample(), font, columns, rows, pixels);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * rows * kGlyphHeight));
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
  EXPECT_EQ(at(0, 0), 1);                  // blue ground
  EXPECT_EQ(at(8, 0), 14);                 // the title in yellow
  EXPECT_EQ(at(8, 2 * kGlyphHeight), 15);  // the hint white on red
  EXPECT_EQ(at(15 * 8 + 7, 2 * kGlyphHeight), 4);
  EXPECT_EQ(at(0, 17 * kGlyphHeight + 3), 14);  // the swatch in its own colour
  // The sparkline of R1 after "R1 0.50 ": 0 is one pixel high, 1 the row's height less one.
  const int row = 12 * kGlyphHeight, left = 8 * kGlyphWidth;
  EXPECT_EQ(at(left, row + kGlyphHeight - 1), 15);
  EXPECT_EQ(at(left, row + kGlyphHeight - 2), 1);
  EXPECT_EQ(at(left + 1, row + 1), 15);
  EXPECT_EQ(at(left + 1, row), 1);
}

}  // namespace
}  // namespace zirp
