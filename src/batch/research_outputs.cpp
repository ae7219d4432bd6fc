// The research outputs of the batch runner. The summary's columns are fixed by the
// settings table and the statistics, so that rows of many runs (with --no-header) make
// one table; the events keep today's format and order.
#include "batch/research_outputs.hpp"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "model/settings.hpp"
#include "platform/plain_decimal.hpp"
#include "plot/run_plot.hpp"

namespace zirp {

namespace {

// Checks the progress clock only every so many onsets, so that a chirp costs an add.
constexpr std::int64_t kProgressStride = 4096;

// Onsets handed to the worker at once, and blocks that may wait for it at most.
constexpr std::size_t kWorkerBlock = 4096;
constexpr std::size_t kWorkerBlocksWaiting = 4;

}  // namespace

// The statistics of a run cost about half as much as the run itself. Where a second core
// is free, a thread computes them beside the run from blocks of onsets handed over in
// order, so that they come out the same; the run waits (it does not spin) when the thread
// falls behind by more than a few blocks, so memory stays bounded.
struct StatsWorker {
  struct Onset {
    std::int64_t timeMs;
    int individual;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<Onset>> handed;  // full blocks, oldest first
  std::vector<std::vector<Onset>> spare;  // emptied blocks, to be filled again
  bool closing = false;                   // no more blocks come
  bool cancelled = false;                 // and those waiting are not wanted
  std::vector<Onset> filling;             // the run's side: the block being filled
  std::atomic<bool> outputFailed{false};  // the timeline could not be written
  std::exception_ptr failure;             // read once the thread has ended
  std::thread thread;
};

namespace {

CLI::Validator plainRealCheck(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) {
        double value = 0;
        return parsePlainReal(text, low, high, value)
                   ? std::string()
                   : "takes a number from " + std::to_string(low).substr(0, 3) + " to " +
                         std::to_string(high).substr(0, 3) +
                         " in decimal digits (for example 0.95), without leading zeros";
      },
      "");
}

bool parseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto w = parsePlainDecimal<int>(text.substr(0, x), 100, 10000);
  const auto h = parsePlainDecimal<int>(text.substr(x + 1), 100, 10000);
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

bool openIfGiven(OutputFile& file, const std::string& path, std::string& error) {
  return path.empty() || path == "none" || openOutput(file, path, error);
}

void writeSummary(ResearchOutputs& o) {
  OutputFile& f = o.summary;
  const std::vector<BatchSettingValue> settings = batchSettingValues(o.run.runMode);
  if (!o.options.noHeader) {
    csvRaw(f.csv, "version,mode,seed");
    for (const BatchSettingValue& s : settings) csvRaw(f.csv, "," + s.name);
    csvRaw(f.csv, o.run.runMode == Automaton ? ",steps" : ",chirps");
    csvRaw(f.csv,
           ",onsets,sample_ms,window_ms,sync_level,samples,mean_order_parameter,"
           "final_order_parameter,time_to_sync_ms,clusters,top_leader,top_leader_share,"
           "mean_period_ms,period_sd_ms,late_onsets,dropped_samples\n");
  }
  const ChorusStats& st = o.stats;
  csvRaw(f.csv, ZIRP_VERSION);
  csvRaw(f.csv, "," + o.run.mode + ",");
  csvRaw(f.csv, std::to_string(o.run.seed));
  for (const BatchSettingValue& s : settings) csvRaw(f.csv, "," + s.value);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, o.run.length);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, o.onsets);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, st.settings.sampleMs);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, st.settings.windowMs);
  csvRaw(f.csv, ",");
  csvReal(f.csv, st.settings.syncLevel);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, st.samples);
  csvRaw(f.csv, ",");
  if (st.samples > 0) csvReal(f.csv, st.orderSum / static_cast<double>(st.samples));
  csvRaw(f.csv, ",");
  if (st.samples > 0) csvReal(f.csv, st.lastOrder);
  csvRaw(f.csv, ",");
  std::int64_t syncMs = 0;
  if (timeToSynchrony(st, syncMs)) csvInteger(f.csv, syncMs);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, st.clusters);
  csvRaw(f.csv, ",");
  if (const int leader = topLeader(st); leader > 0) {
    csvInteger(f.csv, leader);
    csvRaw(f.csv, ",");
    csvReal(f.csv, leaderShare(st, leader));
  } else {
    csvRaw(f.csv, ",");
  }
  csvRaw(f.csv, ",");
  if (st.intervals.count > 0) csvReal(f.csv, meanInterval(st.intervals));
  csvRaw(f.csv, ",");
  if (st.intervals.count > 1) csvReal(f.csv, standardDeviation(st.intervals));
  csvRaw(f.csv, ",");
  csvInteger(f.csv, st.lateOnsets);
  csvRaw(f.csv, ",");
  csvInteger(f.csv, st.droppedSamples);
  csvRaw(f.csv, "\n");
}

