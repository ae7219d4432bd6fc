// Every real number any program reads goes through one scanner, under one of two rules:
//
// - the forms' rule, which the dialogs check typed texts against: leading blanks, then an
//   optional sign (+ or -), digits with an optional decimal point (digits may be missing
//   on one side of it, leading zeros are fine), an optional exponent (E or e, an
//   optional sign, digits); nothing after it, not even a blank;
// - the plain rule, for the command line and for files: an optional '-', the whole part
//   in decimal digits without leading zeros ("0" itself is fine), optionally a point and
//   one or more digits, optionally an exponent (e or E, an optional sign, digits);
//   nothing before or after it. "0.05", "-1.5", "5e-07" and "1e+20" are plain; "00.5",
//   ".5", "1.", "+1", " 1", "0,5", "inf" and "nan" are not.
//
// Whole numbers of the forms are read here too; whole numbers of the command line follow
// platform/plain_decimal.hpp (the plain rule without point and exponent).
#pragma once

#include <string>
#include <string_view>

namespace zirp {

enum class RealRule { Form, Plain };

// `text` as a finite real under `rule`; false for anything else (also for a value too
// large for a double; one too small to hold is 0 in a form and refused in plain text).
bool parseReal(std::string_view text, RealRule rule, double& value);

// The forms' rules: leading blanks skipped, nothing allowed after the number.
bool parseWholeNumber(std::string_view text, long& value);
bool parseRealNumber(std::string_view text, double& value);

// The plain rule, within [low, high] (both included).
bool parsePlainReal(std::string_view text, double low, double high, double& value);
// The one line a refused plain real gets, after the option's or setting's name.
std::string plainRealRule(double low, double high);

// The shortest text that reads back as `x`, exactly as std::to_chars(first, last, x)
// writes it ("0.1", "1e-07", "1e+22", "123456"), for platforms whose library lacks it.
std::string shortestReal(double x);

// Fixed point with `decimals` digits after the point, halves away from zero, padded left
// with blanks to `width` (a longer text is returned whole).
std::string formatReal(double value, int width, int decimals);

}  // namespace zirp
