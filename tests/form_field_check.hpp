// The checks of a dialog's form against a table of the fields it must have: label, kind,
// range or choices, and the opening value where the table gives one.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "textui/form.hpp"

namespace zirp {

struct ExpectedField {
  const char* label;
  std::uint8_t kind;
  double low, high;  // whole: intMin..intMax, real: realMin..realMax
  const char* choices[2];
  const char* value = nullptr;  // the opening text; not checked when null
};

// Holds form[0..] to `fields` in order; a choice also shows its number beside the value.
inline void expectFields(const Form& form, std::span<const ExpectedField> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ExpectedField& want = fields[i];
    const FormField& f = form[i];
    EXPECT_EQ(f.label, want.label) << i;
    EXPECT_EQ(f.kind, want.kind) << i;
    if (want.value != nullptr) {
      EXPECT_EQ(f.valueText, want.value) << i;
    }
    if (want.kind == WholeNumberField) {
      EXPECT_EQ(f.intMin, want.low) << i;
      EXPECT_EQ(f.intMax, want.high) << i;
    } else if (want.kind == RealNumberField) {
      EXPECT_EQ(f.realMin, want.low) << i;
      EXPECT_EQ(f.realMax, want.high) << i;
    } else {
      EXPECT_EQ(f.choices[0], want.choices[0]) << i;
      EXPECT_EQ(f.choices[1], want.choices[1]) << i;
      EXPECT_TRUE(f.choices[2].empty()) << i;
      if (want.value != nullptr) {
        EXPECT_EQ(f.choiceNumberText, f.valueText == f.choices[1] ? "2" : "1") << i;
      }
    }
  }
}

}  // namespace zirp