void writeIndividuals(ResearchOutputs& o) {
  OutputFile& f = o.individuals;
  const ChorusStats& st = o.stats;
  csvRaw(f.csv,
         "individual,chirps,chirps_in_clusters,leads,leader_share,mean_period_ms,period_sd_ms\n");
  for (int i = 1; i <= st.settings.individualCount; ++i) {
    const IndividualStats& one = st.individuals[i];
    csvInteger(f.csv, i);
    csvRaw(f.csv, ",");
    csvInteger(f.csv, one.chirps);
    csvRaw(f.csv, ",");
    csvInteger(f.csv, one.chirpsInClusters);
    csvRaw(f.csv, ",");
    csvInteger(f.csv, one.leads);
    csvRaw(f.csv, ",");
    csvReal(f.csv, leaderShare(st, i));
    csvRaw(f.csv, ",");
    if (one.intervals.count > 0) csvReal(f.csv, meanInterval(one.intervals));
    csvRaw(f.csv, ",");
    if (one.intervals.count > 1) csvReal(f.csv, standardDeviation(one.intervals));
    csvRaw(f.csv, "\n");
  }
}

std::string plotTitle(const ResearchOutputs& o) {
  const SimSettings& s = simSettings();
  char text[320];
  if (o.run.runMode == Automaton) {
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

bool parsePlainReal(const std::string& text, double low, double high, double& value) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  const std::size_t wholeStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t wholeDigits = i - wholeStart;
  if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == '0')) return false;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    const std::size_t fractionStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fractionStart || i != text.size()) return false;
  }
  double parsed = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  if (!(low <= parsed && parsed <= high)) return false;
  value = parsed;
  return true;
}

void addResearchOptions(CLI::App& app, ResearchOptions& o) {
  app.add_option("--events", o.events,
                 "The chirps as CSV to FILE, - (standard output, the default) or none")
      ->type_name("FILE|-|none");
  app.add_option("--summary", o.summary,
                 "One CSV row of the run's settings and statistics, with a header, to FILE or -")
      ->type_name("FILE|-");
  app.add_flag("--no-header", o.noHeader,
               "Leave the summary's header out, so that rows of many runs make one table");
  app.add_option("--timeline", o.timeline,
                 "CSV time_ms,order_parameter at every sample, to FILE or -")
      ->type_name("FILE|-");
  app.add_option("--individuals", o.individuals,
                 "CSV of each individual's chirps, clusters, leads and periods, to FILE or -")
      ->type_name("FILE|-");
  app.add_option("--plot", o.plot,
                 "A figure of the run: chirps over time above the order parameter; PNG, SVG "
                 "or PDF by the file's extension")
      ->type_name("FILE.png|FILE.svg|FILE.pdf");
  app.add_option("--plot-size", o.plotSize,
                 "Width x height of the plot (pixels or points, 100 to 10000; default 1200x800)")
      ->type_name("WxH");
  addPlainDecimalOption<std::int64_t>(
      app, "--sample", o.sampleMs, 1, kMaxStatsMs,
      "Order parameter every MS of the run's time (1 to 86400000, default 100)")
      ->type_name("MS");
  addPlainDecimalOption<std::int64_t>(
      app, "--window", o.windowMs, 0, kMaxStatsMs,
      "Onsets less than MS apart form a cluster (0 to 86400000, default the chirp duration)")
      ->type_name("MS");
  app.add_option("--sync-level", o.syncLevel,
                 "Order parameter that counts as synchronous (0 to 1, default 0.9)")
      ->type_name("R")
      ->check(plainRealCheck(0, 1));
}

