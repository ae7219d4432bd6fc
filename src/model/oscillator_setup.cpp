// The oscillator setup dialog ("O"): a form over the chirp duration and the curve.
#include "model/oscillator_setup.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "model/settings.hpp"
#include "platform/cp437.hpp"
#include "textui/form.hpp"
#include "textui/form_fields.hpp"

namespace zirp {

namespace {

// Fills a ten-field form from the settings record, lets the user edit it, and writes the fields
// back once the edit is confirmed. Field positions are the contract between filling and storing: 0
// is the duration, 1 the jump phase, 2 to 5 the curve below the jump and 6 to 9 the curve above
// it. A field that moves on one side must move on the other too.
constexpr int kCoefficientCount = 4;

}  // namespace

Form oscillatorSetupForm() {
  const SimSettings& s = simSettings();
  static const std::array<const char*, kCoefficientCount> belowLabels{
      "1. Parameter Funktion<Sprung ", "2. Parameter Funktion<Sprung ",
      "3. Parameter Funktion<Sprung ", "4. Parameter Funktion<Sprung "};
  static const std::array<const char*, kCoefficientCount> aboveLabels{
      "1. Parameter Funktion>Sprung ", "2. Parameter Funktion>Sprung ",
      "3. Parameter Funktion>Sprung ", "4. Parameter Funktion>Sprung "};

  Form form{};
  form[0].label = toCp437("Dauer des Chirps [1..1000 ms] ");
  form[0].valueText = std::to_string(s.chirpDuration);
  form[0].kind = WholeNumberField;
  form[0].intMin = 1;
  form[0].intMax = 1000;
  form[1] = realField("Phase d Sprungstelle [0,1]    ", s.jumpPhase, 4, 2, 0, 1);
  for (int k = 0; k < kCoefficientCount; ++k) {
    form[2 + k] = realField(belowLabels[k], s.belowJump[k], 8, 4, -100, 100);
    form[6 + k] = realField(aboveLabels[k], s.aboveJump[k], 8, 4, -100, 100);
  }
  return form;
}

void storeOscillatorSetup(const Form& form) {
  SimSettings& s = simSettings();
  long duration = s.chirpDuration;
  // The record changes only when the text parses. The cast to 16 bits loses nothing within the
  // field's limits, 1 to 1000.
  if (parseWholeNumber(form[0].valueText, duration)) {
    s.chirpDuration = static_cast<std::uint16_t>(duration);
  }
  s.jumpPhase = realValue(form[1], s.jumpPhase);
  for (int k = 0; k < kCoefficientCount; ++k) {
    s.belowJump[k] = realValue(form[2 + k], s.belowJump[k]);
  }
  for (int k = 0; k < kCoefficientCount; ++k) {
    s.aboveJump[k] = realValue(form[6 + k], s.aboveJump[k]);
  }
}

bool oscillatorSetup() {
  Form form = oscillatorSetupForm();
  // The form holds copies, so leaving here on a cancel keeps the record as it was.
  if (!editForm(form, 30, 5)) return false;
  storeOscillatorSetup(form);
  return true;
}

}  // namespace zirp
