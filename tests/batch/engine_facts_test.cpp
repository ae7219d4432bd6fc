// What the engines hand the research outputs of each individual: periods and places as
// the start drew them, and chirps heard and masked as the scheduler counted them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "chorus/chorus_fixture.hpp"
#include "grid/grid_engine.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

using FactsTest = ChorusTest;

// Checks the per-individual facts that the chorus and grid engines report. The first two tests
// build a small run by hand, schedule some onsets and compare the heard and masked counts that
// chorusFacts extracts. The other two start an engine directly, run the batch with the same seed
// and settings, and expect the batch's facts to match the periods and places of that separate
// start.
struct Counts {
  std::int64_t heard, masked;
  bool operator==(const Counts&) const = default;
};

std::vector<Counts> counts(const ChorusRun& run) {
  EngineFacts facts;
  chorusFacts(run, facts);
  std::vector<Counts> out;
  // Individuals are numbered from 1, so the result's element 0 belongs to individual 1.
  for (int i = 1; i <= run.count; ++i)
    out.push_back({facts.individuals[i].heard, facts.individuals[i].masked});
  return out;
}

TEST_F(FactsTest, AllTogetherCountsEachChirpHeardOrMaskedByEveryoneButItsSender) {
  noiseOff();  // chirpDuration 250
  // 1 chirps at 2000 while 2's chirp from 1750 may still sound: masked for 2 and 3. Then 3
  // chirps at 3500, when every chirp has ended: heard by 1 and 2.
  buildRun(AllTogether, {{2000, 0}, {3000, 1750}, {3000, 500}});
  EXPECT_EQ(schedule(2), (std::vector<Onset>{{1, 2000}, {3, 3500}}));
  // Two chirps with two listeners each make four entries: 1 hears 3, 2 hears 3 and has 1 masked, 3
  // has 1 masked. A sender gets no entry for its own chirp.
  EXPECT_EQ(counts(run), (std::vector<Counts>{{1, 0}, {1, 1}, {0, 1}}));
}

TEST_F(FactsTest, OnTheLineEachHearsItsNeighboursChirps) {
  noiseOff();
  buildRun(Line, {{2000, 0}, {2300, 0}, {2600, 0}});
  const std::vector<Onset> onsets = schedule(12);
  std::vector<std::int64_t> sent(4, 0);
  for (const Onset& o : onsets) ++sent[o.index];
  // The expectation comes from the onsets themselves: an end of the line hears as many chirps as 2
  // sent, the middle hears those of 1 and 3 together, and nothing is masked.
  EXPECT_EQ(counts(run), (std::vector<Counts>{{sent[2], 0}, {sent[1] + sent[3], 0}, {sent[2], 0}}));
}

TEST_F(FactsTest, PeriodsAndPlacesAreThoseTheStartDrew) {
  simSettings().individualCount = 9;
  for (const RunMode mode : {AllTogether, Line, PlaneEight, SequenceAll}) {
    ChorusRun started;
    // This run is started but not advanced, so its population still holds the drawn values when
    // the batch's facts are compared with it.
    startChorus(started, mode, simSettings(), seededRandom(7), 0);
    EngineFacts facts;
    runChorusRows(
        mode, simSettings(), 7, 50, [](std::int64_t, int) { return true; }, &facts);
    // Nine individuals and the unused slot 0.
    ASSERT_EQ(facts.individuals.size(), 10u) << mode;
    EXPECT_EQ(facts.masking, mode == AllTogether || mode == SequenceAll) << mode;
    for (int i = 1; i <= 9; ++i) {
      const Oscillator& o = started.population[i];
      const IndividualFacts& f = facts.individuals[i];
      EXPECT_EQ(f.period, o.period) << mode << " " << i;
      if (mode == SequenceAll) {
        EXPECT_EQ(facts.place, EngineFacts::Place::None);
      } else {
        EXPECT_EQ(facts.place, EngineFacts::Place::Screen);
        // Oscillator places are relative to the area, while the facts hold screen coordinates,
        // hence the added corner.
        EXPECT_EQ(f.x, started.area.x1 + o.x) << mode << " " << i;
        EXPECT_EQ(f.y, started.area.y1 + o.y) << mode << " " << i;
      }
    }
    finishChorus(started);
  }
}

TEST_F(FactsTest, AutomatonCellsKeepTheirDrawnPeriodsRowsAndColumns) {
  simSettings().gridRows = 3;
  simSettings().gridColumns = 4;
  Grid grid;
  PrcScatter scatter;
  ASSERT_TRUE(startGrid(grid, simSettings(), seededRandom(5), scatter));
  EngineFacts facts;
  GridBatchSink sink;
  sink.row = [](const GridChirpRow&) { return true; };
  sink.facts = &facts;
  runGridBatch(simSettings(), 5, 2000, sink);
  ASSERT_EQ(facts.individuals.size(), 13u);
  EXPECT_EQ(facts.place, EngineFacts::Place::Cell);
  std::int64_t heard = 0;
  for (int k = 0; k < 12; ++k) {
    const IndividualFacts& f = facts.individuals[k + 1];
    EXPECT_EQ(f.period, grid.cells[k].period) << k;
    // Cells are stored row by row from 0, facts from 1, with the row in x and the column in y. For
    // k = 6 the row is 6 / 4 + 1 = 2 and the column 6 % 4 + 1 = 3.
    EXPECT_EQ(f.x, k / 4 + 1) << k;
    EXPECT_EQ(f.y, k % 4 + 1) << k;
    heard += f.heard;
  }
  EXPECT_GT(heard, 0);  // 2000 steps of a coupled grid answer some onsets
  freeGrid(grid);
}

}  // namespace
}  // namespace zirp
