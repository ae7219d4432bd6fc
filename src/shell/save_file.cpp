// The text screen save file: screen memory copied to and from 32 records of 128 bytes.
// Any failed step ends the program with the run-time error report, so a broken save can
// never be followed by a graphics run whose screen could not be put back.
#include "shell/save_file.hpp"

#include "platform/record_file.hpp"
#include "platform/text_console.hpp"

namespace zirp {

namespace {

constexpr int kScreenRecords = 32;
constexpr std::size_t kNameLength = 12;
static_assert(kScreenRecords * kRecordBytes == kTextMemoryBytes);

// The file is closed before the report so that no handle outlives the failed step; a
// second failure while closing would not change the report.
[[noreturn]] void fail(RecordFile& file, int code, const std::string& name) {
  if (file.handle) closeRecordFile(file);
  runtimeIoError(code, name);
}

}  // namespace

void saveTextScreen(const std::string& name) {
  const std::string fileName = name.substr(0, kNameLength);
  RecordFile file;
  if (const int code = createRecordFile(file, fileName)) fail(file, code, fileName);
  if (const int code = writeRecords(file, textConsole().memory.data(), kScreenRecords)) {
    fail(file, code, fileName);
  }
  if (const int code = closeRecordFile(file)) runtimeIoError(code, fileName);
}

void restoreTextScreen(const std::string& name) {
  const std::string fileName = name.substr(0, kNameLength);
  RecordFile file;
  if (const int code = openRecordFile(file, fileName)) fail(file, code, fileName);
  if (const int code = readRecords(file, textConsole().memory.data(), kScreenRecords)) {
    fail(file, code, fileName);
  }
  if (const int code = closeRecordFile(file)) runtimeIoError(code, fileName);
}

}  // namespace zirp
