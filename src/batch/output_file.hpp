// One output of the batch runner: standard output, or a file. A file is written under a
// temporary name beside it and renamed into place only when the run has finished, so a
// refused or failed run leaves nothing half-written behind. Only a writable regular file
// is replaced (checkOutputPath: no folder, link or read-only file); a device such as
// /dev/null or a pipe is written in place, never replaced.
// The bytes go through the CSV writer, which checks every write and the close.
#pragma once

#include <string>

#include "batch/csv_writer.hpp"

namespace zirp {

struct OutputFile {
  std::string path;      // as given; "-" is standard output
  std::string tempPath;  // empty when written in place
  CsvWriter csv;
};

// Opens `path` for writing ("-": standard output). On failure returns false with `error`
// ("cannot write NAME: reason"); nothing is left behind.
bool openOutput(OutputFile& file, const std::string& path, std::string& error);
inline bool outputOpen(const OutputFile& file) {
  return file.csv.fd >= 0;
}
// Writes out what is buffered, closes and renames into place. False with `error` set
// when any write or the close failed; the temporary file is then removed.
bool commitOutput(OutputFile& file, std::string& error);
// After a refused or failed run: closes and removes what was written under the temporary
// name. Standard output gets what was made so far, as it would have without buffering.
void discardOutput(OutputFile& file);

}  // namespace zirp
