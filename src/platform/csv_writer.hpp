// CSV and other text output of the programs: fields formatted with std::to_chars straight into one
// large buffer that goes to the file descriptor in blocks, so that a run of millions of
// rows costs a few system calls instead of a stream operation per field.
//
// The first failure (opening, writing or closing) is kept with the file's name and the
// system's reason; later writes are dropped, and the caller asks csvFailed() once at the
// end (or whenever it wants to stop early) and decides the exit code.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace zirp {

// Large enough that a write rarely costs more than the formatting of its rows.
constexpr std::size_t kCsvBlockBytes = std::size_t{1} << 18;
// Room every inline formatter finds before it writes: more than one onset row, or one
// field of any kind (an int64 with its sign is 20 bytes, a double's shortest form 24).
constexpr std::size_t kCsvRoomBytes = 64;

struct CsvWriter {
  int fd = -1;
  bool ownsFd = false;            // close it in closeCsv
  std::string* memory = nullptr;  // instead of a descriptor: the bytes are appended here
  std::string name;               // in messages: the path, or "standard output"
  std::unique_ptr<char[]> buffer;
  char* next = nullptr;   // end of the formatted bytes
  char* limit = nullptr;  // kCsvRoomBytes before the buffer's end
  std::string error;      // "NAME: reason" of the first failure; empty while all is well
  std::uint64_t bytesWritten = 0;
};

// Creates or truncates `path` (mode 0644 before the umask). On failure returns false and
// sets the writer's error; the writer then drops everything.
bool openCsvFile(CsvWriter& writer, const std::string& path);
// Writes to a descriptor that is already open (standard output: fd 1); closeCsv closes
// it when `closeAtEnd`, so that an error the system reports only at close is seen too.
void attachCsvWriter(CsvWriter& writer, int fd, std::string name, bool closeAtEnd = false);
// Appends to `target` instead of a file (for callers in the same process, such as the
// Python module); it never fails.
void attachCsvMemory(CsvWriter& writer, std::string& target, std::string name);
// Writes out the buffer. False once anything failed.
bool flushCsv(CsvWriter& writer);
// Flushes, closes an owned descriptor (its error counts as a write error: the data may be
// lost) and releases the buffer. False once anything failed. Safe to call twice.
bool closeCsv(CsvWriter& writer);
inline bool csvFailed(const CsvWriter& writer) {
  return !writer.error.empty();
}

// Makes room for at least kCsvRoomBytes more; out of line because it writes.
void csvMakeRoom(CsvWriter& writer);

inline void csvChar(CsvWriter& writer, char c) {
  if (writer.next >= writer.limit) csvMakeRoom(writer);
  *writer.next++ = c;
}

template <typename Integer>
requires std::is_integral_v<Integer>
inline void csvInteger(CsvWriter& writer, Integer value) {
  if (writer.next >= writer.limit) csvMakeRoom(writer);
  writer.next = std::to_chars(writer.next, writer.next + kCsvRoomBytes, value).ptr;
}

// The shortest text that reads back as the same double ("0.1", "1e-07", "inf", "nan").
inline void csvReal(CsvWriter& writer, double value) {
  if (writer.next >= writer.limit) csvMakeRoom(writer);
#if defined(__EMSCRIPTEN__)
  // The web page's C++ library has no floating-point to_chars. The page writes no CSV;
  // should it ever, 17 significant digits read back as the same double too.
  writer.next += std::snprintf(writer.next, kCsvRoomBytes, "%.17g", value);
#else
  writer.next = std::to_chars(writer.next, writer.next + kCsvRoomBytes, value).ptr;
#endif
}

// Fixed notation with `decimals` digits after the point (0 to 17); a value beyond the
// fixed field's room (|value| >= 1e14) falls back to the shortest form.
void csvFixed(CsvWriter& writer, double value, int decimals);

// Bytes as they stand (a header line, say).
void csvRaw(CsvWriter& writer, std::string_view bytes);

// Text as one field, quoted (quotes doubled) when it holds a comma, quote or line break.
void csvText(CsvWriter& writer, std::string_view text);

inline void csvEndRow(CsvWriter& writer) {
  csvChar(writer, '\n');
}

// One row of the batch's onsets: "time,individual\n". Times are 64-bit so that a run of
// any length can be written without wrapping.
inline void csvTimeRow(CsvWriter& writer, std::int64_t timeMs, int individual) {
  if (writer.next >= writer.limit) csvMakeRoom(writer);
  char* p = std::to_chars(writer.next, writer.next + 20, timeMs).ptr;
  *p++ = ',';
  p = std::to_chars(p, p + 11, individual).ptr;
  *p++ = '\n';
  writer.next = p;
}

}  // namespace zirp
