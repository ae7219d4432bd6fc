// The six population fields shared by the setup dialogs, put into a form and read back.
#include "dialogs/rhythm_fields.hpp"

#include <array>

namespace zirp {

std::span<const SettingField> rhythmFields() {
  static const std::array<SettingField, kRhythmFieldCount> fields{
      choiceSetting("gaussianPeriods", "Verteilung der endog. Rhythmen ", "Random", "Gaußsch"),
      wholeSetting("meanPeriod", "Mittelwert der Perioden [ms]   "),
      wholeSetting("periodSpread", "Stabw. der Perioden            "),
      realSetting("phaseSpread", "Stabw. der Phasen              ", 5, 3),
      realSetting("shiftSpread", "Stabw. der Phasenshifts        ", 5, 3),
      choiceSetting("synchronousStart", "Synchroner Start?              ", "Nein", "Ja"),
  };
  return fields;
}

void putRhythmFields(Form& form, int first) {
  putSettingFields(form, first, rhythmFields());
}

void storeRhythmFields(const Form& form, int first) {
  storeSettingFields(form, first, rhythmFields());
}

}  // namespace zirp
