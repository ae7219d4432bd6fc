// The dialog that edits the chirp duration and the phase-response curve.
#pragma once

#include <span>

#include "dialogs/setting_fields.hpp"
#include "textui/form.hpp"

namespace zirp {

// True when confirmed and written back, false when cancelled.
bool oscillatorSetup();

// Its ten fields, in order.
std::span<const SettingField> oscillatorSetupFields();

// The dialog's two halves, so that each can be checked on its own: the form filled
// from the settings, and the write-back of a confirmed form into the settings.
Form oscillatorSetupForm();
void storeOscillatorSetup(const Form& form);

}  // namespace zirp
