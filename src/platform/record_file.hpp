// Files of 128-byte records in the current directory, with the I/O error codes of the
// classic run-time library: 2 file not found, 3 path not found, 5 access denied,
// 100 read error, 101 write error, otherwise a code from the system error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zirp {

constexpr int kRecordBytes = 128;

struct RecordFile {
  std::FILE* handle = nullptr;
  std::string name;
};

// Each returns 0 on success or the I/O error code.
int createRecordFile(RecordFile& file, const std::string& name);  // truncates
int openRecordFile(RecordFile& file, const std::string& name);    // existing, for reading
int writeRecords(RecordFile& file, const void* data, int records);
int readRecords(RecordFile& file, void* data, int records);  // short file: 100
int closeRecordFile(RecordFile& file);

// Ends the program with the run-time error report for `code` on `name` (throws ProgramExit).
[[noreturn]] void runtimeIoError(int code, const std::string& name);

}  // namespace zirp
