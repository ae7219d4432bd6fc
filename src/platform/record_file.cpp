// Record files with the error codes of the classic run-time library, so that a failing
// save file ends the program with the report and exit code users of it would expect.
#include "platform/record_file.hpp"

#include <cerrno>
#include <cstring>

#include "platform/machine.hpp"

namespace zirp {

namespace {

int codeForErrno(int error, bool creating) {
  switch (error) {
    case ENOENT:
      return creating ? 3 : 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return 5;
    case EIO:  // its number is that of "access denied"; as a code it would mislead
      return creating ? 101 : 100;
    default:
      return error != 0 ? error : 101;
  }
}

const char* describe(int code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 5:
      return "access denied";
    case 100:
      return "read error";
    case 101:
      return "write error";
    case 103:
      return "file not open";
    default:
      return nullptr;
  }
}

}  // namespace

int createRecordFile(RecordFile& file, const std::string& name) {
  file.name = name;
  errno = 0;
  file.handle = std::fopen(name.c_str(), "wb");
  return file.handle ? 0 : codeForErrno(errno, true);
}

int openRecordFile(RecordFile& file, const std::string& name) {
  file.name = name;
  errno = 0;
  file.handle = std::fopen(name.c_str(), "rb");
  return file.handle ? 0 : codeForErrno(errno, false);
}

int writeRecords(RecordFile& file, const void* data, int records) {
  if (!file.handle) return 103;
  const std::size_t n =
      std::fwrite(data, kRecordBytes, static_cast<std::size_t>(records), file.handle);
  // The records fit in stdio's buffer: without the flush a full disk would only show at
  // the close, under the system's number instead of as a write error.
  return n == static_cast<std::size_t>(records) && std::fflush(file.handle) == 0 ? 0 : 101;
}

int readRecords(RecordFile& file, void* data, int records) {
  if (!file.handle) return 103;
  const std::size_t n =
      std::fread(data, kRecordBytes, static_cast<std::size_t>(records), file.handle);
  return n == static_cast<std::size_t>(records) ? 0 : 100;
}

int closeRecordFile(RecordFile& file) {
  if (!file.handle) return 103;
  errno = 0;
  const int result = std::fclose(file.handle);
  file.handle = nullptr;
  return result == 0 ? 0 : codeForErrno(errno, true);
}

void runtimeIoError(int code, const std::string& name) {
  const char* text = describe(code);
  std::string message = "Runtime error " + std::to_string(code) + " (" +
                        (text ? std::string(text) : std::string(std::strerror(code))) + ") on " +
                        name;
  throw ProgramExit{code, message};
}

}  // namespace zirp
