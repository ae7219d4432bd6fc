// The program's texts in the language chosen at start (--lang; German by default), read
// from one file per language under lang/ that the build puts into the program: adding a
// language is adding its file. Keys name the place a text is used ("menu.A.name"),
// values are UTF-8; callers convert them to code page 437 as they do their literals.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zirp {

struct Language {
  std::string code;  // the file's name: "de", "en"
  std::map<std::string, std::string, std::less<>> texts;
};

// One file's lines: `key = "value"` (a value may hold \" and \\), blank lines and lines
// starting with # between them. On failure returns false with `error` naming the line.
bool parseLanguage(std::string_view fileText, Language& language, std::string& error);

// The languages built into the program, German first.
const std::vector<Language>& builtInLanguages();
// The codes of the built-in languages, in their order.
std::vector<std::string> languageCodes();
// Makes `code` the language of every later text; false (and no change) when unknown.
bool selectLanguage(std::string_view code);
const std::string& currentLanguageCode();

// The text of `key` in the current language; a key that language lacks is taken from
// German. A key German lacks is a programmer's mistake: it shows as the key itself.
const std::string& uiText(std::string_view key);
// The same with "{1}", "{2}", … replaced by the arguments in order.
std::string uiText(std::string_view key, std::initializer_list<std::string_view> arguments);
// A text that holds a whole number (a hot key's position).
int uiNumber(std::string_view key);

}  // namespace zirp
