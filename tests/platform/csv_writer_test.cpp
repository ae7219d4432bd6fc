// The CSV writer: what each formatter writes, rows across block boundaries, and every kind
// of failure reported once with the file's name and the system's reason.
#include "platform/csv_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "scratch_dir.hpp"

namespace zirp {
namespace {

// Binary mode keeps the bytes as they are on disk, so line ends are compared exactly. A file that
// can't be opened reads as an empty string.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes through a fresh writer into a file and returns what arrived.
std::string written(const std::string& name, const std::function<void(CsvWriter&)>& body) {
  const auto path = testing::scratchDir("csv_writer", name) / "out.csv";
  CsvWriter writer;
  EXPECT_TRUE(openCsvFile(writer, path.string()));
  body(writer);
  // Closing comes before reading because rows wait in the writer's buffer until a flush; read
  // earlier, a short file would still be empty.
  EXPECT_TRUE(closeCsv(writer)) << writer.error;
  return readAll(path);
}

struct FormatCase {
  // Serves as both the scratch directory's name and the label of a failure, so each case needs its
  // own, valid as a directory name.
  const char* name;
  std::function<void(CsvWriter&)> body;
  const char* expected;
};

TEST(CsvWriter, FormatsEachKindOfField) {
  const FormatCase cases[] = {
      {"row", [](CsvWriter& w) { csvTimeRow(w, 173, 4); }, "173,4\n"},
      {"negative_row", [](CsvWriter& w) { csvTimeRow(w, -25, 200); }, "-25,200\n"},
      {"extreme_row",
       [](CsvWriter& w) { csvTimeRow(w, std::numeric_limits<std::int64_t>::min(), INT32_MIN); },
       "-9223372036854775808,-2147483648\n"},
      {"beyond_32_bits", [](CsvWriter& w) { csvTimeRow(w, 4294967296LL + 5, 1); },
       "4294967301,1\n"},
      {"integers",
       [](CsvWriter& w) {
         // The largest unsigned 64-bit value would come out as -1 if it passed through a signed
         // type on the way.
         csvInteger(w, std::uint64_t{18446744073709551615ULL});
         csvChar(w, ',');
         csvInteger(w, std::int16_t{-7});
         csvEndRow(w);
       },
       "18446744073709551615,-7\n"},
      {"shortest_reals",
       [](CsvWriter& w) {
         // Reals get the fewest digits that read back as the same double, so 0.1 stays 0.1.
         // Negative zero keeps its sign.
         for (const double v : {0.1, -0.0, 1e-7, 2.5, 1e300, -2.2250738585072014e-308}) {
           csvReal(w, v);
           csvChar(w, ';');
         }
       },
       "0.1;-0;1e-07;2.5;1e+300;-2.2250738585072014e-308;"},
      {"not_finite",
       [](CsvWriter& w) {
         csvReal(w, std::numeric_limits<double>::infinity());
         csvChar(w, ';');
         csvReal(w, std::nan(""));
       },
       "inf;nan"},
      {"fixed",
       [](CsvWriter& w) {
         // 2.5 and -0.125 are exact in binary and lie halfway between two results; the tie goes to
         // the even digit, which gives 2 and -0.12.
         csvFixed(w, 2.5, 0);
         csvChar(w, ';');
         csvFixed(w, -0.125, 2);
         csvChar(w, ';');
         csvFixed(w, 1.0 / 3.0, 17);
         csvChar(w, ';');
         // The value falls back to the shortest form, so the three decimals are not written.
         csvFixed(w, 1e20, 3);  // too wide for the fixed field
       },
       "2;-0.12;0.33333333333333331;1e+20"},
      {"text",
       [](CsvWriter& w) {
         csvText(w, "plain");
         csvChar(w, ',');
         // A comma, a quote or a line break puts the field in quotes, and quotes inside it are
         // doubled. Plain and empty text stay bare.
         csvText(w, "a,b");
         csvChar(w, ',');
         csvText(w, "say \"hi\"");
         csvChar(w, ',');
         csvText(w, "two\nlines");
         csvChar(w, ',');
         csvText(w, "");
       },
       "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\","},
      {"raw", [](CsvWriter& w) { csvRaw(w, "time_ms,individual\n"); }, "time_ms,individual\n"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(written(c.name, c.body), c.expected) << c.name;
}

// Rows of every length across many blocks, against the same rows formatted by snprintf.
TEST(CsvWriter, RowsAcrossBlocksArriveWhole) {
  std::string expected;
  // The longest row needs 20 characters for the time, 11 for the individual, a comma, a line end
  // and the closing null: 34 in all.
  char line[64];
  const std::string got = written("blocks", [&](CsvWriter& w) {
    std::int64_t time = -1000;
    for (int k = 0; k < 300000; ++k) {
      // Steps run from 0 to 976 * 7919, so the times grow from -1000 to 13 digits. The changing
      // row lengths move the place where a block boundary cuts a row.
      time += k % 977 * 7919;
      const int individual = k % 200 + 1;
      csvTimeRow(w, time, individual);
      // Arguments are evaluated before append runs, so snprintf has filled the line by the time it
      // is copied. Its result is the length without the closing null.
      expected.append(
          line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%lld,%d\n",
                                                       static_cast<long long>(time), individual)));
      // The lengths cycle through 0, 1000 and 2000. The text needs no quoting and ends without a
      // line break, so the next row follows it directly.
      if (k % 1000 == 0) csvText(w, std::string(k % 3000, 'x'));  // longer than the room
      if (k % 1000 == 0) expected += std::string(k % 3000, 'x');
    }
  });
  // Guards the test itself: with less output than this, too few block boundaries would be crossed.
  ASSERT_GT(expected.size(), 3 * kCsvBlockBytes);
  // Compared as a plain bool so that a failure prints two sizes and not megabytes of rows.
  EXPECT_TRUE(got == expected) << got.size() << " bytes, expected " << expected.size();
}

TEST(CsvWriter, FullDiskIsReportedWithTheNameAndReasonAndLaterRowsAreDropped) {
  CsvWriter writer;
  // On Linux this device opens normally but fails each write with ENOSPC, so the error can appear
  // only once the buffer is flushed.
  ASSERT_TRUE(openCsvFile(writer, "/dev/full"));
  csvTimeRow(writer, 1, 1);
  EXPECT_FALSE(csvFailed(writer));  // still in the buffer
  EXPECT_FALSE(flushCsv(writer));
  EXPECT_EQ(writer.error, "/dev/full: " + std::string(std::strerror(ENOSPC)));
  for (int k = 0; k < 100000; ++k) csvTimeRow(writer, k, 1);
  EXPECT_FALSE(closeCsv(writer));
  EXPECT_EQ(writer.error, "/dev/full: " + std::string(std::strerror(ENOSPC)));  // the first
  // Counts what the file accepted, not what was formatted, so it stays zero after all these rows.
  EXPECT_EQ(writer.bytesWritten, 0u);
}

TEST(CsvWriter, OpenFailureIsReportedAndEverythingIsDropped) {
  const auto dir = testing::scratchDir("csv_writer", "open");
  // The directory "missing" is never created here, so opening fails with ENOENT.
  const std::string path = (dir / "missing" / "out.csv").string();
  CsvWriter writer;
  EXPECT_FALSE(openCsvFile(writer, path));
  EXPECT_EQ(writer.error, path + ": " + std::strerror(ENOENT));
  csvTimeRow(writer, 1, 1);
  EXPECT_FALSE(closeCsv(writer));
}

TEST(CsvWriter, CloseErrorIsReported) {
  const auto path = testing::scratchDir("csv_writer", "close") / "out.csv";
  CsvWriter writer;
  ASSERT_TRUE(openCsvFile(writer, path.string()));
  csvTimeRow(writer, 1, 1);
  // Flushing first empties the buffer, which leaves the close itself as the only step that can
  // fail below.
  ASSERT_TRUE(flushCsv(writer));
  ::close(writer.fd);  // behind the writer's back: its own close now fails
  EXPECT_FALSE(closeCsv(writer));
  EXPECT_EQ(writer.error, path.string() + ": " + std::strerror(EBADF));
}

TEST(CsvWriter, AttachedDescriptorStaysOpenUnlessAsked) {
  const auto path = testing::scratchDir("csv_writer", "attach") / "out.csv";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  CsvWriter writer;
  // The given name stands in for a path, as a bare descriptor has none. Without a fourth argument
  // the caller keeps ownership, and closeCsv only flushes.
  attachCsvWriter(writer, fd, "standard output");
  csvTimeRow(writer, 5, 6);
  EXPECT_TRUE(closeCsv(writer));
  // This byte lands between the two rows in the final comparison, which also proves that closeCsv
  // had already flushed the first row.
  EXPECT_EQ(::write(fd, "x", 1), 1);  // still open
  // A closed writer can be attached again; true hands it the descriptor to close.
  attachCsvWriter(writer, fd, "standard output", true);
  csvTimeRow(writer, 7, 8);
  EXPECT_TRUE(closeCsv(writer));
  EXPECT_EQ(::write(fd, "x", 1), -1);  // closed by the writer
  EXPECT_EQ(readAll(path), "5,6\nx7,8\n");
}

}  // namespace
}  // namespace zirp
