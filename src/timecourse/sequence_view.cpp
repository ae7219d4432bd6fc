// The setup dialog of the time-course view, the entry of the commands S and E, and the
// run's steps on screen: the only place where the strip chart reads a key per step or
// waits on a full page. Both commands show the same ten fields; they differ only in the
// mode handed to the engine.
#include "timecourse/sequence_view.hpp"

#include <vector>

#include "dialogs/rhythm_fields.hpp"
#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/activity.hpp"
#include "platform/keyboard.hpp"
#include "platform/pace.hpp"
#include "textui/windows.hpp"
#include "timecourse/sequence_display.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

std::vector<SettingField> sequenceSetupFields() {
  std::vector<SettingField> fields{wholeSetting("individualCount")};
  fields.insert(fields.end(), rhythmFields().begin(), rhythmFields().end());
  fields.push_back(wholeSetting("sequenceTimeStep"));
  fields.push_back(wholeSetting("traceWidth"));
  fields.push_back(choiceSetting("singleTraces"));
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

namespace {

bool drawColumn(const Population& displayState) {
  return simSettings().singleTraces ? drawSingleColumn(displayState)
                                    : drawSummedColumn(displayState);
}

}  // namespace

void startSequenceScreen(SequenceRun& run, RunMode mode) {
  startTimeCourse(run, mode);
  drawSequenceFrame();
}

bool timeCourseStep(SequenceRun& run) {
  replaySequenceEvents(run);
  refillOnsets(run.chorus);
  int stepKey = -1;
  if (keyPressed()) stepKey = readKey();
  if (!drawColumn(run.displayState)) {
    setActivity(Activity::PageFull);
    stepKey = readKey();
    setActivity(Activity::View);
    if (stepKey != key::Esc) {
      drawSequenceFrame();
      drawColumn(run.displayState);
    }
  }
  const std::int16_t step = simSettings().sequenceTimeStep;
  if (stepKey != key::Esc) paceSimulatedStep(step);
  run.displayTime = wrappingAdd(run.displayTime, step);
  return stepKey != key::Esc;
}

void runTimeCourse(RunMode mode) {
  SequenceRun run;
  setActivity(Activity::View);
  try {
    startSequenceScreen(run, mode);
    startLiveSynchrony(liveSynchrony(), run.chorus.count, 0);
    while (timeCourseStep(run)) {
    }
  } catch (...) {
    stopLiveSynchrony(liveSynchrony());
    finishTimeCourse(run);
    throw;
  }
  stopLiveSynchrony(liveSynchrony());
  finishTimeCourse(run);
}

void runSequenceView(int mode) {
  if (!editSequenceSettings(mode)) return;
  startGraphics();
  runTimeCourse(mode == 0 ? SequenceAll : SequenceLine);
}

}  // namespace zirp
