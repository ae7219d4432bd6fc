// The setup dialog shown before every real-time run: population size, period
// distribution, noise, start mode and, in the plane, the neighbourhood.
#pragma once

#include <vector>

#include "dialogs/setting_fields.hpp"
#include "model/run_mode.hpp"
#include "textui/form.hpp"

namespace zirp {

// The dialog's number as the menu's entries pass it: 0 all together, 1 line, 2 plane.
// True when confirmed and written back.
bool realtimeSetupDialog(int dialogMode);

// The settings the form shows for `mode` (a real-time coupling), in order.
std::vector<SettingField> realtimeSetupFields(RunMode mode);
// The form as it opens for `mode`, filled from the settings.
Form realtimeSetupForm(RunMode mode);
// Writes a confirmed form back into the settings; the plane squares the population size.
void storeRealtimeSetup(const Form& form, RunMode mode);

}  // namespace zirp
