// Record files with the error codes of the classic run-time library, so that a failing
// save file ends the program with the report and exit code users of it would expect.
#include "platform/record_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Opens without blocking: a FIFO (or socket) under the save file's name would hang the
// program, so it is refused as "access denied", as the run-time library reports a name
// it cannot use as a file. A device keeps non-blocking reads and writes, so that it too
// fails with a read or write error instead of waiting.
bool isStream(mode_t mode) {
  return S_ISFIFO(mode) || S_ISSOCK(mode);
}

int openWithoutBlocking(RecordFile& file, const std::string& name, bool creating) {
  file.name = name;
  struct stat info {};
  if (stat(name.c_str(), &info) == 0 && isStream(info.st_mode)) return 5;
  errno = 0;
  const int flags = (creating ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
  const int fd = open(name.c_str(), flags, 0666);
  if (fd < 0) return errno == ENXIO ? 5 : codeForErrno(errno, creating);
  const auto failWith = [fd](int code) {
    close(fd);
    return code;
  };
  if (fstat(fd, &info) != 0) return failWith(codeForErrno(errno, creating));
  if (isStream(info.st_mode)) return failWith(5);
  if (S_ISREG(info.st_mode) &&
      ((creating && ftruncate(fd, 0) != 0) || fcntl(fd, F_SETFL, 0) != 0)) {
    return failWith(codeForErrno(errno, creating));
  }
  file.handle = fdopen(fd, creating ? "wb" : "rb");
  if (!file.handle) return failWith(codeForErrno(errno, creating));
  return 0;
}

}  // namespace

int createRecordFile(RecordFile& file, const std::string& name) {
  return openWithoutBlocking(file, name, true);
}

int openRecordFile(RecordFile& file, const std::string& name) {
  return openWithoutBlocking(file, name, false);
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
