// The six population fields shared by the setup dialogs, put into a form and read back.
#include "model/rhythm_fields.hpp"

#include <cstdint>

#include "model/settings.hpp"
#include "textui/form_fields.hpp"

namespace zirp {

// Copies six settings into consecutive fields of the caller's form, starting at index first, and
// later copies them back from the same positions. A field is known only by its offset, so both
// directions need the same first and the same order: with first = 2 the mean period sits in
// form[3]. The form must have room up to index first + 5.
void putRhythmFields(Form& form, int first) {
  const SimSettings& s = simSettings();
  auto at = [&](int k) -> FormField& { return form[static_cast<std::size_t>(first + k)]; };
  at(0) = choiceField("Verteilung der endog. Rhythmen ", "Random", "Gaußsch", s.gaussianPeriods);
  at(1) = wholeField("Mittelwert der Perioden [ms]   ", s.meanPeriod, 1000, 5000);
  at(2) = wholeField("Stabw. der Perioden            ", s.periodSpread, 0, 500);
  at(3) = realField("Stabw. der Phasen              ", s.phaseSpread, 5, 3, 0.0, 0.5);
  at(4) = realField("Stabw. der Phasenshifts        ", s.shiftSpread, 5, 3, 0.0, 0.5);
  at(5) = choiceField("Synchroner Start?              ", "Nein", "Ja", s.synchronousStart);
}

void storeRhythmFields(const Form& form, int first) {
  SimSettings& s = simSettings();
  auto at = [&](int k) -> const FormField& { return form[static_cast<std::size_t>(first + k)]; };
  s.gaussianPeriods = secondChoice(at(0));
  // The casts to 16 bits lose nothing within the limits set above, 1000 to 5000 here and 0 to 500
  // for the spread.
  s.meanPeriod = static_cast<std::int16_t>(wholeValue(at(1), s.meanPeriod));
  s.periodSpread = static_cast<std::int16_t>(wholeValue(at(2), s.periodSpread));
  s.phaseSpread = realValue(at(3), s.phaseSpread);
  s.shiftSpread = realValue(at(4), s.shiftSpread);
  s.synchronousStart = secondChoice(at(5));
}

}  // namespace zirp
