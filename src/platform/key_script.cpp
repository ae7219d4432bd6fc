// Parsing of key scripts (--keys, --keys-file): one pass over the UTF-8 text that turns
// characters and <...> items into key bytes and actions; the machine runs them later.
#include "platform/key_script.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/keyboard.hpp"

namespace zirp {

namespace {

// A key with a scan code has `first` 0 and takes two bytes in the script.
struct NamedKey {
  std::string_view name;  // lower case
  std::uint8_t first;
  std::uint8_t scanCode;  // 0: a one-byte key
};

// parseBracket lowers the typed word before comparing, so a name with a capital here would never
// match.
constexpr NamedKey kNamedKeys[] = {
    {"esc", key::Esc, 0},    {"enter", key::Enter, 0}, {"bksp", key::Backspace, 0},
    {"tab", key::Tab, 0},    {"space", key::Space, 0}, {"up", 0, scan::Up},
    {"down", 0, scan::Down}, {"left", 0, scan::Left},  {"right", 0, scan::Right},
    {"home", 0, scan::Home}, {"end", 0, scan::End},    {"pgup", 0, scan::PgUp},
    {"pgdn", 0, scan::PgDn}, {"ins", 0, scan::Ins},    {"del", 0, scan::Del},
    {"f1", 0, scan::F1},     {"f2", 0, scan::F1 + 1},  {"f3", 0, scan::F1 + 2},
    {"f4", 0, scan::F1 + 3}, {"f5", 0, scan::F1 + 4},  {"f6", 0, scan::F1 + 5},
    {"f7", 0, scan::F1 + 6}, {"f8", 0, scan::F1 + 7},  {"f9", 0, scan::F1 + 8},
    {"f10", 0, scan::F10},   {"f11", 0, scan::F11},    {"f12", 0, scan::F12},
};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // std::tolower is undefined for negative values, which a plain char above 127 can be; hence the
  // unsigned parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances `pos`, or
// returns -1 for a malformed sequence.
long decodeUtf8(const std::string& text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = 0;
  long codePoint = 0;
  // The lead byte's high bits give the length and its low bits the start of the value. For C3 A9
  // the lead leaves 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9. `pos` moves only on
  // success.
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return -1;
  }
  // Must come before the loop, which reads the continuation bytes without checking the end of the
  // text.
  if (pos + length > text.size()) return -1;
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return -1;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Indexed by length, these are the smallest values that need that many bytes. C0 80 would decode
  // to 0, below 0x80, and is refused as overlong; surrogates are refused as well.
  constexpr long kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kMinimum[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return -1;
  }
  pos += length;
  return codePoint;
}

void appendKey(KeyScript& script, std::uint8_t first, std::uint8_t scanCode) {
  script.keys.push_back(first);
  if (first == 0) script.keys.push_back(scanCode);
}

// Parses the inside of <...> and appends it to `script`; returns false with `error` set.
bool parseBracket(std::string_view inside, KeyScript& script, std::string& error) {
  // Splits at the first blank only, so "shot my file" keeps "my file" as its argument, with its
  // case unchanged. Key names take no argument: <esc 5> ends as an unknown key.
  const std::size_t blank = inside.find(' ');
  const std::string word = lowerCase(inside.substr(0, blank));
  const std::string_view argument =
      blank == std::string_view::npos ? std::string_view{} : inside.substr(blank + 1);

  if (blank == std::string_view::npos) {
    for (const NamedKey& named : kNamedKeys) {
      if (named.name == word) {
        appendKey(script, named.first, named.scanCode);
        return true;
      }
    }
  }
  if (word == "wait") {
    std::int32_t ms = 0;
    const char* end = argument.data() + argument.size();
    const auto [ptr, ec] = std::from_chars(argument.data(), end, ms);
    // The whole argument has to be a number: "5s" stops before the end, 2147483648 is out of
    // range, and from_chars accepts a minus sign, so negative values need their own test.
    if (argument.empty() || ec != std::errc{} || ptr != end || ms < 0) {
      error = "bad wait time \"" + std::string(argument) + "\" (want milliseconds 0 to " +
              std::to_string(std::numeric_limits<std::int32_t>::max()) + ")";
      return false;
    }
    // The current size of `keys` places the action among the key bytes. In "a<up><wait 5>b" the
    // wait is stored at 3, one byte for "a" and two for the arrow, so it falls before "b".
    script.actions.push_back({ScriptAction::Wait, script.keys.size(), ms, {}});
    return true;
  }
  const struct {
    std::string_view word;
    ScriptAction::Kind kind;
  } kFileItems[] = {
      {"shot", ScriptAction::Shot}, {"text", ScriptAction::Text}, {"attr", ScriptAction::Attr}};
  for (const auto& fileItem : kFileItems) {
    if (word != fileItem.word) continue;
    if (argument.empty()) {
      error = "<" + word + "> needs a file name";
      return false;
    }
    script.actions.push_back({fileItem.kind, script.keys.size(), 0, std::string(argument)});
    return true;
  }
  error = "unknown key name <" + std::string(inside) + ">";
  return false;
}

}  // namespace

