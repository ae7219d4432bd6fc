// The side panel's content for every kind of screen, as text against tests/golden/panel
// (ZIRP_UPDATE_GOLDEN=1 rewrites them; review by eye), and the rules behind its hints.
#include "panel/panel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.hpp"
#include "platform/language.hpp"
#include "textui/screen_golden.hpp"

namespace zirp {
namespace {

// Leaves the settings, the field data and the synchrony pointer at their defaults, so a case shows
// only the effect of what it changes afterwards.
PanelInput viewInput(char command, Activity what = Activity::View) {
  PanelInput input;
  input.activity.activity = what;
  input.activity.command = command;
  return input;
}

// A readout with a few samples, so that the views' goldens show its lines.
LiveSynchrony someSamples() {
  // Twenty samples from 0 to 1900 ms. R1 climbs from 0 to 0.95 while R2 falls from 1 to 0.05, so
  // swapping the two would show in a golden.
  LiveSynchrony live;
  live.sampleMs = 100;
  for (int i = 0; i < 20; ++i) {
    live.samples.push_back({i * 100, i / 20.0, 1 - i / 20.0});
  }
  return live;
}

TEST(PanelContent, EveryScreenKindAgainstItsGolden) {
  // Must live as long as the cases do: a PanelInput holds only a pointer to it, also after being
  // copied into the table.
  const LiveSynchrony live = someSamples();
  struct Case {
    const char* golden;
    PanelInput input;
  };
  PanelInput menu;
  PanelInput wholeField = viewInput('A', Activity::Dialog);
  wholeField.activity.fieldLabel = "Individuenanzahl";
  wholeField.activity.intMin = 1;
  wholeField.activity.intMax = 200;
  PanelInput refusedReal = viewInput('O', Activity::Dialog);
  refusedReal.activity.fieldLabel = "Phase d Sprungstelle [0,1]";
  refusedReal.activity.fieldKind = 1;
  refusedReal.activity.realMax = 1;
  refusedReal.activity.refused = true;
  PanelInput choice = viewInput('Z', Activity::Dialog);
  choice.activity.fieldLabel = "Färbung";
  choice.activity.fieldKind = 4;
  PanelInput plane = viewInput('F');
  plane.settings.fourNeighbours = false;
  plane.settings.individualCount = 196;
  PanelInput summed = viewInput('E');
  summed.settings.singleTraces = false;
  summed.settings.sequenceTimeStep = 30;  // does not divide 1000
  // 200 traces of 3 rows need 600 rows, and 25 + 600 is far beyond row 479, so this golden
  // contains the hint.
  PanelInput tooTall = viewInput('S');
  tooTall.settings.individualCount = 200;
  tooTall.settings.traceWidth = 3;
  PanelInput chirps = viewInput('Z');
  chirps.settings.colourByPhase = false;
  PanelInput withReadout = viewInput('L');
  withReadout.synchrony = &live;
  PanelInput browser = viewInput('A');
  browser.windowKeys = false;
  const Case cases[] = {
      {"menu", menu},
      {"form_whole", wholeField},
      {"form_real_refused", refusedReal},
      {"form_choice", choice},
      {"view_all_together", viewInput('A')},
      {"view_line_readout", withReadout},
      {"view_plane_eight", plane},
      {"view_sequence_single", viewInput('S')},
      {"view_ca1_summed", summed},
      {"view_sequence_bands_do_not_fit", tooTall},
      {"page_full", viewInput('S', Activity::PageFull)},
      {"view_grid_phase", viewInput('Z')},
      {"view_grid_chirp", chirps},
      {"view_without_window_keys", browser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    expectMatchesGoldenFile(std::string("panel/") + c.golden + ".txt",
                            panelText(panelContent(c.input)));
  }
}

// Every text is meant for the program's own code page 437 font.
// The same content in English comes from the English file.
TEST(PanelContent, InEnglish) {
  // The language is global, so it has to be chosen before panelContent builds any text. The field
  // label comes from the caller and is therefore given in English here.
  ASSERT_TRUE(selectLanguage("en"));
  PanelInput refused = viewInput('O', Activity::Dialog);
  refused.activity.fieldLabel = "Phase of the jump [0,1]";
  refused.activity.fieldKind = 1;
  refused.activity.realMax = 1;
  refused.activity.refused = true;
  PanelInput chirps = viewInput('Z');
  chirps.settings.colourByPhase = false;
  const LiveSynchrony live = someSamples();
  PanelInput full = viewInput('E', Activity::PageFull);
  full.synchrony = &live;
  const struct {
    const char* golden;
    PanelInput input;
  } cases[] = {{"en_menu", PanelInput{}},
               {"en_form_real_refused", refused},
               {"en_view_grid_chirp", chirps},
               {"en_page_full_readout", full}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    expectMatchesGoldenFile(std::string("panel/") + c.golden + ".txt",
                            panelText(panelContent(c.input)));
  }
  // Back to German, because the selection outlasts this test and the status test expects German
  // texts.
  selectLanguage("de");
}

TEST(PanelContent, EveryTextHasAGlyphInTheTextFont) {
  const LiveSynchrony live = someSamples();
  for (const std::string& language : languageCodes()) {
    ASSERT_TRUE(selectLanguage(language));
    // Crosses commands, activities and both colourings in each language, including pairs no golden
    // has, such as a page full in 'Z'.
    for (char command : {'A', 'L', 'F', 'S', 'E', 'Z', 'O'}) {
      for (Activity what : {Activity::Menu, Activity::Dialog, Activity::View, Activity::PageFull}) {
        for (bool phase : {false, true}) {
          PanelInput input = viewInput(command, what);
          input.settings.colourByPhase = phase;
          // At 50 rows a trace only nine individuals fit (25 + 450 = 475), so with more of them
          // the hint's characters are checked too.
          input.settings.traceWidth = 50;
          input.synchrony = &live;
          const std::string text = panelText(panelContent(input));
          SCOPED_TRACE(text);
          // A question mark in the converted text counts as a character without a glyph, so a
          // panel text may not contain a real one either.
          EXPECT_EQ(toCp437(text).find('?'), std::string::npos);
        }
      }
    }
  }
  selectLanguage("de");
}

// The hint appears exactly when not even the first band fits, and what it proposes fits.
TEST(PanelContent, BandsHintExactlyWhenNoBandFits) {
  // Pairs on both sides of the limit: 3 * 151 ends at 478 and fits, 3 * 152 ends at 481 and does
  // not. Likewise 50 * 9 gives 475 and 50 * 10 gives 525.
  const struct {
    int width, count;
    bool fits;
  } cases[] = {{2, 16, true},  {3, 151, true},  {3, 152, false}, {1, 200, true},
               {2, 200, true}, {3, 200, false}, {50, 9, true},   {50, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.count));
    // The strip chart's own rule: a band of w * n rows from row 25 must end by row 479.
    EXPECT_EQ(stripChartBandsFit(c.width, c.count), 25 + c.width * c.count <= 479);
    // The written-out answer checks the formula above as well, so the two cannot drift together
    // unnoticed.
    EXPECT_EQ(stripChartBandsFit(c.width, c.count), c.fits);
    PanelInput input = viewInput('E');
    input.settings.traceWidth = static_cast<std::int16_t>(c.width);
    input.settings.individualCount = static_cast<std::int16_t>(c.count);
    EXPECT_EQ(panelContent(input).hint.empty(), c.fits);
  }
}

TEST(PanelContent, StatusForTheTitleBarOnlyDuringAView) {
  // A default input is the menu. It and the dialog leave the status empty; a view and a full page
  // differ in their key hints.
  EXPECT_EQ(panelContent(PanelInput{}).status, "");
  EXPECT_EQ(panelContent(viewInput('A', Activity::Dialog)).status, "");
  EXPECT_EQ(panelContent(viewInput('Z')).status, "Esc: zurück");
  EXPECT_EQ(panelContent(viewInput('S', Activity::PageFull)).status,
            "Seite voll - Taste: nächste Seite, Esc: zurück");
}

TEST(PanelContent, ReadoutOfTheSamplesSpan) {
  LiveSynchrony live = someSamples();
  PanelInput input = viewInput('A');
  input.synchrony = &live;
  const PanelReadout r = panelContent(input).readout;
  ASSERT_TRUE(r.known);
  // The current values come from the last sample, i = 19: R1 is 0.95 and R2 is 0.05.
  EXPECT_DOUBLE_EQ(r.r1, 19 / 20.0);
  EXPECT_DOUBLE_EQ(r.r2, 1 - 19 / 20.0);
  // The numerators 0 to 19 average 9.5, so the mean is 9.5 / 20 = 0.475.
  EXPECT_DOUBLE_EQ(r.r1Mean, (0 + 19) / 2.0 / 20.0);
  // Each sample counts for one whole interval: 20 * 100 ms is 2.0 s, although the first and last
  // times lie only 1.9 s apart.
  EXPECT_DOUBLE_EQ(r.spanSeconds, 2.0);
  EXPECT_EQ(r.r1History.size(), 20u);
  // The input still points at `live`, so it sees the emptied samples. The readout then stays on
  // the panel as shown but not known, whereas a dialog has none.
  live.samples.clear();
  EXPECT_FALSE(panelContent(input).readout.known);
  EXPECT_TRUE(panelContent(input).readout.shown);
  EXPECT_FALSE(panelContent(viewInput('O', Activity::Dialog)).readout.shown);
}

TEST(PanelContent, TextSparklineLevels) {
  // One character per value: 0.05 is still blank and 0.1 gives the first dot. Values outside 0 to
  // 1 are clamped, so 1.5 draws like 1 and -1 like 0.
  EXPECT_EQ(textSparkline({0.0, 0.05, 0.1, 0.55, 0.95, 1.0, 1.5, -1.0}), "  .+@@@ ");
}

}  // namespace
}  // namespace zirp
