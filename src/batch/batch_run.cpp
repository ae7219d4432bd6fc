// The batch runner's engine. It starts a run exactly as the screen does (layout, screen
// into the off-screen canvas, start times, starting onsets), so the random sequence is
// consumed as in the view, and then drives the same scheduler one chirp at a time. The
// order in which the view tops its queue up does not matter: only the scheduler changes
// the population. The time-course modes live in sequence_batch.cpp.
#include "batch/batch_run.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <initializer_list>

#include "batch/sequence_batch.hpp"
#include "model/settings.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"
#include "realtime/realtime_dialog.hpp"
#include "realtime/scheduler.hpp"
#include "textui/form.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

enum class ValueKind { Whole, Real, Boolean };

// A set of modes, one bit per mode.
using ModeSet = unsigned;

constexpr ModeSet modeSet(std::initializer_list<RunMode> modes) {
  ModeSet set = 0;
  for (const RunMode m : modes) set |= 1u << m;
  return set;
}

constexpr ModeSet kRealtimeModes = modeSet({AllTogether, Line, PlaneFour, PlaneEight});
constexpr ModeSet kPlaneModes = modeSet({PlaneFour, PlaneEight});
constexpr ModeSet kSequenceModes = modeSet({SequenceAll, SequenceLine});
// Every engine that runs the population of oscillators and the phase-response rule.
constexpr ModeSet kChorusModes = kRealtimeModes | kSequenceModes;
constexpr ModeSet kGridModes = modeSet({Automaton});
// The chirp, the periods, the noise and the curve: read by the automaton too.
constexpr ModeSet kModelModes = kChorusModes | kGridModes;

struct BatchSetting {
  const char* name;
  ValueKind kind;
  double low, high;  // as the dialog that edits the setting allows
  std::function<void(SimSettings&, double)> store;
  ModeSet readBy;  // the modes whose view reads the setting
  std::function<double(const SimSettings&)> read;
};

