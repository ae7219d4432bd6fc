// The batch runner's engine. It starts the chorus engine as the views do (the engine's
// start makes every draw in the fixed order, the scatter's included), without a screen,
// and then drives the same scheduler one chirp at a time. The order in which a view tops
// its queue up does not matter: only the scheduler changes the population, and the
// display never influences it.
#include "batch/batch_run.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>

#include "chorus/chorus.hpp"
#include "grid/grid_display.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "model/settings_file.hpp"
#include "model/settings_table.hpp"
#include "platform/numbers.hpp"
#include "platform/plain_decimal.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

// Turns NAME=VALUE assignments into checked settings and passes the onsets of a chorus run to a
// sink, row by row. runBatch supplies a CSV sink to runBatchRows, which has runWithBatchSettings
// build and check the settings before runChorusRows starts, feeds and finishes the engine. The
// accepted settings replace the shared simSettings(), so a run changes what later readers of it
// see. The mode table serves name lookup, help and error messages alike, and the settings table
// decides which names and values a mode accepts.
std::string modeNames(RunModeSet set) {
  std::string names;
  for (const BatchModeInfo& m : batchModes()) {
    if ((set & runModeBit(m.mode)) == 0) continue;
    names += (names.empty() ? "" : ", ") + std::string(m.name);
  }
  return names.empty() ? "none" : names;
}

// The plane modes name their neighbourhood, so fourNeighbours can only confirm it.
bool contradictsMode(const SettingInfo& setting, RunMode mode, double value) {
  if (setting.name != "fourNeighbours") return false;
  // Any nonzero value means four neighbours, so plane4 refuses only 0 and plane8 accepts only 0.
  return (mode == PlaneFour && value == 0) || (mode == PlaneEight && value != 0);
}

// False means the text is malformed or out of range; the caller then words the message. Booleans
// return at once, while the numeric kinds go on to the shared range check.
bool parseValue(const SettingInfo& setting, const std::string& text, double& value) {
  switch (setting.kind) {
    case SettingKind::Boolean:
      if (text == "0" || text == "false") {
        value = 0;
        return true;
      }
      if (text == "1" || text == "true") {
        value = 1;
        return true;
      }
      return false;
    case SettingKind::Whole: {
      // The bounds go to the parser too, so a whole number outside them already gives no value
      // here.
      const std::optional<long> whole = parsePlainDecimal<long>(
          text, static_cast<long>(setting.low), static_cast<long>(setting.high));
      if (!whole) return false;
      value = static_cast<double>(*whole);
      break;
    }
    case SettingKind::Real:
      if (!parseReal(text, RealRule::Plain, value)) return false;
      break;
  }
  return settingInRange(setting, value);
}

