// The program zirpenchor: reads the command line, builds the front end (a window, or
// headless for scripted runs), prepares the machine and runs the shell. Every option
// only adds to a plain start, which behaves as if there were no command line.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "model/settings_file.hpp"
#include "panel/panel.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/heap.hpp"
#include "platform/key_script.hpp"
#include "platform/language.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/pace.hpp"
#include "platform/plain_decimal_option.hpp"
#include "platform/random.hpp"
#include "platform/sdl/sdl_frontend.hpp"
#include "platform/standard_descriptors.hpp"
#include "platform/temporary_files.hpp"
#include "shell/shell.hpp"
#include "zirp_version.hpp"

namespace {

// Turns the command line into a prepared machine and the outcome of the shell into an exit code.
// main makes the process-wide preparations, calls run, and closes standard output last, because a
// failed close can still change the code. run parses into Options, then reads the settings file
// and the key script, and only after that builds a front end and hands everything to runShell
// through the machine's shared state. Bad input therefore returns code 2 before a front end
// exists.
constexpr int kUsageExitCode = 2;

// The initial values are those of a plain start. The optional members tell "not given" from a
// given value, so --seed 0 is a real seed and not a request for the clock.
struct Options {
  std::optional<std::uint64_t> seed;
  bool headless = false;
  std::string clock = "virtual";
  std::optional<std::string> keys;
  std::optional<std::string> keysFile;
  std::optional<std::int64_t> freeMemoryBytes;
  // 0 means that --scale was not given; the option itself accepts only 1 to 16.
  int scale = 0;
  bool fullscreen = false;
  zirp::PaceSetting pace;
  bool sound = false;
  bool verbose = false;
  std::string language = "de";
  std::string settingsFile;
  bool panel = false;
};

// The end of --help: the keys a newcomer needs first.
constexpr char kExitCodes[] =
    "Exit codes: 0 after eXit; 1 no memory left for a chirp event, or an output (a\n"
    "picture or dump of the key script, or standard output) could not be written, with\n"
    "one line naming it and the reason; 2 bad command line (one line); 3 the key script\n"
    "ended; otherwise the run-time error code of a failed save file (SCHIRM.TMP).";

// A raw string, so line breaks and columns are typed as they stand; app.footer puts it ahead of
// the exit codes and the settings list.
constexpr char kKeySummary[] = R"(Keys:
  Main menu     Up/Down move the bar, Enter chooses, or type the entry's letter
                (A L F S E Z O D X)
  Forms         Up/Down go from field to field, type a value (it replaces the old
                one, Backspace deletes), Space switches a choice, Enter confirms the
                whole form, Esc cancels it; a refused value beeps
  Views         Esc ends a run; a full time-course page waits for any key
  Window        F1 shows or hides the side panel (keys, legend, settings, synchrony),
                F11 or Alt+Enter full screen, Pause stops and resumes the program's
                time, Print saves the window as zirpenchor-YYYYMMDD-HHMMSS.png in the
                pictures folder

README.md (installed in share/doc/zirpenchor) explains every menu entry and field.
)";

// One line, as the batch runner gives: the help would bury the reason under a page.
int usageError(const std::string& message) {
  // Returns the code as well as printing, so that run can leave with a single return statement
  // wherever it finds bad input.
  std::cerr << "zirpenchor: " << message << " (see --help)\n";
  return kUsageExitCode;
}

