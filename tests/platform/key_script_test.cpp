// Key script syntax: which items a script becomes, and which scripts are refused.
#include "platform/key_script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace zirp {
namespace {

// A compact picture of a parsed script: keys as their bytes, other items as words.
std::string describe(const KeyScript& script) {
  std::string out;
  const auto separate = [&out] {
    if (!out.empty()) out += ' ';
  };
  std::size_t action = 0;
  // Runs one step past the last key so that actions at the end of the script are printed too. For
  // "<wait 1><Up>a<text t>" the keys are 0, 72, 97; the wait has index 0 and the text index 3,
  // equal to the key count.
  for (std::size_t k = 0; k <= script.keys.size(); ++k) {
    // An action's keyIndex is the number of key bytes before it. Several actions may share an
    // index and keep their script order.
    for (; action < script.actions.size() && script.actions[action].keyIndex == k; ++action) {
      const ScriptAction& a = script.actions[action];
      separate();
      switch (a.kind) {
        case ScriptAction::Wait:
          out += "wait:" + std::to_string(a.waitMs);
          break;
        case ScriptAction::Shot:
          out += "shot:" + a.path;
          break;
        case ScriptAction::Text:
          out += "text:" + a.path;
          break;
        case ScriptAction::Attr:
          out += "attr:" + a.path;
          break;
      }
    }
    if (k == script.keys.size()) break;
    separate();
    // An extended key takes two bytes, zero and a scan code, shown as one item such as 0+72. The
    // extra step over the second byte keeps it from being printed again as a plain key.
    if (script.keys[k] == 0 && k + 1 < script.keys.size()) {
      out += "0+" + std::to_string(script.keys[k + 1]);
      ++k;
    } else {
      out += std::to_string(script.keys[k]);
    }
  }
  // An index beyond the keys, out of order or between the two bytes of an extended key is never
  // matched above, so the action would be left over here.
  EXPECT_EQ(action, script.actions.size()) << "an action past the last key";
  return out;
}

struct ParseCase {
  std::string script;
  std::string items;
};

// Test names show the script in plain ASCII, so that CTest can list every case.
std::string escaped(const std::string& script) {
  std::string out;
  // Unsigned, because bytes of 0x80 and above could be negative as plain char and would then print
  // as longer hex numbers. An "ä" in UTF-8 becomes \xC3\xA4.
  for (const unsigned char c : script) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  // An empty script would otherwise leave a blank in the test listing.
  return out.empty() ? "(empty)" : out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ParseCase. Without it the listing would show the object's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << escaped(c.script);
}

class KeyScriptParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyScriptParse, GivesItems) {
  std::string error;
  const auto parsed = parseKeyScript(GetParam().script, error);
  // Stops here on a refused script, since the lines below dereference the result.
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(describe(*parsed), GetParam().items);
  // A freshly parsed script stands at its start, with no key or action played.
  EXPECT_EQ(parsed->nextKey, 0u);
  EXPECT_EQ(parsed->nextAction, 0u);
}

// Non-ASCII characters become their code page 437 bytes, such as 132 for "ä". Line breaks in a
// script type nothing, while a tab does. "<<" types one "<", and a lone ">" stands for itself. Key
// names ignore case, and a file name may contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyScriptParse,
    ::testing::Values(
        ParseCase{"", ""}, ParseCase{"aZ1 ", "97 90 49 32"},
        ParseCase{"äöüÄÖÜß", "132 148 129 142 153 154 225"},
        ParseCase{"<Esc><Enter><Bksp><Tab><Space>", "27 13 8 9 32"},
        ParseCase{"<Up><Down><Left><Right>", "0+72 0+80 0+75 0+77"},
        ParseCase{"<Home><End><PgUp><PgDn><Ins><Del>", "0+71 0+79 0+73 0+81 0+82 0+83"},
        ParseCase{"<F1><F2><F9><F10><F11><F12>", "0+59 0+60 0+67 0+68 0+133 0+134"},
        ParseCase{"<esc><ENTER><pgdn><f12>", "27 13 0+81 0+134"}, ParseCase{"<<", "60"},
        ParseCase{"a<<b>", "97 60 98 62"},
        ParseCase{"<wait 0><wait 250><WAIT 2147483647>", "wait:0 wait:250 wait:2147483647"},
        ParseCase{"<shot a.png><text dir/screen.txt><attr x y.attr>",
                  "shot:a.png text:dir/screen.txt attr:x y.attr"},
        ParseCase{"A\n<wait 5>\r\nX\n", "65 wait:5 88"}, ParseCase{"\t", "9"},
        ParseCase{"∙▄▀", "249 220 223"}, ParseCase{">", "62"},
        ParseCase{"<wait 1><Up>a<text t>", "wait:1 0+72 97 text:t"}));

struct ErrorCase {
  std::string script;
  std::string errorPart;  // a piece of the message that names the fault
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << escaped(c.script);
}

class KeyScriptError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KeyScriptError, IsRefusedWithOneLine) {
  std::string error;
  EXPECT_FALSE(parseKeyScript(GetParam().script, error));
  EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
  // Holds even when the script has a line break inside the brackets, as in "<Esc\n>".
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// 2147483648 is one more than the longest wait accepted above. The last three are broken UTF-8: a
// lead byte with nothing after it, one followed by an ordinary character, and an overlong form of
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyScriptError,
    ::testing::Values(ErrorCase{"<Foo>", "unknown key name <Foo>"}, ErrorCase{"<F13>", "<F13>"},
                      ErrorCase{"<Esc >", "unknown"}, ErrorCase{"<>", "unknown"},
                      ErrorCase{"ab<Esc", "without"}, ErrorCase{"<Esc\n>", "without"},
                      ErrorCase{"<wait>", "wait"}, ErrorCase{"<wait x>", "bad wait"},
                      ErrorCase{"<wait -5>", "bad wait"}, ErrorCase{"<wait 5ms>", "bad wait"},
                      ErrorCase{"<wait 2147483648>", "bad wait"}, ErrorCase{"<shot >", "file name"},
                      ErrorCase{"€", "U+20AC"}, ErrorCase{"\x01", "control character"},
                      ErrorCase{"\xC3", "UTF-8"}, ErrorCase{"\xC3\x28", "UTF-8"},
                      ErrorCase{"\xC0\x80", "UTF-8"}));

TEST(KeyScriptErrorPlace, NamesLineAndColumn) {
  std::string error;
  // Both counts start at 1 and the place is that of the opening bracket: after the line break, c
  // and d take columns 1 and 2.
  ASSERT_FALSE(parseKeyScript("ab\ncd<Nope>", error));
  EXPECT_NE(error.find("line 2 column 3"), std::string::npos) << error;
}

}  // namespace
}  // namespace zirp
