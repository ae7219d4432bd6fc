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
#include "platform/side_panel.hpp"

namespace zirp {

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
// What a front end is handed (machine().sidePanel): currentPanelContent, and the switch
// of the live readout.
SidePanelSource panelSource(bool windowKeys);

// A row of characters from " .:-=+*#%@" (low to high) for values in [0, 1].
std::string textSparkline(const std::vector<double>& values);
// The whole content as plain UTF-8 text, one item a line.
std::string panelText(const PanelContent& content);

// Whether a strip chart of `individualCount` traces `traceWidth` pixels high fits on the
// page at all: a band and the ruler above it must fit within the 480 rows.
bool stripChartBandsFit(int traceWidth, int individualCount);

}  // namespace zirp
