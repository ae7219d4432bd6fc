// The batch runner's engine. It starts a run exactly as the screen does (layout, screen
// into the off-screen canvas, start times, starting onsets), so the random sequence is
// consumed as in the view, and then drives the same scheduler one chirp at a time. The
// order in which the view tops its queue up does not matter: only the scheduler changes
// the population.
#include "batch/batch_run.hpp"

#include <functional>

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

struct BatchSetting {
  const char* name;
  ValueKind kind;
  double low, high;  // as the dialog that edits the setting allows
  std::function<void(SimSettings&, double)> store;
};

const std::vector<BatchSetting>& batchSettings() {
  static const std::vector<BatchSetting> table = [] {
    std::vector<BatchSetting> t{
        {"individualCount", ValueKind::Whole, 1, 200,
         [](SimSettings& s, double v) { s.individualCount = static_cast<std::int16_t>(v); }},
        {"synchronousStart", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.synchronousStart = v != 0; }},
        {"phaseSpread", ValueKind::Real, 0, 0.5,
         [](SimSettings& s, double v) { s.phaseSpread = v; }},
        {"shiftSpread", ValueKind::Real, 0, 0.5,
         [](SimSettings& s, double v) { s.shiftSpread = v; }},
        {"chirpDuration", ValueKind::Whole, 1, 1000,
         [](SimSettings& s, double v) { s.chirpDuration = static_cast<std::uint16_t>(v); }},
        {"meanPeriod", ValueKind::Whole, 1000, 5000,
         [](SimSettings& s, double v) { s.meanPeriod = static_cast<std::int16_t>(v); }},
        {"periodSpread", ValueKind::Whole, 0, 500,
         [](SimSettings& s, double v) { s.periodSpread = static_cast<std::int16_t>(v); }},
        {"fourNeighbours", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.fourNeighbours = v != 0; }},
        {"gaussianPeriods", ValueKind::Boolean, 0, 1,
         [](SimSettings& s, double v) { s.gaussianPeriods = v != 0; }},
        {"jumpPhase", ValueKind::Real, 0, 1, [](SimSettings& s, double v) { s.jumpPhase = v; }},
    };
    static const char* const kBelow[] = {"belowJump1", "belowJump2", "belowJump3", "belowJump4"};
    static const char* const kAbove[] = {"aboveJump1", "aboveJump2", "aboveJump3", "aboveJump4"};
    for (int k = 0; k < 4; ++k) {
      t.push_back({kBelow[k], ValueKind::Real, -100, 100,
                   [k](SimSettings& s, double v) { s.belowJump[k] = v; }});
    }
    for (int k = 0; k < 4; ++k) {
      t.push_back({kAbove[k], ValueKind::Real, -100, 100,
                   [k](SimSettings& s, double v) { s.aboveJump[k] = v; }});
    }
    return t;
  }();
  return table;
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

void writeOnset(CsvWriter& out, const ChirpEvent& event, Millis start) {
  const auto relative = static_cast<std::int32_t>(static_cast<std::uint32_t>(event.time) -
                                                  static_cast<std::uint32_t>(start));
  csvTimeRow(out, relative, event.index);
}

bool isPlane(RealtimeMode mode) {
  return mode == PlaneFour || mode == PlaneEight;
}

}  // namespace

std::string batchSettingsHelp() {
  std::string text;
  for (const BatchSetting& s : batchSettings()) {
    std::string name = s.name;
    name.resize(18, ' ');
    text += "  " + name + allowedValues(s) + "\n";
  }
  return text;
}

bool applyBatchSetting(const std::string& assignment, std::string& error) {
  const std::size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  for (const BatchSetting& setting : batchSettings()) {
    if (name != setting.name) continue;
    double value = 0;
    if (equals == std::string::npos || !parseValue(setting, assignment.substr(equals + 1), value)) {
      error = "--set " + assignment + ": " + name + " takes " + allowedValues(setting);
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

bool runBatch(const BatchOptions& options, CsvWriter& out, std::string& error) {
  HeadlessFrontend frontend;
  resetMachine(&frontend);
  simSettings() = SimSettings{};
  for (const std::string& assignment : options.settings) {
    if (!applyBatchSetting(assignment, error)) {
      machine().frontend = nullptr;
      return false;
    }
  }
  if (isPlane(options.mode)) {
    const int side = wholeSquareRoot(simSettings().individualCount);
    simSettings().individualCount = static_cast<std::int16_t>(side * side);
  }
  seedRandom(options.seed);

  RealtimeRun run;
  try {
    startGraphics();
    startRealtimeRun(run, options.mode);
    const Millis start = simSettings().runStartMillis;
    csvRaw(out, "time_ms,individual\n");
    for (const ChirpEvent* e = run.onsetQueue.head; e != nullptr; e = e->next) {
      writeOnset(out, *e, start);
    }
    freeQueue(run.onsetQueue);
    for (std::int64_t k = 0; k < options.chirps && !csvFailed(out); ++k) {
      scheduleOneChirp(run);
      writeOnset(out, *run.onsetQueue.tail, start);
      removeHead(run.onsetQueue);
    }
  } catch (...) {
    finishRealtimeRun(run);
    machine().frontend = nullptr;
    throw;
  }
  finishRealtimeRun(run);
  machine().frontend = nullptr;
  flushCsv(out);
  return true;
}

}  // namespace zirp
