// The writer's system side: opening, the block writes and closing, each failure kept with
// the file's name and strerror's reason.
#include "platform/csv_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace zirp {

namespace {

void fail(CsvWriter& writer, int code) {
  if (writer.error.empty()) writer.error = writer.name + ": " + std::strerror(code);
}

void ensureBuffer(CsvWriter& writer) {
  if (writer.buffer) return;
  writer.buffer = std::make_unique<char[]>(kCsvBlockBytes);
  writer.next = writer.buffer.get();
  writer.limit = writer.buffer.get() + (kCsvBlockBytes - kCsvRoomBytes);
}

// Sends the formatted bytes, or drops them once anything has failed.
void writeOut(CsvWriter& writer) {
  const char* p = writer.buffer.get();
  std::size_t left = static_cast<std::size_t>(writer.next - p);
  writer.next = writer.buffer.get();
  if (csvFailed(writer)) return;
  if (writer.memory != nullptr) {
    writer.memory->append(p, left);
    writer.bytesWritten += left;
    return;
  }
  while (left > 0) {
    const ssize_t written = ::write(writer.fd, p, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(writer, errno);
      return;
    }
    if (written == 0) {  // not an error by errno, but nothing will ever get through
      fail(writer, EIO);
      return;
    }
    p += written;
    left -= static_cast<std::size_t>(written);
    writer.bytesWritten += static_cast<std::uint64_t>(written);
  }
}

}  // namespace

bool openCsvFile(CsvWriter& writer, const std::string& path) {
  closeCsv(writer);
  writer = CsvWriter{};
  writer.name = path;
  ensureBuffer(writer);
  writer.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (writer.fd < 0) {
    fail(writer, errno);
    return false;
  }
  writer.ownsFd = true;
  return true;
}

void attachCsvWriter(CsvWriter& writer, int fd, std::string name, bool closeAtEnd) {
  closeCsv(writer);
  writer = CsvWriter{};
  writer.name = std::move(name);
  writer.fd = fd;
  writer.ownsFd = closeAtEnd;
  ensureBuffer(writer);
}

void attachCsvMemory(CsvWriter& writer, std::string& target, std::string name) {
  closeCsv(writer);
  writer = CsvWriter{};
  writer.name = std::move(name);
  writer.memory = &target;
  ensureBuffer(writer);
}

bool flushCsv(CsvWriter& writer) {
  if (writer.buffer) writeOut(writer);
  return !csvFailed(writer);
}

bool closeCsv(CsvWriter& writer) {
  flushCsv(writer);
  if (writer.ownsFd) {
    // Linux closes the descriptor even when close reports an error, so it is not retried.
    if (::close(writer.fd) != 0) fail(writer, errno);
    writer.ownsFd = false;
  }
  writer.fd = -1;
  writer.memory = nullptr;
  writer.buffer.reset();
  writer.next = writer.limit = nullptr;
  return !csvFailed(writer);
}

void csvMakeRoom(CsvWriter& writer) {
  if (!writer.buffer) {
    ensureBuffer(writer);
    return;
  }
  writeOut(writer);
}

void csvFixed(CsvWriter& writer, double value, int decimals) {
  if (!(std::fabs(value) < 1e14) || decimals < 0 || decimals > 17) {
    csvReal(writer, value);
    return;
  }
  if (writer.next >= writer.limit) csvMakeRoom(writer);
#if defined(__EMSCRIPTEN__)
  // What to_chars with a precision gives by definition; the page's library lacks it.
  writer.next += std::snprintf(writer.next, kCsvRoomBytes, "%.*f", decimals, value);
#else
  writer.next = std::to_chars(writer.next, writer.next + kCsvRoomBytes, value,
                              std::chars_format::fixed, decimals)
                    .ptr;
#endif
}

void csvRaw(CsvWriter& writer, std::string_view bytes) {
  for (const char c : bytes) csvChar(writer, c);
}

void csvText(CsvWriter& writer, std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) csvChar(writer, '"');
  for (const char c : text) {
    if (c == '"') csvChar(writer, '"');
    csvChar(writer, c);
  }
  if (quoted) csvChar(writer, '"');
}

}  // namespace zirp
