// Files and streams the programs write for the user (pictures, dumps, CSV, standard
// output) and files they read (key scripts). Lost output is never success: every write
// and every close is checked, and a failure is one line naming the file and the system's
// reason. Nothing but a regular file that may be written is ever replaced.
#pragma once

#include <string>
#include <string_view>

#include "platform/csv_writer.hpp"

namespace zirp {

// The exit code of a program whose output could not be written.
constexpr int kOutputLostExitCode = 1;

// "cannot write PATH: REASON", the one line for a lost output.
std::string cannotWrite(const std::string& path, const std::string& reason);

// Whether `path` may be written: it does not exist, or it is a regular file (not a
// symbolic link, device, FIFO or folder) that may be written. Otherwise sets `error`.
bool checkOutputPath(const std::string& path, std::string& error);

// The new file that is to replace `path`, once it is whole: checks `path` as
// checkOutputPath does, then creates an empty file beside it (the same file system, so a
// rename moves it over) with the target's permissions and, where the program may set them,
// its owner and group (a new target: the permissions a plain create would give). Returns
// its descriptor and sets `temporary` to its name, or -1 with `error` set. The rename
// replaces the name only: other hard links to the old file keep the old content.
int createReplacement(const std::string& path, std::string& temporary, std::string& error);
// Renames a whole replacement over its target (false with errno set when that failed, the
// replacement still there), or removes one that is not to be used; either way a signal
// no longer removes it.
bool putReplacementInPlace(const std::string& temporary, const std::string& path);
void dropReplacement(const std::string& temporary);

// Writes `content` to `path` (created or replaced, whole or not at all: a failure leaves
// what stood there); false with `error` set on refusal or on any failed write or close.
bool writeOutputFile(const std::string& path, std::string_view content, std::string& error);

// Reads a whole file (a FIFO is fine: it is read to its end); a folder or an unreadable
// file gives false with `error` "cannot read PATH: REASON".
bool readInputFile(const std::string& path, std::string& content, std::string& error);

// Flushes std::cout and standard output and closes it, so that output lost at the last
// write or at the close is seen; false with `error` set when any of it was lost.
bool closeStandardOutput(std::string& error);

// Help and version texts of the command-line programs: written to standard output, which
// is then closed; text lost there is not success. Returns the exit code (0, or
// kOutputLostExitCode after one line on standard error naming `program`).
int printStandardOutput(const char* program, const std::string& text);

// A whole output of a program: standard output, or a file. A file is written under a
// temporary name beside it and renamed into place only when the run has finished, so a
// refused or failed run leaves nothing half-written behind. Only a writable regular file
// is replaced (checkOutputPath); a device such as /dev/null or a pipe is written in
// place, never replaced. The bytes go through a CSV writer, which checks every write and
// the close.
struct OutputFile {
  std::string path;      // as given; "-" is standard output
  std::string tempPath;  // empty when written in place
  CsvWriter csv;
};

// Opens `path` for writing ("-": standard output). On failure returns false with `error`
// ("cannot write NAME: reason"); nothing is left behind.
bool openOutput(OutputFile& file, const std::string& path, std::string& error);
// An output into `target` in memory, for callers in the same process: committing it only
// completes the text.
void openMemoryOutput(OutputFile& file, std::string& target);
inline bool outputOpen(const OutputFile& file) {
  return file.csv.fd >= 0 || file.csv.memory != nullptr;
}
// Writes out what is buffered, closes and renames into place. False with `error` set
// when any write or the close failed; the temporary file is then removed.
bool commitOutput(OutputFile& file, std::string& error);
// commitOutput in two steps, for outputs that are put in place together or not at all:
// closeOutput writes out and closes (false with `error` when anything was lost; the
// temporary is then removed), placeOutput renames a closed one into place. A closed
// output that is not to be placed after all is removed by discardOutput.
bool closeOutput(OutputFile& file, std::string& error);
bool placeOutput(OutputFile& file, std::string& error);
// After a refused or failed run: closes and removes what was written under the temporary
// name. Standard output gets what was made so far, as it would have without buffering.
void discardOutput(OutputFile& file);

}  // namespace zirp
