// The program on the web page: the page hands its URL parameters over as arguments
// (--seed, --clock virtual, --keys, --set NAME=VALUE, --sound, --free-memory,
// --no-readout), the web front end takes the place of the window, and the shell runs as
// on the desktop. When the program ends (eXit, or a virtual-clock key script that ran
// out) the page is told.
#include <emscripten.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "model/settings.hpp"
#include "model/settings_table.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/heap.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/plain_decimal.hpp"
#include "platform/random.hpp"
#include "platform/web/web_frontend.hpp"
#include "shell/shell.hpp"
#include "shell/web/page_state.hpp"
#include "textui/form.hpp"

namespace zirp {
std::uint64_t& pageStartSeed() {
  static std::uint64_t seed = 0;
  return seed;
}
}  // namespace zirp

namespace {

// clang-format off
EM_JS(void, pageEnded, (int code, const char* message), {
  Module.zirpEnded(code, UTF8ToString(message));
});
// clang-format on

struct WebArguments {
  std::uint64_t seed = 0;
  bool seedGiven = false;
  bool virtualClock = false;
  std::string keys;
  bool sound = false;
  bool readout = true;
  std::optional<std::int64_t> freeMemoryBytes;
  std::vector<std::string> settings;
};

// The page builds the arguments itself, so a refusal is a fault of the link; it is
// reported in one line, as the desktop reports its command line.
bool parseArguments(const std::vector<std::string>& args, WebArguments& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    const bool hasValue = i + 1 < args.size();
    if (name == "--sound") {
      out.sound = true;
      continue;
    }
    if (name == "--no-readout") {
      out.readout = false;
      continue;
    }
    if (!hasValue) {
      error = name + ": unknown, or without its value";
      return false;
    }
    const std::string& value = args[++i];
    if (name == "--seed") {
      const auto seed = zirp::parsePlainDecimal<std::uint64_t>(value, 0, UINT64_MAX);
      if (!seed) {
        error = "seed: " + zirp::plainDecimalRule<std::uint64_t>(0, UINT64_MAX);
        return false;
      }
      out.seed = *seed;
      out.seedGiven = true;
    } else if (name == "--clock") {
      if (value != "virtual" && value != "real") {
        error = "clock: virtual or real";
        return false;
      }
      out.virtualClock = value == "virtual";
    } else if (name == "--keys") {
      out.keys = value;
    } else if (name == "--set") {
      out.settings.push_back(value);
    } else if (name == "--free-memory") {
      out.freeMemoryBytes = zirp::parsePlainDecimal<std::int64_t>(value, 0, INT64_MAX);
      if (!out.freeMemoryBytes) {
        error = "free-memory: " + zirp::plainDecimalRule<std::int64_t>(0, INT64_MAX);
        return false;
      }
    } else {
      error = name + ": unknown";
      return false;
    }
  }
  return true;
}

// A setting's value as the batch runner's --set reads it: booleans 0, 1, true or false,
// numbers as the dialogs read them, within the dialogs' range.
bool parseSettingValue(const zirp::SettingInfo& setting, const std::string& text, double& value) {
  switch (setting.kind) {
    case zirp::SettingKind::Boolean:
      if (text != "0" && text != "1" && text != "true" && text != "false") return false;
      value = text == "1" || text == "true" ? 1 : 0;
      return true;
    case zirp::SettingKind::Whole: {
      long whole = 0;
      if (!zirp::parseWholeNumber(text, whole)) return false;
      value = static_cast<double>(whole);
      break;
    }
    case zirp::SettingKind::Real:
      if (!zirp::parseRealNumber(text, value)) return false;
      break;
  }
  return zirp::settingInRange(setting, value);
}

// One NAME=VALUE of the settings parameter.
bool applySetting(const std::string& assignment, std::string& error) {
  const std::size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  const zirp::SettingInfo* setting = zirp::findSetting(name);
  if (setting == nullptr) {
    error = "settings: no setting named \"" + name + "\"";
    return false;
  }
  double value = 0;
  if (equals == std::string::npos ||
      !parseSettingValue(*setting, assignment.substr(equals + 1), value)) {
    error = "settings: " + name + " is out of its range or not a value of its kind";
    return false;
  }
  setting->store(zirp::simSettings(), value);
  return true;
}

std::uint64_t clockSeed() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

int run(const std::vector<std::string>& args) {
  const std::uint64_t startSeed = clockSeed();
  WebArguments options;
  std::string error;
  if (!parseArguments(args, options, error)) {
    std::cerr << "zirpenchor: " << error << "\n";
    return 2;
  }
  zirp::KeyScript script;
  if (!options.keys.empty()) {
    auto parsed = zirp::parseKeyScript(options.keys, error);
    if (!parsed) {
      std::cerr << "zirpenchor: keys: " << error << "\n";
      return 2;
    }
    script = std::move(*parsed);
  }
  for (const std::string& assignment : options.settings) {
    if (!applySetting(assignment, error)) {
      std::cerr << "zirpenchor: " << error << "\n";
      return 2;
    }
  }
  zirp::WebOptions webOptions;
  webOptions.virtualClock = options.virtualClock;
  const std::unique_ptr<zirp::WebFrontend> frontend = zirp::createWebFrontend(webOptions);
  int exitCode = 0;
  try {
    zirp::resetMachine(frontend.get());
    zirp::pageStartSeed() = options.seedGiven ? options.seed : startSeed;
    zirp::seedRandom(zirp::pageStartSeed());
    // The page shows the live readout beside the canvas, unless asked not to (it costs the
    // automaton's largest grids a good part of their speed in the browser).
    zirp::liveSynchrony().enabled = options.readout;
    if (options.freeMemoryBytes) zirp::setFreeMemoryOverride(*options.freeMemoryBytes);
    zirp::machine().script = std::move(script);
    zirp::machine().chirpSounds = options.sound;
    zirp::runShell();
  } catch (const zirp::ProgramExit& exit) {
    if (!exit.message.empty()) std::cerr << exit.message << "\n";
    exitCode = exit.code;
  }
  frontend->presentNow();
  zirp::machine().frontend = nullptr;
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 1;
  try {
    exitCode = run(args);
  } catch (const std::exception& error) {
    std::cerr << "zirpenchor: internal error: " << error.what() << "\n";
  }
  pageEnded(exitCode, exitCode == 0 ? "" : "ended");
  return exitCode;
}
