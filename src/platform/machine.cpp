// The machine record and the procedures that need the front end: keys, time, waits,
// the speaker and the key script's picture items.
#include "platform/machine.hpp"

#include <limits>
#include <stdexcept>

#include "platform/clock.hpp"
#include "platform/output_file.hpp"
#include "platform/render.hpp"
#include "platform/speaker.hpp"

namespace zirp {

namespace {

// Runs the keyboard, clock, sound and screen switching on one Machine that lives as long as the
// process. The key procedures share an order: pump the front end into the key queue, let the
// script advance while that queue is empty, then look at the queue. Keys already queued therefore
// hold the script back. resetMachine must have installed a front end before keys, time or sound
// are used, otherwise frontend() throws.
Machine& theMachine() {
  static Machine instance;
  return instance;
}

Frontend& frontend() {
  Frontend* f = theMachine().frontend;
  if (f == nullptr) throw std::logic_error("no front end installed");
  return *f;
}

void writeFile(const std::string& path, const std::string& content) {
  std::string error;
  if (!writeOutputFile(path, content, error)) throw ProgramExit{kOutputLostExitCode, error};
}

void runPictureAction(const ScriptAction& action) {
  Machine& m = theMachine();
  switch (action.kind) {
    case ScriptAction::Shot: {
      std::string error;
      if (!writePalettePng(action.path, currentPicture(), error))
        throw ProgramExit{kOutputLostExitCode, error};
      break;
    }
    case ScriptAction::Text:
      writeFile(action.path, textDump(m.text));
      break;
    case ScriptAction::Attr:
      writeFile(action.path, attributeDump(m.text));
      break;
    // A Wait doesn't come here: advanceScript handles it itself, as it has to keep state between
    // polls.
    default:
      break;
  }
}

bool scriptExhausted() {
  return theMachine().script.exhausted();
}

// Moves the script on while no key is queued: pictures are taken, a wait runs out, the
// next key is queued. A wait only blocks when `blocking`; otherwise polls move time on.
void advanceScript(bool blocking) {
  Machine& m = theMachine();
  KeyScript& s = m.script;
  while (m.keys.empty() && !s.exhausted()) {
    // An action runs once nextKey has reached its keyIndex: with keyIndex 2, the bytes at 0 and 1
    // are queued first. This relies on no keyIndex exceeding keys.size(), since s.keys[nextKey] is
    // read without a further check.
    if (s.nextAction >= s.actions.size() || s.actions[s.nextAction].keyIndex > s.nextKey) {
      // An extended key's two bytes are queued together, as a key press gives them.
      const std::size_t length = s.keys[s.nextKey] == 0 && s.nextKey + 1 < s.keys.size() ? 2 : 1;
      m.keys.insert(m.keys.end(), s.keys.begin() + static_cast<std::ptrdiff_t>(s.nextKey),
                    s.keys.begin() + static_cast<std::ptrdiff_t>(s.nextKey + length));
      s.nextKey += length;
      continue;
    }
    const ScriptAction& action = s.actions[s.nextAction];
    if (action.kind == ScriptAction::Wait) {
      const std::int64_t now = frontend().nowMicros();
      // The end is fixed at the first visit, so later polls measure against the same moment: 250
      // ms first seen at 1,000,000 ends at 1,250,000.
      if (!s.waitEndMicros) s.waitEndMicros = now + std::int64_t{action.waitMs} * 1000;
      if (now >= *s.waitEndMicros) {
        s.waitEndMicros.reset();
        ++s.nextAction;
      } else if (!blocking) {
        return;
      } else {
        frontend().waitUntil(*s.waitEndMicros);
        // A key that arrives here ends the loop with the wait still pending; it resumes when the
        // queue is empty again.
        frontend().pump(m.keys);
      }
    } else {
      runPictureAction(action);
      ++s.nextAction;
    }
  }
}

// First microsecond at which platformMillis() reads at least `deadline`.
std::int64_t millisDeadlineMicros(std::int32_t deadline) {
  std::int64_t d = deadline;
  // platformMillis() moves in steps of ten, so a deadline of 25 is first reached at 30, which
  // gives 30,000 microseconds; 20 stays 20.
  if (d > 0) d = (d + 9) / 10 * 10;
  return d * 1000;
}

}  // namespace

Machine& machine() {
  return theMachine();
}

void resetMachine(Frontend* frontendToUse) {
  Machine& m = theMachine();
  m.text = TextConsole{};
  resetCanvas();
  m.graphicsOpen = false;
  m.keys.clear();
  m.script = KeyScript{};
  m.frontend = frontendToUse;
  m.freeMemoryOverride = -1;
  m.allocationBudget = -1;
  m.toneHz = 0;
  m.chirpSounds = false;
  m.pace = PaceSetting{};
  m.paceDueMicros.reset();
  m.activity = ActivityState{};
  m.sidePanel = SidePanelSource{};
  seedRandom(0);
  textMode();
}

ActivityState& activity() {
  return theMachine().activity;
}

void setActivity(Activity what) {
  ActivityState& a = theMachine().activity;
  a.activity = what;
  a.refused = false;
  ++a.serial;
}

void setActivity(Activity what, char command) {
  // Stored before the serial goes up; the one-argument form leaves an earlier command standing.
  theMachine().activity.command = command;
  setActivity(what);
}

void noteActivityChange() {
  ++theMachine().activity.serial;
}

void openGraphics() {
  resetCanvas();
  theMachine().graphicsOpen = true;
}

void closeGraphics() {
  // Only the flag changes; the canvas keeps its picture until the next openGraphics() or reset.
  theMachine().graphicsOpen = false;
}

void runScriptActions() {
  advanceScript(false);
}

bool keyPressed() {
  Machine& m = theMachine();
  frontend().pump(m.keys);
  advanceScript(false);
  if (!m.keys.empty()) return true;
  // An empty script counts as exhausted, so this is also reached when no script was given.
  if (scriptExhausted()) frontend().onKeysExhausted();
  frontend().onEmptyPoll();
  return false;
}

std::uint8_t readKey() {
  Machine& m = theMachine();
  for (;;) {
    frontend().pump(m.keys);
    advanceScript(true);
    if (!m.keys.empty()) {
      const std::uint8_t k = m.keys.front();
      m.keys.pop_front();
      return k;
    }
    // The blocking advance returns with an empty queue only when the script is used up.
    if (scriptExhausted()) frontend().onKeysExhausted();
    // Nothing to do until the user types; the front end wakes on input.
    frontend().waitUntil(frontend().nowMicros() + 3'600'000'000LL);
  }
}

std::int32_t platformMillis() {
  // Cut down to whole tens: 1,239,999 microseconds read as 1230.
  return static_cast<std::int32_t>(frontend().nowMicros() / 10000 * 10);
}

void delayMs(int ms) {
  Machine& m = theMachine();
  const std::int64_t end = frontend().nowMicros() + std::int64_t{ms} * 1000;
  // Testing the clock again keeps an early wake-up from shortening the delay. Typed keys stay
  // queued, and the script stands still meanwhile.
  while (frontend().nowMicros() < end) {
    frontend().pump(m.keys);
    frontend().waitUntil(end);
  }
}

void waitForKeyOrMillis(std::int32_t deadline) {
  waitForKeyOrMicros(millisDeadlineMicros(deadline));
}

std::int64_t platformMicros() {
  return frontend().nowMicros();
}

// Leaves the key in the queue for readKey(). Even with `end` already past, events are pumped and
// the script advanced once.
void waitForKeyOrMicros(std::int64_t end) {
  Machine& m = theMachine();
  for (;;) {
    frontend().pump(m.keys);
    advanceScript(false);
    if (!m.keys.empty()) return;
    const std::int64_t now = frontend().nowMicros();
    if (now >= end) return;
    std::int64_t until = end;
    // Wakes for the script's own wait if that ends sooner: with 40 ms left there and 100 here, its
    // next key comes at 40.
    if (m.script.waitEndMicros && *m.script.waitEndMicros < until) {
      until = *m.script.waitEndMicros;
    }
    frontend().waitUntil(until);
  }
}

bool chirpSoundsOn() {
  return theMachine().chirpSounds;
}

void playChirp(const ChirpSound& sound) {
  if (theMachine().chirpSounds) frontend().chirp(sound);
}

void soundOn(int frequencyHz) {
  theMachine().toneHz = frequencyHz;
  frontend().tone(frequencyHz);
}

void soundOff() {
  theMachine().toneHz = 0;
  frontend().tone(0);
}

}  // namespace zirp
