// The six population fields shared by the setup dialogs, put into a form and read back.
#include "dialogs/rhythm_fields.hpp"

#include <array>

namespace zirp {

std::span<const SettingField> rhythmFields() {
  static const std::array<SettingField, kRhythmFieldCount> fields{
      choiceSetting("gaussianPeriods"), wholeSetting("meanPeriod"),
      wholeSetting("periodSpread"),     realSetting("phaseSpread", 5, 3),
      realSetting("shiftSpread", 5, 3), choiceSetting("synchronousStart"),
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
