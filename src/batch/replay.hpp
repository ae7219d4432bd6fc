// zirpenchor-batch --replay: runs every row of a summary table again and says, row by row,
// whether the new row is the same, byte for byte. The provenance a row carries (version,
// mode, seed, length, every setting the mode read, every statistics option) is all a run
// needs, so a row that differs shows a changed program or a row that was edited.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zirp {

// The command line (without the program's name) that makes the run of one summary row,
// from the header's names and the row's values; false with `error` for a row of recorded
// onsets or one without the columns a run needs.
bool replayArguments(const std::vector<std::string>& names, const std::vector<std::string>& values,
                     std::vector<std::string>& args, std::string& error);

// Replays each row of the summary file `path` with the program `self`, writing one line
// a row to `out`. Exit code: 0 all identical, 1 some row differs or cannot run, 2 the file
// cannot be read or is no summary table (one line to `err`).
int replaySummary(const std::string& path, const std::string& self, std::ostream& out,
                  std::ostream& err);

}  // namespace zirp
