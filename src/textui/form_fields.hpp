// Building the fields of a settings dialog from values, and reading the values back.
// Every setup dialog fills its form the same way: whole numbers in plain decimal, reals
// in fixed point, yes/no settings as a choice of two texts.
#pragma once

#include "textui/form.hpp"

namespace zirp {

// `label` and the choice texts are UTF-8; the field holds them in code page 437.
FormField wholeField(const char* label, int value, int low, int high);
// The value with `decimals` digits, right-aligned in `width`.
FormField realField(const char* label, double value, int width, int decimals, double low,
                    double high);
// The first text stands for false, the second for true.
FormField choiceField(const char* label, const char* whenFalse, const char* whenTrue, bool value);

// The form has validated every text; a parse failure here would be a programmer mistake
// and keeps the old value rather than storing garbage.
long wholeValue(const FormField& field, long old);
double realValue(const FormField& field, double old);
// True when the second choice (the one for true) is shown.
bool secondChoice(const FormField& field);

}  // namespace zirp
