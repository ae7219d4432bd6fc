// The research outputs of the batch runner. The summary's columns are fixed by the
// settings table and the statistics, so that rows of many runs (with --no-header) make
// one table; the events keep today's format and order.
#include "batch/research_outputs.hpp"

#include <unistd.h>

#include <cstdio>
#include <span>

#include "batch/summary_columns.hpp"
#include "chorus/chorus.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "plot/run_plot.hpp"

namespace zirp {

namespace {

bool openIfGiven(OutputFile& file, const std::string& path, std::string& error) {
  return path.empty() || path == "none" || openOutput(file, path, error);
}

void writeSummary(ResearchOutputs& o) {
  const std::vector<SummaryColumn> columns = summaryColumns();
  if (!o.options.noHeader) writeCsvHeader(o.summary.csv, columns);
  writeCsvRow(o.summary.csv, columns, o);
}

void writeIndividuals(ResearchOutputs& o) {
  const std::vector<IndividualColumn>& columns = individualColumns();
  writeCsvHeader(o.individuals.csv, columns);
  for (int i = 1; i <= o.stats.settings.individualCount; ++i) {
    writeCsvRow(o.individuals.csv, columns, o.stats, o.facts, i);
  }
}

std::string plotTitle(const ResearchOutputs& o) {
  const SimSettings& s = o.settings;
  char text[320];
  if (o.run.recorded) {
    std::snprintf(text, sizeof text, "Recorded onsets of %s: %d individuals", o.run.source.c_str(),
                  o.stats.settings.individualCount);
  } else if (o.run.runMode == Automaton) {
    std::snprintf(text, sizeof text,
                  "Zirpenchor ca2, seed %llu: %d x %d cells on a %s, %d neighbours, period %d ms "
                  "\xC2\xB1 %d, chirp %u ms, step %d ms, shiftSpread %g",
                  static_cast<unsigned long long>(o.run.seed), s.gridRows, s.gridColumns,
                  s.gridTorus ? "torus" : "plane", s.fourNeighbours ? 4 : 8, s.meanPeriod,
                  s.periodSpread, s.chirpDuration, s.gridTimeStep, s.shiftSpread);
  } else {
    std::snprintf(text, sizeof text,
                  "Zirpenchor %s, seed %llu: %d individuals, period %d ms \xC2\xB1 %d, "
                  "chirp %u ms, phaseSpread %g, shiftSpread %g",
                  o.run.mode.c_str(), static_cast<unsigned long long>(o.run.seed),
                  o.stats.settings.individualCount, s.meanPeriod, s.periodSpread, s.chirpDuration,
                  s.phaseSpread, s.shiftSpread);
  }
  return text;
}

}  // namespace

ResearchOutputs::ResearchOutputs() = default;
ResearchOutputs::~ResearchOutputs() {
  discardResearchOutputs(*this);
}

bool openResearchOutputs(ResearchOutputs& o, const ResearchOptions& options,
                         const RunDescription& run, std::string& error) {
  o.run = run;
  CheckedResearchOptions checked;
  if (!checkResearchOptions(options, checked, error)) return false;
  o.options = checked.options;
  o.syncLevel = checked.syncLevel;
  o.plotWidth = checked.plotWidth;
  o.plotHeight = checked.plotHeight;
  const bool opened = openIfGiven(o.events, o.options.events, error) &&
                      openIfGiven(o.summary, o.options.summary, error) &&
                      openIfGiven(o.timeline, o.options.timeline, error) &&
                      openIfGiven(o.individuals, o.options.individuals, error) &&
                      openIfGiven(o.pairs, o.options.pairs, error);
  OutputFile plotFile;
  if (!opened) {
    discardResearchOutputs(o);
    return false;
  }
  if (!o.options.plot.empty()) {
    o.plot = std::make_unique<RunPlot>();
    // Opened only to find out now whether it can be written.
    if (!openOutput(plotFile, o.options.plot, error)) {
      discardResearchOutputs(o);
      return false;
    }
    discardOutput(plotFile);
  }
  return true;
}

namespace {

// Who hears whom, for the pairs and the local order: the coupling's hearers, the
// automaton's four or eight cells; everyone for recorded onsets of up to 200 individuals.
std::vector<std::vector<std::int32_t>> neighboursOf(const ResearchOutputs& o, int count,
                                                    bool grid) {
  std::vector<std::vector<std::int32_t>> neighbours(static_cast<std::size_t>(count) + 1);
  if (o.run.recorded) {
    if (!o.run.neighbours.empty()) {
      neighbours = o.run.neighbours;
      neighbours.resize(static_cast<std::size_t>(count) + 1);
      return neighbours;
    }
    if (count > kPopulationCapacity) return {};
    for (int i = 1; i <= count; ++i) {
      for (int j = 1; j <= count; ++j) {
        if (j != i) neighbours[static_cast<std::size_t>(i)].push_back(j);
      }
    }
    return neighbours;
  }
  if (grid) {
    const SimSettings& s = o.settings;
    for (int row = 1; row <= s.gridRows; ++row) {
      for (int column = 1; column <= s.gridColumns; ++column) {
        auto& own = neighbours[static_cast<std::size_t>((row - 1) * s.gridColumns + column)];
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) {
            if ((dr == 0 && dc == 0) || (s.fourNeighbours && dr != 0 && dc != 0)) continue;
            int r = row + dr, c = column + dc;
            if (s.gridTorus) {
              r = (r + s.gridRows - 1) % s.gridRows + 1;
              c = (c + s.gridColumns - 1) % s.gridColumns + 1;
            } else if (r < 1 || r > s.gridRows || c < 1 || c > s.gridColumns) {
              continue;
            }
            const std::int32_t other = (r - 1) * s.gridColumns + c;
            // A small torus wraps onto the cell itself or onto one neighbour twice.
            if (other != (row - 1) * s.gridColumns + column &&
                std::find(own.begin(), own.end(), other) == own.end()) {
              own.push_back(other);
            }
          }
        }
        std::sort(own.begin(), own.end());
      }
    }
    return neighbours;
  }
  const RunMode coupling = chorusCoupling(o.run.runMode);
  const int side = coupling == PlaneFour || coupling == PlaneEight ? wholeSquareRoot(count) : 0;
  for (int i = 1; i <= count; ++i) {
    const HearerList hearers = hearersOf(coupling, i, count, side);
    auto& own = neighbours[static_cast<std::size_t>(i)];
    own.assign(hearers.numbers.begin(), hearers.numbers.begin() + hearers.count);
    std::sort(own.begin(), own.end());
  }
  return neighbours;
}

