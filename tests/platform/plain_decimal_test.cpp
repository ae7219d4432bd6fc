// The command line's one reading of numbers: plain decimal within a range, nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/plain_decimal_option.hpp"

namespace zirp {
namespace {

// The tests check one number reader at three levels: parsePlainDecimal by itself, the validator
// that turns a refusal into a message, and the command line option that stores the result. The
// tables pair a text with the number expected, or with nothing where the text must be refused. A
// number has just one accepted spelling, so signs without need, leading zeros, blanks and other
// bases are refused even when the value would lie in the range.
struct UnsignedCase {
  const char* text;
  std::optional<std::uint64_t> value;
};

TEST(PlainDecimal, SeedRangeReadsOnlyCanonicalDecimal) {
  const UnsignedCase cases[] = {
      {"0", 0},
      {"8", 8},
      {"1234567890", 1234567890},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // one past the top: refused, not saturated
      {"99999999999999999999999", std::nullopt},
      {"010", std::nullopt},  // would be octal 8 elsewhere
      {"00", std::nullopt},
      {"0x10", std::nullopt},
      {"0b1", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\n", std::nullopt},
      {"1e3", std::nullopt},
      {"1.0", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const UnsignedCase& c : cases) {
    EXPECT_EQ(parsePlainDecimal<std::uint64_t>(c.text, 0, UINT64_MAX), c.value) << c.text;
  }
}

struct SignedCase {
  const char* text;
  std::optional<int> value;
};

TEST(PlainDecimal, RangeBoundsAndSign) {
  // Both ends belong to the range: -5 and 7 are read, -6 and 8 refused. The rule on leading zeros
  // also holds behind a minus sign, so -05 is refused although -5 is not.
  const SignedCase cases[] = {
      {"-5", -5},
      {"-6", std::nullopt},
      {"7", 7},
      {"8", std::nullopt},
      {"0", 0},
      {"-0", std::nullopt},
      {"--1", std::nullopt},
      {"-", std::nullopt},
      {"-05", std::nullopt},
  };
  for (const SignedCase& c : cases) {
    EXPECT_EQ(parsePlainDecimal<int>(c.text, -5, 7), c.value) << c.text;
  }
  // The lowest value has no positive counterpart in the type, so a reader that collects the digits
  // first and negates afterwards would overflow here.
  EXPECT_EQ(parsePlainDecimal<std::int64_t>("-9223372036854775808", INT64_MIN, INT64_MAX),
            INT64_MIN);
  EXPECT_EQ(parsePlainDecimal<std::int64_t>("9223372036854775808", 0, INT64_MAX), std::nullopt);
  // One past the top of 16 bits must be refused; wrapped, it would turn into -32768.
  EXPECT_EQ(parsePlainDecimal<std::int16_t>("32768", 0, INT16_MAX), std::nullopt);
}

TEST(PlainDecimal, ValidatorRefusesWithTheRange) {
  CLI::Validator validator = plainDecimal<std::int64_t>(0, 1000);
  std::string good = "1000";
  // A CLI11 validator answers with an empty string when it accepts and with the message otherwise.
  EXPECT_EQ(validator(good), "");
  std::string octal = "010";
  EXPECT_EQ(validator(octal),
            "takes a whole number from 0 to 1000, in decimal digits without leading zeros");
}

// The option stores the number the validator read; CLI11's own reading (bases,
// saturation) never sees the text, and a refused text leaves the target as it was.
TEST(PlainDecimal, OptionHoldsTheNumberTheValidatorRead) {
  struct OptionCase {
    const char* text;
    bool accepted;
    std::uint64_t seed;
  };
  // For a refused text the seed column holds 7, the value set before parsing. The third case is 2
  // to the power 63, which no signed 64-bit number can hold.
  const OptionCase cases[] = {
      {"0", true, 0},
      {"18446744073709551615", true, UINT64_MAX},
      {"9223372036854775808", true, 9223372036854775808ull},
      {"010", false, 7},
      {"0x10", false, 7},
      {"18446744073709551616", false, 7},
  };
  for (const OptionCase& c : cases) {
    CLI::App app;
    // No accepted case yields 7, so the final comparison tells a stored number from an untouched
    // one.
    std::optional<std::uint64_t> seed = 7;
    addPlainDecimalOption<std::uint64_t>(app, "--seed", seed, 0, UINT64_MAX, "seed");
    // The first entry is the program name, which CLI11 skips, so the count passed on is 3.
    const char* argv[] = {"test", "--seed", c.text};
    if (c.accepted) {
      ASSERT_NO_THROW(app.parse(3, argv)) << c.text;
    } else {
      // The type of the exception matters: a ValidationError shows that the validator turned the
      // text away, where a failed conversion would throw another type.
      EXPECT_THROW(app.parse(3, argv), CLI::ValidationError) << c.text;
    }
    EXPECT_EQ(seed, c.seed) << c.text;
  }
}

}  // namespace
}  // namespace zirp