std::string researchHelp() {
  return "Statistics (--summary, --timeline, --individuals, --plot), over the onsets sorted by\n"
         "time, ties by individual number:\n"
         "  phase     of individual j at time t between two of its successive onsets\n"
         "            t_k <= t < t_k+1: (t - t_k) / (t_k+1 - t_k); undefined before its\n"
         "            first and after its last onset.\n"
         "  order parameter R(t) = |mean over j of e^(2 pi i phase_j(t))|, 1 all in step,\n"
         "            near 0 spread out; at every multiple of --sample ms of the run's time\n"
         "            where every individual's phase is defined (ca2: from the cells'\n"
         "            own phases (now - cycleStart) / period at each sampled step).\n"
         "  clusters  a maximal run of onsets each less than --window ms after the one\n"
         "            before; the first onset of a cluster of two or more leads it.\n"
         "            leader_share of j = clusters j led / clusters of two or more;\n"
         "            top_leader: the largest share (lowest number on ties).\n"
         "  periods   mean and sample standard deviation (divisor n - 1) of the intervals\n"
         "            between an individual's successive onsets; the run's over all of them.\n"
         "  time_to_sync_ms  the first sample from which R stays >= --sync-level up to the\n"
         "            last sample; empty when R ends below it.\n"
         "  summary   version, mode, seed, every setting below by name, chirps (--chirps;\n"
         "            steps, --steps, in ca2), onsets (rows of the events), sample_ms,\n"
         "            window_ms, sync_level, samples, mean_order_parameter and\n"
         "            final_order_parameter (mean and last sample),\n"
         "            time_to_sync_ms, clusters, top_leader, top_leader_share,\n"
         "            mean_period_ms, period_sd_ms, late_onsets (onsets more than 600 s\n"
         "            behind the latest, left out), dropped_samples (samples that waited\n"
         "            longer than 262144 sample steps for one individual's next onset).\n"
         "A file output is written under a temporary name and put in place when the run\n"
         "ends; at most one output goes to standard output (--events then defaults to none).\n"
         "A progress line appears on standard error when it is a terminal.\n";
}

void startProgress(Progress& progress, std::int64_t total, bool enabled) {
  progress = Progress{};
  progress.enabled = enabled;
  progress.total = total;
  progress.nextCheck = kProgressStride;
  progress.start = progress.lastShown = std::chrono::steady_clock::now();
}

void showProgress(Progress& p) {
  p.nextCheck = p.done + kProgressStride;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - p.start).count();
  if (elapsed < 1.0 || (p.shown && now - p.lastShown < std::chrono::milliseconds(250))) return;
  p.lastShown = now;
  p.shown = true;
  const double rate = static_cast<double>(p.done) / elapsed;
  const double left =
      p.total > p.done && rate > 0 ? static_cast<double>(p.total - p.done) / rate : 0;
  const int percent =
      p.total > 0
          ? static_cast<int>(100.0 * static_cast<double>(p.done) / static_cast<double>(p.total))
          : 0;
  const long leftSeconds = static_cast<long>(left + 0.5);
  std::fprintf(stderr, "\r\033[Kzirpenchor-batch: %d%% %lld of %lld, %.0f a second, %ld:%02ld left",
               percent > 100 ? 100 : percent, static_cast<long long>(p.done),
               static_cast<long long>(p.total), rate, leftSeconds / 60, leftSeconds % 60);
  std::fflush(stderr);
}

void endProgress(Progress& p) {
  if (p.shown) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  p.shown = false;
}

bool openResearchOutputs(ResearchOutputs& o, const ResearchOptions& options,
                         const RunDescription& run, std::string& error) {
  o.options = options;
  o.run = run;
  if (!parsePlainReal(options.syncLevel, 0, 1, o.syncLevel)) {
    error = "--sync-level takes a number from 0 to 1";
    return false;
  }
  if (!options.plot.empty() && !plotFormatKnown(options.plot)) {
    error = "--plot " + options.plot + ": the file name must end in .png, .svg or .pdf";
    return false;
  }
  if (!parseSize(options.plotSize, o.plotWidth, o.plotHeight)) {
    error = "--plot-size " + options.plotSize + ": takes WIDTHxHEIGHT, each from 100 to 10000";
    return false;
  }
  const std::string* outputs[] = {&options.summary, &options.timeline, &options.individuals,
                                  &options.plot};
  int onStandardOutput = options.events == "-";
  for (const std::string* path : outputs) {
    if (*path == "-") ++onStandardOutput;
  }
  if (options.plot == "-") {
    error = "--plot needs a file name ending in .png, .svg or .pdf";
    return false;
  }
  if (onStandardOutput > 1) {
    // The default --events - gives way to an explicit output on standard output.
    if (options.events == "-" && onStandardOutput == 2) {
      o.options.events = "none";
    } else {
      error = "only one output can go to standard output (-)";
      return false;
    }
  }
  const bool opened = openIfGiven(o.events, o.options.events, error) &&
                      openIfGiven(o.summary, options.summary, error) &&
                      openIfGiven(o.timeline, options.timeline, error) &&
                      openIfGiven(o.individuals, options.individuals, error);
  OutputFile plotFile;
  if (!opened) {
    discardResearchOutputs(o);
    return false;
  }
  if (!options.plot.empty()) {
    o.plot = std::make_unique<RunPlot>();
    // Opened only to find out now whether it can be written.
    if (!openOutput(plotFile, options.plot, error)) {
      discardResearchOutputs(o);
      return false;
    }
    discardOutput(plotFile);
  }
  return true;
}

