// The side panel's layout: each item becomes rows of cells (character, colour,
// background), word-wrapped with a hanging indent, then the cells become pixels.
#include "platform/panel_render.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/cp437.hpp"

namespace zirp {

namespace {

constexpr std::uint8_t kGround = 1;              // blue
constexpr std::uint8_t kTitle = 14;              // yellow
constexpr std::uint8_t kKey = 11;                // light cyan
constexpr std::uint8_t kText = 7;                // light grey
constexpr std::uint8_t kValue = 15;              // white
constexpr std::uint8_t kHintGround = 4;          // red
constexpr char kBlock = static_cast<char>(219);  // a full block: the swatch

struct Cell {
  char c = ' ';
  std::uint8_t colour = kText, ground = kGround;
};

// A sparkline drawn over a row's cells, in pixels.
struct Sparkline {
  int row = 0, column = 0;
  std::vector<double> values;
  std::uint8_t colour = kValue;
};

class Layout {
 public:
  Layout(int columns, int rows) : columns_(columns), rows_(rows) {}

  bool full() const { return static_cast<int>(lines_.size()) >= rows_; }

  // `lead` (already code page 437) in its colour, then `text` wrapped in its colour;
  // continuation rows start under the text.
  void item(const std::string& lead, std::uint8_t leadColour, const std::string& text,
            std::uint8_t colour, std::uint8_t ground = kGround) {
    // Half the width at most, so that a long lead leaves room for text on the continuation rows:
    // with 30 columns, a lead of 20 cells gives an indent of 15.
    const int indent = std::min<int>(static_cast<int>(lead.size()), columns_ / 2);
    std::vector<Cell> line(static_cast<std::size_t>(columns_), Cell{' ', colour, ground});
    int at = 0;
    for (char c : lead) {
      if (at >= columns_) break;
      line[static_cast<std::size_t>(at++)] = Cell{c, leadColour, ground};
    }
    std::size_t i = 0;
    // Converted before anything is measured, because the wrapping counts one byte as one cell.
    const std::string words = toCp437(text);
    bool first = true;
    // `first` lets an empty text through once, so that a lead on its own still gets its row.
    while (i < words.size() || first) {
      const int room = columns_ - at;
      std::size_t take = words.size() - i;
      if (static_cast<int>(take) > room) {
        // Break at the last blank that fits; a word longer than the row is cut.
        std::size_t blank = words.rfind(' ', i + static_cast<std::size_t>(room));
        // A blank just past the room counts, since the word before it then fills the row exactly:
        // with room 5, "hello world" breaks at index 5 and takes "hello". A blank at `i` itself
        // would take nothing.
        take = blank != std::string::npos && blank > i
                   ? blank - i
                   : static_cast<std::size_t>(std::max(room, 1));
      }
      for (std::size_t k = 0; k < take && at < columns_; ++k) {
        line[static_cast<std::size_t>(at++)] = Cell{words[i + k], colour, ground};
      }
      // Blanks at the break are dropped, so a continuation row starts with a word.
      i += take;
      while (i < words.size() && words[i] == ' ') ++i;
      push(line);
      first = false;
      line.assign(static_cast<std::size_t>(columns_), Cell{' ', colour, ground});
      at = indent;
    }
  }

  void blank() {
    if (!lines_.empty()) push(std::vector<Cell>(static_cast<std::size_t>(columns_)));
  }

  void sparkline(const std::string& label, const std::vector<double>& values) {
    item(label, kKey, "", kText);
    if (lines_.empty()) return;
    sparklines_.push_back(
        {static_cast<int>(lines_.size()) - 1, static_cast<int>(label.size()), values, kValue});
  }

  const std::vector<std::vector<Cell>>& lines() const { return lines_; }
  const std::vector<Sparkline>& sparklines() const { return sparklines_; }

