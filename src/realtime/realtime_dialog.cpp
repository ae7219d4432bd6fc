// The real-time setup dialog: a form over the population fields of the settings.
#include "realtime/realtime_dialog.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "model/rhythm_fields.hpp"
#include "model/settings.hpp"
#include "textui/form_fields.hpp"

namespace zirp {

namespace {

constexpr int kPlaneFieldCount = 8;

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

Form realtimeSetupForm(int mode) {
  const SimSettings& s = simSettings();
  Form form{};
  form[0] = wholeField("Individuenanzahl               ", s.individualCount, 1, 200);
  putRhythmFields(form, 1);
  if (isPlane(mode)) {
    form[kPlaneFieldCount - 1] =
        choiceField("Anzahl der Nachbarn            ", "acht", "vier", s.fourNeighbours);
  }
  return form;
}

void storeRealtimeSetup(const Form& form, int mode) {
  SimSettings& s = simSettings();
  s.individualCount = static_cast<std::int16_t>(wholeValue(form[0], s.individualCount));
  storeRhythmFields(form, 1);
  if (isPlane(mode)) {
    s.fourNeighbours = secondChoice(form[7]);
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
