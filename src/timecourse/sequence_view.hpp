// The time-course view and the one-dimensional automaton (commands S and E): their
// setup dialog, their entry from the main menu, and the run's steps on screen.
#pragma once

#include <vector>

#include "dialogs/setting_fields.hpp"
#include "model/run_mode.hpp"
#include "textui/form.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

// Mode 0: time course of the whole population (S); mode 1: one-dimensional automaton
// (E), as the menu passes them. Dialog, then the graphics screen and the run; a
// cancelled dialog returns at once.
void runSequenceView(int mode);
// The form (the same for both modes); true when confirmed and written back.
bool editSequenceSettings(int mode);

// The settings the form shows, in order.
std::vector<SettingField> sequenceSetupFields();
// The form as it opens, filled from the settings.
Form sequenceSetupForm();
// Writes a confirmed form back into the settings, in field order.
void storeSequenceSetup(const Form& form);

// Starts the run and draws its first page.
void startSequenceScreen(SequenceRun& run, RunMode mode);
// One step on screen: the replay and the engine's refill, one key, the column (with the wait of a
// full page), the pace, the display time. False when the step's key was Esc.
bool timeCourseStep(SequenceRun& run);
// The whole run of SequenceAll or SequenceLine, until Esc; the graphics screen is open.
void runTimeCourse(RunMode mode);

}  // namespace zirp
