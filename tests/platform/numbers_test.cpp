// The number rules: what parses as a whole or real number in a form, what as a real on
// the command line and in files, and the fixed-point formatting that dialogs use to fill
// real fields.
#include "platform/numbers.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zirp {
namespace {

TEST(ParseWholeNumber, Cases) {
  struct Case {
    const char* text;
    bool ok;
    long value;
  } cases[] = {
      {"12", true, 12},
      {"   12", true, 12},
      {"+5", true, 5},
      {"-5", true, -5},
      {"0", true, 0},
      {"007", true, 7},
      {"32768", true, 32768},  // the form's range check refuses it, nothing wraps
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"12 ", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"1 2", false, 0},
      {"--1", false, 0},
      {"x", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    long value = -777;
    EXPECT_EQ(parseWholeNumber(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  long value = 0;
  ASSERT_TRUE(parseWholeNumber("-9223372036854775808", value));
  EXPECT_EQ(value, std::numeric_limits<long>::min());
  EXPECT_FALSE(parseWholeNumber("9223372036854775808", value));
}

// One scanner, two rules: what the forms accept and what the command line and files
// accept, side by side.
TEST(ParseReal, FormAndPlainRules) {
  struct Case {
    const char* text;
    bool form, plain;
    double value;
  } cases[] = {
      {"0.5", true, true, 0.5},
      {"-0.0467", true, true, -0.0467},
      {"0", true, true, 0.0},
      {"-0", true, true, -0.0},
      {"12.25", true, true, 12.25},
      {"1e3", true, true, 1000.0},
      {"1E-2", true, true, 0.01},
      {"5e-07", true, true, 5e-7},
      {"1e+20", true, true, 1e20},
      {"00.5", true, false, 0.5},
      {"016", true, false, 16.0},
      {".5", true, false, 0.5},
      {"5.", true, false, 5.0},
      {"-.5", true, false, -0.5},
      {"+2", true, false, 2.0},
      {"  0.72", true, false, 0.72},
      {"+1.5e+2", true, false, 150.0},
      {"1e-999", true, false, 0.0},  // a form takes what is too small to hold as zero
      {"0,5", false, false, 0},
      {".", false, false, 0},
      {"", false, false, 0},
      {"-", false, false, 0},
      {"1e", false, false, 0},
      {"1e+", false, false, 0},
      {"e5", false, false, 0},
      {"1.5 ", false, false, 0},
      {"1.5x", false, false, 0},
      {"1e999", false, false, 0},
      {"1..2", false, false, 0},
      {"1e2.5", false, false, 0},
      {"inf", false, false, 0},
      {"nan", false, false, 0},
      {"0x10", false, false, 0},
  };
  for (const auto& c : cases) {
    for (const RealRule rule : {RealRule::Form, RealRule::Plain}) {
      const bool ok = rule == RealRule::Form ? c.form : c.plain;
      const char* name = rule == RealRule::Form ? "form" : "plain";
      double value = -777;
      EXPECT_EQ(parseReal(c.text, rule, value), ok) << name << " \"" << c.text << '"';
      EXPECT_EQ(value, ok ? c.value : -777) << name << " " << c.text;
    }
  }
  double value = 0;
  EXPECT_TRUE(parseRealNumber("+2", value));
  EXPECT_TRUE(parsePlainReal("0.5", 0, 0.5, value));
  EXPECT_FALSE(parsePlainReal("0.50001", 0, 0.5, value));
}

// Readings that only a correctly rounded conversion gets right, bit for bit: the page's C
// library must give the desktop's values.
TEST(ParseRealNumber, RoundsCorrectlyAndKeepsSubnormals) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"9007199254740993", 9007199254740992.0},  // a tie: to even
      {"9007199254740995", 9007199254740996.0},
      {"0.1000000000000000055511151231257827", 0.1},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},  // largest subnormal
      {"4.9e-324", 4.9e-324},                                // smallest subnormal
      {"2e-324", 0.0},                                       // below it: zero
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    double value = -777;
    ASSERT_TRUE(parseRealNumber(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// The web page has no floating-point to_chars; its replacement must write the same bytes.
TEST(ShortestReal, WritesWhatToCharsWrites) {
  const auto toChars = [](double x) {
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
  };
  std::vector<double> values{0.0,
                             -0.0,
                             0.1,
                             0.72,
                             -0.0467,
                             2.0308,
                             1e-07,
                             5e-324,
                             1e+22,
                             1e21,
                             123456.0,
                             100000.0,
                             1200000.0,
                             0.0001,
                             0.00012,
                             1e15,
                             1.5e16,
                             9007199254740993.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  // Doubles of every magnitude from their bits, and the short decimals a user types.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double x = 0;
    std::memcpy(&x, &state, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
    values.push_back(static_cast<double>(state % 200001) / 1000.0 - 100.0);
  }
  for (const double x : values) ASSERT_EQ(shortestReal(x), toChars(x)) << std::hexfloat << x;
}

TEST(FormatReal, RoundsHalvesAwayFromZeroAndPadsLeft) {
  // One case a line.
  // clang-format off
  struct Case {
    double value;
    int width, decimals;
    const char* expected;
  } cases[] = {
      {0.72, 4, 2, "0.72"},
      {0.72, 6, 2, "  0.72"},
      {-0.0467, 8, 4, " -0.0467"},
      {2.0308, 8, 4, "  2.0308"},
      {0.125, 5, 2, " 0.13"},
      {-0.125, 6, 2, " -0.13"},
      {2.5, 1, 0, "3"},
      {-2.5, 3, 0, " -3"},
      {0.5, 1, 0, "1"},
      {9.995, 6, 2, "  9.99"},  // the double lies just below the half
      {9.9999, 4, 2, "10.00"},
      {1234.5, 2, 1, "1234.5"},  // wider than asked
      {0.001, 5, 2, " 0.00"},
      {-0.001, 5, 2, " 0.00"},
      {0.0, 4, 2, "0.00"},
      {-0.0, 5, 2, " 0.00"},  // what "-0" typed into a form reads as
      {-0.0, 1, 0, "0"},
      {100.0, 0, 0, "100"},
      {1e20, 1, 0, "100000000000000000000"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(formatReal(c.value, c.width, c.decimals), c.expected)
        << c.value << ":" << c.width << ":" << c.decimals;
  }
}

TEST(FormatReal, WhatItWritesParsesBack) {
  for (const double x : {0.72, -0.8445, 0.8773, 1e-7, 123.456}) {
    double back = 0;
    ASSERT_TRUE(parseRealNumber(formatReal(x, 10, 4), back)) << x;
    EXPECT_NEAR(back, x, 0.00005) << x;
  }
}

}  // namespace
}  // namespace zirp
