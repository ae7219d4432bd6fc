// The side panel's content, screen by screen.
#include "panel/panel.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/language.hpp"
#include "platform/machine.hpp"

namespace zirp {

namespace {

// The page's rows below the ruler: a band of w * n rows starts at row 25 and must end by
// row 479.
constexpr int kPageRows = 479 - 25;
// The sequence legend multiplies this by the time step to say how much time a full row of columns
// covers: 619 columns at 10 ms make 6.19 s, shown as 6.2.
constexpr int kBandColumns = 619;

std::string number(long value) {
  return std::to_string(value);
}

// The precision is passed through the asterisk in the format. Output longer than 31 characters is
// cut off, as snprintf never writes past the buffer.
std::string decimal(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The range of a form's real field as the user types it: no trailing zeros.
std::string shortDecimal(double value) {
  // %g keeps six significant digits, so 0.50 becomes 0.5 and 2.0 becomes 2, but a value of a
  // million or more with further digits turns to exponent form.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Lines without a swatch carry colour -1, because 0 is a real colour number that the automaton's
// legend uses.
PanelLine key(std::string keys, std::string what) {
  return {PanelLineKind::Key, std::move(keys), std::move(what), -1};
}
PanelLine swatch(int colour, std::string what) {
  return {PanelLineKind::Swatch, "", std::move(what), colour};
}
PanelLine setting(std::string name, std::string value) {
  return {PanelLineKind::Setting, std::move(name), std::move(value), -1};
}
PanelLine text(std::string what) {
  return {PanelLineKind::Text, "", std::move(what), -1};
}

bool isRealtimeCommand(char c) {
  return c == 'A' || c == 'L' || c == 'F';
}
bool isSequenceCommand(char c) {
  return c == 'S' || c == 'E';
}
// Decides whether a command gets the settings section and the readout. Command 0 and letters
// outside the three view groups get neither.
bool hasView(char c) {
  return isRealtimeCommand(c) || isSequenceCommand(c) || c == 'Z';
}

// Strips blanks only, not tabs or line ends. The view is narrowed first and copied once at the
// end; a string of nothing but blanks gives an empty one.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

const std::string& t(std::string_view key) {
  return uiText(key);
}

// The text key is built from the letter, so 'A' looks up "menu.A.name". Blanks around the menu
// entry are dropped for use as a title.
std::string commandTitle(char c) {
  if (c == 0) return t("panel.menu");
  return trimmed(uiText(std::string("menu.") + c + ".name"));
}

// Each two-way setting has a pair of texts: "gridTorus" with true looks up
// "choice.gridTorus.true".
std::string choiceText(std::string_view setting, bool value) {
  return uiText(std::string("choice.") + std::string(setting) + (value ? ".true" : ".false"));
}

// The two ends are joined by the control character 1, which no formatted number contains; a minus
// sign would be ambiguous for a range such as -5 to 5. Only kind 1 reads the real limits, every
// other kind the whole ones.
std::string fieldRange(const ActivityState& a) {
  if (a.fieldKind == 1) return shortDecimal(a.realMin) + "\x01" + shortDecimal(a.realMax);
  return number(a.intMin) + "\x01" + number(a.intMax);
}

// The range's two ends for a text with {1} and {2}.
std::string withRange(std::string_view key, const ActivityState& a) {
  // fieldRange puts in exactly one separator, so the search finds it and both substrings are
  // valid.
  const std::string range = fieldRange(a);
  const std::size_t split = range.find('\x01');
  return uiText(key, {range.substr(0, split), range.substr(split + 1)});
}

// The letter that chooses the entry of `command` in this language, as the menu shows it.
std::string hotLetter(char command) {
  // The hot position counts characters from 1 in the untrimmed name, leading blanks included. The
  // name is converted to code page 437 first because there each character is one byte, while in
  // UTF-8 an accented letter before the hot one would shift the index.
  const std::string prefix = std::string("menu.") + command;
  const std::string name = toCp437(uiText(prefix + ".name"));
  const std::size_t at = static_cast<std::size_t>(uiNumber(prefix + ".hot") - 1);
  // A position of 0 becomes -1 and, as an unsigned size, a huge index, so this one test catches
  // positions on both sides of the name. The key line then has an empty label.
  if (at >= name.size()) return "";
  char letter = name[at];
  // Only a to z are raised to capitals; accented letters stay as the name has them. The result
  // goes back to UTF-8 like all panel text.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return fromCp437(std::string(1, letter));
}

PanelSection menuKeys() {
  return {
      PanelSectionKind::Keys,
      t("panel.keys"),
      {key(t("panel.key.updown"), t("panel.menu.updown")),
       key(t("panel.key.enter"), t("panel.menu.enter")),
       key(t("panel.key.letter"), t("panel.menu.letter")),
       key(hotLetter('X'), t("panel.menu.exit")), key(t("panel.key.esc"), t("panel.menu.esc"))}};
}

PanelSection formKeys(const ActivityState& a) {
  PanelSection keys{PanelSectionKind::Keys,
                    t("panel.keys"),
                    {key(t("panel.key.updown"), t("panel.form.updown"))}};
  // Kind 4 is a choice that the space bar switches, so typing and backspace are listed only for
  // the number fields.
  if (a.fieldKind == 4) {
    keys.lines.push_back(key(t("panel.key.space"), t("panel.form.space")));
  } else {
    keys.lines.push_back(key(t("panel.key.typing"), t("panel.form.typing")));
    keys.lines.push_back(key(t("panel.key.backspace"), t("panel.form.backspace")));
  }
  keys.lines.push_back(key(t("panel.key.enter"), t("panel.form.enter")));
  keys.lines.push_back(key(t("panel.key.esc"), t("panel.form.esc")));
  return keys;
}

PanelSection formField(const ActivityState& a) {
  PanelSection field{PanelSectionKind::Settings, t("panel.field"), {}};
  if (!a.fieldLabel.empty()) field.lines.push_back(text(a.fieldLabel));
  if (a.fieldKind == 4) {
    field.lines.push_back(text(t("panel.form.choice")));
  } else {
    std::string allowed = withRange("panel.form.allowed", a);
    // Only real fields accept a decimal point, so only they get the sentence about it, added
    // straight after the range.
    if (a.fieldKind == 1) allowed += t("panel.form.point");
    field.lines.push_back(text(allowed));
  }
  return field;
}

PanelSection viewKeys(const ActivityState& a) {
  PanelSection keys{PanelSectionKind::Keys, t("panel.keys"), {}};
  // The full page is tested before the command, because the command is still that of the running
  // view and would otherwise pick the keys for a chart that is being drawn.
  if (a.activity == Activity::PageFull) {
    keys.lines = {key(t("panel.key.any"), t("panel.view.nextPage")),
                  key(t("panel.key.esc"), t("panel.view.back"))};
  } else if (a.command == 'Z') {
    keys.lines = {key(t("panel.key.esc"), t("panel.view.backAfterStep"))};
  } else if (isSequenceCommand(a.command)) {
    keys.lines = {key(t("panel.key.esc"), t("panel.view.back")),
                  key(t("panel.key.any"), t("panel.view.nextPageWhenFull"))};
  } else {
    keys.lines = {key(t("panel.key.esc"), t("panel.view.back")),
                  key(t("panel.key.other"), t("panel.view.otherKeys"))};
  }
  return keys;
}

PanelSection windowKeys() {
  return {PanelSectionKind::WindowKeys,
          t("panel.window"),
          {key(t("panel.key.f1"), t("panel.window.help")),
           key(t("panel.key.fullscreen"), t("panel.window.fullscreen")),
           key(t("panel.key.pause"), t("panel.window.pause")),
           key(t("panel.key.print"), t("panel.window.print"))}};
}

// Only values above zero need the sign added: 5 gives "+5", 0 stays "0" and -5 already has its
// minus.
std::string signedNumber(long value) {
  std::string text = number(value);
  if (value > 0) text.insert(text.begin(), '+');
  return text;
}

PanelSection realtimeLegend(char command, const SimSettings& s) {
  PanelSection legend{PanelSectionKind::Legend,
                      t("panel.picture"),
                      {swatch(8, t("panel.realtime.silent")),
                       swatch(14, t("panel.realtime.chirping")), text(t("panel.realtime.scatter")),
                       text(t("panel.realtime.histogram")), text(t("panel.realtime.time"))}};
  if (command == 'A') {
    legend.lines.push_back(text(t("panel.coupling.all")));
  } else if (command == 'L') {
    legend.lines.push_back(text(t("panel.coupling.line")));
  } else {
    legend.lines.push_back(
        text(uiText("panel.coupling.plane", {t(s.fourNeighbours ? "panel.four" : "panel.eight")})));
  }
  return legend;
}

PanelSection sequenceLegend(char command, const SimSettings& s) {
  PanelSection legend{PanelSectionKind::Legend, t("panel.picture"), {}};
  if (s.singleTraces) {
    legend.lines.push_back(text(uiText("panel.sequence.single", {number(s.traceWidth)})));
    legend.lines.push_back(swatch(14, t("panel.sequence.singleChirping")));
    legend.lines.push_back(swatch(1, t("panel.sequence.singleSilent")));
  } else {
    legend.lines.push_back(text(t("panel.sequence.summed")));
    legend.lines.push_back(swatch(14, t("panel.sequence.summedChirping")));
    legend.lines.push_back(swatch(1, t("panel.sequence.summedSilent")));
  }
  // A step below 1 counts as 1, which keeps the division and the remainder below from dividing by
  // zero.
  const int step = std::max<int>(s.sequenceTimeStep, 1);
  legend.lines.push_back(
      text(uiText("panel.sequence.columns",
                  {number(step), number(kBandColumns), decimal(kBandColumns * step / 1000.0, 1)})));
  // Whole columns per second, rounded down: a step of 10 ms gives 100 columns, exactly one second,
  // and the extra sentence is added. A step of 30 ms gives 33 columns, which are only 990 ms, so
  // it is left out.
  std::string ruler = uiText("panel.sequence.ruler", {number(1000 / step)});
  if (1000 % step == 0) ruler += t("panel.sequence.rulerSecond");
  legend.lines.push_back(swatch(7, ruler));
  legend.lines.push_back(
      text(t(command == 'S' ? "panel.coupling.sequence" : "panel.coupling.line")));
  return legend;
}

PanelSection gridLegend(const SimSettings& s) {
  PanelSection legend{PanelSectionKind::Legend, t("panel.picture"), {}};
  // Colour slots are numbered from 1 here and stored from 0. Reading them from the settings keeps
  // the swatches in line with the colours chosen there.
  const auto slot = [&s](int i) { return static_cast<int>(s.cellColours[i - 1]); };
  if (s.colourByPhase) {
    legend.lines.push_back(text(t("panel.grid.phase")));
    for (int i = 1; i <= 10; ++i) {
      // Ten ranges that meet without overlapping: 0 to 10, 11 to 20, and so on to 91 to 100. Only
      // the first is one value wider, as it includes 0.
      const int low = i == 1 ? 0 : (i - 1) * 10 + 1;
      legend.lines.push_back(
          swatch(slot(i), uiText("panel.grid.phaseRange", {number(low), number(i * 10)})));
    }
  } else {
    const long b = s.shiftBandPercent;
    const auto range = [](long from, long to) {
      return uiText("panel.grid.shiftRange", {signedNumber(from), signedNumber(to)});
    };
    legend.lines.push_back(text(t("panel.grid.chirp")));
    // The lines run from the largest shift down to the most negative. The positive side has four
    // bounded bands and is open from 5b; the negative side has two and is open from -3b.
    legend.lines.push_back(swatch(slot(6), uiText("panel.grid.shiftAbove", {signedNumber(5 * b)})));
    for (int code = 4; code >= 1; --code) {
      // The slots run against the codes: with b = 10, code 4 is slot 7 for +40 to +49 and code 1
      // is slot 10 for +10 to +19.
      legend.lines.push_back(swatch(slot(11 - code), range(code * b, (code + 1) * b - 1)));
    }
    // The middle band is symmetric and stops one short of b on both sides, so with b = 10 it
    // covers -9 to +9 and the next bands begin at +10 and -10.
    legend.lines.push_back(swatch(slot(1), range(-(b - 1), b - 1)));
    legend.lines.push_back(swatch(slot(2), range(-b, -(2 * b - 1))));
    legend.lines.push_back(swatch(slot(3), range(-2 * b, -(3 * b - 1))));
    legend.lines.push_back(
        swatch(slot(4), uiText("panel.grid.shiftBelow", {signedNumber(-3 * b)})));
    legend.lines.push_back(swatch(0, t("panel.grid.black")));
  }
  legend.lines.push_back(text(t("panel.grid.scatter")));
  legend.lines.push_back(text(t("panel.grid.histogram")));
  legend.lines.push_back(text(t("panel.grid.time")));
  return legend;
}

// The unit is attached to the spread alone, so it appears once, after both numbers.
std::string periodsText(const SimSettings& s) {
  return choiceText("gaussianPeriods", s.gaussianPeriods) + ", " + number(s.meanPeriod) +
         " \u00b1 " + uiText("panel.unit.ms", {number(s.periodSpread)});
}

PanelSection viewSettings(char command, const SimSettings& s) {
  PanelSection settings{PanelSectionKind::Settings, t("panel.settings"), {}};
  auto& lines = settings.lines;
  const auto ms = [](long value) { return uiText("panel.unit.ms", {number(value)}); };
  const auto pixels = [](long value) { return uiText("panel.unit.pixels", {number(value)}); };
  // The automaton is described by its grid and cells, the other views by their number of
  // individuals. Only F adds the neighbourhood there, since its coupling is the one in the plane.
  if (command == 'Z') {
    lines.push_back(setting(
        t("panel.setting.grid"),
        uiText("panel.setting.gridValue",
               {number(s.gridColumns), number(s.gridRows), choiceText("gridTorus", s.gridTorus)})));
    lines.push_back(
        setting(t("panel.setting.neighbours"), choiceText("fourNeighbours", s.fourNeighbours)));
    lines.push_back(setting(t("panel.setting.timeStep"), ms(s.gridTimeStep)));
    lines.push_back(setting(t("panel.setting.cellSize"), pixels(s.cellSize)));
    lines.push_back(
        setting(t("panel.setting.colouring"), choiceText("colourByPhase", s.colourByPhase)));
  } else {
    lines.push_back(setting(t("panel.setting.individuals"), number(s.individualCount)));
    if (command == 'F') {
      lines.push_back(
          setting(t("panel.setting.neighbours"), choiceText("fourNeighbours", s.fourNeighbours)));
    }
  }
  // From here the rows are common to all views; the strip chart's own rows follow at the end.
  lines.push_back(setting(t("panel.setting.periods"), periodsText(s)));
  lines.push_back(setting(t("panel.setting.phaseSpread"), decimal(s.phaseSpread, 3)));
  lines.push_back(setting(t("panel.setting.shiftSpread"), decimal(s.shiftSpread, 3)));
  lines.push_back(
      setting(t("panel.setting.start"),
              t(s.synchronousStart ? "panel.setting.synchronous" : "panel.setting.randomPhases")));
  lines.push_back(setting(t("panel.setting.chirpDuration"), ms(s.chirpDuration)));
  lines.push_back(setting(t("panel.setting.jump"), decimal(s.jumpPhase, 2)));
  if (isSequenceCommand(command)) {
    lines.push_back(setting(t("panel.setting.timeStep"), ms(s.sequenceTimeStep)));
    lines.push_back(setting(t("panel.setting.traceWidth"), pixels(s.traceWidth)));
    lines.push_back(
        setting(t("panel.setting.rendering"), choiceText("singleTraces", s.singleTraces)));
  }
  return settings;
}

std::string bandsHint(const SimSettings& s) {
  const int n = s.individualCount, w = s.traceWidth;
  std::string hint =
      uiText("panel.hint.bands",
             {number(w), number(n), number(static_cast<long>(w) * n), number(kPageRows)});
  // The widest trace that fits this many individuals, rounded down: 454 / 100 gives 4 pixels.
  // Above 454 individuals it is 0, no width helps, and the hint asks for fewer instead.
  const int widest = n > 0 ? kPageRows / n : 0;
  if (widest >= 1) {
    hint += uiText("panel.hint.bandsWidth", {number(widest)});
    // The other way out, keeping the width: 454 / 5 allows 90 individuals. A trace higher than the
    // whole page gives 0 and this part is dropped.
    const int most = w > 0 ? kPageRows / w : 0;
    if (most >= 1) hint += uiText("panel.hint.bandsCount", {number(most)});
    hint += ".";
  } else {
    hint += t("panel.hint.bandsFewer");
  }
  return hint;
}

PanelReadout readout(const LiveSynchrony* live) {
  PanelReadout r;
  // Set before the test for samples, so a view without data still shows the title and a caption
  // saying so; `known` tells the two cases apart.
  r.shown = true;
  r.title = t("panel.readout");
  r.r1Label = "R1";
  r.r2Label = "R2";
  if (live == nullptr || live->samples.empty()) {
    r.caption = t("panel.readout.unknown");
    return r;
  }
  r.known = true;
  // Samples are kept oldest first, so the last one is the current value.
  r.r1 = live->samples.back().r1;
  r.r2 = live->samples.back().r2;
  // One pass copies the histories and sums the means, which are divided below. The early return
  // for an empty list ensures the divisor is not zero.
  for (const SynchronySample& sample : live->samples) {
    r.r1History.push_back(sample.r1);
    r.r2History.push_back(sample.r2);
    r.r1Mean += sample.r1;
    r.r2Mean += sample.r2;
  }
  r.r1Mean /= static_cast<double>(live->samples.size());
  r.r2Mean /= static_cast<double>(live->samples.size());
  // Each sample stands for one interval, so one is added to the distance between first and last:
  // 100 samples 100 ms apart lie 9.9 s apart but count as 10 s, and a single sample as 0.1 s.
  r.spanSeconds = static_cast<double>(live->samples.back().timeMs - live->samples.front().timeMs +
                                      live->sampleMs) /
                  1000.0;
  r.caption = t("panel.readout.caption");
  return r;
}

}  // namespace

// The limit is 454 rows, inclusive: 113 traces of 4 pixels take 452 and fit, 114 take 456 and do
// not.
bool stripChartBandsFit(int traceWidth, int individualCount) {
  return static_cast<long>(traceWidth) * individualCount <= kPageRows;
}

// Apart from the language texts, everything comes from the input, so a caller can build the
// content for any state. currentPanelContent fills the input from the program's own records.
PanelContent panelContent(const PanelInput& input) {
  const ActivityState& a = input.activity;
  const SimSettings& s = input.settings;
  PanelContent content;
  switch (a.activity) {
    case Activity::Menu:
      content.screenTitle = commandTitle(0);
      content.sections.push_back(menuKeys());
      break;
    case Activity::Dialog:
      content.screenTitle = commandTitle(a.command);
      content.sections.push_back(formKeys(a));
      content.sections.push_back(formField(a));
      // The same range shown in the field section is repeated in the hint, so the user sees at
      // once why the value was turned down.
      if (a.refused) {
        content.hint =
            withRange(a.fieldKind == 1 ? "panel.form.refusedReal" : "panel.form.refused", a);
      }
      break;
    case Activity::View:
    case Activity::PageFull:
      content.screenTitle = commandTitle(a.command);
      content.status =
          t(a.activity == Activity::PageFull ? "panel.status.pageFull" : "panel.status.view");
      content.sections.push_back(viewKeys(a));
      if (isRealtimeCommand(a.command)) {
        content.sections.push_back(realtimeLegend(a.command, s));
      } else if (isSequenceCommand(a.command)) {
        content.sections.push_back(sequenceLegend(a.command, s));
      } else if (a.command == 'Z') {
        content.sections.push_back(gridLegend(s));
      }
      if (hasView(a.command)) {
        content.sections.push_back(viewSettings(a.command, s));
        content.readout = readout(input.synchrony);
      }
      // There is room for one hint, and bands that do not fit take precedence over a full page
      // waiting for a key.
      if (isSequenceCommand(a.command) && !stripChartBandsFit(s.traceWidth, s.individualCount)) {
        content.hint = bandsHint(s);
      } else if (a.activity == Activity::PageFull) {
        content.hint = t("panel.hint.pageFull");
      }
      break;
  }
  if (input.windowKeys) content.sections.push_back(windowKeys());
  return content;
}

PanelContent currentPanelContent(bool windowKeys) {
  PanelInput input;
  input.activity = activity();
  // Works on the copy of the activity, leaving the program's record alone. The label arrives in
  // code page 437 and must be UTF-8 like the other panel texts.
  input.activity.fieldLabel = trimmed(fromCp437(input.activity.fieldLabel));
  input.settings = simSettings();
  // Passed by pointer, not copied. panelContent copies the values it needs, so the content does
  // not depend on later changes to the record.
  input.synchrony = &liveSynchrony();
  input.windowKeys = windowKeys;
  return panelContent(input);
}

SidePanelSource panelSource(bool windowKeys) {
  // The flag is captured by value because the front end calls this after panelSource has returned.
  // The second function is the readout's switch: startLiveSynchrony carries it over from run to
  // run, and noteLiveOnset drops onsets while it is off.
  return {[windowKeys] { return currentPanelContent(windowKeys); },
          [](bool shown) { liveSynchrony().enabled = shown; }};
}

std::string textSparkline(const std::vector<double>& values) {
  static constexpr std::string_view kLevels = " .:-=+*#%@";
  std::string line;
  for (const double v : values) {
    const double clamped = std::clamp(v, 0.0, 1.0);
    // Ten levels, each a tenth wide: 0.55 gives index 5, '+'. Exactly 1.0 would give 10, one past
    // the end, so it is held at 9, '@'.
    line += kLevels[std::min<std::size_t>(static_cast<std::size_t>(clamped * 10), 9)];
  }
  return line;
}

std::string panelText(const PanelContent& content) {
  std::string out = "# " + content.screenTitle + "\n";
  if (!content.status.empty()) out += "status: " + content.status + "\n";
  if (!content.hint.empty()) out += "! " + content.hint + "\n";
  for (const PanelSection& section : content.sections) {
    out += "## " + section.title + "\n";
    for (const PanelLine& line : section.lines) {
      switch (line.kind) {
        case PanelLineKind::Text:
          out += line.text + "\n";
          break;
        case PanelLineKind::Key:
          out += "[" + line.label + "] " + line.text + "\n";
          break;
        case PanelLineKind::Swatch:
          // Plain text cannot show the colour, so its number stands in.
          out += "(colour " + number(line.colour) + ") " + line.text + "\n";
          break;
        case PanelLineKind::Setting:
          out += line.label + ": " + line.text + "\n";
          break;
      }
    }
  }
  const PanelReadout& r = content.readout;
  if (r.shown) {
    out += "## " + r.title + "\n";
    if (r.known) {
      // The current value comes first, then the mean in brackets. The bars mark the sparkline's
      // ends, which would be invisible otherwise, as its lowest level is a blank.
      out += r.r1Label + " " + decimal(r.r1, 2) + " (" + decimal(r.r1Mean, 2) + ") |" +
             textSparkline(r.r1History) + "|\n";
      out += r.r2Label + " " + decimal(r.r2, 2) + " (" + decimal(r.r2Mean, 2) + ") |" +
             textSparkline(r.r2History) + "|\n";
      out += decimal(r.spanSeconds, 1) + " s\n";
    }
    out += r.caption + "\n";
  }
  return out;
}

}  // namespace zirp
