// The setup dialog of the time-course view and the entry of the commands S and E. Both
// commands show the same ten fields; they differ only in the mode handed to the engine.
#include "timecourse/sequence_view.hpp"

#include <vector>

#include "dialogs/rhythm_fields.hpp"
#include "textui/windows.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

std::vector<SettingField> sequenceSetupFields() {
  std::vector<SettingField> fields{
      wholeSetting("individualCount", "Individuenanzahl               ")};
  fields.insert(fields.end(), rhythmFields().begin(), rhythmFields().end());
  fields.push_back(wholeSetting("sequenceTimeStep", "Zeitschritte in ms             "));
  fields.push_back(wholeSetting("traceWidth", "Breite der Anzeige in Pixel    "));
  fields.push_back(
      choiceSetting("singleTraces", "Darstellung                    ", "Summiert", "Einzeln"));
  return fields;
}

Form sequenceSetupForm() {
  Form form{};
  putSettingFields(form, 0, sequenceSetupFields());
  return form;
}

void storeSequenceSetup(const Form& form) {
  storeSettingFields(form, 0, sequenceSetupFields());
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
