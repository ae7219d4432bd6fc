// The time-course engine.
//
// It shares the real-time scheduler's rules (the earliest due chirp first, ties to the
// lowest number; masking in mode 0; the two neighbours of the line in mode 1) and its
// queues, but runs on simulated time: the display time advances by sequenceTimeStep per
// column, and the computation runs up to 301 onsets ahead of it. The display never
// influences the computation, so what is drawn is the computed history.

#include "model/draws.hpp"
#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/activity.hpp"
#include "platform/keyboard.hpp"
#include "platform/pace.hpp"
#include "platform/random.hpp"
#include "timecourse/sequence_display.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

namespace {

RealtimeMode schedulerMode(int mode) {
  return mode == 0 ? AllTogether : Line;
}

bool drawColumn(const Population& displayState) {
  return simSettings().singleTraces ? drawSingleColumn(displayState)
                                    : drawSummedColumn(displayState);
}

}  // namespace

void initSequencePopulation(Population& population) {
  const int count = populationCount();
  for (int i = 1; i <= count; ++i) {
    Oscillator& o = population[i];
    o.cycleStart = 0;
    o.chirping = true;
    o.period = drawPeriod();
    o.x = 0;
    o.y = 0;
  }
}

void setSequenceStartPhases(Population& population, bool synchronous) {
  const int count = populationCount();
  for (int i = 1; i <= count; ++i) {
    Oscillator& o = population[i];
    if (synchronous) {
      o.cycleStart = 0;
      o.chirping = true;
    } else {
      o.cycleStart = -roundHalfAway(o.period * uniformReal());
      o.chirping = o.cycleStart == 0;
    }
  }
}

void startTimeCourse(SequenceRun& run, int mode) {
  const SimSettings& s = simSettings();
  run = SequenceRun{};
  run.mode = mode;
  run.count = populationCount();
  initSequencePopulation(run.population);
  setSequenceStartPhases(run.population, s.synchronousStart);
  drawSequenceFrame();
  run.displayTime = 0;
  for (int i = 1; i <= run.count; ++i) {
    const Oscillator& o = run.population[i];
    if (o.chirping) appendEvent(run.onsetQueue, o.cycleStart, i, o.x, o.y);
  }
  run.displayState = run.population;
}

void computeSequenceOnset(SequenceRun& run) {
  Population& population = run.population;
  // The sender and, in mode 0, whether its chirp is masked, from one pass.
  const SenderScan scan = scanForSender(population, run.count);
  const int chirper = scan.sender;
  const Millis onset = scan.due;
  if (run.mode != 0 || !scan.masks(onset)) {
    const HearerList hearers = hearersOf(schedulerMode(run.mode), chirper, run.count, 0);
    applyPhaseResponses(simSettings(), population, hearers.numbers.data(), hearers.count, onset);
  }
  Oscillator& o = population[chirper];
  o.cycleStart = onset;
  appendEvent(run.onsetQueue, onset, chirper, o.x, o.y);
  ++run.computedOnsets;
}

void sequenceLookAhead(SequenceRun& run) {
  if (!queueEmpty(run.onsetQueue) && queueSpan(run.onsetQueue) >= kOnsetLookahead) return;
  do {
    computeSequenceOnset(run);
  } while (queueSpan(run.onsetQueue) < run.count);
}

void replaySequenceEvents(SequenceRun& run) {
  ChirpQueue& ends = run.endQueue;
  while (!queueEmpty(ends) && ends.head->time <= run.displayTime) {
    run.displayState[ends.head->index].chirping = false;
    removeHead(ends);
  }
  ChirpQueue& onsets = run.onsetQueue;
  const std::int32_t duration = simSettings().chirpDuration;
  while (!queueEmpty(onsets) && onsets.head->time <= run.displayTime) {
    const ChirpEvent& head = *onsets.head;
    run.displayState[head.index].chirping = true;
    noteLiveOnset(head.time, head.index);
    appendEvent(ends, wrappingAdd(head.time, duration), head.index, head.x, head.y);
    removeHead(onsets);
  }
}

bool timeCourseStep(SequenceRun& run) {
  replaySequenceEvents(run);
  sequenceLookAhead(run);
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

void finishTimeCourse(SequenceRun& run) {
  freeQueue(run.onsetQueue);
  freeQueue(run.endQueue);
}

void runTimeCourse(int mode) {
  SequenceRun run;
  setActivity(Activity::View);
  try {
    startTimeCourse(run, mode);
    startLiveSynchrony(liveSynchrony(), run.count, 0);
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

}  // namespace zirp
