// What the program is doing now, for front ends that explain it beside the screen (the
// window's title and side panel, the browser page). The menu, the forms and the views
// set it; nothing in the program reads it back, so it changes no screen, key or result.
#pragma once

#include <cstdint>
#include <string>

namespace zirp {

enum class Activity : std::uint8_t {
  Menu,      // the main menu waits for a choice
  Dialog,    // a form edits its fields
  View,      // a simulation runs on the graphics screen
  PageFull,  // the strip chart's page is full and waits for a key
};

struct ActivityState {
  Activity activity = Activity::Menu;
  char command = 0;  // the menu letter being carried out (A, L, F, S, E, Z, O), 0 in the menu
  // The form field being edited (a Dialog only): its label (code page 437, blanks
  // trimmed), kind (0 whole, 1 real, 4 choice) and range.
  std::string fieldLabel;
  int fieldKind = 0;
  long intMin = 0, intMax = 0;
  double realMin = 0, realMax = 0;
  bool refused = false;  // the value last left in this field was refused with a beep
  // Counts every change, so that a front end rebuilds what it shows only then.
  std::uint32_t serial = 0;
};

ActivityState& activity();
// Sets the activity, keeping the command being carried out; clears `refused`.
void setActivity(Activity what);
// Sets the activity and the command (0: none, back in the menu).
void setActivity(Activity what, char command);
// Counts a change made to the record in place.
void noteActivityChange();

}  // namespace zirp