std::uint64_t clockSeed() {
  using namespace std::chrono;
  // Counts in nanoseconds, so that even two starts within the same second get different seeds.
  return static_cast<std::uint64_t>(
      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

int run(int argc, char** argv) {
  // Read before anything else so that the seed reflects the start of the program.
  const std::uint64_t startSeed = clockSeed();

  CLI::App app{"Zirpenchorsimulator: a chorus of chirping insects.", "zirpenchor"};
  Options options;
  app.set_version_flag("--version", std::string("zirpenchor ") + ZIRP_VERSION);
  zirp::addPlainDecimalOption<std::uint64_t>(app, "--seed", options.seed, 0, UINT64_MAX,
                                             "Seed of the random generator (default: the clock)");
  auto* headless = app.add_flag("--headless", options.headless,
                                "No window: keys from the key script, pictures to files");
  // Because of needs, --clock without --headless is a parse error rather than an option silently
  // ignored.
  app.add_option("--clock", options.clock, "Time of a headless run (default: virtual)")
      ->check(CLI::IsMember({"virtual", "real"}))
      ->needs(headless);
  auto* keys = app.add_option("--keys", options.keys, "Key script typed before the user's keys");
  // Since the two options exclude each other, at most one of them is set when the script text is
  // fetched below.
  app.add_option("--keys-file", options.keysFile, "File holding the key script")->excludes(keys);
  zirp::addPlainDecimalOption<std::int64_t>(app, "--free-memory", options.freeMemoryBytes, 0,
                                            INT64_MAX,
                                            "Free memory in bytes that the program reports");
  zirp::addPlainDecimalOption<int>(app, "--scale", options.scale, 1, 16,
                                   "Window size in multiples of 640 x 480")
      ->excludes(headless);
  app.add_flag("--fullscreen", options.fullscreen, "Full-screen window")->excludes(headless);
  // CLI11 runs the check before this callback, so the text has already parsed once when it arrives
  // here and the error string can be ignored.
  app.add_option_function<std::string>(
         "--pace",
         [&options](const std::string& text) {
           std::string error;
           zirp::parsePaceSetting(text, options.pace, error);
         },
         "Speed of the strip chart and the automaton: free (as fast as they draw, the "
         "default), real (a step of N simulated ms takes N ms) or a speed-up factor like 10")
      ->type_name("free|real|FACTOR")
      ->check(CLI::Validator(
          [](std::string& text) {
            // The validator only judges the text and drops the parsed value. By CLI11's convention
            // an empty result accepts, and any other string is the reason for refusing.
            zirp::PaceSetting unused;
            std::string error;
            return zirp::parsePaceSetting(text, unused, error) ? std::string() : error;
          },
          ""));
  app.add_flag("--sound", options.sound,
               "Make every chirp of the real-time views (A, L, F) audible in the window");
  app.add_flag("--verbose", options.verbose, "Report on standard error what the window tried");
  app.add_flag("--panel", options.panel,
               "Open the window with the side panel: keys, legend, settings and the live "
               "synchrony beside the screen (F1 shows or hides it)")
      ->excludes(headless);
  std::string languages;
  for (const std::string& code : zirp::languageCodes()) {
    languages += (languages.empty() ? "" : ", ") + code;
  }
  app.add_option("--lang", options.language,
                 "Language of every text the program shows: " + languages + " (default: de)")
      ->check(CLI::IsMember(zirp::languageCodes()));
  app.add_option("--settings", options.settingsFile,
                 "Start with the settings of a summary row of zirpenchor-batch (a table's first "
                 "row with its header) or of NAME=VALUE lines, instead of the defaults")
      ->type_name("FILE");
  std::string settingsList =
      "\nSettings of --settings FILE (NAME=VALUE lines, or a summary row of zirpenchor-batch):\n";
  for (const zirp::SettingInfo& s : zirp::settingsTable()) {
    settingsList += zirp::settingHelpLine(s) + "\n";
  }
  app.footer(std::string(kKeySummary) + "\n" + kExitCodes + settingsList);

  try {
    // Help and version requests arrive as exceptions derived from CLI::ParseError, so their
    // handlers must stand before the general one; otherwise --help would end as a usage error with
    // code 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    return usageError(error.what());
  }

  // The name is already known to be one of languageCodes(), as the option's check refuses others.
  // Help and parse errors have returned before this point.
  zirp::selectLanguage(options.language);

  // Checked before any window opens; the dialogs then show these values.
  zirp::SimSettings startSettings;
  if (!options.settingsFile.empty()) {
    std::vector<zirp::SettingAssignment> read;
    std::string error;
    if (!zirp::readSettingsFile(options.settingsFile, read, error)) {
      return usageError("--settings " + error);
    }
    // Assignments go on top of the defaults, so a setting the file does not name keeps its
    // default. The first refused value ends the start.
    for (const zirp::SettingAssignment& a : read) {
      if (!zirp::applySetting(startSettings, *a.setting, a.value)) {
        return usageError("--settings " + options.settingsFile + ": " +
                          std::string(a.setting->name) + "=" + a.value +
                          " is outside the setting's range");
      }
    }
  }

  zirp::KeyScript script;
  if (options.keys || options.keysFile) {
    std::string text;
    std::string error;
    if (options.keysFile && !zirp::readInputFile(*options.keysFile, text, error)) {
      return usageError("--keys-file: " + error);
    }
    if (options.keys) text = *options.keys;
    auto parsed = zirp::parseKeyScript(text, error);
    // The prefix names the option the text came from, so the user knows whether to correct the
    // command line or the file.
    if (!parsed) return usageError((options.keys ? "--keys: " : "--keys-file: ") + error);
    script = std::move(*parsed);
  }

  // Owned here for the whole run; the machine gets only the raw pointer.
  std::unique_ptr<zirp::Frontend> frontend;
  if (options.headless) {
    frontend = std::make_unique<zirp::HeadlessFrontend>(options.clock == "real");
  } else {
    zirp::SdlOptions sdlOptions;
    sdlOptions.scale = options.scale;
    sdlOptions.fullscreen = options.fullscreen;
    sdlOptions.verbose = options.verbose;
    sdlOptions.panel = options.panel;
    std::string error;
    frontend = zirp::createSdlFrontend(sdlOptions, error);
    // Code 1 and not 2: the command line was fine, but the window could not be made.
    if (!frontend) {
      std::cerr << "zirpenchor: " << error << "\n";
      return 1;
    }
  }

  int exitCode = 0;
  try {
    // The reset runs ahead of the assignments below, so it cannot undo the settings, seed, pace or
    // script they put in.
    zirp::resetMachine(frontend.get());
    zirp::simSettings() = startSettings;
    zirp::seedRandom(options.seed ? *options.seed : startSeed);
    zirp::machine().pace = options.pace;
    if (options.freeMemoryBytes) zirp::setFreeMemoryOverride(*options.freeMemoryBytes);
    zirp::machine().script = std::move(script);
    zirp::machine().chirpSounds = options.sound;
    // Set with or without --panel, because F1 can show the panel later; the option decides here
    // only whether live synchrony starts enabled.
    zirp::machine().sidePanel = zirp::panelSource(true);
    zirp::liveSynchrony().enabled = options.panel;
    zirp::runShell();
  } catch (const zirp::ProgramExit& exit) {
    if (!exit.message.empty()) std::cerr << exit.message << "\n";
    exitCode = exit.code;
  }
  // The machine outlives this function; it must not point at a front end that is gone.
  zirp::machine().frontend = nullptr;
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  zirp::keepStandardDescriptorsTaken();
  zirp::removeTemporariesOnSignals();
  // Starts at 1 so that an exception out of run, which skips the assignment below, still reports
  // failure.
  int exitCode = 1;
  try {
    exitCode = run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "zirpenchor: internal error: " << error.what() << "\n";
  }
  // Only a run that ended well is still to be told that its output was lost.
  std::string error;
  // The close stands first in the condition so that it happens whatever the exit code. A usage
  // error stays 2 even if the close fails, while a --help whose text was lost changes from 0 to
  // kOutputLostExitCode.
  if (!zirp::closeStandardOutput(error) && exitCode == 0) {
    std::cerr << "zirpenchor: " << error << "\n";
    exitCode = zirp::kOutputLostExitCode;
  }
  return exitCode;
}
