// Recorded chirp onsets (field data) as zirpenchor-stats reads them: CSV rows
// time_ms,individual in any order, with or without that header line. Anything else is
// refused with the number of the first line that is wrong, before any output is made.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zirp {

struct FieldOnset {
  std::int64_t timeMs;
  int individual;
};

// The most individuals and the widest times a recording may have: enough for any chorus,
// and small enough that the statistics' tables and sums cannot overflow.
constexpr int kMaxFieldIndividuals = 1'000'000;
constexpr std::int64_t kMaxFieldTimeMs = 1'000'000'000'000'000;

struct FieldOnsets {
  std::vector<FieldOnset> onsets;  // sorted by time, ties by individual
  int individualCount = 0;         // the highest individual number
};

// False with "line N: what is wrong" in `error`.
bool readFieldOnsets(std::istream& in, FieldOnsets& read, std::string& error);

// A neighbours file: rows a,b (any further columns ignored, so a --pairs table serves),
// the header individual_a,individual_b optional; each pair makes a and b neighbours.
// `neighbours` gets index 0 unused and room up to the highest number. False with
// "line N: ..." in `error`.
bool readNeighbours(std::istream& in, std::vector<std::vector<std::int32_t>>& neighbours,
                    std::string& error);

}  // namespace zirp
