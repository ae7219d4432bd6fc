// Batch output held byte for byte: every NAME.args under golden/batch holds one command line
// (arguments separated by blanks) and NAME.csv the output it gave when the fixture was made.
// These fixtures are never rewritten by a test: a faster engine must give the same bytes.
// A new fixture is made once, from a build whose output is trusted:
//   zirpenchor-batch $(cat NAME.args) > NAME.csv
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(ZIRP_GOLDEN_DIR) / "batch";

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kFolder)) {
    if (entry.path().extension() == ".args") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> splitArgs(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> args;
  for (std::string word; in >> word;) args.push_back(word);
  return args;
}

class BatchGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(BatchGolden, OutputIsByteForByteTheFixture) {
  const std::string& name = GetParam();
  const std::string expected = readFile((kFolder / (name + ".csv")).string());
  ASSERT_FALSE(expected.empty()) << name << ".csv is missing";
  const std::vector<std::string> args = splitArgs(readFile((kFolder / (name + ".args")).string()));
  const RunResult result =
      runExecutable(ZIRP_BATCH_BINARY, args, RunOptions{}, scratchDir("batch_golden_" + name));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  if (result.out == expected) return;
  // The first differing row says more than a diff of two large strings.
  const std::size_t common = std::min(result.out.size(), expected.size());
  const auto offset =
      std::mismatch(result.out.begin(), result.out.begin() + common, expected.begin()).first -
      result.out.begin();
  const auto line = std::count(result.out.begin(), result.out.begin() + offset, '\n') + 1;
  ADD_FAILURE() << name << ": first difference at byte " << offset << ", line " << line << " ("
                << result.out.size() << " bytes, the fixture " << expected.size() << ")";
}

INSTANTIATE_TEST_SUITE_P(EachFixture, BatchGolden, ::testing::ValuesIn(fixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& fixture) {
                           return fixture.param;
                         });

}  // namespace
}  // namespace zirp::e2e
