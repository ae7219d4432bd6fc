// fork and exec of the program with its output in files beside its folder, so that even a
// program whose current folder has vanished can still be heard.
#include "run_program.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zirp::e2e {

namespace fs = std::filesystem;

// Starts a program as a child process, waits for it and reads its output back from files.
// runProgram hands the fixed binary to runExecutable, which forks, redirects, execs, and then
// builds a RunResult from the wait status, the resource usage and the two files. scratchDir
// prepares the folder and first deletes what an earlier run left under that name, so tests that
// may run at once need different names.
std::string scratchDir(const std::string& name) {
  const char* base = std::getenv("ZIRP_TEST_TMP");
  const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "e2e" / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "run");
  return dir.string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunResult runExecutable(const std::string& binary, const std::vector<std::string>& args,
                        const RunOptions& options, const std::string& outputDir,
                        const std::string& stdoutPath) {
  const fs::path folder =
      outputDir.empty() ? fs::path(options.workDir).parent_path() : fs::path(outputDir);
  const fs::path outPath = folder / "stdout.txt";
  const fs::path errPath = folder / "stderr.txt";

  std::vector<std::string> argStrings{binary};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argStrings, so it must be complete before this loop and outlive execv.
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const std::string outTarget = stdoutPath.empty() ? outPath.string() : stdoutPath;
    const int out = open(outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both files are opened before chdir, so relative output paths still count from the parent's
    // folder.
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
    // rmdir takes only an empty folder; the child then runs on in a directory without a path.
    if (options.removeWorkDir && rmdir(options.workDir.c_str()) != 0) _exit(126);
    for (const auto& name : options.unsetEnv) unsetenv(name.c_str());
    for (const auto& [name, value] : options.setEnv) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    // Setup failures end in 126 and a failed exec in 127; _exit skips the parent's copied atexit
    // handlers and buffers.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child, not a maximum over earlier ones.
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("waitpid failed");
  RunResult result;
  result.peakRssKb = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = readFile(outPath.string());
  result.err = readFile(errPath.string());
  return result;
}

RunResult runProgram(const std::vector<std::string>& args, const RunOptions& options) {
  return runExecutable(ZIRP_BINARY, args, options);
}

}  // namespace zirp::e2e