void writePairs(ResearchOutputs& o) {
  CsvWriter& out = o.pairs.csv;
  const ChorusStats& st = o.stats;
  csvRaw(out, "individual_a,individual_b,phase_locking,mean_phase_difference,lead_ms\n");
  for (const ChorusStats::PairSums& p : st.pairs) {
    csvInteger(out, p.a);
    csvChar(out, ',');
    csvInteger(out, p.b);
    csvChar(out, ',');
    if (st.meanSamples > 0) csvReal(out, phaseLocking(st, p));
    csvChar(out, ',');
    if (st.meanSamples > 0) csvReal(out, meanPhaseDifference(st, p));
    csvChar(out, ',');
    const IntervalMoments& a = st.individuals[static_cast<std::size_t>(p.a)].intervals;
    const IntervalMoments& b = st.individuals[static_cast<std::size_t>(p.b)].intervals;
    if (st.meanSamples > 0 && a.count > 0 && b.count > 0) {
      csvReal(out, meanPhaseDifference(st, p) * (meanInterval(a) + meanInterval(b)) / 2);
    }
    csvEndRow(out);
  }
}

void writeTimelineRow(CsvWriter& timeline, const OrderSample& sample) {
  csvInteger(timeline, sample.timeMs);
  csvChar(timeline, ',');
  csvReal(timeline, sample.orderParameter);
  csvChar(timeline, ',');
  csvReal(timeline, sample.r2);
  csvEndRow(timeline);
}

