// The oscillator setup dialog ("O"): a form over the chirp duration and the curve.
#include "dialogs/oscillator_setup.hpp"

#include <array>

namespace zirp {

// Builds a ten-field form from the settings, lets the user edit it and, once confirmed, writes it
// back. One field list serves both directions, so its order fixes which form slot belongs to which
// setting.
std::span<const SettingField> oscillatorSetupFields() {
  static const std::array<SettingField, 10> fields{
      wholeSetting("chirpDuration"),   realSetting("jumpPhase", 4, 2),
      realSetting("belowJump1", 8, 4), realSetting("belowJump2", 8, 4),
      realSetting("belowJump3", 8, 4), realSetting("belowJump4", 8, 4),
      realSetting("aboveJump1", 8, 4), realSetting("aboveJump2", 8, 4),
      realSetting("aboveJump3", 8, 4), realSetting("aboveJump4", 8, 4),
  };
  return fields;
}

Form oscillatorSetupForm() {
  Form form{};
  putSettingFields(form, 0, oscillatorSetupFields());
  return form;
}

void storeOscillatorSetup(const Form& form) {
  storeSettingFields(form, 0, oscillatorSetupFields());
}

bool oscillatorSetup() {
  Form form = oscillatorSetupForm();
  // A cancelled edit returns before the store, so the settings keep their values.
  if (!editForm(form, 30, 5)) return false;
  storeOscillatorSetup(form);
  return true;
}

}  // namespace zirp
