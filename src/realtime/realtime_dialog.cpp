// The real-time setup dialog: a form over the population fields of the settings.
#include "realtime/realtime_dialog.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/rhythm_fields.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"

namespace zirp {

namespace {

// The dialog's number as the menu's entries pass it: 0 all together, 1 line, 2 plane.
RunMode dialogRunMode(int dialogMode) {
  return static_cast<RunMode>(dialogMode);
}

}  // namespace

std::vector<SettingField> realtimeSetupFields(RunMode mode) {
  std::vector<SettingField> fields{wholeSetting("individualCount")};
  fields.insert(fields.end(), rhythmFields().begin(), rhythmFields().end());
  if (isPlaneMode(mode)) {
    fields.push_back(choiceSetting("fourNeighbours"));
  }
  return fields;
}

Form realtimeSetupForm(RunMode mode) {
  Form form{};
  putSettingFields(form, 0, realtimeSetupFields(mode));
  return form;
}

void storeRealtimeSetup(const Form& form, RunMode mode) {
  storeSettingFields(form, 0, realtimeSetupFields(mode));
  if (isPlaneMode(mode)) {
    SimSettings& s = simSettings();
    const int side = wholeSquareRoot(s.individualCount);
    s.individualCount = static_cast<std::int16_t>(side * side);
  }
}

bool realtimeSetupDialog(int dialogMode) {
  const RunMode mode = dialogRunMode(dialogMode);
  Form form = realtimeSetupForm(mode);
  if (!editForm(form, 30, 5)) return false;
  storeRealtimeSetup(form, mode);
  return true;
}

}  // namespace zirp