// On lane 0's thread, after each of its blocks (or the run's, once the lanes have ended,
// `all`): takes what lane 1 has handed and hands on every sample that is due.
void takeLaneSamples(ResearchOutputs& o, bool all) {
  LaneHandOver& m = o.lanes;
  std::int64_t otherBelow = 0;
  {
    std::lock_guard lock(m.mutex);
    m.waiting.other.insert(m.waiting.other.end(), m.handed.begin(), m.handed.end());
    m.handed.clear();
    otherBelow = m.handedBelow;
  }
  handOnLaneSamples(o.phases, m.waiting,
                    all ? std::numeric_limits<std::int64_t>::max() : otherBelow);
}

// Once the settings are in place: the statistics, the plot and the headers.
bool timelineFine(const ResearchOutputs& o);

void beginRun(ResearchOutputs& o, int individualCount, bool grid) {
  StatsSettings settings;
  settings.individualCount = individualCount;
  settings.sampleMs = o.options.sampleMs;
  settings.windowMs = o.options.windowMs;
  settings.syncLevel = o.syncLevel;
  settings.burnInMs = o.options.burnInMs;
  settings.syncHoldMs = o.options.syncHoldMs;
  if (grid) {
    // The automaton's onsets lie at most two steps before the step that hands them over.
    settings.reorderMs = 4 * std::int64_t{o.settings.gridTimeStep};
  }
  OrderSampleSink samples;
  if (outputOpen(o.timeline) || o.plot) {
    // What it writes to, taken now: the members beside them change with every onset.
    CsvWriter* const timeline = outputOpen(o.timeline) ? &o.timeline.csv : nullptr;
    RunPlot* const plot = o.plot.get();
    if (timeline && o.options.threads > 2) {
      o.timelineWriter = startRowWorker<OrderSample>([timeline](std::span<const OrderSample> rows) {
        for (const OrderSample& sample : rows) writeTimelineRow(*timeline, sample);
        return !csvFailed(*timeline);
      });
    }
    RowWorker<OrderSample>* const writer = o.timelineWriter.get();
    samples = [timeline, plot, writer](const OrderSample& sample) {
      if (writer) {
        handRow(*writer, sample);
      } else if (timeline) {
        writeTimelineRow(*timeline, sample);
      }
      if (plot) plotOrder(*plot, sample.timeMs, sample.orderParameter);
    };
  }
  if (outputOpen(o.pairs) || outputOpen(o.individuals)) {
    settings.neighbours = neighboursOf(o, individualCount, grid);
  }
  o.feedStats = outputOpen(o.summary) || outputOpen(o.individuals) || outputOpen(o.timeline) ||
                outputOpen(o.pairs) || o.plot != nullptr;
  // Not with a plot, which takes both the onsets and the samples on one thread; not for the
  // automaton, whose statistics keep up with it on one thread.
  const bool splitPhases = o.feedStats && !o.plot && !grid && o.options.threads > 3;
  const bool twoLanes = splitPhases && settings.neighbours.empty() && o.options.threads > 4;
  if (twoLanes) {
    std::vector<RowBlockConsumer<PhaseStep>> lanes;
    lanes.emplace_back([&o](std::span<const PhaseStep> steps) {
      for (const PhaseStep& step : steps) addPhaseStep(o.phases, step);
      takeLaneSamples(o, false);
      return timelineFine(o);
    });
    lanes.emplace_back([&o](std::span<const PhaseStep> steps) {
      for (const PhaseStep& step : steps) addPhaseStep(o.secondLane, step);
      LaneHandOver& m = o.lanes;
      std::lock_guard lock(m.mutex);
      m.handed.insert(m.handed.end(), m.filling.begin(), m.filling.end());
      m.filling.clear();
      m.handedBelow = o.secondLane.firstWaiting;
      return true;
    });
    o.phaseWorker = startRowWorkers<PhaseStep>(std::move(lanes));
  } else if (splitPhases) {
    o.phaseWorker = startRowWorker<PhaseStep>([&o](std::span<const PhaseStep> steps) {
      for (const PhaseStep& step : steps) addPhaseStep(o.phases, step);
      return timelineFine(o);
    });
  }
  // From a sixth thread on, the sorting stays on the worker and what follows it
  // (clusters, median, intervals, the steps) goes on in `booking` on a thread of its own.
  if (o.phaseWorker && o.options.threads > 5) {
    ChorusStats* const booking = &o.booking;
    o.releaseWorker = startRowWorker<ChorusStats::Onset>(
        [booking, &o](std::span<const ChorusStats::Onset> onsets) {
          for (const ChorusStats::Onset& onset : onsets) releaseOnset(*booking, onset);
          return !rowWorkerFailed(*o.phaseWorker);
        });
  }
  if (o.phaseWorker) {
    startChorusStats(o.phases, settings, std::move(samples));
    ChorusStats& stepper = o.releaseWorker ? o.booking : o.stats;
    startChorusStats(stepper, settings, {});
    if (twoLanes) {
      startChorusStats(o.secondLane, settings, {});
      LaneHandOver& m = o.lanes;
      startLanes(o.phases, o.secondLane, m.waiting,
                 [&m](const LaneSample& sample) { m.filling.push_back(sample); });
    }
    RowWorker<PhaseStep>* const phaseWorker = o.phaseWorker.get();
    stepper.phaseSink = [phaseWorker](const PhaseStep& step) { handRow(*phaseWorker, step); };
    if (o.releaseWorker) {
      startChorusStats(o.stats, settings, {});
      RowWorker<ChorusStats::Onset>* const releaseWorker = o.releaseWorker.get();
      o.stats.releaseSink = [releaseWorker](const ChorusStats::Onset& onset) {
        handRow(*releaseWorker, onset);
      };
    }
  } else {
    startChorusStats(o.stats, settings, std::move(samples));
  }
  if (o.plot) startRunPlot(*o.plot, individualCount, !grid);
  if (outputOpen(o.events)) {
    csvRaw(o.events.csv, grid ? "time_ms,row,column,onset_ms\n" : "time_ms,individual\n");
  }
  if (outputOpen(o.timeline)) csvRaw(o.timeline.csv, "time_ms,order_parameter,r2\n");
  startProgress(o.progress, o.run.length + (grid ? 0 : individualCount),
                ::isatty(STDERR_FILENO) == 1);
}

