// The six fields every population dialog shows in the same order and with the same
// labels and ranges: distribution, mean and spread of the periods, spread of the start
// phases and of the shifts, synchronous start.
#pragma once

#include <span>

#include "dialogs/setting_fields.hpp"
#include "textui/form.hpp"

namespace zirp {

constexpr int kRhythmFieldCount = 6;

std::span<const SettingField> rhythmFields();

// Fills form[first] to form[first + 5] from the settings.
void putRhythmFields(Form& form, int first);
// Stores what those fields show back into the settings.
void storeRhythmFields(const Form& form, int first);

}  // namespace zirp
