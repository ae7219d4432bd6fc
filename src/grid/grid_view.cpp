// The command Z: the setup form, the build and free around the run, and the run loop,
// which polls the keyboard once per step and otherwise runs as fast as it can (or at
// the pace the command line asks for).
#include "grid/grid_view.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "dialogs/rhythm_fields.hpp"
#include "grid/grid_display.hpp"
#include "model/draws.hpp"
#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/activity.hpp"
#include "platform/heap.hpp"
#include "platform/keyboard.hpp"
#include "platform/pace.hpp"
#include "platform/plain_decimal.hpp"
#include "platform/random.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

constexpr std::int64_t kReservedBytes = 70000;
constexpr std::int64_t kBytesPerCell = 35;

// Frees the grid however the run ends (Esc, or the program ending from a key read), and
// hands the process's generator and heap budget, which the run took over, back.
struct GridOwner {
  Grid grid;
  GridOwner() { grid.allocationBudget = machineAllocationBudget(); }
  ~GridOwner() {
    stopLiveSynchrony(liveSynchrony());
    freeGrid(grid);
    randomState() = grid.random;
    machineAllocationBudget() = grid.allocationBudget;
  }
};

// The cells' phases every sampleMs of simulated time, when a front end shows them.
void sampleGridSynchrony(const Grid& grid, Millis now) {
  LiveSynchrony& live = liveSynchrony();
  if (!live.enabled || !live.running) return;
  const std::int64_t t = wrappingSubtract(now, live.startMillis);
  if (live.sampling && t < live.nextSampleMs) return;
  live.phases.clear();
  for (std::int32_t i = 0; i < grid.count; ++i) {
    const GridCell& cell = grid.cells[i];
    const double phase = static_cast<double>(wrappingSubtract(now, cell.cycleStart)) / cell.period;
    live.phases.push_back(phase - std::floor(phase));
  }
  addLiveSample(live, now, live.phases);
  live.sampling = true;
  live.nextSampleMs = (t / live.sampleMs + 1) * live.sampleMs;
}

}  // namespace

int gridSizeBound(std::int64_t freeBytes) {
  const auto free = static_cast<std::int32_t>(std::min<std::int64_t>(freeBytes, INT32_MAX));
  // Below the reserve the formula has no root; a bound of 0 would refuse every size.
  if (free - kReservedBytes < kBytesPerCell) return 1;
  const std::int64_t quotient = (free - kReservedBytes) / kBytesPerCell;
  const std::int32_t bound = roundHalfAway(std::sqrt(static_cast<double>(quotient)));
  return bound > kGridSideLimit ? kGridSideLimit : bound;
}

std::vector<SettingField> gridSetupFields() {
  std::vector<SettingField> fields{wholeSetting("gridColumns"), wholeSetting("gridRows")};
  fields.insert(fields.end(), rhythmFields().begin(), rhythmFields().end());
  fields.push_back(wholeSetting("gridTimeStep"));
  fields.push_back(wholeSetting("cellSize"));
  fields.push_back(choiceSetting("fourNeighbours"));
  fields.push_back(choiceSetting("gridTorus"));
  fields.push_back(choiceSetting("colourByPhase"));
  return fields;
}

Form gridSetupForm(int bound) {
  const std::vector<SettingField> fields = gridSetupFields();
  Form form{};
  putSettingFields(form, 0, fields);
  // The rows and columns go no further than the free memory allows.
  form[0] = settingFormField(fields[0], bound);
  form[1] = settingFormField(fields[1], bound);
  return form;
}

void storeGridSetup(const Form& form) {
  // The form checks only the fields edited; one left as it was may lie above a bound that
  // the free memory has narrowed since (columns of 50 with room for 1): every whole field
  // is held to its range here, so that the grid built never outgrows the memory.
  Form held = form;
  for (FormField& field : held) {
    if (field.label.empty()) break;
    if (field.kind != WholeNumberField) continue;
    const auto value = parsePlainDecimal<int>(field.valueText, INT_MIN, INT_MAX);
    if (!value) continue;
    const int kept = std::clamp<int>(*value, field.intMin, field.intMax);
    if (kept != *value) field.valueText = std::to_string(kept);
  }
  storeSettingFields(held, 0, gridSetupFields());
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
  sampleGridSynchrony(run.grid, run.now);
  paceSimulatedStep(simSettings().gridTimeStep);
  run.now = wrappingAdd(run.now, simSettings().gridTimeStep);
  run.readSlot = 1 - run.readSlot;
  std::uint8_t stepKey = '0';
  if (keyPressed()) stepKey = readKey();
  return stepKey != key::Esc;
}

ScreenRect startGridScreen(Grid& grid, const PrcScatter& scatter) {
  // The next dialog shows the reduced size.
  simSettings().cellSize = fittedCellSize(simSettings());
  grid.settings.cellSize = simSettings().cellSize;
  const ScreenRect gridRect = gridAreaFor(simSettings());
  drawGridScreen(grid, gridRect, scatter);
  return gridRect;
}

void runGrid(Grid& grid, const ScreenRect& gridRect) {
  GridRun run(grid, gridRect);
  while (gridRunStep(run)) {
  }
}

namespace {

// Builds and runs the grid of the settings; false when there was no memory for it, or for
// the view's own tables (drawing, synchrony), which the owner then frees like the grid.
bool buildAndRunGrid() {
  try {
    GridOwner owner;
    PrcScatter scatter;
    if (!startGrid(owner.grid, simSettings(), randomState(), scatter)) return false;
    setActivity(Activity::View);
    const ScreenRect gridRect = startGridScreen(owner.grid, scatter);
    startLiveSynchrony(liveSynchrony(), owner.grid.count, kGridStartMillis);
    runGrid(owner.grid, gridRect);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void menuGrid() {
  if (!gridSetupDialog()) return;
  startGraphics();
  if (!buildAndRunGrid()) {
    // The memory bound of the form normally prevents this; say why nothing runs.
    const SimSettings& s = simSettings();
    std::cerr << "zirpenchor: not enough memory for a grid of " << s.gridRows << " x "
              << s.gridColumns << " cells\n";
    beep();
  }
}

}  // namespace zirp