// Whether the timeline is still written, asked on the thread that feeds it: the writer's
// own thread keeps its state, when it has one.
bool timelineFine(const ResearchOutputs& o) {
  return o.timelineWriter ? !rowWorkerFailed(*o.timelineWriter) : !csvFailed(o.timeline.csv);
}

// Whether what the worker's statistics write is still fine, asked on the worker: with the
// phase sums on their own thread, the timeline is fed from there.
bool statsFine(const ResearchOutputs& o) {
  if (o.releaseWorker) return !rowWorkerFailed(*o.releaseWorker);
  return o.phaseWorker ? !rowWorkerFailed(*o.phaseWorker) : timelineFine(o);
}

bool anyFailed(const ResearchOutputs& o) {
  if (o.worker) return csvFailed(o.events.csv) || onsetWorkerFailed(*o.worker);
  return csvFailed(o.events.csv) || csvFailed(o.summary.csv) || !statsFine(o) ||
         csvFailed(o.individuals.csv) || csvFailed(o.pairs.csv);
}

// What the statistics and the plot make of one onset, on whichever thread computes them.
void takeOnset(ResearchOutputs& o, std::int64_t timeMs, int individual) {
  if (o.feedStats) addOnset(o.stats, timeMs, individual);
  if (o.plot) plotOnset(*o.plot, timeMs, individual);
}