std::string escapedForMessage(const std::string& text) {
  std::string out;
  // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 text, pass unchanged instead of
  // comparing below a blank. A tab becomes \x09.
  for (const unsigned char c : text) {
    if (c >= ' ' && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

const std::vector<BatchModeInfo>& batchModes() {
  // Built once on the first call, so the returned reference stays valid for later callers. The
  // order here is the order in the help and in messages, and the first entry is batchModeInfo's
  // fallback.
  static const std::vector<BatchModeInfo> modes{
      {AllTogether, runModeName(AllTogether), "real time, everyone hears everyone (command A)"},
      {Line, runModeName(Line), "real time, a line, two neighbours each (command L)"},
      {PlaneFour, runModeName(PlaneFour), "real time, a square grid, four neighbours (command F)"},
      {PlaneEight, runModeName(PlaneEight),
       "real time, a square grid, eight neighbours (command F)"},
      {SequenceAll, runModeName(SequenceAll),
       "time course, everyone hears everyone unless masked (command S)"},
      {SequenceLine, runModeName(SequenceLine),
       "time course, a line, two neighbours each (command E)"},
      {Automaton, runModeName(Automaton),
       "two-dimensional automaton, steps of a grid of cells (command Z)"},
  };
  return modes;
}

const BatchModeInfo& batchModeInfo(RunMode mode) {
  for (const BatchModeInfo& m : batchModes()) {
    if (m.mode == mode) return m;
  }
  return batchModes().front();
}

// On false, `mode` keeps its old value.
bool findBatchMode(std::string_view name, RunMode& mode) {
  for (const BatchModeInfo& m : batchModes()) {
    if (name == m.name) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

namespace {

// `names` after `lead`, wrapped at the names to lines of at most 88 characters.
std::string wrappedNames(std::string lead, const std::vector<std::string>& names) {
  std::string text;
  std::string line = std::move(lead);
  const std::size_t indent = line.size();
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Every name but the last carries a comma, which must fit on the same line.
    const std::size_t width = names[k].size() + (k + 1 < names.size() ? 1 : 0);
    // The 1 is the blank before the name. On a line of 80 characters, a six-letter name with its
    // comma gives 80 + 1 + 7 = 88 and stays; a seven-letter one gives 89 and wraps.
    if (line.size() + 1 + width > 88) {
      text.append(line).append("\n");
      line.assign(indent, ' ');
    }
    line.append(" ").append(names[k]);
    if (k + 1 < names.size()) line.append(",");
  }
  return text.append(line).append("\n");
}

}  // namespace

std::string batchSettingsHelp() {
  std::string text;
  RunModeSet everyMode = 0;
  for (const BatchModeInfo& m : batchModes()) everyMode |= runModeBit(m.mode);
  std::vector<std::string> common;
  for (const SettingInfo& s : settingsTable()) {
    std::string line = settingHelpLine(s);
    // A setting counts as common only if its bits cover the whole mode table; such settings are
    // listed once instead of under each mode.
    if ((s.readBy & everyMode) == everyMode) {
      common.emplace_back(s.name);
    } else {
      // Pads to column 64 so the mode lists line up, yet keeps at least two blanks after a long
      // line: 70 characters grow to 72.
      line.resize(std::max<std::size_t>(line.size() + 2, 64), ' ');
      line.append("(").append(modeNames(s.readBy)).append(")");
    }
    text.append(line).append("\n");
  }
  // The curve's one rule for every mode, beside the coefficients it concerns.
  text +=
      "\nA curve may ask for a larger shift than is left of the cycle (the coefficients allow\n"
      "shifts of many periods). The chorus modes take it as it comes: a hearer's next chirp\n"
      "may fall before the chirp it heard, even before the run's start, and an individual\n"
      "may chirp twice at one time; such chirps are written in the order scheduled. Mode\n"
      "ca2 bounds the advance: a cell's new cycle ends no earlier than the onset it heard.\n";
  text += "\nModes (--mode) and the settings each reads:\n";
  text += wrappedNames("  every mode:", common);
  for (const BatchModeInfo& m : batchModes()) {
    std::string name(m.name);
    // This pads short names into a column but would cut a name longer than ten characters.
    name.resize(10, ' ');
    text.append("  ").append(name).append(m.description).append("\n");
    std::vector<std::string> own;
    for (const SettingInfo& s : settingsTable()) {
      if (readsSetting(s, m.mode) && (s.readBy & everyMode) != everyMode) own.emplace_back(s.name);
    }
    if (!own.empty()) text += wrappedNames("            also:", own);
  }
  return text;
}

// Checks the name, then the value, then whether the mode reads it, then the neighbourhood. The
// store comes last, so a refused assignment leaves `settings` unchanged.
bool applyBatchSetting(SimSettings& settings, RunMode mode, const std::string& assignment,
                       std::string& error) {
  // A blank or a line break is refused, not trimmed: the dialogs have no such values,
  // and the one-line message shows the text as given, control characters escaped.
  if (std::any_of(assignment.begin(), assignment.end(),
                  [](unsigned char c) { return c <= ' ' || c == 0x7F; })) {
    error = "--set " + escapedForMessage(assignment) +
            ": NAME=VALUE holds no blanks, tabs or line breaks";
    return false;
  }
  // Only the first = separates, so a later one belongs to the value. Without any =, the whole text
  // becomes the name.
  const std::size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  for (const SettingInfo& setting : settingsTable()) {
    if (name != setting.name) continue;
    double value = 0;
    // The npos test must come first: npos + 1 wraps to 0, and the whole assignment would be parsed
    // as the value.
    if (equals == std::string::npos || !parseValue(setting, assignment.substr(equals + 1), value)) {
      error = "--set " + assignment + ": " + name + " takes " + settingRangeText(setting);
      return false;
    }
    const std::string modeName(batchModeInfo(mode).name);
    if (!readsSetting(setting, mode)) {
      error = "--set " + assignment + ": mode " + modeName + " does not read " + name +
              " (read by: " + modeNames(setting.readBy) + ")";
      return false;
    }
    if (contradictsMode(setting, mode, value)) {
      error = "--set " + assignment + ": mode " + modeName + " hears " +
              (mode == PlaneFour ? "four" : "eight") + " neighbours by its name";
      return false;
    }
    setting.store(settings, value);
    return true;
  }
  // Reached only when no table entry has this name, so the message lists all known ones.
  std::string known;
  for (const SettingInfo& s : settingsTable())
    known += (known.empty() ? "" : ", ") + std::string(s.name);
  error = "--set " + assignment + ": no setting named \"" + name + "\" (known: " + known + ")";
  return false;
}

std::vector<BatchSettingValue> batchSettingValues(RunMode mode) {
  return batchSettingValues(simSettings(), mode);
}

std::vector<BatchSettingValue> batchSettingValues(const SimSettings& settings, RunMode mode) {
  std::vector<BatchSettingValue> values;
  for (const SettingInfo& setting : settingsTable()) {
    if (!readsSetting(setting, mode)) continue;
    values.push_back({std::string(setting.name), settingText(setting, settings)});
  }
  return values;
}

bool batchSettingsFor(const BatchOptions& options, SimSettings& settings, std::string& error) {
  // Starting from the defaults keeps values of an earlier run out of this one. After a false
  // return, `settings` may hold the assignments made before the bad one.
  settings = SimSettings{};
  // In order, so a name given twice takes its last value (every one is checked).
  for (const std::string& assignment : options.settings) {
    if (!applyBatchSetting(settings, options.mode, assignment, error)) return false;
  }
  // A square grid needs a square count: a side of 7 gives 49 individuals. This waits until all
  // assignments are in, since any of them may set the count.
  if (isPlaneMode(options.mode)) {
    const int side = wholeSquareRoot(settings.individualCount);
    settings.individualCount = static_cast<std::int16_t>(side * side);
  }
  // The automaton's screen fits the cell size to the grid, and the run's record (its
  // summary row) shows the size the view would use, as the next dialog does.
  if (options.mode == Automaton) settings.cellSize = fittedCellSize(settings);
  return true;
}

// Writes the onsets already queued by the engine's start, then up to `count` newly scheduled ones.
// The queued ones are not counted, so a count of 0 still writes them. A false from the sink ends
// the rows.
void feedOnsets(ChorusRun& run, UnwrappedMillis clock, std::int64_t count, const OnsetSink& sink) {
  bool writing = true;
  for (const ChirpEvent* e = run.onsetQueue.head; e != nullptr && writing; e = e->next) {
    writing = sink(clock.next(e->time), e->index);
  }
  // Emptied even if the sink has stopped. The loop below relies on it: with one event queued at a
  // time, the tail it reads is also the head it removes.
  freeQueue(run.events, run.onsetQueue);
  for (std::int64_t k = 0; k < count && writing; ++k) {
    scheduleOneChirp(run);
    writing = sink(clock.next(run.onsetQueue.tail->time), run.onsetQueue.tail->index);
    removeHead(run.events, run.onsetQueue);
  }
}

void runChorusRows(RunMode mode, const SimSettings& settings, std::uint64_t seed,
                   std::int64_t chirps, const OnsetSink& sink, EngineFacts* facts) {
  ChorusRun run;
  try {
    // A real-time run starts where the batch runner's clock reads 0, as simulated time does.
    startChorus(run, mode, settings, seededRandom(seed), 0);
    // The clock pairs the engine's start time with 0, so rows count milliseconds from the start of
    // the run.
    feedOnsets(run, UnwrappedMillis{run.runStartMillis, 0}, chirps, sink);
    // Read before finishChorus ends the run, and also when the sink stopped early.
    if (facts) chorusFacts(run, *facts);
  } catch (...) {
    finishChorus(run);
    throw;
  }
  finishChorus(run);
}

bool runWithBatchSettings(const BatchOptions& options, std::string& error,
                          const std::function<void()>& started, const std::function<void()>& body) {
  SimSettings settings;
  if (!batchSettingsFor(options, settings, error)) return false;
  // Replaced only after every assignment has passed; a refused run leaves the shared settings
  // alone. `started` follows, so it may already read them, and a bad setting produces no output.
  simSettings() = settings;
  if (started) started();
  body();
  return true;
}

bool runBatchRows(const BatchOptions& options, const OnsetSink& sink, std::string& error,
                  const std::function<void()>& started, EngineFacts* facts) {
  if (options.mode == Automaton) {
    error = "mode ca2 writes rows of cells, through runGridBatchRows";
    return false;
  }
  return runWithBatchSettings(options, error, started, [&] {
    runChorusRows(options.mode, simSettings(), options.seed, options.chirps, sink, facts);
  });
}

std::int64_t UnwrappedMillis::next(Millis time) {
  // The signed difference carries the clock across a 32-bit wrap: from 10 ms before it to 5 ms
  // after it is a step of +15. A time earlier than the last gives a negative step. Successive
  // times must lie less than 2^31 ms apart, and each call moves the clock, so onsets must be
  // passed once and in order.
  const std::int32_t step = wrappingSubtract(time, last);
  last = time;
  lastUnwrapped += step;
  return lastUnwrapped;
}

bool runBatch(const BatchOptions& options, CsvWriter& out, std::string& error) {
  const bool ran = runBatchRows(
      options,
      [&out](std::int64_t timeMs, int individual) {
        csvTimeRow(out, timeMs, individual);
        // A failed write stops the run at that row instead of computing the remaining chirps.
        return !csvFailed(out);
      },
      error, [&out] { csvRaw(out, "time_ms,individual\n"); });
  if (ran) flushCsv(out);
  // True says that the settings were accepted and the run was made; a write failure ends the rows
  // early but does not turn this false.
  return ran;
}

}  // namespace zirp
