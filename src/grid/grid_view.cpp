// The command Z: the setup form, the build and free around the run, and the run loop,
// which polls the keyboard once per step and otherwise runs as fast as it can (or at
// the pace the command line asks for).
#include "grid/grid_view.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "grid/grid_display.hpp"
#include "model/draws.hpp"
#include "model/settings.hpp"
#include "platform/heap.hpp"
#include "platform/keyboard.hpp"
#include "platform/pace.hpp"
#include "textui/form_fields.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

constexpr std::int64_t kReservedBytes = 70000;
constexpr std::int64_t kBytesPerCell = 35;

std::string sizeLabel(const char* text, int bound) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", bound);
  return std::string(text) + number + "]         ";
}

// Frees the grid however the run ends (Esc, or the program ending from a key read).
struct GridOwner {
  Grid grid;
  ~GridOwner() { freeGrid(grid); }
};

}  // namespace

int gridSizeBound(std::int64_t freeBytes) {
  const auto free = static_cast<std::int32_t>(std::min<std::int64_t>(freeBytes, INT32_MAX));
  // Below the reserve the formula has no root; a bound of 0 would refuse every size.
  if (free - kReservedBytes < kBytesPerCell) return 1;
  const std::int64_t quotient = (free - kReservedBytes) / kBytesPerCell;
  const std::int32_t bound = roundHalfAway(std::sqrt(static_cast<double>(quotient)));
  return bound > kGridSideLimit ? kGridSideLimit : bound;
}

Form gridSetupForm(int bound) {
  const SimSettings& s = simSettings();
  Form form{};
  form[0] = wholeField(sizeLabel("Spaltenanzahl [1..", bound).c_str(), s.gridColumns, 1, bound);
  form[1] = wholeField(sizeLabel("Zeilenanzahl  [1..", bound).c_str(), s.gridRows, 1, bound);
  form[2] = choiceField("Verteilung der endog. Rhythmen ", "Random", "Gaußsch", s.gaussianPeriods);
  form[3] = wholeField("Mittelwert der Perioden [ms]   ", s.meanPeriod, 1000, 5000);
  form[4] = wholeField("Stabw. der Perioden            ", s.periodSpread, 0, 500);
  form[5] = realField("Stabw. der Phasen              ", s.phaseSpread, 5, 3, 0.0, 0.5);
  form[6] = realField("Stabw. der Phasenshifts        ", s.shiftSpread, 5, 3, 0.0, 0.5);
  form[7] = choiceField("Synchroner Start?              ", "Nein", "Ja", s.synchronousStart);
  form[8] = wholeField("Zeitschritte in ms [1..50]     ", s.gridTimeStep, 1, 50);
  form[9] = wholeField("Feldgröße in Pixel             ", s.cellSize, 1, 20);
  form[10] = choiceField("Anzahl der Nachbarn            ", "acht", "vier", s.fourNeighbours);
  form[11] = choiceField("Topologie des Feldes           ", "Ebene", "Torus", s.gridTorus);
  form[12] = choiceField("Färbung                        ", "Chirp", "Phase", s.colourByPhase);
  return form;
}

void storeGridSetup(const Form& form) {
  SimSettings& s = simSettings();
  const auto whole = [&form](int i, std::int16_t old) {
    return static_cast<std::int16_t>(wholeValue(form[static_cast<std::size_t>(i)], old));
  };
  s.gridColumns = whole(0, s.gridColumns);
  s.gridRows = whole(1, s.gridRows);
  s.gaussianPeriods = secondChoice(form[2]);
  s.meanPeriod = whole(3, s.meanPeriod);
  s.periodSpread = whole(4, s.periodSpread);
  s.phaseSpread = realValue(form[5], s.phaseSpread);
  s.shiftSpread = realValue(form[6], s.shiftSpread);
  s.synchronousStart = secondChoice(form[7]);
  s.gridTimeStep = whole(8, s.gridTimeStep);
  s.cellSize = whole(9, s.cellSize);
  s.fourNeighbours = secondChoice(form[10]);
  s.gridTorus = secondChoice(form[11]);
  s.colourByPhase = secondChoice(form[12]);
}

bool gridSetupDialog() {
  Form form = gridSetupForm(gridSizeBound(freeMemoryBytes()));
  if (!editForm(form, 30, 5)) return false;
  storeGridSetup(form);
  return true;
}

GridRun::GridRun(Grid& gridToRun, const ScreenRect& gridRect)
    : grid(gridToRun), sink(gridRect, gridToRun) {}

bool gridRunStep(GridRun& run) {
  showGridTime(run.now);
  stepGrid(run.grid, run.now, run.readSlot, run.sink);
  paceSimulatedStep(simSettings().gridTimeStep);
  run.now = gridmath::add(run.now, simSettings().gridTimeStep);
  run.readSlot = 1 - run.readSlot;
  std::uint8_t stepKey = '0';
  if (keyPressed()) stepKey = readKey();
  return stepKey != key::Esc;
}

void runGrid(Grid& grid, const ScreenRect& gridRect) {
  GridRun run(grid, gridRect);
  while (gridRunStep(run)) {
  }
}

void menuGrid() {
  if (!gridSetupDialog()) return;
  startGraphics();
  GridOwner owner;
  if (buildGrid(owner.grid)) {
    ScreenRect gridRect;
    drawGridScreen(owner.grid, gridRect);
    runGrid(owner.grid, gridRect);
  } else {
    // The memory bound of the form normally prevents this; say why nothing runs.
    const SimSettings& s = simSettings();
    std::cerr << "zirpenchor: not enough memory for a grid of " << s.gridRows << " x "
              << s.gridColumns << " cells\n";
    beep();
  }
}

}  // namespace zirp
