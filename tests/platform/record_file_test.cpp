// Record files: each step reports the I/O error code the save file's report names, at the
// step that failed.
#include "platform/record_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.hpp"

namespace zirp {
namespace {

namespace fs = std::filesystem;

// The tests run record files through create or open, then write or read, then close, where each
// step returns 0 or an error code. One test carries 32 records to disk and back; the other
// provokes failures and compares the first code that is not 0. The helpers saveTo and restoreFrom
// chain the steps and stop at the first failure, which can leave the file open for the caller to
// close.
fs::path scratchDir(const std::string& name) {
  return testing::scratchDir("records", name);
}

TEST(RecordFile, RoundTripOfThirtyTwoRecords) {
  const std::string path = (scratchDir("roundtrip") / "S.TMP").string();
  std::vector<unsigned char> out(32 * kRecordBytes), in(out.size());
  // The pattern repeats after 256 bytes, that is two records, so neighbouring records differ and a
  // read shifted by one record would not compare equal.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(i * 7);
  RecordFile file;
  ASSERT_EQ(createRecordFile(file, path), 0);
  ASSERT_EQ(writeRecords(file, out.data(), 32), 0);
  // The file is closed before its size is checked, since bytes still held in a buffer would not be
  // counted.
  ASSERT_EQ(closeRecordFile(file), 0);
  // 32 records make 4096 bytes, which ties kRecordBytes to 128.
  EXPECT_EQ(fs::file_size(path), 4096u);
  ASSERT_EQ(openRecordFile(file, path), 0);
  ASSERT_EQ(readRecords(file, in.data(), 32), 0);
  ASSERT_EQ(closeRecordFile(file), 0);
  EXPECT_EQ(in, out);
}

// Each case runs the steps of a save or a restore and expects the first failing step's code.
struct FailureCase {
  const char* what;
  // The steps get a scratch folder and a file that has not been opened, and return the first code
  // that is not 0, or 0 if nothing failed.
  std::function<int(const fs::path& dir, RecordFile& file)> steps;
  int code;
};

// A failed write returns before the close, so the handle may still be open afterwards.
int saveTo(const std::string& path, RecordFile& file) {
  static const std::vector<unsigned char> data(32 * kRecordBytes, 'x');
  if (int code = createRecordFile(file, path)) return code;
  if (int code = writeRecords(file, data.data(), 32)) return code;
  return closeRecordFile(file);
}

// The bytes read are dropped, because only the code matters here.
int restoreFrom(const std::string& path, RecordFile& file) {
  std::vector<unsigned char> data(32 * kRecordBytes);
  if (int code = openRecordFile(file, path)) return code;
  if (int code = readRecords(file, data.data(), 32)) return code;
  return closeRecordFile(file);
}

TEST(RecordFile, EachFailureHasItsCode) {
  // The code depends on the step that fails as well as on the cause. /dev/full, a Linux device,
  // can be opened but refuses data for lack of space, so that case gets past the create. A
  // directory in the way gives 5 when created over but 100 when restored from, because there the
  // read is what fails.
  const FailureCase cases[] = {
      {"create in a missing folder",
       [](const fs::path& dir, RecordFile& f) {
         return saveTo((dir / "no" / "S.TMP").string(), f);
       },
       3},
      {"create over a directory",
       [](const fs::path& dir, RecordFile& f) {
         fs::create_directory(dir / "S.TMP");
         return saveTo((dir / "S.TMP").string(), f);
       },
       5},
      {"write to a full disk",
       [](const fs::path&, RecordFile& f) { return saveTo("/dev/full", f); }, 101},
      {"open a missing file",
       [](const fs::path& dir, RecordFile& f) { return restoreFrom((dir / "S.TMP").string(), f); },
       2},
      {"read a file shorter than 4096 bytes",
       [](const fs::path& dir, RecordFile& f) {
         // The file is one byte short of 32 records. The stream is a temporary that closes at the
         // end of the statement, so the bytes are on disk before the restore opens the file.
         std::ofstream(dir / "S.TMP", std::ios::binary) << std::string(4095, 'x');
         return restoreFrom((dir / "S.TMP").string(), f);
       },
       100},
      {"read a directory",
       [](const fs::path& dir, RecordFile& f) { return restoreFrom(dir.string(), f); }, 100},
      // A FIFO would block the open until some other program opened its other end.
      {"create over a FIFO",
       [](const fs::path& dir, RecordFile& f) {
         mkfifo((dir / "S.TMP").c_str(), 0644);
         return saveTo((dir / "S.TMP").string(), f);
       },
       5},
      {"open a FIFO",
       [](const fs::path& dir, RecordFile& f) {
         mkfifo((dir / "S.TMP").c_str(), 0644);
         return restoreFrom((dir / "S.TMP").string(), f);
       },
       5},
      {"write to a file never opened",
       [](const fs::path&, RecordFile& f) {
         const char record[kRecordBytes] = {};
         return writeRecords(f, record, 1);
       },
       103},
  };
  for (const FailureCase& test : cases) {
    SCOPED_TRACE(test.what);
    RecordFile file;
    // The cases share one folder name and need it empty each time: the missing file case expects 2
    // although an earlier case made S.TMP a directory.
    EXPECT_EQ(test.steps(scratchDir("failure"), file), test.code);
    // A step that failed after the open leaves the handle set, and closing it here keeps open
    // files from piling up over the cases.
    if (file.handle) closeRecordFile(file);
  }
}

}  // namespace
}  // namespace zirp
