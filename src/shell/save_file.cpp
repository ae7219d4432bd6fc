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

// Both directions are the same three steps; the first that fails ends the program.
template <class Open, class Move>
void transferScreen(const std::string& name, Open open, Move move) {
  const std::string fileName = name.substr(0, kNameLength);
  RecordFile file;
  if (const int code = open(file, fileName)) fail(file, code, fileName);
  if (const int code = move(file)) fail(file, code, fileName);
  if (const int code = closeRecordFile(file)) runtimeIoError(code, fileName);
}

}  // namespace

void saveTextScreen(const std::string& name) {
  transferScreen(name, createRecordFile, [](RecordFile& file) {
    return writeRecords(file, textConsole().memory.data(), kScreenRecords);
  });
}

void restoreTextScreen(const std::string& name) {
  transferScreen(name, openRecordFile, [](RecordFile& file) {
    return readRecords(file, textConsole().memory.data(), kScreenRecords);
  });
}

}  // namespace zirp