const std::vector<BatchSetting>& batchSettings() {
  static const std::vector<BatchSetting> table = [] {
    std::vector<BatchSetting> t{
        {"individualCount", ValueKind::Whole, 1, 200,
         [](SimSettings& s, double v) { s.individualCount = static_cast<std::int16_t>(v); },
         kChorusModes, [](const SimSettings& s) { return double(s.individualCount); }},
        {"synchronousStart", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.synchronousStart = v != 0; }, kModelModes,
         [](const SimSettings& s) { return double(s.synchronousStart); }},
        {"phaseSpread", ValueKind::Real, 0, 0.5,
         [](SimSettings& s, double v) { s.phaseSpread = v; }, kModelModes,
         [](const SimSettings& s) { return double(s.phaseSpread); }},
        {"shiftSpread", ValueKind::Real, 0, 0.5,
         [](SimSettings& s, double v) { s.shiftSpread = v; }, kModelModes,
         [](const SimSettings& s) { return double(s.shiftSpread); }},
        {"chirpDuration", ValueKind::Whole, 1, 1000,
         [](SimSettings& s, double v) { s.chirpDuration = static_cast<std::uint16_t>(v); },
         kModelModes, [](const SimSettings& s) { return double(s.chirpDuration); }},
        {"meanPeriod", ValueKind::Whole, 1000, 5000,
         [](SimSettings& s, double v) { s.meanPeriod = static_cast<std::int16_t>(v); }, kModelModes,
         [](const SimSettings& s) { return double(s.meanPeriod); }},
        {"periodSpread", ValueKind::Whole, 0, 500,
         [](SimSettings& s, double v) { s.periodSpread = static_cast<std::int16_t>(v); },
         kModelModes, [](const SimSettings& s) { return double(s.periodSpread); }},
        // The plane modes name their neighbourhood; the setting may only agree with it.
        {"fourNeighbours", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.fourNeighbours = v != 0; }, kPlaneModes | kGridModes,
         [](const SimSettings& s) { return double(s.fourNeighbours); }},
        {"singleTraces", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.singleTraces = v != 0; }, kSequenceModes,
         [](const SimSettings& s) { return double(s.singleTraces); }},
        {"gaussianPeriods", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.gaussianPeriods = v != 0; }, kModelModes,
         [](const SimSettings& s) { return double(s.gaussianPeriods); }},
        {"jumpPhase", ValueKind::Real, 0, 1, [](SimSettings& s, double v) { s.jumpPhase = v; },
         kModelModes, [](const SimSettings& s) { return double(s.jumpPhase); }},
    };
    static const char* const kBelow[] = {"belowJump1", "belowJump2", "belowJump3", "belowJump4"};
    static const char* const kAbove[] = {"aboveJump1", "aboveJump2", "aboveJump3", "aboveJump4"};
    for (int k = 0; k < 4; ++k) {
      t.push_back({kBelow[k], ValueKind::Real, -100, 100,
                   [k](SimSettings& s, double v) { s.belowJump[k] = v; }, kModelModes,
                   [k](const SimSettings& s) { return s.belowJump[k]; }});
    }
    for (int k = 0; k < 4; ++k) {
      t.push_back({kAbove[k], ValueKind::Real, -100, 100,
                   [k](SimSettings& s, double v) { s.aboveJump[k] = v; }, kModelModes,
                   [k](const SimSettings& s) { return s.aboveJump[k]; }});
    }
    t.push_back(
        {"sequenceTimeStep", ValueKind::Whole, 1, 500,
         [](SimSettings& s, double v) { s.sequenceTimeStep = static_cast<std::int16_t>(v); },
         kSequenceModes, [](const SimSettings& s) { return double(s.sequenceTimeStep); }});
    t.push_back({"traceWidth", ValueKind::Whole, 1, 50,
                 [](SimSettings& s, double v) { s.traceWidth = static_cast<std::int16_t>(v); },
                 kSequenceModes, [](const SimSettings& s) { return double(s.traceWidth); }});
    t.push_back({"gridRows", ValueKind::Whole, 1, 300,
                 [](SimSettings& s, double v) { s.gridRows = static_cast<std::int16_t>(v); },
                 kGridModes, [](const SimSettings& s) { return double(s.gridRows); }});
    t.push_back({"gridColumns", ValueKind::Whole, 1, 300,
                 [](SimSettings& s, double v) { s.gridColumns = static_cast<std::int16_t>(v); },
                 kGridModes, [](const SimSettings& s) { return double(s.gridColumns); }});
    t.push_back({"gridTorus", ValueKind::Boolean, 0, 1,
                 [](SimSettings& s, double v) { s.gridTorus = v != 0; }, kGridModes,
                 [](const SimSettings& s) { return double(s.gridTorus); }});
    t.push_back({"gridTimeStep", ValueKind::Whole, 1, 50,
                 [](SimSettings& s, double v) { s.gridTimeStep = static_cast<std::int16_t>(v); },
                 kGridModes, [](const SimSettings& s) { return double(s.gridTimeStep); }});
    t.push_back({"colourByPhase", ValueKind::Boolean, 0, 1,
                 [](SimSettings& s, double v) { s.colourByPhase = v != 0; }, kGridModes,
                 [](const SimSettings& s) { return double(s.colourByPhase); }});
    t.push_back({"cellSize", ValueKind::Whole, 1, 20,
                 [](SimSettings& s, double v) { s.cellSize = static_cast<std::int16_t>(v); },
                 kGridModes, [](const SimSettings& s) { return double(s.cellSize); }});
    return t;
  }();
  return table;
}

bool reads(const BatchSetting& setting, RunMode mode) {
  return (setting.readBy >> mode & 1u) != 0;
}

std::string modeNames(ModeSet set) {
  std::string names;
  for (const BatchModeInfo& m : batchModes()) {
    if ((set >> m.mode & 1u) == 0) continue;
    names += (names.empty() ? "" : ", ") + std::string(m.name);
  }
  return names.empty() ? "none" : names;
}

