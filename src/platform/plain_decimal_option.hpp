// Numeric command-line options read by parsePlainDecimal alone. Add one with
// `zirp::addPlainDecimalOption(app, "--name", target, low, high, "description")`. Apart
// from plain_decimal.hpp so that code which only reads numbers needs no CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <type_traits>

#include "platform/plain_decimal.hpp"

namespace zirp {

// The CLI11 validator for an option read by parsePlainDecimal; CLI11 reports a refusal as
// "--name: takes a whole number from LOW to HIGH, ...".
template <std::integral Number>
CLI::Validator plainDecimal(Number low, Number high) {
  return CLI::Validator(
      [low, high](std::string& text) {
        return parsePlainDecimal<Number>(text, low, high) ? std::string()
                                                          : plainDecimalRule(low, high);
      },
      "");
}

// An option whose text is read by parsePlainDecimal alone: CLI11 checks it with the
// validator above and hands the text over, and the number stored in `target` (a Number or
// an optional one) is the one the validator read.
template <std::integral Number, class Target>
CLI::Option* addPlainDecimalOption(CLI::App& app, const std::string& name, Target& target,
                                   Number low, Number high, const std::string& description) {
  return app
      .add_option_function<std::string>(
          name,
          [&target, name, low, high](const std::string& text) {
            const std::optional<Number> value = parsePlainDecimal<Number>(text, low, high);
            if (!value) throw CLI::ValidationError(name, plainDecimalRule(low, high));
            target = *value;
          },
          description)
      ->check(plainDecimal(low, high))
      ->type_name(std::is_signed_v<Number> ? "INT" : "UINT");
}

}  // namespace zirp
