// The automaton's setup form: the memory bound and its labels, the defaults, the
// write-back, a refused size and a cancelled form; and the command's run and its failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid_view.hpp"
#include "grid_fixture.hpp"
#include "platform/canvas.hpp"
#include "platform/cp437.hpp"
#include "platform/heap.hpp"
#include "platform/machine.hpp"

namespace zirp {
namespace {

using DialogTest = GridTest;

// Free bytes for which the bound is exactly `bound` (below 300).
std::int64_t freeBytesFor(int bound) {
  return 70000 + 35 * std::int64_t{bound} * bound;
}

TEST_F(DialogTest, BoundFromFreeMemory) {
  struct Case {
    std::int64_t freeBytes;
    int bound;
  } cases[] = {{330000, 86},
               {3300000, 300},
               {freeBytesFor(50), 50},
               {70000 + 35 * 2, 1},
               {70000 + 35 * 3, 2},
               {70034, 1},
               {70000, 1},
               {0, 1},
               {2147483647, 300},
               {INT64_MAX, 300}};
  for (const Case& c : cases) EXPECT_EQ(gridSizeBound(c.freeBytes), c.bound) << c.freeBytes;
}

TEST_F(DialogTest, FormShowsTheBoundAndTheDefaults) {
  const Form form = gridSetupForm(86);
  EXPECT_EQ(form[0].label, "Spaltenanzahl [1.. 86]         ");
  EXPECT_EQ(form[1].label, "Zeilenanzahl  [1.. 86]         ");
  EXPECT_EQ(gridSetupForm(300)[0].label, "Spaltenanzahl [1..300]         ");
  EXPECT_EQ(gridSetupForm(1)[1].label, "Zeilenanzahl  [1..  1]         ");
  EXPECT_EQ(form[0].intMax, 86);
  EXPECT_EQ(form[1].intMin, 1);
  const std::vector<std::string> values{"50",    "50",   toCp437("Gaußsch"),
                                        "2000",  "100",  "0.020",
                                        "0.020", "Nein", "10",
                                        "6",     "vier", "Torus",
                                        "Phase"};
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(form[i].valueText, values[i]) << "field " << i + 1;
    EXPECT_EQ(form[i].label.size(), 31u) << "field " << i + 1;
  }
  EXPECT_TRUE(form[13].label.empty());
  EXPECT_EQ(form[12].choiceNumberText, "2");
  EXPECT_EQ(form[12].choices[0], "Chirp");
  EXPECT_TRUE(form[12].choices[2].empty());
  EXPECT_EQ(form[8].intMax, 50);
  EXPECT_EQ(form[9].intMax, 20);
}

TEST_F(DialogTest, ConfirmedFormWritesEveryField) {
  setFreeMemoryOverride(3300000);
  // Columns, rows, distribution, mean, spread, phase noise, shift noise, start, time step,
  // cell size, neighbours, topology, colouring.
  typeKeys(
      "120<Down>80<Down><Space><Down>3000<Down>50<Down>0.1<Down>0.2<Down><Space><Down>"
      "25<Down>3<Down><Space><Down><Space><Down><Space><Enter>");
  ASSERT_TRUE(gridSetupDialog());
  const SimSettings& s = simSettings();
  EXPECT_EQ(s.gridColumns, 120);
  EXPECT_EQ(s.gridRows, 80);
  EXPECT_FALSE(s.gaussianPeriods);
  EXPECT_EQ(s.meanPeriod, 3000);
  EXPECT_EQ(s.periodSpread, 50);
  EXPECT_DOUBLE_EQ(s.phaseSpread, 0.1);
  EXPECT_DOUBLE_EQ(s.shiftSpread, 0.2);
  EXPECT_TRUE(s.synchronousStart);
  EXPECT_EQ(s.gridTimeStep, 25);
  EXPECT_EQ(s.cellSize, 3);
  EXPECT_FALSE(s.fourNeighbours);
  EXPECT_FALSE(s.gridTorus);
  EXPECT_FALSE(s.colourByPhase);
  EXPECT_EQ(s.shiftBandPercent, 7);
  EXPECT_EQ(s.cellColours, SimSettings{}.cellColours);
}

TEST_F(DialogTest, ColumnsAboveTheBoundBeepAndKeepTheOldValue) {
  setFreeMemoryOverride(freeBytesFor(50));
  typeKeys("51<Enter>40<Enter>");
  ASSERT_TRUE(gridSetupDialog());
  EXPECT_EQ(beepCount(), 1);
  EXPECT_EQ(simSettings().gridColumns, 40);
  frontend.toneLog.clear();
  typeKeys("51<Enter><Esc>");
  EXPECT_FALSE(gridSetupDialog());
  EXPECT_EQ(beepCount(), 1);
  EXPECT_EQ(simSettings().gridColumns, 40);
}

// Fields left as they were are held to the bound too: with room for one cell, one column
// typed and the form confirmed gives a grid of one cell, not of one column by 50 rows.
TEST_F(DialogTest, UntouchedSizesAreHeldToTheBoundWhenConfirmed) {
  simSettings().gridColumns = 50;
  simSettings().gridRows = 50;
  setFreeMemoryOverride(0);
  typeKeys("1<Enter>");
  ASSERT_TRUE(gridSetupDialog());
  EXPECT_EQ(simSettings().gridColumns, 1);
  EXPECT_EQ(simSettings().gridRows, 1);
  setFreeMemoryOverride(freeBytesFor(50));
  simSettings().gridRows = 80;
  typeKeys("40<Enter>");
  ASSERT_TRUE(gridSetupDialog());
  EXPECT_EQ(simSettings().gridColumns, 40);
  EXPECT_EQ(simSettings().gridRows, 50);
}

TEST_F(DialogTest, CancelWritesNothingAndOpensNoGraphics) {
  typeKeys("7<Down>9<Down><Space><Esc>");
  EXPECT_FALSE(gridSetupDialog());
  EXPECT_EQ(simSettings(), SimSettings{});
  typeKeys("<Esc>");
  menuGrid();
  EXPECT_FALSE(machine().graphicsOpen);
}

TEST_F(DialogTest, RunStepsUntilEscAtTheEndOfAStep) {
  simSettings().gridRows = 4;
  simSettings().gridColumns = 5;
  typeKeys("<Enter><wait 30>x<wait 30><Esc>");
  menuGrid();
  EXPECT_TRUE(machine().graphicsOpen);
  EXPECT_EQ(canvas().pixels[240 * kCanvasWidth + 157], 11);  // the frame of 4 rows from y = 227
  // Every cell has been drawn in its phase colour: none of the area is black any more.
  int black = 0;
  for (int y = 227; y < 227 + 4 * 6; ++y) {
    for (int x = 160; x < 160 + 5 * 6; ++x) black += canvas().pixels[y * kCanvasWidth + x] == 0;
  }
  EXPECT_EQ(black, 0);
  EXPECT_TRUE(machine().keys.empty());
}

TEST_F(DialogTest, AGridThatCannotBeBuiltBeepsDrawsNothingAndReturns) {
  setAllocationBudget(500);  // the block and 499 of 2,500 cells
  testing::internal::CaptureStderr();
  typeKeys("<Enter>");
  menuGrid();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "zirpenchor: not enough memory for a grid of 50 x 50 cells\n");
  EXPECT_EQ(beepCount(), 1);
  EXPECT_TRUE(machine().graphicsOpen);
  for (std::uint8_t p : canvas().pixels) ASSERT_EQ(p, 0);
}

}  // namespace
}  // namespace zirp
