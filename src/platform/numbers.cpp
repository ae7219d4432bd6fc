// The one scanner of real numbers and the forms' whole numbers, and the fixed-point
// formatting the dialogs show reals in.
#include "platform/numbers.hpp"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace zirp {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

bool parseWholeNumber(std::string_view text, long& value) {
  std::size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Accumulate toward the negative side so that the most negative long still fits;
  // a number beyond long is invalid rather than wrapped.
  long result = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return false;
    const int digit = text[i] - '0';
    if (result < (std::numeric_limits<long>::min() + digit) / 10) return false;
    result = result * 10 - digit;
  }
  if (!negative) {
    if (result == std::numeric_limits<long>::min()) return false;
    result = -result;
  }
  value = result;
  return true;
}

bool parseReal(std::string_view text, RealRule rule, double& value) {
  const bool plain = rule == RealRule::Plain;
  std::size_t i = plain ? 0 : skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || (!plain && text[i] == '+'))) {
    negative = text[i++] == '-';
  }
  std::string whole, fraction;
  while (i < text.size() && isDigit(text[i])) whole.push_back(text[i++]);
  bool point = false;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && isDigit(text[i])) fraction.push_back(text[i++]);
  }
  if (whole.empty() && fraction.empty()) return false;
  if (plain &&
      (whole.empty() || (whole.size() > 1 && whole[0] == '0') || (point && fraction.empty()))) {
    return false;
  }
  std::string exponent;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent.push_back(text[i++]);
    const std::size_t digitsStart = i;
    while (i < text.size() && isDigit(text[i])) exponent.push_back(text[i++]);
    if (i == digitsStart) return false;
  }
  if (i != text.size()) return false;

  // A canonical text, both sides of the point and no plus sign, for the C library's
  // correctly rounded reading: the same on every platform, also in the web page, whose
  // library has no floating-point from_chars.
  std::string canonical = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
  if (!exponent.empty()) {
    canonical += "e";
    canonical += exponent[0] == '+' ? exponent.substr(1) : exponent;
  }
  errno = 0;
  char* end = nullptr;
  double magnitude = std::strtod(canonical.c_str(), &end);
  if (end != canonical.c_str() + canonical.size()) return false;
  // A subnormal result is a value like any other; only zero and infinity are out of range.
  if (errno == ERANGE && (magnitude == 0.0 || std::isinf(magnitude))) {
    // In a form, too small to hold is zero; too large to hold lies outside every range.
    if (plain || exponent.empty() || exponent[0] != '-') return false;
    magnitude = 0.0;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

bool parseRealNumber(std::string_view text, double& value) {
  return parseReal(text, RealRule::Form, value);
}

bool parsePlainReal(std::string_view text, double low, double high, double& value) {
  double parsed = 0;
  if (!parseReal(text, RealRule::Plain, parsed) || !(low <= parsed && parsed <= high)) return false;
  value = parsed;
  return true;
}

std::string shortestReal(double x) {
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  const std::string sign = std::signbit(x) ? "-" : "";
  const double magnitude = std::fabs(x);
  if (magnitude == 0) return sign + "0";
  // The fewest significant digits that read back as x; with that many, printf's correctly
  // rounded digits are the nearest, which is the one to_chars picks among equally short.
  char text[40];
  int precision = 1;
  for (; precision < 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    if (std::strtod(text, nullptr) == magnitude) break;
  }
  std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
  std::string digits;
  const char* c = text;
  for (; *c != 'e'; ++c) {
    if (*c != '.') digits += *c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(c + 1);
  const int count = static_cast<int>(digits.size());

  // Both of printf's styles with these digits; the shorter is taken, fixed on a tie.
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  std::string scientific(1, digits[0]);
  if (count > 1) scientific.append(".").append(digits, 1);
  scientific += exponentText;
  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number in fixed style shows its exact value, as printf does, not zeros.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    fixed = whole;
  } else if (exponent >= 0) {
    const auto point = static_cast<std::size_t>(exponent) + 1;
    fixed.append(digits, 0, point).append(".").append(digits, point);
  } else {
    fixed.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::string plainRealRule(double low, double high) {
  return "takes a number from " + shortestReal(low) + " to " + shortestReal(high) +
         " in decimal digits (0.05, 5e-2), without leading zeros";
}

std::string formatReal(double value, int width, int decimals) {
  assert(decimals >= 0 && decimals < 1000);
  // printf gives the exact decimal expansion but breaks exact ties to even; rounding
  // the exact digits ourselves gives halves away from zero.
  const double magnitude = std::fabs(value);  // -0.0 too: its digits carry no sign
  constexpr int kExactDigits = 1100;          // enough for every digit of any double
  std::vector<char> buffer(kExactDigits + 400);
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", kExactDigits, magnitude);
  std::string exact(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t point = exact.find('.');
  if (point == std::string::npos) {  // inf or nan
    std::string text = (value < 0 ? "-" : "") + exact;
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
  }
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
  const bool roundUp = exact[point + 1 + decimals] >= '5';
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits.insert(0, 1, '1');
    } else {
      ++digits[i];
    }
  }
  const std::size_t wholeLength = digits.size() - decimals;
  std::string text = digits.substr(0, wholeLength);
  if (decimals > 0) {
    text += '.';
    text.append(digits, wholeLength, std::string::npos);
  }
  // A value that rounds to zero shows without a sign.
  const bool allZero = digits.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !allZero) text.insert(0, 1, '-');
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace zirp