// The plane modes name their neighbourhood, so fourNeighbours can only confirm it.
bool contradictsMode(const BatchSetting& setting, RunMode mode, double value) {
  if (std::string_view(setting.name) != "fourNeighbours") return false;
  return (mode == PlaneFour && value == 0) || (mode == PlaneEight && value != 0);
}

std::string allowedValues(const BatchSetting& setting) {
  switch (setting.kind) {
    case ValueKind::Boolean:
      return "0, 1, true or false";
    case ValueKind::Whole:
      return "a whole number from " + std::to_string(static_cast<long>(setting.low)) + " to " +
             std::to_string(static_cast<long>(setting.high));
    case ValueKind::Real:
      break;
  }
  return "a number from " + formatReal(setting.low, 1, 1) + " to " + formatReal(setting.high, 1, 1);
}

bool parseValue(const BatchSetting& setting, const std::string& text, double& value) {
  switch (setting.kind) {
    case ValueKind::Boolean:
      if (text == "0" || text == "false") {
        value = 0;
        return true;
      }
      if (text == "1" || text == "true") {
        value = 1;
        return true;
      }
      return false;
    case ValueKind::Whole: {
      long whole = 0;
      if (!parseWholeNumber(text, whole)) return false;
      value = static_cast<double>(whole);
      break;
    }
    case ValueKind::Real:
      if (!parseRealNumber(text, value)) return false;
      break;
  }
  return setting.low <= value && value <= setting.high;
}

std::string escapedForMessage(const std::string& text) {
  std::string out;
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

void runRealtimeBatch(RealtimeMode mode, std::int64_t chirps, const OnsetSink& sink) {
  RealtimeRun run;
  try {
    startGraphics();
    startRealtimeRun(run, mode);
    feedOnsets(
        run.onsetQueue, UnwrappedMillis{simSettings().runStartMillis, 0}, chirps,
        [&run] { scheduleOneChirp(run); }, sink);
  } catch (...) {
    finishRealtimeRun(run);
    throw;
  }
  finishRealtimeRun(run);
}

}  // namespace

const std::vector<BatchModeInfo>& batchModes() {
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
    const std::size_t width = names[k].size() + (k + 1 < names.size() ? 1 : 0);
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
  ModeSet everyMode = 0;
  for (const BatchModeInfo& m : batchModes()) everyMode |= 1u << m.mode;
  std::vector<std::string> common;
  for (const BatchSetting& s : batchSettings()) {
    std::string name = s.name;
    name.resize(18, ' ');
    std::string line = "  " + name + allowedValues(s);
    if ((s.readBy & everyMode) == everyMode) {
      common.emplace_back(s.name);
    } else {
      line.resize(std::max<std::size_t>(line.size() + 2, 60), ' ');
      line.append("(").append(modeNames(s.readBy)).append(")");
    }
    text.append(line).append("\n");
  }
  text += "\nModes (--mode) and the settings each reads:\n";
  text += wrappedNames("  every mode:", common);
  for (const BatchModeInfo& m : batchModes()) {
    std::string name(m.name);
    name.resize(10, ' ');
    text.append("  ").append(name).append(m.description).append("\n");
    std::vector<std::string> own;
    for (const BatchSetting& s : batchSettings()) {
      if (reads(s, m.mode) && (s.readBy & everyMode) != everyMode) own.emplace_back(s.name);
    }
    if (!own.empty()) text += wrappedNames("            also:", own);
  }
  return text;
}

