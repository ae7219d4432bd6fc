// Checked output and input files over the POSIX calls, which report every failure with
// the system's reason and open a special file without blocking on it.
#include "platform/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/temporary_files.hpp"

namespace zirp {

std::string cannotWrite(const std::string& path, const std::string& reason) {
  return "cannot write " + path + ": " + reason;
}

bool checkOutputPath(const std::string& path, std::string& error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;  // created new; a missing folder shows at the open
    error = cannotWrite(path, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = cannotWrite(path, S_ISDIR(info.st_mode)   ? "is a folder"
                              : S_ISLNK(info.st_mode) ? "is a symbolic link"
                                                      : "is not a regular file");
    return false;
  }
  // Write bits too: root may write anything, but a read-only file is still meant to stay.
  if (access(path.c_str(), W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = cannotWrite(path, "the file is read-only");
    return false;
  }
  return true;
}

int createReplacement(const std::string& path, std::string& temporary, std::string& error) {
  if (!checkOutputPath(path, error)) return -1;
  temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = cannotWrite(path, std::strerror(errno));
    return -1;
  }
  holdTemporary(temporary);
  // A file that is replaced keeps its permissions and, where we may set them (as root, or
  // a group of ours), its owner and group: private results stay private.
  struct stat target {};
  mode_t mode = 0;
  if (::lstat(path.c_str(), &target) == 0) {
    if (fchown(fd, target.st_uid, target.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0) {
      // Neither may be set: the new file is ours, with the target's permissions.
    }
    mode = target.st_mode & 0777;
  } else {
    const mode_t umaskBits = umask(0);
    umask(umaskBits);
    mode = 0666 & ~umaskBits;
  }
  if (fchmod(fd, mode) != 0) {
    error = cannotWrite(path, std::strerror(errno));
    close(fd);
    dropReplacement(temporary);
    return -1;
  }
  return fd;
}

bool putReplacementInPlace(const std::string& temporary, const std::string& path) {
  const bool moved = ::rename(temporary.c_str(), path.c_str()) == 0;
  const int reason = errno;
  // Released only once renamed, so that a signal before that still removes it.
  if (moved) releaseTemporary(temporary);
  errno = reason;
  return moved;
}

void dropReplacement(const std::string& temporary) {
  ::unlink(temporary.c_str());
  releaseTemporary(temporary);
}

bool writeOutputFile(const std::string& path, std::string_view content, std::string& error) {
  // As a picture is: a new file beside the target, renamed over it once it is whole, so a
  // full disk leaves the old dump as it was and a reader never sees half of one. The
  // rename replaces a name; it neither follows nor opens what stands there.
  std::string temporary;
  const int fd = createReplacement(path, temporary, error);
  if (fd < 0) return false;
  const auto fail = [&](int reason, const char* otherwise) {
    error = cannotWrite(path, reason != 0 ? std::strerror(reason) : otherwise);
    dropReplacement(temporary);
    return false;
  };
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int reason = n < 0 ? errno : 0;
      close(fd);
      return fail(reason, "nothing written");
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) return fail(errno, "");
  if (!putReplacementInPlace(temporary, path)) return fail(errno, "");
  return true;
}

bool readInputFile(const std::string& path, std::string& content, std::string& error) {
  const auto fail = [&](int errorNumber) {
    error = "cannot read " + path + ": " + std::strerror(errorNumber);
    return false;
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return fail(reason);
  }
  content.clear();
  if (S_ISREG(info.st_mode)) content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int reason = errno;
      close(fd);
      return fail(reason);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool closeStandardOutput(std::string& error) {
  // A stream that failed before keeps the reason of its failed write in errno, as long as
  // no other call has failed since.
  bool lost = !std::cout;
  int reason = errno;
  if (!lost) {
    errno = 0;
    std::cout.flush();
    lost = !std::cout;
    reason = errno;
  }
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !lost) {
    lost = true;
    reason = errno;
  }
  // A file system may report a lost write only at the close.
  if (std::fclose(stdout) != 0 && !lost) {
    lost = true;
    reason = errno;
  }
  if (lost)
    error = cannotWrite("standard output", reason != 0 ? std::strerror(reason) : "write error");
  return !lost;
}

int printStandardOutput(const char* program, const std::string& text) {
  std::cout << text;
  std::string error;
  if (closeStandardOutput(error)) return 0;
  std::cerr << program << ": " << error << "\n";
  return kOutputLostExitCode;
}

// Whole outputs, put in place only when complete.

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

void openMemoryOutput(OutputFile& file, std::string& target) {
  discardOutput(file);
  file = OutputFile{};
  file.path = "memory";
  attachCsvMemory(file.csv, target, "memory");
}

bool closeOutput(OutputFile& file, std::string& error) {
  if (!outputOpen(file)) return true;
  if (closeCsv(file.csv)) return true;
  if (!file.tempPath.empty()) dropReplacement(file.tempPath);
  file.tempPath.clear();
  error = "cannot write " + file.csv.error;
  return false;
}

bool placeOutput(OutputFile& file, std::string& error) {
  if (file.tempPath.empty()) return true;
  const bool placed = putReplacementInPlace(file.tempPath, file.path);
  if (!placed) {
    error = cannotWrite(file.path, std::strerror(errno));
    dropReplacement(file.tempPath);
  }
  file.tempPath.clear();
  return placed;
}

bool commitOutput(OutputFile& file, std::string& error) {
  return closeOutput(file, error) && placeOutput(file, error);
}

void discardOutput(OutputFile& file) {
  if (!outputOpen(file)) {
    // Closed whole, but not to be put in place after all.
    if (!file.tempPath.empty()) dropReplacement(file.tempPath);
    file.tempPath.clear();
    return;
  }
  if (file.tempPath.empty()) {
    closeCsv(file.csv);
    return;
  }
  file.csv.next = file.csv.buffer.get();  // what is buffered goes nowhere
  closeCsv(file.csv);
  dropReplacement(file.tempPath);
  file.tempPath.clear();
}

}  // namespace zirp
