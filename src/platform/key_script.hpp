// Key scripts: keys typed for the program before (or instead of) the user's own, with
// waits and pictures. Syntax: characters stand for themselves (UTF-8, umlauts map to
// code page 437); named keys in angle brackets, case-insensitive: <Esc> <Enter> <Bksp>
// <Tab> <Space> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
// <F1>..<F12>; "<<" is a literal "<"; <wait MS>; <shot FILE.png>; <text FILE>; <attr FILE>.
// A literal newline or carriage return is ignored, so that script files can be wrapped
// (type <Enter> for the key); a literal tab is the Tab key; other control characters and
// characters without a code page 437 code are errors. An item's file name runs from after
// the first blank to the ">", so it cannot contain ">".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zirp {

// Anything but a key: a wait, a picture or a dump, taken before the key at `keyIndex`.
struct ScriptAction {
  enum Kind { Wait, Shot, Text, Attr } kind = Wait;
  std::size_t keyIndex = 0;  // position in KeyScript::keys
  std::int32_t waitMs = 0;   // Wait
  std::string path;          // Shot, Text, Attr
};

// Keys are held as their bytes alone (a million keys take a megabyte or two), the rarer
// actions beside them with the place where they fall.
struct KeyScript {
  std::vector<std::uint8_t> keys;  // every key's bytes in order, extended keys as 0 and a scan code
  std::vector<ScriptAction> actions;  // in order of keyIndex, then of the script
  std::size_t nextKey = 0;
  std::size_t nextAction = 0;
  std::optional<std::int64_t> waitEndMicros;  // set while a Wait action is running

  bool exhausted() const { return nextKey >= keys.size() && nextAction >= actions.size(); }
};

// Parses a script; on a syntax error returns nullopt and sets `error` to a one-line reason.
std::optional<KeyScript> parseKeyScript(const std::string& text, std::string& error);

}  // namespace zirp
