// Runs the built program as a child process in a folder of its own, the way a user or a
// script would, and collects its exit code and output.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zirp::e2e {

struct RunResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out, err;
  long peakRssKb = 0;  // the child's peak resident memory
};

struct RunOptions {
  std::string workDir;         // current directory of the program; empty: the test's own
  bool removeWorkDir = false;  // delete it after entering it
  std::map<std::string, std::string> setEnv;
  std::vector<std::string> unsetEnv;
};

// A fresh, empty folder for one test under $ZIRP_TEST_TMP.
std::string scratchDir(const std::string& name);

// Runs `binary` with `args` and waits for it. Its output goes to stdout.txt and stderr.txt
// in `outputDir`, or beside the work folder (in its parent) when that is empty.
// Standard output goes to `stdoutPath` instead where one is given (such as /dev/full).
RunResult runExecutable(const std::string& binary, const std::vector<std::string>& args,
                        const RunOptions& options, const std::string& outputDir = "",
                        const std::string& stdoutPath = "");
// Runs zirpenchor.
RunResult runProgram(const std::vector<std::string>& args, const RunOptions& options);

std::string readFile(const std::string& path);

}  // namespace zirp::e2e
