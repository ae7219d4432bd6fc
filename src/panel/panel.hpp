// The side panel's content: what a newcomer needs beside the screen to read it — the
// keys of the current screen, the legend of the current view (with the automaton's
// colour codes as swatches), the view's settings, a live readout of R1 and R2 with a
// sparkline, and a plain hint where the screen alone cannot say why (a strip chart
// whose bands do not fit, a full page that waits for a key).
//
// Display-free: the content is plain data (sections of lines, texts in UTF-8 within code
// page 437's characters so that the program's own text font shows them) that any front
// end lays out: the window beside its screen, the browser page as HTML. panelText() is
// the same content as plain text, for tests and terminals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/activity.hpp"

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

struct PanelInput {
  ActivityState activity;
  SimSettings settings;
  const LiveSynchrony* synchrony = nullptr;  // nullptr: no readout known
  bool windowKeys = true;                    // list the window's own keys
};

PanelContent panelContent(const PanelInput& input);
// The content for what the program shows now: the machine's activity, the settings
// record and the live synchrony.
PanelContent currentPanelContent(bool windowKeys);

// A row of characters from " .:-=+*#%@" (low to high) for values in [0, 1].
std::string textSparkline(const std::vector<double>& values);
// The whole content as plain UTF-8 text, one item a line.
std::string panelText(const PanelContent& content);

// Whether a strip chart of `individualCount` traces `traceWidth` pixels high fits on the
// page at all: a band and the ruler above it must fit within the 480 rows.
bool stripChartBandsFit(int traceWidth, int individualCount);

}  // namespace zirp
