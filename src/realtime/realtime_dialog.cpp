// The real-time setup dialog: a form over the population fields of the settings.
#include "realtime/realtime_dialog.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "model/settings.hpp"
#include "platform/cp437.hpp"

namespace zirp {

namespace {

constexpr int kPlaneFieldCount = 8;

FormField wholeField(const char* label, int value, int low, int high) {
  FormField f;
  f.label = toCp437(label);
  f.valueText = std::to_string(value);
  f.kind = WholeNumberField;
  f.intMin = static_cast<std::int16_t>(low);
  f.intMax = static_cast<std::int16_t>(high);
  return f;
}

FormField realField(const char* label, double value) {
  FormField f;
  f.label = toCp437(label);
  f.valueText = formatReal(value, 5, 3);
  f.kind = RealNumberField;
  f.realMin = 0.0;
  f.realMax = 0.5;
  return f;
}

// The first text stands for false, the second for true.
FormField choiceField(const char* label, const char* whenFalse, const char* whenTrue, bool value) {
  FormField f;
  f.label = toCp437(label);
  f.kind = ChoiceField;
  f.choices[0] = toCp437(whenFalse);
  f.choices[1] = toCp437(whenTrue);
  f.choiceNumberText = std::to_string(static_cast<int>(value) + 1);
  f.valueText = f.choices[value ? 1 : 0];
  return f;
}

// The form has validated every text; a parse failure here would be a programmer mistake
// and keeps the old value rather than storing garbage.
long wholeValue(const FormField& f, long old) {
  long value = old;
  return parseWholeNumber(f.valueText, value) ? value : old;
}

double realValue(const FormField& f, double old) {
  double value = old;
  return parseRealNumber(f.valueText, value) ? value : old;
}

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
  form[1] = choiceField("Verteilung der endog. Rhythmen ", "Random", "Gaußsch", s.gaussianPeriods);
  form[2] = wholeField("Mittelwert der Perioden [ms]   ", s.meanPeriod, 1000, 5000);
  form[3] = wholeField("Stabw. der Perioden            ", s.periodSpread, 0, 500);
  form[4] = realField("Stabw. der Phasen              ", s.phaseSpread);
  form[5] = realField("Stabw. der Phasenshifts        ", s.shiftSpread);
  form[6] = choiceField("Synchroner Start?              ", "Nein", "Ja", s.synchronousStart);
  if (isPlane(mode)) {
    form[kPlaneFieldCount - 1] =
        choiceField("Anzahl der Nachbarn            ", "acht", "vier", s.fourNeighbours);
  }
  return form;
}

void storeRealtimeSetup(const Form& form, int mode) {
  SimSettings& s = simSettings();
  s.individualCount = static_cast<std::int16_t>(wholeValue(form[0], s.individualCount));
  s.gaussianPeriods = form[1].valueText == form[1].choices[1];
  s.meanPeriod = static_cast<std::int16_t>(wholeValue(form[2], s.meanPeriod));
  s.periodSpread = static_cast<std::int16_t>(wholeValue(form[3], s.periodSpread));
  s.phaseSpread = realValue(form[4], s.phaseSpread);
  s.shiftSpread = realValue(form[5], s.shiftSpread);
  s.synchronousStart = form[6].valueText == form[6].choices[1];
  if (isPlane(mode)) {
    s.fourNeighbours = form[7].valueText == form[7].choices[1];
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
