// The summary's columns and the table of individuals' columns.
#include "batch/summary_columns.hpp"

#include "model/settings.hpp"
#include "model/settings_table.hpp"
#include "zirp_version.hpp"

namespace zirp {

namespace {

// A column of a whole number that every run has.
template <typename Get>
SummaryColumn whole(std::string name, Get get) {
  // The getter is captured by value, so the column keeps its own copy after this function has
  // returned. Nothing is tested before writing, so a count of 0 appears as 0, not as an empty
  // cell.
  return {std::move(name),
          [get](CsvWriter& out, const ResearchOutputs& o) { csvInteger(out, get(o)); }};
}

// A column of the run that made the onsets: empty for recorded ones.
SummaryColumn ofRun(SummaryColumn column) {
  // Only the writer is wrapped and the name passes through unchanged, so a recording's row still
  // has the column and lines up with the rows of runs.
  return {std::move(column.name),
          [value = std::move(column.value)](CsvWriter& out, const ResearchOutputs& o) {
            if (!o.run.recorded) value(out, o);
          }};
}

}  // namespace

// The order of the entries is the order of the columns. The writers read the statistics from
// `o.stats`, which takes the results of a separate bookkeeping thread only at the end, so a row is
// complete only once the workers have finished.
std::vector<SummaryColumn> summaryColumns() {
  // The mode is not wrapped in ofRun: it writes `o.run.mode` as it stands, so for recorded onsets
  // the cell is empty only as long as that string is.
  std::vector<SummaryColumn> columns{
      {"version", [](CsvWriter& out, const ResearchOutputs&) { csvRaw(out, ZIRP_VERSION); }},
      {"mode", [](CsvWriter& out, const ResearchOutputs& o) { csvRaw(out, o.run.mode); }},
      ofRun(whole("seed", [](const ResearchOutputs& o) { return o.run.seed; })),
  };
  // Every setting in every mode, empty where the mode does not read it: rows of all modes
  // make one table.
  for (const SettingInfo& setting : settingsTable()) {
    // The lambda holds a reference to the table's own element, not to a copy, so the columns may
    // be used only while the elements of settingsTable() stay in place.
    columns.push_back(
        ofRun({std::string(setting.name), [&setting](CsvWriter& out, const ResearchOutputs& o) {
                 if (readsSetting(setting, o.run.runMode)) {
                   csvRaw(out, settingText(setting, o.settings));
                 }
               }}));
  }
  // This column and the next share the one field `run.length`, and the mode decides which of them
  // shows it: a length of 500 gives chirps empty and steps 500 for the automaton, and the reverse
  // in every other mode.
  columns.push_back(ofRun({"chirps", [](CsvWriter& out, const ResearchOutputs& o) {
                             if (o.run.runMode != Automaton) csvInteger(out, o.run.length);
                           }}));
  columns.push_back(ofRun({"steps", [](CsvWriter& out, const ResearchOutputs& o) {
                             if (o.run.runMode == Automaton) csvInteger(out, o.run.length);
                           }}));
  columns.push_back(whole("onsets", [](const ResearchOutputs& o) { return o.onsets; }));
  // The sampling settings belong to the statistics and not to the run, so they are written for
  // recorded onsets too.
  columns.push_back(
      whole("sample_ms", [](const ResearchOutputs& o) { return o.stats.settings.sampleMs; }));
  columns.push_back(
      whole("window_ms", [](const ResearchOutputs& o) { return o.stats.settings.windowMs; }));
  // As given, so that it replays: the shortest digits of a double may take an exponent.
  columns.push_back({"sync_level", [](CsvWriter& out, const ResearchOutputs& o) {
                       csvRaw(out, o.options.syncLevel);
                     }});
  columns.push_back(
      whole("burn_in_ms", [](const ResearchOutputs& o) { return o.stats.settings.burnInMs; }));
  // A negative hold marks the default, so a hold of 0 counts as a given value and is written.
  columns.push_back({"sync_hold_ms", [](CsvWriter& out, const ResearchOutputs& o) {
                       // Empty for the default, one mean period, which is what replays it.
                       if (o.stats.settings.syncHoldMs >= 0)
                         csvInteger(out, o.stats.settings.syncHoldMs);
                     }});
  columns.push_back(whole("samples", [](const ResearchOutputs& o) { return o.stats.samples; }));
  // This is the divisor of the mean columns below, kept apart from `samples`, which only guards
  // the final values.
  columns.push_back(
      whole("mean_samples", [](const ResearchOutputs& o) { return o.stats.meanSamples; }));
  columns.push_back({"mean_order_parameter", [](CsvWriter& out, const ResearchOutputs& o) {
                       const ChorusStats& st = o.stats;
                       // Without a sample in the sums the division would be 0/0, so the cell stays
                       // empty. With r1Sum 45 over 50 samples it reads 0.9.
                       if (st.meanSamples > 0)
                         csvReal(out, st.r1Sum / static_cast<double>(st.meanSamples));
                     }});
  columns.push_back({"mean_r2", [](CsvWriter& out, const ResearchOutputs& o) {
                       const ChorusStats& st = o.stats;
                       if (st.meanSamples > 0)
                         csvReal(out, st.r2Sum / static_cast<double>(st.meanSamples));
                     }});
  // The last value needs just one sample of any kind, hence the test on `samples`: it can be
  // filled in a row whose means are empty.
  columns.push_back({"final_order_parameter", [](CsvWriter& out, const ResearchOutputs& o) {
                       if (o.stats.samples > 0) csvReal(out, o.stats.lastR1);
                     }});
  columns.push_back({"final_r2", [](CsvWriter& out, const ResearchOutputs& o) {
                       if (o.stats.samples > 0) csvReal(out, o.stats.lastR2);
                     }});
  columns.push_back({"phase_groups", [](CsvWriter& out, const ResearchOutputs& o) {
                       if (o.stats.meanSamples > 0) csvInteger(out, phaseGroups(o.stats));
                     }});
  columns.push_back({"fraction_at_level", [](CsvWriter& out, const ResearchOutputs& o) {
                       if (o.stats.meanSamples > 0) csvReal(out, fractionAtLevel(o.stats));
                     }});
  columns.push_back({"time_to_sync_ms", [](CsvWriter& out, const ResearchOutputs& o) {
                       std::int64_t syncMs = 0;
                       // The returned flag decides, not the time, so a passage at 0 ms is written
                       // as 0 while a run without one leaves the cell empty.
                       if (firstPassage(o.stats, syncMs)) csvInteger(out, syncMs);
                     }});
  columns.push_back({"last_entry_ms", [](CsvWriter& out, const ResearchOutputs& o) {
                       std::int64_t syncMs = 0;
                       if (lastEntry(o.stats, syncMs)) csvInteger(out, syncMs);
                     }});
  columns.push_back(whole("clusters", [](const ResearchOutputs& o) { return o.stats.clusters; }));
  columns.push_back({"top_leader", [](CsvWriter& out, const ResearchOutputs& o) {
                       // Individuals are numbered from 1, so a result of 0 means that there is no
                       // leader to name.
                       if (const int leader = topLeader(o.stats); leader > 0)
                         csvInteger(out, leader);
                     }});
  columns.push_back({"top_leader_share", [](CsvWriter& out, const ResearchOutputs& o) {
                       if (const int leader = topLeader(o.stats); leader > 0) {
                         // The same function fills leader_share in the table of individuals, so
                         // this figure agrees with the leader's row there.
                         csvReal(out, leaderShare(o.stats, leader));
                       }
                     }});
  columns.push_back({"mean_period_ms", [](CsvWriter& out, const ResearchOutputs& o) {
                       if (o.stats.intervals.count > 0)
                         csvReal(out, meanInterval(o.stats.intervals));
                     }});
  columns.push_back({"period_sd_ms", [](CsvWriter& out, const ResearchOutputs& o) {
                       // A spread needs two intervals: with a single one the mean is written and
                       // this cell stays empty.
                       if (o.stats.intervals.count > 1) {
                         csvReal(out, standardDeviation(o.stats.intervals));
                       }
                     }});
  columns.push_back({"median_period_ms", [](CsvWriter& out, const ResearchOutputs& o) {
                       // The median has its own guard because it comes from `allIntervals`, a
                       // separate record from the `intervals` behind the mean and the deviation.
                       if (o.stats.allIntervals.count > 0) csvInteger(out, medianInterval(o.stats));
                     }});
  columns.push_back(
      whole("late_onsets", [](const ResearchOutputs& o) { return o.stats.lateOnsets; }));
  columns.push_back(
      whole("dropped_samples", [](const ResearchOutputs& o) { return o.stats.droppedSamples; }));
  return columns;
}

namespace {

// A column of the engine's facts: empty without them, where the mode has no place of the
// kind `place` (None: any mode), or, for `maskingOnly`, outside the couplings that mask.
IndividualColumn fact(std::string name, EngineFacts::Place place, bool maskingOnly,
                      std::int64_t (*value)(const IndividualFacts&)) {
  // `value` is a plain function pointer, so the lambdas passed in cannot capture anything; all
  // they see is the individual's facts.
  return {std::move(name), [place, maskingOnly, value](CsvWriter& out, const ChorusStats&,
                                                       const EngineFacts& e, const int& i) {
            // The test for emptiness also protects the indexing below, since recorded onsets bring
            // no facts. For a place of kind Cell, a column asking for Screen returns here and
            // leaves its cell empty.
            if (e.individuals.empty() || (place != EngineFacts::Place::None && e.place != place) ||
                (maskingOnly && !e.masking)) {
              return;
            }
            // The individual's number is the index itself, without a shift, so the facts need an
            // entry at i.
            csvInteger(out, value(e.individuals[static_cast<std::size_t>(i)]));
          }};
}

}  // namespace

// The list is built once, on the first call, and shared by all later ones. That works because no
// entry holds anything of a particular run: statistics, facts and the individual's number all
// arrive as arguments.
const std::vector<IndividualColumn>& individualColumns() {
  using Stats = ChorusStats;
  // The row and column entries read the same fields, x and y, as the entries of those names. Since
  // a run has one kind of place, at most one of the two pairs is filled.
  static const std::vector<IndividualColumn> columns{
      {"individual",
       [](CsvWriter& out, const Stats&, const EngineFacts&, const int& i) { csvInteger(out, i); }},
      {"chirps", [](CsvWriter& out, const Stats& st, const EngineFacts&,
                    const int& i) { csvInteger(out, st.individuals[i].chirps); }},
      {"chirps_in_clusters",
       [](CsvWriter& out, const Stats& st, const EngineFacts&, const int& i) {
         csvInteger(out, st.individuals[i].chirpsInClusters);
       }},
      {"leads", [](CsvWriter& out, const Stats& st, const EngineFacts&,
                   const int& i) { csvInteger(out, st.individuals[i].leads); }},
      {"leader_share", [](CsvWriter& out, const Stats& st, const EngineFacts&,
                          const int& i) { csvReal(out, leaderShare(st, i)); }},
      {"mean_period_ms",
       [](CsvWriter& out, const Stats& st, const EngineFacts&, const int& i) {
         const IntervalMoments& intervals = st.individuals[i].intervals;
         // The thresholds are those of the summary, applied to this individual's own intervals:
         // one for the mean, two for the deviation.
         if (intervals.count > 0) csvReal(out, meanInterval(intervals));
       }},
      {"period_sd_ms",
       [](CsvWriter& out, const Stats& st, const EngineFacts&, const int& i) {
         const IntervalMoments& intervals = st.individuals[i].intervals;
         if (intervals.count > 1) csvReal(out, standardDeviation(intervals));
       }},
      {"neighbours",
       [](CsvWriter& out, const Stats& st, const EngineFacts&, const int& i) {
         // No lists at all means that everyone hears everyone, which is left as an empty cell
         // instead of being spelled out for each individual.
         if (st.settings.neighbours.empty()) return;
         const auto& own = st.settings.neighbours[static_cast<std::size_t>(i)];
         // The numbers share one cell, with a space before each but the first: neighbours 3, 7 and
         // 12 give "3 7 12".
         for (std::size_t k = 0; k < own.size(); ++k) {
           if (k > 0) csvChar(out, ' ');
           csvInteger(out, own[k]);
         }
       }},
      {"local_order_parameter",
       [](CsvWriter& out, const Stats& st, const EngineFacts&, const int& i) {
         // The local value needs both neighbour lists and samples in the means; lacking either,
         // the cell stays empty.
         if (!st.settings.neighbours.empty() && st.meanSamples > 0) csvReal(out, localOrder(st, i));
       }},
      fact("period_drawn_ms", EngineFacts::Place::None, false,
           [](const IndividualFacts& f) { return std::int64_t{f.period}; }),
      fact("x", EngineFacts::Place::Screen, false,
           [](const IndividualFacts& f) { return std::int64_t{f.x}; }),
      fact("y", EngineFacts::Place::Screen, false,
           [](const IndividualFacts& f) { return std::int64_t{f.y}; }),
      fact("row", EngineFacts::Place::Cell, false,
           [](const IndividualFacts& f) { return std::int64_t{f.x}; }),
      fact("column", EngineFacts::Place::Cell, false,
           [](const IndividualFacts& f) { return std::int64_t{f.y}; }),
      fact("heard", EngineFacts::Place::None, false,
           [](const IndividualFacts& f) { return f.heard; }),
      fact("masked", EngineFacts::Place::None, true,
           [](const IndividualFacts& f) { return f.masked; }),
  };
  return columns;
}

}  // namespace zirp
