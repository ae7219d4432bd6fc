// The batch runner as the end-to-end tests run it, and its CSV read back into rows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace zirp::e2e {

// Runs the batch runner with its output in files beside `dir`.
inline RunResult runBatch(const std::vector<std::string>& args, const std::string& dir) {
  return runExecutable(ZIRP_BATCH_BINARY, args, RunOptions{}, dir);
}

// `text` with everything but letters and digits turned into '_': the name of a case's own
// scratch folder (ctest -j runs the cases at once) or of the case itself.
inline std::string plainName(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](unsigned char ch) { return !std::isalnum(ch); }, '_');
  return text;
}

struct Row {
  int timeMs, individual;
};

// The rows under the header "time_ms,individual"; a line that is not a row fails the test.
inline std::vector<Row> parseCsv(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "time_ms,individual");
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    Row row{};
    char comma = 0;
    std::istringstream fields(line);
    fields >> row.timeMs >> comma >> row.individual;
    EXPECT_TRUE(fields && comma == ',') << line;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace zirp::e2e