// The statistics and the plot on the worker's thread; the timeline is the output written
// there.
void startWorker(ResearchOutputs& o) {
  o.worker = startOnsetWorker([&o](std::span<const OnsetRow> block) {
    // Read once: the run's thread writes beside them.
    const bool feedStats = o.feedStats;
    RunPlot* const plot = o.plot.get();
    for (const OnsetRow& onset : block) {
      if (feedStats) addOnset(o.stats, onset.timeMs, onset.individual);
      if (plot) plotOnset(*plot, onset.timeMs, onset.individual);
    }
    return statsFine(o);
  });
}

// The automaton's statistics and plot on the worker's thread: its onsets sorted in a run
// at a time, the plot's activity in its place among them.
void startGridWorker(ResearchOutputs& o) {
  o.worker = startOnsetWorker(
      [&o, onsets = std::vector<ChorusStats::Onset>()](std::span<const OnsetRow> block) mutable {
        const bool feedStats = o.feedStats;
        RunPlot* const plot = o.plot.get();
        const auto flush = [&] {
          if (feedStats && !onsets.empty()) addOnsets(o.stats, onsets);
          onsets.clear();
        };
        for (const OnsetRow& row : block) {
          if (row.individual != kActivityRow) {
            onsets.push_back({row.timeMs, row.individual});
            continue;
          }
          flush();
          if (plot) plotActivity(*plot, row.timeMs, row.value);
        }
        flush();
        return statsFine(o);
      });
}

}  // namespace

void startResearch(ResearchOutputs& o, const SimSettings& settings) {
  o.settings = settings;
  // The plane modes name their neighbourhood whatever the record says: the summary gives
  // the one used, which replays.
  if (o.run.runMode == PlaneFour || o.run.runMode == PlaneEight) {
    o.settings.fourNeighbours = o.run.runMode == PlaneFour;
  }
  beginRun(o, settings.individualCount, false);
  if ((o.feedStats || o.plot) && o.options.threads > 1) startWorker(o);
}

ResearchSink researchSink(ResearchOutputs& o) {
  ResearchSink sink;
  sink.started = [&o] { startResearch(o, simSettings()); };
  sink.facts = &o.facts;
  sink.onset = [&o](std::int64_t timeMs, int individual) {
    ++o.onsets;
    if (outputOpen(o.events)) csvTimeRow(o.events.csv, timeMs, individual);
    // The statistics cost much; only the outputs made of them pay.
    if (o.worker) {
      handOnset(*o.worker, {timeMs, individual});
    } else if (o.feedStats || o.plot) {
      takeOnset(o, timeMs, individual);
    }
    advanceProgress(o.progress, 1);
    return !anyFailed(o);
  };
  return sink;
}

void startResearchGrid(ResearchOutputs& o, const SimSettings& settings) {
  o.settings = settings;
  beginRun(o, settings.gridRows * settings.gridColumns, true);
  if ((o.feedStats || o.plot) && o.options.threads > 1) startGridWorker(o);
}

void startRecordedOnsets(ResearchOutputs& o, int individualCount) {
  beginRun(o, individualCount, false);
}