namespace {

// Once the settings are in place: the statistics, the plot and the headers.
void beginRun(ResearchOutputs& o, int individualCount, bool grid) {
  StatsSettings settings;
  settings.individualCount = individualCount;
  settings.sampleMs = o.options.sampleMs;
  settings.windowMs = o.options.windowMs >= 0 ? o.options.windowMs : simSettings().chirpDuration;
  settings.syncLevel = o.syncLevel;
  if (grid) {
    // The automaton's phases come from its cells; its onsets lie at most two steps
    // before the step that hands them over.
    settings.samplesFromOnsets = false;
    settings.reorderMs = 4 * std::int64_t{simSettings().gridTimeStep};
  }
  OrderSampleSink samples;
  if (outputOpen(o.timeline) || o.plot) {
    // What it writes to, taken now: the members beside them change with every onset.
    CsvWriter* const timeline = outputOpen(o.timeline) ? &o.timeline.csv : nullptr;
    RunPlot* const plot = o.plot.get();
    samples = [timeline, plot](const OrderSample& sample) {
      if (timeline) {
        csvInteger(*timeline, sample.timeMs);
        csvRaw(*timeline, ",");
        csvReal(*timeline, sample.orderParameter);
        csvRaw(*timeline, "\n");
      }
      if (plot) plotOrder(*plot, sample.timeMs, sample.orderParameter);
    };
  }
  o.feedStats = outputOpen(o.summary) || outputOpen(o.individuals) || outputOpen(o.timeline) ||
                o.plot != nullptr;
  startChorusStats(o.stats, settings, std::move(samples));
  if (o.plot) startRunPlot(*o.plot, individualCount, !grid);
  if (outputOpen(o.events)) {
    csvRaw(o.events.csv, grid ? "time_ms,row,column,onset_ms\n" : "time_ms,individual\n");
  }
  if (outputOpen(o.timeline)) csvRaw(o.timeline.csv, "time_ms,order_parameter\n");
  startProgress(o.progress, o.run.length + (grid ? 0 : individualCount),
                ::isatty(STDERR_FILENO) == 1);
}

bool anyFailed(const ResearchOutputs& o) {
  if (o.worker) {
    return csvFailed(o.events.csv) || o.worker->outputFailed.load(std::memory_order_relaxed);
  }
  return csvFailed(o.events.csv) || csvFailed(o.summary.csv) || csvFailed(o.timeline.csv) ||
         csvFailed(o.individuals.csv);
}

// What the statistics and the plot make of one onset, on whichever thread computes them.
void takeOnset(ResearchOutputs& o, std::int64_t timeMs, int individual) {
  if (o.feedStats) addOnset(o.stats, timeMs, individual);
  if (o.plot) plotOnset(*o.plot, timeMs, individual);
}

void workOnBlocks(ResearchOutputs& o) {
  StatsWorker& w = *o.worker;
  for (;;) {
    std::vector<StatsWorker::Onset> block;
    {
      std::unique_lock lock(w.mutex);
      w.changed.wait(lock, [&w] { return !w.handed.empty() || w.closing; });
      if (w.cancelled || w.handed.empty()) return;
      block = std::move(w.handed.front());
      w.handed.pop_front();
    }
    w.changed.notify_all();
    if (!w.failure) {
      try {
        // Read once: the run's thread writes beside them.
        const bool feedStats = o.feedStats;
        RunPlot* const plot = o.plot.get();
        for (const StatsWorker::Onset& onset : block) {
          if (feedStats) addOnset(o.stats, onset.timeMs, onset.individual);
          if (plot) plotOnset(*plot, onset.timeMs, onset.individual);
        }
      } catch (...) {
        w.failure = std::current_exception();
      }
      if (csvFailed(o.timeline.csv)) w.outputFailed.store(true, std::memory_order_relaxed);
    }
    block.clear();
    std::lock_guard lock(w.mutex);
    w.spare.push_back(std::move(block));
  }
}

void startWorker(ResearchOutputs& o) {
  o.worker = std::make_unique<StatsWorker>();
  o.worker->filling.reserve(kWorkerBlock);
  try {
    o.worker->thread = std::thread([&o] { workOnBlocks(o); });
  } catch (const std::system_error&) {
    o.worker.reset();  // no thread to be had: the run's thread computes them itself
  }
}

void handOverBlock(StatsWorker& w) {
  std::vector<StatsWorker::Onset> next;
  {
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.handed.size() < kWorkerBlocksWaiting; });
    w.handed.push_back(std::move(w.filling));
    if (!w.spare.empty()) {
      next = std::move(w.spare.back());
      w.spare.pop_back();
    }
  }
  w.changed.notify_all();
  next.reserve(kWorkerBlock);
  w.filling = std::move(next);
}