 private:
  // Rows past the limit are dropped here without a word, so item() and its callers may go on
  // adding without asking for room.
  void push(const std::vector<Cell>& line) {
    if (full()) return;
    lines_.push_back(line);
    if (full() && !last_) {
      // Say that more follows than the panel holds.
      last_ = true;
      std::vector<Cell>& end = lines_.back();
      end.assign(static_cast<std::size_t>(columns_), Cell{});
      for (int k = 0; k < 3 && k < columns_; ++k) end[static_cast<std::size_t>(k)].c = '.';
    }
  }

  int columns_, rows_;
  bool last_ = false;
  std::vector<std::vector<Cell>> lines_;
  std::vector<Sparkline> sparklines_;
};

std::string fixed(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void section(Layout& layout, const PanelSection& s) {
  layout.blank();
  layout.item("", kTitle, s.title, kTitle);
  // The widest key of this section in converted bytes, so that the descriptions line up: "F1" and
  // "Esc" give 3, and both leads are filled up to 4 cells.
  std::size_t keyWidth = 0;
  for (const PanelLine& line : s.lines) {
    if (line.kind == PanelLineKind::Key) keyWidth = std::max(keyWidth, toCp437(line.label).size());
  }
  for (const PanelLine& line : s.lines) {
    switch (line.kind) {
      case PanelLineKind::Text:
        layout.item("", kText, line.text, kText);
        break;
      case PanelLineKind::Key: {
        std::string lead = toCp437(line.label);
        lead.resize(keyWidth + 1, ' ');
        layout.item(lead, kKey, line.text, kText);
        break;
      }
      case PanelLineKind::Swatch:
        // A full block shows only its foreground, here the legend's colour; the clamp keeps that
        // within the 16 colour numbers.
        layout.item(std::string(2, kBlock) + " ",
                    static_cast<std::uint8_t>(std::clamp(line.colour, 0, 15)), line.text, kText);
        break;
      case PanelLineKind::Setting:
        layout.item(toCp437(line.label) + ": ", kText, line.text, kValue);
        break;
    }
  }
}

Layout layOut(const PanelContent& content, int columns, int rows) {
  Layout layout(columns, rows);
  layout.item(" ", kTitle, content.screenTitle, kTitle);
  if (!content.hint.empty()) {
    layout.blank();
    layout.item(" ", kValue, content.hint, kValue, kHintGround);
  }
  // Sections are picked by kind, so their order in `content` matters only within one kind; the
  // order of the calls below decides what a short panel loses first.
  const auto show = [&](PanelSectionKind kind) {
    for (const PanelSection& s : content.sections) {
      if (s.kind == kind) section(layout, s);
    }
  };
  show(PanelSectionKind::Keys);
  const PanelReadout& r = content.readout;
  if (r.shown) {
    layout.blank();
    layout.item("", kTitle, r.title, kTitle);
    if (r.known) {
      layout.sparkline(r.r1Label + " " + fixed(r.r1) + " ", r.r1History);
      layout.sparkline(r.r2Label + " " + fixed(r.r2) + " ", r.r2History);
    }
    layout.item("", kText, r.caption, kText);
  }
  show(PanelSectionKind::Legend);
  show(PanelSectionKind::Settings);
  show(PanelSectionKind::WindowKeys);
  return layout;
}

// The cells of `layout`'s first `rows` lines as pixels into `out`, a picture `columns`
// glyphs wide.
void paintCells(const Layout& layout, const Cp437Font& font, int columns, int rows,
                std::vector<std::uint8_t>& out) {
  const int width = columns * kGlyphWidth;
  // Rows past the picture would be written outside `out`; rows the layout does not fill keep the
  // ground the caller put there.
  const std::size_t count = std::min(layout.lines().size(), static_cast<std::size_t>(rows));
  for (std::size_t row = 0; row < count; ++row) {
    const std::vector<Cell>& line = layout.lines()[row];
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = line[static_cast<std::size_t>(column)];
      // Where char is signed, the swatch's 219 is negative; the cast turns it back into a glyph
      // number.
      const auto& glyph = font.glyphs[static_cast<unsigned char>(cell.c)];
      for (int y = 0; y < kGlyphHeight; ++y) {
        // With 30 columns a pixel row is 240 wide, so row 2, column 5, y 3 starts at (2 * 16 + 3)
        // * 240 + 40 = 8440.
        std::uint8_t* pixel =
            out.data() + (static_cast<int>(row) * kGlyphHeight + y) * width + column * kGlyphWidth;
        // The top bit is the leftmost pixel: a glyph byte of 0xC0 lights x = 0 and x = 1.
        for (int x = 0; x < kGlyphWidth; ++x) {
          pixel[x] =
              (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0 ? cell.colour : cell.ground;
        }
      }
    }
  }
}

// A note laid out as the panel's hint: white on red, a blank column before and after.
Layout noteLayout(const std::string& text, int columns) {
  // No row limit, so a note never ends in the dots of a full panel and noteRows can count what it
  // needs.
  Layout layout(columns, std::numeric_limits<int>::max());
  layout.item(" ", kValue, text, kValue, kHintGround);
  return layout;
}

}  // namespace

std::vector<std::string> sidePanelLines(const PanelContent& content, int columns, int rows) {
  std::vector<std::string> out;
  const Layout layout = layOut(content, columns, rows);
  for (const auto& line : layout.lines()) {
    std::string text;
    for (const Cell& cell : line) text.push_back(cell.c);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out.push_back(text);
  }
  return out;
}

void renderSidePanel(const PanelContent& content, const Cp437Font& font, int columns, int rows,
                     std::vector<std::uint8_t>& out) {
  const int width = columns * kGlyphWidth, height = rows * kGlyphHeight;
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kGround);
  const Layout layout = layOut(content, columns, rows);
  // Cells come first: they overwrite their whole row, so bars drawn before them would be lost.
  paintCells(layout, font, columns, rows, out);
  // A sparkline: one column of pixels per sample, the newest at the right, as tall as
  // the value within the row's 16 pixels.
  for (const Sparkline& s : layout.sparklines()) {
    // The last cell column stays free of bars. A label that reaches it makes `count` zero or
    // negative, and no bar is drawn.
    const int left = s.column * kGlyphWidth, right = width - kGlyphWidth;
    const int count = std::min(static_cast<int>(s.values.size()), right - left);
    for (int k = 0; k < count; ++k) {
      // Only the newest `count` samples are shown, oldest of them first: of 300 samples in 100
      // pixels, k runs over indices 200 to 299. Fewer samples than pixels leave the right part
      // empty.
      const double v =
          std::clamp(s.values[s.values.size() - static_cast<std::size_t>(count - k)], 0.0, 1.0);
      // From 1 to 15 pixels: 0.0 gives 1, so that a zero is still seen, 0.5 gives 8 and 1.0 gives
      // 15, which leaves the row's top pixel clear.
      const int bar = 1 + static_cast<int>(v * (kGlyphHeight - 2));
      for (int y = 0; y < bar; ++y) {
        out[static_cast<std::size_t>((s.row * kGlyphHeight + kGlyphHeight - 1 - y) * width + left +
                                     k)] = s.colour;
      }
    }
  }
}

int noteColumns(const std::string& text) {
  // One cell for the blank lead and one for the blank after the text, which keeps the note on a
  // single row at this width.
  return static_cast<int>(toCp437(text).size()) + 2;
}

int noteRows(const std::string& text, int columns) {
  // Refused before the layout is made, where a negative width would be cast to a huge row size.
  return columns < 1 ? 0 : static_cast<int>(noteLayout(text, columns).lines().size());
}

void renderNote(const std::string& text, const Cp437Font& font, int columns, int rows,
                std::vector<std::uint8_t>& out) {
  const int width = columns * kGlyphWidth, height = rows * kGlyphHeight;
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kHintGround);
  paintCells(noteLayout(text, columns), font, columns, rows, out);
}

}  // namespace zirp
