// The setup dialog shown before every real-time run: population size, period
// distribution, noise, start mode and, in the plane, the neighbourhood.
#pragma once

#include <vector>

#include "dialogs/setting_fields.hpp"
#include "textui/form.hpp"

namespace zirp {

// Mode 0 all together, 1 line, 2 or 3 plane. True when confirmed and written back.
bool realtimeSetupDialog(int mode);

// The settings the form shows for `mode`, in order.
std::vector<SettingField> realtimeSetupFields(int mode);
// The form as it opens for `mode`, filled from the settings.
Form realtimeSetupForm(int mode);
// Writes a confirmed form back into the settings; the plane squares the population size.
void storeRealtimeSetup(const Form& form, int mode);
// Whole part of the square root of n >= 0: the side of the plane's grid.
int wholeSquareRoot(int n);

}  // namespace zirp
