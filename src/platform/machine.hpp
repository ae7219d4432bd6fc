// The emulated machine: one record that holds the text console, the graphics canvas,
// the key queue and script and the front end (the random state is random.hpp's own, so
// that a draw reaches it directly; resetMachine seeds it). Engines reach it only
// through the platform procedures; tests reset it between cases.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/activity.hpp"
#include "platform/canvas.hpp"
#include "platform/frontend.hpp"
#include "platform/key_script.hpp"
#include "platform/keyboard.hpp"
#include "platform/pace.hpp"
#include "platform/random.hpp"
#include "platform/side_panel.hpp"
#include "platform/text_console.hpp"

namespace zirp {

// Ends the program from anywhere: main() catches it, prints `message` (when not empty)
// on standard error and exits with `code`.
struct ProgramExit {
  int code = 0;
  std::string message;
};

struct Machine {
  TextConsole text;
  Canvas canvas;
  bool graphicsOpen = false;  // which screen the front end shows
  KeyQueue keys;
  KeyScript script;
  Frontend* frontend = nullptr;  // not owned; set by main or by a test
  std::int64_t freeMemoryOverride = -1;
  std::int64_t allocationBudget = -1;
  int toneHz = 0;
  bool chirpSounds = false;             // --sound: views hand the chirps they show to the front end
  PaceSetting pace{};                   // free unless the program was started with a pace
  std::optional<double> paceDueMicros;  // when the last paced step's time is up
  ActivityState activity;               // for the front ends' status and side panel
  SidePanelSource sidePanel;            // empty unless the shell provides the panel
};

Machine& machine();
// Fresh machine state (text mode, cleared canvas, empty keys, seed 0, no script) with
// the given front end; the front end is not owned.
void resetMachine(Frontend* frontend);

// Graphics screen on (canvas shown, graphics defaults) or off (text screen shown again);
// closing when graphics is not open does nothing.
void openGraphics();
void closeGraphics();

// Carries out the script's picture and dump items that are due now; called by the key
// procedures before they look at the queue. Exposed for the front ends.
void runScriptActions();

}  // namespace zirp
