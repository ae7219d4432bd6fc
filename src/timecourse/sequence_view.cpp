// The setup dialog of the time-course view and the entry of the commands S and E. Both
// commands show the same ten fields; they differ only in the mode handed to the engine.
#include "timecourse/sequence_view.hpp"

#include <cstdint>

#include "model/rhythm_fields.hpp"
#include "model/settings.hpp"
#include "textui/form_fields.hpp"
#include "textui/windows.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

Form sequenceSetupForm() {
  const SimSettings& s = simSettings();
  Form form{};
  form[0] = wholeField("Individuenanzahl               ", s.individualCount, 1, 200);
  putRhythmFields(form, 1);
  form[7] = wholeField("Zeitschritte in ms             ", s.sequenceTimeStep, 1, 500);
  form[8] = wholeField("Breite der Anzeige in Pixel    ", s.traceWidth, 1, 50);
  form[9] = choiceField("Darstellung                    ", "Summiert", "Einzeln", s.singleTraces);
  return form;
}

void storeSequenceSetup(const Form& form) {
  SimSettings& s = simSettings();
  s.individualCount = static_cast<std::int16_t>(wholeValue(form[0], s.individualCount));
  storeRhythmFields(form, 1);
  s.sequenceTimeStep = static_cast<std::int16_t>(wholeValue(form[7], s.sequenceTimeStep));
  s.traceWidth = static_cast<std::int16_t>(wholeValue(form[8], s.traceWidth));
  s.singleTraces = secondChoice(form[9]);
}

bool editSequenceSettings(int /*mode: both commands show the same form*/) {
  Form form = sequenceSetupForm();
  if (!editForm(form, 30, 5)) return false;
  storeSequenceSetup(form);
  return true;
}

void runSequenceView(int mode) {
  if (!editSequenceSettings(mode)) return;
  startGraphics();
  runTimeCourse(mode);
}

}  // namespace zirp
