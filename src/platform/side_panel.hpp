// The side panel's content as plain data, for the front ends that show it beside the
// screen (the window, the browser page): sections of lines and a live readout, texts in
// UTF-8 within code page 437's characters. The panel module (src/panel) builds it; the
// shell hands the front ends a source for it, since they sit below the model.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zirp {

enum class PanelLineKind : std::uint8_t {
  Text,     // `text` alone
  Key,      // `label` is a key (or keys), `text` what it does
  Swatch,   // a square in PC colour `colour`, `text` what the colour means
  Setting,  // `label` is a setting, `text` its current value
};

struct PanelLine {
  PanelLineKind kind = PanelLineKind::Text;
  std::string label;
  std::string text;
  int colour = -1;  // 0..15 for a swatch
};

enum class PanelSectionKind : std::uint8_t {
  Keys,        // the keys of the current screen
  WindowKeys,  // the window's own keys (full screen, pause, picture, this panel)
  Legend,      // what the view's parts and colours mean
  Settings,    // the settings the view runs with
};

struct PanelSection {
  PanelSectionKind kind = PanelSectionKind::Keys;
  std::string title;
  std::vector<PanelLine> lines;
};

struct PanelReadout {
  bool shown = false;                        // the current view has one (A, L, F, S, E, Z)
  bool known = false;                        // at least one sample has been taken
  std::string title;                         // "Gleichtakt"
  std::string r1Label, r2Label;              // "R1", "R2"
  double r1 = 0, r2 = 0;                     // the newest sample
  double r1Mean = 0, r2Mean = 0;             // over the samples of the span
  double spanSeconds = 0;                    // what the history covers
  std::vector<double> r1History, r2History;  // oldest first, one per sample
  std::string caption;                       // what R1 and R2 mean, or why nothing is known yet
};

struct PanelContent {
  std::string screenTitle;  // "Hauptmenü", "Osci-Setup", "Alle Zusammen", …
  // One line for the window's title bar (empty in the menu and the forms): "Esc: zurück",
  // or what a full page waits for.
  std::string status;
  // A plain hint when something needs explaining now; empty when nothing does.
  std::string hint;
  std::vector<PanelSection> sections;
  PanelReadout readout;
};

// What the shell hands the front ends: the content of the moment, and the switch that
// tells the views to feed the live readout (only while a panel shows it).
struct SidePanelSource {
  std::function<PanelContent()> content;
  std::function<void(bool shown)> setShown;
};

}  // namespace zirp
