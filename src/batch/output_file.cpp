// The batch runner's outputs, put in place only when complete.
#include "batch/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/output_file.hpp"

namespace zirp {

bool openOutput(OutputFile& file, const std::string& path, std::string& error) {
  discardOutput(file);
  file = OutputFile{};
  file.path = path;
  if (path == "-") {
    // Closed at the end, so that an error the system reports only at close is seen too.
    attachCsvWriter(file.csv, STDOUT_FILENO, "standard output", true);
    return true;
  }
  if (path.empty()) {
    error = "cannot write an output without a file name";
    return false;
  }
  int fd = -1;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    // A device or a pipe (also through a link, as /dev/stdout): written in place, opened
    // without blocking on a pipe that nobody reads, then written with blocking writes.
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = cannotWrite(path, std::strerror(errno));
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else {
    // Only a writable regular file is replaced: no folder, link or read-only file.
    std::string temporary;
    fd = createReplacement(path, temporary, error);
    if (fd < 0) return false;
    file.tempPath = temporary;
  }
  attachCsvWriter(file.csv, fd, path, true);
  return true;
}

bool commitOutput(OutputFile& file, std::string& error) {
  if (!outputOpen(file)) return true;
  bool written = closeCsv(file.csv);
  if (written && !file.tempPath.empty() &&
      std::rename(file.tempPath.c_str(), file.path.c_str()) != 0) {
    file.csv.error = file.path + ": " + std::strerror(errno);
    written = false;
  }
  if (!written) {
    if (!file.tempPath.empty()) ::unlink(file.tempPath.c_str());
    error = "cannot write " + file.csv.error;
  }
  file.tempPath.clear();
  return written;
}

void discardOutput(OutputFile& file) {
  if (!outputOpen(file)) return;
  if (file.tempPath.empty()) {
    closeCsv(file.csv);
    return;
  }
  file.csv.next = file.csv.buffer.get();  // what is buffered goes nowhere
  closeCsv(file.csv);
  ::unlink(file.tempPath.c_str());
  file.tempPath.clear();
}

}  // namespace zirp