ResearchGridSink researchGridSink(ResearchOutputs& o) {
  ResearchGridSink sink;
  sink.started = [&o] { startResearchGrid(o, simSettings()); };
  sink.grid.facts = &o.facts;
  sink.grid.row = [&o](const GridChirpRow& r) {
    ++o.onsets;
    if (outputOpen(o.events)) {
      CsvWriter& out = o.events.csv;
      csvInteger(out, r.timeMs);
      csvChar(out, ',');
      csvInteger(out, r.row);
      csvChar(out, ',');
      csvInteger(out, r.column);
      csvChar(out, ',');
      csvInteger(out, r.onsetMs);
      csvEndRow(out);
    }
    if (o.feedStats) {
      const int individual = (r.row - 1) * o.settings.gridColumns + r.column;
      if (o.worker) {
        handOnset(*o.worker, {r.onsetMs, individual});
      } else {
        o.stepOnsets.push_back({r.onsetMs, individual});
      }
    }
    return !anyFailed(o);
  };
  sink.grid.step = [&o](const Grid& grid, Millis, std::int64_t timeMs) {
    if (!o.stepOnsets.empty()) {
      addOnsets(o.stats, o.stepOnsets);
      o.stepOnsets.clear();
    }
    if (o.plot) {
      std::int32_t chirping = 0;
      for (std::int32_t k = 0; k < grid.count; ++k) chirping += grid.cells[k].chirping ? 1 : 0;
      const double fraction = static_cast<double>(chirping) / grid.count;
      if (o.worker) {
        handOnset(*o.worker, {timeMs, kActivityRow, fraction});
      } else {
        plotActivity(*o.plot, timeMs, fraction);
      }
    }
    advanceProgress(o.progress, 1);
    return !anyFailed(o);
  };
  return sink;
}

bool finishResearchOutputs(ResearchOutputs& o, std::string& error) {
  endProgress(o.progress);
  stopOnsetWorker(o.worker, false);
  if (!o.stepOnsets.empty()) addOnsets(o.stats, o.stepOnsets);
  o.stepOnsets.clear();
  finishChorusStats(o.stats);
  if (o.releaseWorker) {
    stopRowWorker(o.releaseWorker, false);
    // The sorting's one result joins the rest.
    o.booking.lateOnsets = o.stats.lateOnsets;
    o.stats = std::move(o.booking);
  }
  if (o.phaseWorker) {
    stopRowWorker(o.phaseWorker, false);
    if (o.phases.phaseLane >= 0) takeLaneSamples(o, true);
    finishPhaseStats(o.stats, o.phases);
  }
  stopRowWorker(o.timelineWriter, false);  // the last samples came with the finish
  if (outputOpen(o.summary)) writeSummary(o);
  if (outputOpen(o.individuals)) writeIndividuals(o);
  if (outputOpen(o.pairs)) writePairs(o);
  // Every output is written out and closed first, and only when none was lost are they all
  // put in place: a summary never stands complete beside a lost timeline.
  OutputFile plotFile;
  if (o.plot) {
    if (!openOutput(plotFile, o.options.plot, error)) {
      discardResearchOutputs(o);
      return false;
    }
    PlotLabels labels;
    labels.title = plotTitle(o);
    labels.syncLevel = o.syncLevel;
    const bool made =
        writeRunPlot(*o.plot, o.options.plot, o.plotWidth, o.plotHeight, labels,
                     [&plotFile](std::string_view bytes) { csvRaw(plotFile.csv, bytes); });
    if (!made) {
      discardOutput(plotFile);
      error = "cannot draw the plot " + o.options.plot + ": out of memory";
      discardResearchOutputs(o);
      return false;
    }
  }
  OutputFile* const files[] = {&o.events,      &o.summary, &o.timeline,
                               &o.individuals, &o.pairs,   &plotFile};
  for (OutputFile* f : files) {
    if (!closeOutput(*f, error)) {
      discardOutput(plotFile);
      discardResearchOutputs(o);
      return false;
    }
  }
  for (OutputFile* f : files) {
    if (!placeOutput(*f, error)) {
      discardOutput(plotFile);
      discardResearchOutputs(o);
      return false;
    }
  }
  return true;
}

void discardResearchOutputs(ResearchOutputs& o) {
  endProgress(o.progress);
  stopOnsetWorker(o.worker, true);
  stopRowWorker(o.releaseWorker, true);
  stopRowWorker(o.phaseWorker, true);
  stopRowWorker(o.timelineWriter, true);
  for (OutputFile* f : {&o.events, &o.summary, &o.timeline, &o.individuals, &o.pairs}) {
    discardOutput(*f);
  }
}

}  // namespace zirp
