// Replaying summary rows. Each row runs as a child process of the same program, so that a
// run starts from the program's own defaults as it would on the command line.
#include "batch/replay.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/settings_file.hpp"
#include "model/settings_table.hpp"

// Turns each row of a summary table back into a command line, runs it as a child process and
// compares the row the child writes with the row it came from. replaySummary reads the header once
// and then takes one row at a time: replayArguments builds the arguments from the header's names
// and the row's values, runChild waits for the child to end, and the new row comes back through a
// single scratch file. Rows that cannot be run or compared count as differing, so the closing
// tally covers every line after the header.
extern char** environ;

namespace zirp {

namespace {

// The statistics options and the columns that hold them.
struct OptionColumn {
  const char* column;
  const char* option;
};
// The columns are named apart from their options, so the pairing has to be spelled out. An option
// left out here would run with the child's own default instead of the row's value.
constexpr OptionColumn kOptionColumns[] = {{"sample_ms", "--sample"},
                                           {"window_ms", "--window"},
                                           {"sync_level", "--sync-level"},
                                           {"burn_in_ms", "--burn-in"},
                                           {"sync_hold_ms", "--sync-hold"}};

// Runs `self args`, its standard output and error to /dev/null; the exit code, or -1.
int runChild(const std::string& self, const std::vector<std::string>& args) {
  // The pointers lead into self and args without copying their text, so both must stay unchanged
  // until posix_spawn returns. The list ends with a null pointer, by which the end of the
  // arguments is found.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(self.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // The result is an error number, not -1 with errno. self is taken as a path, with no search
  // through PATH.
  const int failed = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal has no exit code and gives -1, the same as one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Columns are found by name, and an absent or empty one adds nothing. A row with mode all, seed 7
// and chirps 500 begins --mode all --seed 7 --chirps 500; the settings follow as --set name=value,
// then the statistics options.
bool replayArguments(const std::vector<std::string>& names, const std::vector<std::string>& values,
                     std::vector<std::string>& args, std::string& error) {
  args.clear();
  const auto valueOf = [&](const std::string& name) -> const std::string* {
    for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
      if (names[k] == name) return &values[k];
    }
    return nullptr;
  };
  const std::string* mode = valueOf("mode");
  const std::string* seed = valueOf("seed");
  if (mode == nullptr || seed == nullptr) {
    error = "no columns mode and seed";
    return false;
  }
  if (mode->empty()) {
    error = "recorded onsets, not a run";
    return false;
  }
  args = {"--mode", *mode, "--seed", *seed};
  for (const char* length : {"chirps", "steps"}) {
    if (const std::string* v = valueOf(length); v != nullptr && !v->empty()) {
      args.insert(args.end(), {std::string("--") + length, *v});
    }
  }
  // Walking the settings table rather than the header keeps result columns, such as mean_r2, from
  // being passed as settings.
  for (const SettingInfo& setting : settingsTable()) {
    const std::string name(setting.name);
    if (const std::string* v = valueOf(name); v != nullptr && !v->empty()) {
      args.insert(args.end(), {"--set", name + "=" + *v});
    }
  }
  for (const OptionColumn& o : kOptionColumns) {
    if (const std::string* v = valueOf(o.column); v != nullptr && !v->empty()) {
      args.insert(args.end(), {o.option, *v});
    }
  }
  return true;
}

int replaySummary(const std::string& path, const std::string& self, std::ostream& out,
                  std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "zirpenchor-batch: --replay " << path << ": cannot be opened\n";
    return 2;
  }
  std::string header;
  // The fixed start also settles that fields 1 and 2 are mode and seed, which the row's label
  // relies on.
  if (!std::getline(in, header) || header.rfind("version,mode,seed,", 0) != 0) {
    err << "zirpenchor-batch: --replay " << path
        << ": line 1: not a summary table (its header starts version,mode,seed)\n";
    return 2;
  }
  const std::vector<std::string> names = splitFields(header);
  std::error_code failure;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path(failure) /
                                        ("zirpenchor-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch, failure);
  if (failure) {
    err << "zirpenchor-batch: --replay: cannot make a scratch folder: " << failure.message()
        << "\n";
    return 2;
  }
  const std::string rowFile = (scratch / "row.csv").string();
  int rows = 0, differing = 0;
  for (std::string line; std::getline(in, line);) {
    ++rows;
    std::ostringstream label;
    label << "row " << rows;
    std::vector<std::string> args;
    std::string error;
    const std::vector<std::string> values = splitFields(line);
    // Equal counts make it valid to index values by a name's position further down.
    if (values.size() != names.size()) {
      out << label.str() << ": differs (" << values.size() << " fields, the header has "
          << names.size() << ")\n";
      ++differing;
      continue;
    }
    if (!replayArguments(names, values, args, error)) {
      out << label.str() << ": cannot run again (" << error << ")\n";
      ++differing;
      continue;
    }
    label << " (" << values[1] << ", seed " << values[2] << ")";
    args.insert(args.end(), {"--summary", rowFile, "--no-header"});
    // Without this, a child that wrote nothing would be judged by the row of the run before it.
    std::filesystem::remove(rowFile, failure);
    const int code = runChild(self, args);
    std::ifstream again(rowFile, std::ios::binary);
    std::string now;
    if (code != 0 || !std::getline(again, now)) {
      out << label.str() << ": differs (the run ended with exit code " << code << ")\n";
      ++differing;
      continue;
    }
    // The text is compared, not the numbers: 0.9 and 0.90 differ.
    if (now == line) {
      out << label.str() << ": identical\n";
      continue;
    }
    ++differing;
    const std::vector<std::string> nowValues = splitFields(now);
    std::string which;
    for (std::size_t k = 0; k < names.size() && k < nowValues.size(); ++k) {
      if (values[k] != nowValues[k]) {
        which += (which.empty() ? "" : ", ") + names[k] + " " + values[k] + " -> " + nowValues[k];
      }
    }
    out << label.str() << ": differs in " << which << "\n";
  }
  std::filesystem::remove_all(scratch, failure);
  if (rows == 0) {
    err << "zirpenchor-batch: --replay " << path << ": no rows after the header\n";
    return 2;
  }
  out << rows - differing << " of " << rows << " rows identical\n";
  return differing == 0 ? 0 : 1;
}

}  // namespace zirp
