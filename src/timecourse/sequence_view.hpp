// The time-course view and the one-dimensional automaton (commands S and E): their
// setup dialog and their entry from the main menu.
#pragma once

#include <vector>

#include "dialogs/setting_fields.hpp"
#include "textui/form.hpp"

namespace zirp {

// Mode 0: time course of the whole population (S); mode 1: one-dimensional automaton
// (E). Dialog, then the graphics screen and the run; a cancelled dialog returns at once.
void runSequenceView(int mode);
// The form (the same for both modes); true when confirmed and written back.
bool editSequenceSettings(int mode);

// The settings the form shows, in order.
std::vector<SettingField> sequenceSetupFields();
// The form as it opens, filled from the settings.
Form sequenceSetupForm();
// Writes a confirmed form back into the settings, in field order.
void storeSequenceSetup(const Form& form);

}  // namespace zirp
