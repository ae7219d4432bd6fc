// The language files: their syntax, the lookup with its German fallback, and the rules
// every built-in language must keep so that no window, bar or key changes shape.
#include "platform/language.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.hpp"

namespace zirp {
namespace {

// The tests feed parseLanguage with texts in memory, then switch the selected language and look up
// texts through uiText and uiNumber, and last sweep the table of built-in languages. The selection
// outlives a test, so tests that look texts up run in a fixture that puts German back afterwards.
// The sweep takes German, the first built-in language, as the reference: the other tables are held
// against its keys and its widths.
TEST(Language, ParsesKeysQuotedTextsCommentsAndBlankLines) {
  Language language;
  std::string error;
  // The input mixes what a hand-edited file may hold: a line ending in \r\n, leading blanks, an
  // equals sign with and without blanks around it, and a last line without a newline. Blanks
  // inside the quotes belong to the text.
  ASSERT_TRUE(
      parseLanguage("# comment\n\nmenu.A.name = \" Alle  \"\r\n  a.b=\"say \\\"hi\\\" \\\\ \"\n"
                    "empty = \"\"",
                    language, error))
      << error;
  // Five lines give three entries, since the comment and the blank line add none.
  EXPECT_EQ(language.texts.size(), 3u);
  EXPECT_EQ(language.texts.at("menu.A.name"), " Alle  ");
  EXPECT_EQ(language.texts.at("a.b"), "say \"hi\" \\ ");
  EXPECT_EQ(language.texts.at("empty"), "");
}

TEST(Language, RefusesMalformedLinesNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"a = b", "line 1: expected key = \"text\""},
      {"ok = \"1\"\na = \"b", "line 2: expected key = \"text\""},
      {"a = \"b\" c", "line 1: expected key = \"text\""},
      {"a = \"b\\n\"", "line 1: expected key = \"text\""},
      {"two words = \"b\"", "line 1: expected key = \"text\""},
      {" = \"b\"", "line 1: expected key = \"text\""},
      {"a = \"1\"\n# again\na = \"2\"", "line 3: a given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Language language;
    std::string error;
    EXPECT_FALSE(parseLanguage(c.text, language, error));
    EXPECT_EQ(error, c.error);
  }
}

class LanguageTest : public ::testing::Test {
 protected:
  // Without this, a test that ends in English would hand English to the next one, and the check of
  // the default would depend on the order of the tests.
  void TearDown() override { selectLanguage("de"); }
};

TEST_F(LanguageTest, GermanIsTheDefaultAndEnglishIsBuiltIn) {
  EXPECT_EQ(currentLanguageCode(), "de");
  EXPECT_EQ(languageCodes().front(), "de");
  EXPECT_EQ(uiText("screen.comment"), "Kommentar:");
  // An unknown code is refused and leaves the selection alone, which the next line checks.
  EXPECT_FALSE(selectLanguage("xx"));
  EXPECT_EQ(currentLanguageCode(), "de");
  ASSERT_TRUE(selectLanguage("en"));
  EXPECT_EQ(uiText("screen.comment"), "Comment:");
  EXPECT_EQ(uiText("panel.form.allowed", {"1", "200"}), "allowed: 1 to 200");
  // The number is a position counted from 1 within the text of menu.E.name, the way the shape test
  // below uses it.
  EXPECT_EQ(uiNumber("menu.E.hot"), 4);
}

TEST_F(LanguageTest, ArgumentsFillTheirPlacesAndLeaveTheRest) {
  // Places are numbered from 1, so {1} takes the first argument.
  EXPECT_EQ(uiText("panel.hint.bands", {"3", "200", "600", "454"}),
            "Nichts wird gezeichnet: ein Band ist 3 x 200 = 600 Pixel hoch, auf die Seite "
            "passen 454. ");
  // A place without an argument stays as it is.
  EXPECT_EQ(uiText("panel.form.allowed", {"1"}), "erlaubt: 1 bis {2}");
}

// This relies on German standing first in the table, which the default test checks through
// languageCodes.
const Language& german() {
  return builtInLanguages().front();
}

// Every language holds exactly German's keys, and keeps each window's shape: menu names
// and form labels as long as the German, help lines that fit, short choices, hot letters
// on a letter and all different, every character in code page 437.
TEST_F(LanguageTest, EveryLanguageKeepsTheShapeOfEveryWindow) {
  // German passes through the loop as well, so the fixed limits on help lines, choices and hot
  // letters bind it too.
  for (const Language& language : builtInLanguages()) {
    SCOPED_TRACE(language.code);
    std::set<char> hotLetters;
    for (const auto& [key, germanText] : german().texts) {
      SCOPED_TRACE(key);
      // The lookup with at would throw on a missing key, so the test stops here first.
      ASSERT_TRUE(language.texts.count(key));
      const std::string& text = language.texts.at(key);
      // Code page 437 takes one byte for a character, so size() counts screen columns. In UTF-8 an
      // ä would count as two.
      const std::string cp437 = toCp437(text);
      EXPECT_EQ(fromCp437(cp437), text) << "a character code page 437 lacks";
      // The key must be longer than the ending, so a key that consists of the ending alone does
      // not match.
      const auto endsWith = [&key](std::string_view end) {
        return key.size() > end.size() &&
               key.compare(key.size() - end.size(), end.size(), end) == 0;
      };
      if ((key.rfind("menu.", 0) == 0 && endsWith(".name")) || key == "menu.title" ||
          key.rfind("field.", 0) == 0) {
        EXPECT_EQ(cp437.size(), toCp437(germanText).size());
      }
      if (endsWith(".help")) {
        EXPECT_LE(cp437.size(), 67u);
      }
      if (key.rfind("choice.", 0) == 0) {
        EXPECT_LE(cp437.size(), 10u);
      }
      if (key.rfind("menu.", 0) == 0 && endsWith(".hot")) {
        // Cutting the four characters of ".hot" finds the name beside it: menu.E.hot leads to
        // menu.E.name.
        const std::string name =
            toCp437(language.texts.at(key.substr(0, key.size() - 4) + ".name"));
        const int at = std::stoi(text);
        // Both bounds are asserted because the position, less one, indexes the name just below.
        ASSERT_GE(at, 1);
        ASSERT_LE(at, static_cast<int>(name.size()));
        const char letter = name[static_cast<std::size_t>(at - 1)];
        ASSERT_TRUE((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
        // Clearing bit 0x20 folds a small letter into its capital, 'a' 0x61 into 'A' 0x41, so two
        // names cannot share a letter in different case. This holds for letters only, hence the
        // assertion before it.
        EXPECT_TRUE(hotLetters.insert(static_cast<char>(letter & ~0x20)).second)
            << "hot letter " << letter << " twice";
      }
    }
    // The loop above finds keys a language lacks, this one finds keys it has beyond German.
    // Together they make the two key sets equal.
    for (const auto& [key, text] : language.texts) {
      EXPECT_TRUE(german().texts.count(key)) << key << " is not a key of German";
    }
    // Uniqueness alone would still pass if German and the others lost a hot key together, so the
    // count is fixed as well.
    EXPECT_EQ(hotLetters.size(), 9u);
  }
}

}  // namespace
}  // namespace zirp