bool applyBatchSetting(RunMode mode, const std::string& assignment, std::string& error) {
  // A blank or a line break is refused, not trimmed: the dialogs have no such values,
  // and the one-line message shows the text as given, control characters escaped.
  if (std::any_of(assignment.begin(), assignment.end(),
                  [](unsigned char c) { return c <= ' ' || c == 0x7F; })) {
    error = "--set " + escapedForMessage(assignment) +
            ": NAME=VALUE holds no blanks, tabs or line breaks";
    return false;
  }
  const std::size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  for (const BatchSetting& setting : batchSettings()) {
    if (name != setting.name) continue;
    double value = 0;
    if (equals == std::string::npos || !parseValue(setting, assignment.substr(equals + 1), value)) {
      error = "--set " + assignment + ": " + name + " takes " + allowedValues(setting);
      return false;
    }
    const std::string modeName(batchModeInfo(mode).name);
    if (!reads(setting, mode)) {
      error = "--set " + assignment + ": mode " + modeName + " does not read " + name +
              " (read by: " + modeNames(setting.readBy) + ")";
      return false;
    }
    if (contradictsMode(setting, mode, value)) {
      error = "--set " + assignment + ": mode " + modeName + " hears " +
              (mode == PlaneFour ? "four" : "eight") + " neighbours by its name";
      return false;
    }
    setting.store(simSettings(), value);
    return true;
  }
  std::string known;
  for (const BatchSetting& s : batchSettings())
    known += (known.empty() ? "" : ", ") + std::string(s.name);
  error = "--set " + assignment + ": no setting named \"" + name + "\" (known: " + known + ")";
  return false;
}

std::vector<BatchSettingValue> batchSettingValues(RunMode mode) {
  std::vector<BatchSettingValue> values;
  for (const BatchSetting& setting : batchSettings()) {
    if (!reads(setting, mode)) continue;
    std::string text;
    if (setting.read) {
      const double value = setting.read(simSettings());
      char digits[32];
      const auto end =
          setting.kind == ValueKind::Real
              ? std::to_chars(digits, digits + sizeof digits, value).ptr
              : std::to_chars(digits, digits + sizeof digits, static_cast<long>(value)).ptr;
      text.assign(digits, end);
    }
    values.push_back({setting.name, text});
  }
  return values;
}

namespace {

bool prepareBatchRun(const BatchOptions& options, Frontend& frontend, std::string& error) {
  resetMachine(&frontend);
  simSettings() = SimSettings{};
  // In order, so a name given twice takes its last value (every one is checked).
  for (const std::string& assignment : options.settings) {
    if (!applyBatchSetting(options.mode, assignment, error)) {
      machine().frontend = nullptr;
      return false;
    }
  }
  if (options.mode == PlaneFour || options.mode == PlaneEight) {
    const int side = wholeSquareRoot(simSettings().individualCount);
    simSettings().individualCount = static_cast<std::int16_t>(side * side);
  }
  seedRandom(options.seed);
  return true;
}

}  // namespace

bool runOnBatchMachine(const BatchOptions& options, std::string& error,
                       const std::function<void()>& started, const std::function<void()>& body) {
  HeadlessFrontend frontend;
  if (!prepareBatchRun(options, frontend, error)) return false;
  if (started) started();
  try {
    body();
  } catch (...) {
    machine().frontend = nullptr;
    throw;
  }
  machine().frontend = nullptr;
  return true;
}

bool runBatchRows(const BatchOptions& options, const OnsetSink& sink, std::string& error,
                  const std::function<void()>& started) {
  if (options.mode == Automaton) {
    error = "mode ca2 writes rows of cells, through runGridBatchRows";
    return false;
  }
  return runOnBatchMachine(options, error, started, [&] {
    if (isRealtimeMode(options.mode)) {
      runRealtimeBatch(options.mode, options.chirps, sink);
    } else {
      runSequenceBatch(options.mode == SequenceAll ? 0 : 1, options.chirps, sink);
    }
  });
}

std::int64_t UnwrappedMillis::next(Millis time) {
  const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(time) -
                                              static_cast<std::uint32_t>(last));
  last = time;
  lastUnwrapped += step;
  return lastUnwrapped;
}

bool runBatch(const BatchOptions& options, CsvWriter& out, std::string& error) {
  const bool ran = runBatchRows(
      options,
      [&out](std::int64_t timeMs, int individual) {
        csvTimeRow(out, timeMs, individual);
        return !csvFailed(out);
      },
      error, [&out] { csvRaw(out, "time_ms,individual\n"); });
  if (ran) flushCsv(out);
  return ran;
}

}  // namespace zirp