// Waits until the worker has taken every onset handed to it (or, `cancel`, only for it to
// stop), then lets the run's thread have the statistics again.
void stopWorker(ResearchOutputs& o, bool cancel) {
  if (!o.worker) return;
  StatsWorker& w = *o.worker;
  if (!cancel && !w.filling.empty()) handOverBlock(w);
  {
    std::lock_guard lock(w.mutex);
    w.closing = true;
    w.cancelled = cancel;
  }
  w.changed.notify_all();
  w.thread.join();
  const std::exception_ptr failure = w.failure;
  o.worker.reset();
  if (failure && !cancel) std::rethrow_exception(failure);
}

}  // namespace

ResearchSink researchSink(ResearchOutputs& o) {
  ResearchSink sink;
  sink.started = [&o] {
    beginRun(o, simSettings().individualCount, false);
    if ((o.feedStats || o.plot) && std::thread::hardware_concurrency() > 1) startWorker(o);
  };
  sink.onset = [&o](std::int64_t timeMs, int individual) {
    ++o.onsets;
    if (outputOpen(o.events)) csvTimeRow(o.events.csv, timeMs, individual);
    // The statistics cost much; only the outputs made of them pay.
    if (o.worker) {
      StatsWorker& w = *o.worker;
      w.filling.push_back({timeMs, individual});
      if (w.filling.size() == kWorkerBlock) handOverBlock(w);
    } else if (o.feedStats || o.plot) {
      takeOnset(o, timeMs, individual);
    }
    advanceProgress(o.progress, 1);
    return !anyFailed(o);
  };
  return sink;
}

ResearchGridSink researchGridSink(ResearchOutputs& o) {
  ResearchGridSink sink;
  sink.started = [&o] {
    const SimSettings& s = simSettings();
    beginRun(o, s.gridRows * s.gridColumns, true);
    o.nextPhaseSampleMs = 0;
  };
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
    if (o.feedStats)
      addOnset(o.stats, r.onsetMs, (r.row - 1) * simSettings().gridColumns + r.column);
    return !anyFailed(o);
  };
  sink.grid.step = [&o](const Grid& grid, Millis now, std::int64_t timeMs) {
    if (o.feedStats && timeMs >= o.nextPhaseSampleMs) {
      o.phases.resize(static_cast<std::size_t>(grid.count));
      for (std::int32_t k = 0; k < grid.count; ++k) o.phases[k] = gridCellPhase(grid.cells[k], now);
      addPhaseSample(o.stats, timeMs, o.phases);
      o.nextPhaseSampleMs = (timeMs / o.options.sampleMs + 1) * o.options.sampleMs;
    }
    if (o.plot) {
      std::int32_t chirping = 0;
      for (std::int32_t k = 0; k < grid.count; ++k) chirping += grid.cells[k].chirping ? 1 : 0;
      plotActivity(*o.plot, timeMs, static_cast<double>(chirping) / grid.count);
    }
    advanceProgress(o.progress, 1);
    return !anyFailed(o);
  };
  return sink;
}

bool finishResearchOutputs(ResearchOutputs& o, std::string& error) {
  endProgress(o.progress);
  stopWorker(o, false);
  finishChorusStats(o.stats);
  if (outputOpen(o.summary)) writeSummary(o);
  if (outputOpen(o.individuals)) writeIndividuals(o);
  if (o.plot) {
    OutputFile plotFile;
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
    if (!commitOutput(plotFile, error)) {
      discardResearchOutputs(o);
      return false;
    }
  }
  for (OutputFile* f : {&o.events, &o.summary, &o.timeline, &o.individuals}) {
    if (!commitOutput(*f, error)) {
      discardResearchOutputs(o);
      return false;
    }
  }
  return true;
}

void discardResearchOutputs(ResearchOutputs& o) {
  endProgress(o.progress);
  stopWorker(o, true);
  for (OutputFile* f : {&o.events, &o.summary, &o.timeline, &o.individuals}) discardOutput(*f);
}

}  // namespace zirp
