// The oscillator setup dialog ("O"): a form over the chirp duration and the curve.
#include "dialogs/oscillator_setup.hpp"

#include <array>

namespace zirp {

std::span<const SettingField> oscillatorSetupFields() {
  static const std::array<SettingField, 10> fields{
      wholeSetting("chirpDuration", "Dauer des Chirps [1..1000 ms] "),
      realSetting("jumpPhase", "Phase d Sprungstelle [0,1]    ", 4, 2),
      realSetting("belowJump1", "1. Parameter Funktion<Sprung ", 8, 4),
      realSetting("belowJump2", "2. Parameter Funktion<Sprung ", 8, 4),
      realSetting("belowJump3", "3. Parameter Funktion<Sprung ", 8, 4),
      realSetting("belowJump4", "4. Parameter Funktion<Sprung ", 8, 4),
      realSetting("aboveJump1", "1. Parameter Funktion>Sprung ", 8, 4),
      realSetting("aboveJump2", "2. Parameter Funktion>Sprung ", 8, 4),
      realSetting("aboveJump3", "3. Parameter Funktion>Sprung ", 8, 4),
      realSetting("aboveJump4", "4. Parameter Funktion>Sprung ", 8, 4),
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
  if (!editForm(form, 30, 5)) return false;
  storeOscillatorSetup(form);
  return true;
}

}  // namespace zirp
