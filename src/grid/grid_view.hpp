// The two-dimensional automaton (command Z): its setup form with the memory bound, and
// the run that builds, draws and steps the grid until Esc.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/setting_fields.hpp"
#include "grid/grid_display.hpp"
#include "grid/grid_engine.hpp"
#include "model/oscillator.hpp"
#include "textui/form.hpp"

namespace zirp {

void menuGrid();

// The largest number of rows and of columns the form accepts for `freeBytes` of free
// memory: round(sqrt((free - 70,000) div 35)), at most 300 and at least 1.
int gridSizeBound(std::int64_t freeBytes);
// The settings the form shows, in order.
std::vector<SettingField> gridSetupFields();
// The form as it opens, with `bound` in the labels and ranges of fields 1 and 2.
Form gridSetupForm(int bound);
// Writes a confirmed form back into the settings.
void storeGridSetup(const Form& form);
// Shows the form (bound from the free memory now); true when confirmed and written back.
bool gridSetupDialog();
// The screen of a started grid: fits the cell size (the reduced size stays in the
// settings, the process's and the grid's), draws the screen with the grid's scatter and
// returns the grid area.
ScreenRect startGridScreen(Grid& grid, const PrcScatter& scatter);
// Steps the grid from time 10,000 until Esc is read at the end of a step.
void runGrid(Grid& grid, const ScreenRect& gridRect);

// One pass of runGrid's loop, for the run and its benchmarks: the time box, the step, the
// pace, and the step's key.
struct GridRun {
  GridRun(Grid& grid, const ScreenRect& gridRect);
  Grid& grid;
  GridScreenSink sink;
  Millis now = kGridStartMillis;
  int readSlot = 1;
};
// False when the step's key was Esc.
bool gridRunStep(GridRun& run);

}  // namespace zirp