std::optional<KeyScript> parseKeyScript(const std::string& text, std::string& error) {
  KeyScript script;
  int line = 1, column = 1;
  // Captures by reference, so the message carries the line and column reached at the time of the
  // call. Keys parsed up to then are dropped.
  const auto fail = [&](const std::string& reason) {
    // `reason` can be `error` itself, after a failed parseBracket; the full message is built
    // before the assignment overwrites it.
    error = "key script, line " + std::to_string(line) + " column " + std::to_string(column) +
            ": " + reason;
    return std::nullopt;
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    // Line breaks only lay out the script and add no key; Enter has to be written as <enter>.
    if (c == '\n') {
      ++pos;
      ++line;
      column = 1;
      continue;
    }
    // Skipped without counting a column, so positions agree between CRLF and LF scripts.
    if (c == '\r') {
      ++pos;
      continue;
    }
    if (c == '<') {
      // "<<" stands for one typed "<". A lone ">" needs no doubling, as it goes through the
      // ordinary character path below.
      if (pos + 1 < text.size() && text[pos + 1] == '<') {
        appendKey(script, '<', 0);
        pos += 2;
        column += 2;
        continue;
      }
      // Stopping at a line break too keeps an unclosed "<" from swallowing text up to a ">" on a
      // later line.
      const std::size_t close = text.find_first_of(">\n", pos + 1);
      if (close == std::string::npos || text[close] != '>') return fail("\"<\" without \">\"");
      if (!parseBracket(std::string_view(text).substr(pos + 1, close - pos - 1), script, error)) {
        return fail(error);
      }
      column += static_cast<int>(close + 1 - pos);
      pos = close + 1;
      continue;
    }

    const long codePoint = decodeUtf8(text, pos);
    if (codePoint < 0) return fail("malformed UTF-8");
    // A literal control character is almost surely a mistake in the script, and byte 0
    // would be read as the start of an extended key.
    if (codePoint < 0x20 || codePoint == 0x7F) {
      if (codePoint != '\t') return fail("control character; use a named key such as <Enter>");
      appendKey(script, key::Tab, 0);
    } else {
      const int cp437 = unicodeToCp437(static_cast<char32_t>(codePoint));
      // Besides -1 for a missing character, 0 is refused, since appendKey would take it for a
      // two-byte key. A euro sign ends here, reported as U+20AC.
      if (cp437 <= 0) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "U+%04lX", codePoint);
        return fail(std::string("character ") + hex + " has no code page 437 code");
      }
      appendKey(script, static_cast<std::uint8_t>(cp437), 0);
    }
    // Counts one column per character, however many bytes it took; a failure above therefore
    // reports where the character starts.
    ++column;
  }
  return script;
}

}  // namespace zirp
