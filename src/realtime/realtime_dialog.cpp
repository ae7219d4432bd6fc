// The real-time setup dialog: a form over the population fields of the settings.
#include "realtime/realtime_dialog.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/rhythm_fields.hpp"
#include "model/settings.hpp"

namespace zirp {

namespace {

bool isPlane(int mode) {
  return mode == 2 || mode == 3;
}

}  // namespace

int wholeSquareRoot(int n) {
  int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
  // Guards the truncation against a root that comes out just below a whole number.
  while (side * side > n) --side;
  while ((side + 1) * (side + 1) <= n) ++side;
  return side;
}

std::vector<SettingField> realtimeSetupFields(int mode) {
  std::vector<SettingField> fields{
      wholeSetting("individualCount", "Individuenanzahl               ")};
  fields.insert(fields.end(), rhythmFields().begin(), rhythmFields().end());
  if (isPlane(mode)) {
    fields.push_back(
        choiceSetting("fourNeighbours", "Anzahl der Nachbarn            ", "acht", "vier"));
  }
  return fields;
}

Form realtimeSetupForm(int mode) {
  Form form{};
  putSettingFields(form, 0, realtimeSetupFields(mode));
  return form;
}

void storeRealtimeSetup(const Form& form, int mode) {
  storeSettingFields(form, 0, realtimeSetupFields(mode));
  if (isPlane(mode)) {
    SimSettings& s = simSettings();
    const int side = wholeSquareRoot(s.individualCount);
    s.individualCount = static_cast<std::int16_t>(side * side);
  }
}

bool realtimeSetupDialog(int mode) {
  Form form = realtimeSetupForm(mode);
  if (!editForm(form, 30, 5)) return false;
  storeRealtimeSetup(form, mode);
  return true;
}

}  // namespace zirp
