// The side panel as a picture: the content laid out in the text screen's own 8 x 16
// glyphs (code page 437) on a blue ground, as colour numbers, for a front end that shows
// it beside the screen. Sections that do not fit are cut off at the bottom; the most
// urgent parts (the hint, the keys, the readout) come first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render.hpp"
#include "platform/side_panel.hpp"

namespace zirp {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// Fills `out` with columns * 8 x rows * 16 colour numbers, row by row.
void renderSidePanel(const PanelContent& content, const Cp437Font& font, int columns, int rows,
                     std::vector<std::uint8_t>& out);

// The text lines the layout gives, as code page 437 (no colours), for tests.
std::vector<std::string> sidePanelLines(const PanelContent& content, int columns, int rows);

// A short note on its own (the paused state where no title bar shows it), white on red
// like the panel's hint, with a blank column on either side: the columns it takes on one
// line, the rows it takes wrapped to `columns`, and its picture of columns * 8 x rows * 16.
int noteColumns(const std::string& text);
int noteRows(const std::string& text, int columns);
void renderNote(const std::string& text, const Cp437Font& font, int columns, int rows,
                std::vector<std::uint8_t>& out);

}  // namespace zirp
