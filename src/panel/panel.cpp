// The side panel's content, screen by screen.
#include "panel/panel.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/machine.hpp"

namespace zirp {

namespace {

// The page's rows below the ruler: a band of w * n rows starts at row 25 and must end by
// row 479.
constexpr int kPageRows = 479 - 25;
constexpr int kBandColumns = 619;

std::string number(long value) {
  return std::to_string(value);
}

std::string decimal(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The range of a form's real field as the user types it: no trailing zeros.
std::string shortDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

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
bool hasView(char c) {
  return isRealtimeCommand(c) || isSequenceCommand(c) || c == 'Z';
}

std::string commandTitle(char c) {
  switch (c) {
    case 'A':
      return "Alle Zusammen";
    case 'L':
      return "Linear";
    case 'F':
      return "Fläche";
    case 'S':
      return "Sequenz - alle";
    case 'E':
      return "Ein-dim CA";
    case 'Z':
      return "Zwei-dim CA";
    case 'O':
      return "Osci-Setup";
    default:
      return "Hauptmenü";
  }
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string fieldRange(const ActivityState& a) {
  if (a.fieldKind == 1) {
    return shortDecimal(a.realMin) + " bis " + shortDecimal(a.realMax);
  }
  return number(a.intMin) + " bis " + number(a.intMax);
}

PanelSection menuKeys() {
  return {PanelSectionKind::Keys,
          "Tasten",
          {key("\u2191 \u2193", "Eintrag wählen (am Ende geht es oben weiter)"),
           key("Enter", "gewählten Eintrag ausführen"),
           key("Buchstabe", "Eintrag sofort ausführen: der rote Buchstabe, groß oder klein"),
           key("X", "Programm beenden"), key("Esc", "ohne Wirkung im Menü")}};
}

PanelSection formKeys(const ActivityState& a) {
  PanelSection keys{
      PanelSectionKind::Keys,
      "Tasten",
      {key("\u2191 \u2193", "voriges / nächstes Feld"),
       key("Enter", "alle Werte übernehmen und weiter"), key("Esc", "abbrechen, nichts ändern")}};
  if (a.fieldKind == 4) {
    keys.lines.insert(keys.lines.begin() + 1, key("Leertaste", "nächste Auswahl"));
  } else {
    keys.lines.insert(keys.lines.begin() + 1,
                      key("Tippen", "neuer Wert: das erste Zeichen löscht den alten"));
    keys.lines.insert(keys.lines.begin() + 2,
                      key("Rücktaste", "letztes getipptes Zeichen löschen"));
  }
  return keys;
}

PanelSection formField(const ActivityState& a) {
  PanelSection field{PanelSectionKind::Settings, "Feld", {}};
  if (!a.fieldLabel.empty()) field.lines.push_back(text(a.fieldLabel));
  if (a.fieldKind == 4) {
    field.lines.push_back(text("Auswahl: mit der Leertaste weiterschalten"));
  } else {
    std::string allowed = "erlaubt: " + fieldRange(a);
    if (a.fieldKind == 1) allowed += " (Dezimalpunkt, kein Komma)";
    field.lines.push_back(text(allowed));
  }
  return field;
}

PanelSection viewKeys(const ActivityState& a) {
  PanelSection keys{PanelSectionKind::Keys, "Tasten", {}};
  if (a.activity == Activity::PageFull) {
    keys.lines = {key("Taste", "nächste Seite"), key("Esc", "zurück zum Menü")};
  } else if (a.command == 'Z') {
    keys.lines = {key("Esc", "zurück zum Menü (nach dem laufenden Schritt)")};
  } else if (isSequenceCommand(a.command)) {
    keys.lines = {key("Esc", "zurück zum Menü"), key("Taste", "ist die Seite voll: nächste Seite")};
  } else {
    keys.lines = {key("Esc", "zurück zum Menü"), key("andere", "ohne Wirkung")};
  }
  return keys;
}

PanelSection windowKeys() {
  return {PanelSectionKind::WindowKeys,
          "Fenster",
          {key("F1", "diese Hilfe ein / aus"), key("F11, Alt+Enter", "Vollbild ein / aus"),
           key("Pause", "anhalten / weiter"), key("Druck", "Bild speichern")}};
}

std::string phaseRange(int slot) {
  const int low = slot == 1 ? 0 : (slot - 1) * 10 + 1;
  return number(low) + " bis " + number(slot * 10) + " %";
}

std::string signedNumber(long value) {
  std::string text = number(value);
  if (value > 0) text.insert(text.begin(), '+');
  return text;
}

PanelSection realtimeLegend(char command, const SimSettings& s) {
  PanelSection legend{
      PanelSectionKind::Legend,
      "Bild",
      {swatch(8, "Kreis dunkelgrau: ein Individuum, still"), swatch(14, "Kreis gelb: es zirpt"),
       text("oben links: die Phasenantwortkurve, 500 Testwahrnehmungen, einmal "
            "zu Beginn gezogen; waagrecht die Phase 0 bis 1, senkrecht die "
            "Verschiebung: über der Mitte Verzögerung, darunter Vorziehen"),
       text("oben rechts: Verteilung der Perioden, Beschriftung in ms"),
       text("unten links: Zeit seit dem Start (Stunden:Minuten:Sekunden)")}};
  std::string coupling;
  if (command == 'A') {
    coupling =
        "Jeder hört jeden; ein Zirpen, das beginnt, während ein anderes noch "
        "klingt, hört niemand.";
  } else if (command == 'L') {
    coupling = "Jeder hört seine beiden Nachbarn auf der Linie.";
  } else {
    coupling = std::string("Jeder hört seine ") + (s.fourNeighbours ? "vier" : "acht") +
               " Nachbarn in der Ebene.";
  }
  legend.lines.push_back(text(coupling));
  return legend;
}

PanelSection sequenceLegend(char command, const SimSettings& s) {
  PanelSection legend{PanelSectionKind::Legend, "Bild", {}};
  if (s.singleTraces) {
    legend.lines.push_back(
        text("Eine Spur je Individuum, Nummer 1 oben, je " + number(s.traceWidth) + " Pixel hoch"));
    legend.lines.push_back(swatch(14, "gelb: zirpt"));
    legend.lines.push_back(swatch(1, "blau: still"));
  } else {
    legend.lines.push_back(
        text("Eine Säule je Spalte: ihr gelber Teil wächst mit der Zahl der Zirpenden"));
    legend.lines.push_back(swatch(14, "gelb: so viele zirpen (unten 1 Pixel Grundlinie)"));
    legend.lines.push_back(swatch(1, "blau: so viele sind still"));
  }
  const int step = std::max<int>(s.sequenceTimeStep, 1);
  const int perSecond = 1000 / step;
  legend.lines.push_back(text("Eine Spalte = " + number(step) +
                              " ms, ein Band = " + number(kBandColumns) +
                              " Spalten = " + decimal(kBandColumns * step / 1000.0, 1) + " s"));
  legend.lines.push_back(swatch(7, "Lineal oben: grau und rot im Wechsel je " + number(perSecond) +
                                       " Spalten" + (1000 % step == 0 ? " (1 s)" : "")));
  legend.lines.push_back(text(command == 'S' ? "Jeder hört jeden (wie Alle Zusammen)."
                                             : "Jeder hört seine beiden Nachbarn auf der Linie."));
  return legend;
}

PanelSection gridLegend(const SimSettings& s) {
  PanelSection legend{PanelSectionKind::Legend, "Bild", {}};
  const auto slot = [&s](int i) { return static_cast<int>(s.cellColours[i - 1]); };
  if (s.colourByPhase) {
    legend.lines.push_back(text("Jede Zelle in der Farbe ihrer Phase, in jedem Schritt:"));
    for (int i = 1; i <= 10; ++i) legend.lines.push_back(swatch(slot(i), "Phase " + phaseRange(i)));
  } else {
    const long b = s.shiftBandPercent;
    legend.lines.push_back(
        text("Eine Zelle leuchtet, wenn sie zirpt, schwarz dazwischen; die Farbe sagt, wie "
             "sehr ihr letzter Zyklus verlängert (+) oder verkürzt (-) wurde:"));
    legend.lines.push_back(swatch(slot(6), signedNumber(5 * b) + " % und mehr"));
    for (int code = 4; code >= 1; --code) {
      legend.lines.push_back(swatch(slot(11 - code), signedNumber(code * b) + " bis " +
                                                         signedNumber((code + 1) * b - 1) + " %"));
    }
    legend.lines.push_back(
        swatch(slot(1), signedNumber(-(b - 1)) + " bis " + signedNumber(b - 1) + " %"));
    legend.lines.push_back(
        swatch(slot(2), signedNumber(-b) + " bis " + signedNumber(-(2 * b - 1)) + " %"));
    legend.lines.push_back(
        swatch(slot(3), signedNumber(-2 * b) + " bis " + signedNumber(-(3 * b - 1)) + " %"));
    legend.lines.push_back(swatch(slot(4), signedNumber(-3 * b) + " % und weniger"));
    legend.lines.push_back(swatch(0, "schwarz: zwischen zwei Zirpern"));
  }
  legend.lines.push_back(text("oben links: die Phasenantwortkurve wie bei Alle Zusammen"));
  legend.lines.push_back(text("links Mitte: Verteilung der Perioden, Beschriftung in ms"));
  legend.lines.push_back(text("unten links: simulierte Zeit (h:mm:ss.ms)"));
  return legend;
}

std::string periodsText(const SimSettings& s) {
  return std::string(s.gaussianPeriods ? "Gaußsch" : "Random") + ", " + number(s.meanPeriod) +
         " \u00b1 " + number(s.periodSpread) + " ms";
}

PanelSection viewSettings(char command, const SimSettings& s) {
  PanelSection settings{PanelSectionKind::Settings, "Einstellungen", {}};
  auto& lines = settings.lines;
  if (command == 'Z') {
    lines.push_back(setting("Feld", number(s.gridColumns) + " x " + number(s.gridRows) +
                                        " Zellen, " + (s.gridTorus ? "Torus" : "Ebene")));
    lines.push_back(setting("Nachbarn", s.fourNeighbours ? "vier" : "acht"));
    lines.push_back(setting("Zeitschritt", number(s.gridTimeStep) + " ms"));
    lines.push_back(setting("Feldgröße", number(s.cellSize) + " Pixel"));
    lines.push_back(setting("Färbung", s.colourByPhase ? "Phase" : "Chirp"));
  } else {
    lines.push_back(setting("Individuen", number(s.individualCount)));
    if (command == 'F') lines.push_back(setting("Nachbarn", s.fourNeighbours ? "vier" : "acht"));
  }
  lines.push_back(setting("Perioden", periodsText(s)));
  lines.push_back(setting("Stabw. Phasen", decimal(s.phaseSpread, 3)));
  lines.push_back(setting("Stabw. Phasenshifts", decimal(s.shiftSpread, 3)));
  lines.push_back(setting("Start", s.synchronousStart ? "synchron" : "zufällige Phasen"));
  lines.push_back(setting("Chirpdauer", number(s.chirpDuration) + " ms"));
  lines.push_back(setting("Sprungstelle", decimal(s.jumpPhase, 2)));
  if (isSequenceCommand(command)) {
    lines.push_back(setting("Zeitschritt", number(s.sequenceTimeStep) + " ms"));
    lines.push_back(setting("Breite der Anzeige", number(s.traceWidth) + " Pixel"));
    lines.push_back(setting("Darstellung", s.singleTraces ? "Einzeln" : "Summiert"));
  }
  return settings;
}

std::string bandsHint(const SimSettings& s) {
  const int n = s.individualCount, w = s.traceWidth;
  std::string hint = "Nichts wird gezeichnet: ein Band ist " + number(w) + " x " + number(n) +
                     " = " + number(static_cast<long>(w) * n) +
                     " Pixel hoch, auf die Seite passen " + number(kPageRows) + ". ";
  const int widest = n > 0 ? kPageRows / n : 0;
  if (widest >= 1) {
    hint += "Breite der Anzeige höchstens " + number(widest) + " wählen";
    const int most = w > 0 ? kPageRows / w : 0;
    if (most >= 1) hint += " oder höchstens " + number(most) + " Individuen";
    hint += ".";
  } else {
    hint += "Weniger Individuen wählen.";
  }
  return hint;
}

PanelReadout readout(const LiveSynchrony* live) {
  PanelReadout r;
  r.shown = true;
  r.title = "Gleichtakt";
  r.r1Label = "R1";
  r.r2Label = "R2";
  if (live == nullptr || live->samples.empty()) {
    r.caption = "noch nicht bekannt: jeder muss erst zweimal gezirpt haben";
    return r;
  }
  r.known = true;
  r.r1 = live->samples.back().r1;
  r.r2 = live->samples.back().r2;
  for (const SynchronySample& sample : live->samples) {
    r.r1History.push_back(sample.r1);
    r.r2History.push_back(sample.r2);
    r.r1Mean += sample.r1;
    r.r2Mean += sample.r2;
  }
  r.r1Mean /= static_cast<double>(live->samples.size());
  r.r2Mean /= static_cast<double>(live->samples.size());
  r.spanSeconds = static_cast<double>(live->samples.back().timeMs - live->samples.front().timeMs +
                                      live->sampleMs) /
                  1000.0;
  r.caption =
      "R1 = 1: alle im Takt, nahe 0: verstreut; R2 ist auch bei zwei Gruppen im "
      "Gegentakt hoch";
  return r;
}

}  // namespace

bool stripChartBandsFit(int traceWidth, int individualCount) {
  return static_cast<long>(traceWidth) * individualCount <= kPageRows;
}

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
      if (a.refused) {
        content.hint = a.fieldKind == 1 ? "Abgelehnt (Piepton): erlaubt sind " + fieldRange(a) +
                                              ", mit Dezimalpunkt"
                                        : "Abgelehnt (Piepton): erlaubt sind " + fieldRange(a);
      }
      break;
    case Activity::View:
    case Activity::PageFull:
      content.screenTitle = commandTitle(a.command);
      content.status = a.activity == Activity::PageFull
                           ? "Seite voll - Taste: nächste Seite, Esc: zurück"
                           : "Esc: zurück";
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
      if (isSequenceCommand(a.command) && !stripChartBandsFit(s.traceWidth, s.individualCount)) {
        content.hint = bandsHint(s);
      } else if (a.activity == Activity::PageFull) {
        content.hint =
            "Die Seite ist voll und wartet: eine Taste beginnt die nächste Seite, Esc "
            "beendet den Lauf.";
      }
      break;
  }
  if (input.windowKeys) content.sections.push_back(windowKeys());
  return content;
}

PanelContent currentPanelContent(bool windowKeys) {
  PanelInput input;
  input.activity = activity();
  input.activity.fieldLabel = trimmed(fromCp437(input.activity.fieldLabel));
  input.settings = simSettings();
  input.synchrony = &liveSynchrony();
  input.windowKeys = windowKeys;
  return panelContent(input);
}

std::string textSparkline(const std::vector<double>& values) {
  static constexpr std::string_view kLevels = " .:-=+*#%@";
  std::string line;
  for (const double v : values) {
    const double clamped = std::clamp(v, 0.0, 1.0);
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
