// The reader of recorded onsets. Lines end in LF or CRLF; the fields are whole numbers in
// plain decimal, as the batch runner writes them.
#include "fieldstats/field_onsets.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/plain_decimal.hpp"

namespace zirp {

namespace {

// Reads two kinds of comma-separated input, recorded onsets and neighbour pairs, and stops at the
// first line it refuses. Both readers reset their result at the start and fill it as they go, so
// after a false return it may hold the rows accepted so far and must not be used. On success the
// onsets are in time order, and the neighbour lists are symmetrical, sorted and free of
// duplicates.
bool startsLikeANumber(const std::string& line) {
  return !line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9'));
}

}  // namespace

bool readFieldOnsets(std::istream& in, FieldOnsets& read, std::string& error) {
  read = FieldOnsets{};
  std::string line;
  std::int64_t number = 0;
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the LF, so the CR of a CRLF line is still there and would spoil the
    // last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.empty()) {
      error = where + "blank line (every line is time_ms,individual)";
      return false;
    }
    // Only the first line can be a header. One that starts with a digit or a minus sign is parsed
    // as data, and a header further down fails as a bad time.
    if (number == 1 && !startsLikeANumber(line)) {
      if (line != "time_ms,individual") {
        error = where + "the columns must be time_ms,individual, not " + line;
        return false;
      }
      header = true;
      continue;
    }
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos) {
      error = where + "expected two fields time_ms,individual, not " + line;
      return false;
    }
    const std::string timeText = line.substr(0, comma), individualText = line.substr(comma + 1);
    const auto timeMs =
        parsePlainDecimal<std::int64_t>(timeText, -kMaxFieldTimeMs, kMaxFieldTimeMs);
    if (!timeMs) {
      error = where + "time_ms " + timeText + " is not a whole number of milliseconds from " +
              std::to_string(-kMaxFieldTimeMs) + " to " + std::to_string(kMaxFieldTimeMs);
      return false;
    }
    // Parsed over the whole 64-bit range first, so that 0 or 1000001 is reported as out of range
    // and not as something other than a number. The check that follows also makes the cast to int
    // lossless.
    const auto individual =
        parsePlainDecimal<std::int64_t>(individualText, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max());
    if (!individual) {
      error = where + "individual " + individualText + " is not a whole number";
      return false;
    }
    if (*individual < 1 || *individual > kMaxFieldIndividuals) {
      error = where + "individual " + individualText + " is not one of 1 to " +
              std::to_string(kMaxFieldIndividuals);
      return false;
    }
    read.onsets.push_back({*timeMs, static_cast<int>(*individual)});
    read.individualCount = std::max(read.individualCount, static_cast<int>(*individual));
  }
  // The loop ends on a read error as well as at the end of the input; without this test a
  // recording cut short would pass as complete.
  if (in.bad()) {
    error = "line " + std::to_string(number + 1) + ": cannot be read";
    return false;
  }
  if (read.onsets.empty()) {
    // Names the line where the first row was expected: 1 for an empty file, 2 after a lone header.
    error = "line " + std::to_string(number + 1) + ": " +
            (header ? "no onsets after the header" : "the file is empty") +
            " (expected rows time_ms,individual)";
    return false;
  }
  std::sort(read.onsets.begin(), read.onsets.end(), [](const FieldOnset& a, const FieldOnset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  return true;
}

bool readNeighbours(std::istream& in, std::vector<std::vector<std::int32_t>>& neighbours,
                    std::string& error) {
  // The empty list at index 0 lets individual n sit at index n, and makes the size minus one the
  // highest number named.
  neighbours.assign(1, {});
  std::string line;
  std::int64_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number) + ": ";
    if (number == 1 && line.rfind("individual_a,individual_b", 0) == 0) continue;
    const std::size_t first = line.find(',');
    // For "3,7,0.5" the commas are at 1 and 3, so b is the one character between them. Without a
    // second comma the length computed below is huge, and substr cuts it at the end of the line.
    const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    const auto a = parsePlainDecimal<int>(line.substr(0, first), 1, kMaxFieldIndividuals);
    const auto b = first == std::string::npos
                       ? std::nullopt
                       : parsePlainDecimal<int>(line.substr(first + 1, second - first - 1), 1,
                                                kMaxFieldIndividuals);
    if (!a || !b || *a == *b) {
      error = where + "expected two different individuals a,b from 1 to " +
              std::to_string(kMaxFieldIndividuals) + ", not " + line;
      return false;
    }
    const auto most = static_cast<std::size_t>(std::max(*a, *b));
    if (neighbours.size() <= most) neighbours.resize(most + 1);
    // Entered in both directions; the search keeps a repeated pair, or 2,5 followed by 5,2, from
    // being listed twice.
    for (const auto& [from, to] : {std::pair{*a, *b}, std::pair{*b, *a}}) {
      auto& own = neighbours[static_cast<std::size_t>(from)];
      if (std::find(own.begin(), own.end(), to) == own.end()) own.push_back(to);
    }
  }
  for (auto& own : neighbours) std::sort(own.begin(), own.end());
  if (number == 0) {
    error = "line 1: the file is empty";
    return false;
  }
  return true;
}

}  // namespace zirp
