// Code page 437, the character set of the text screen. Source texts are UTF-8;
// everything stored on the screen, in menus and in forms is code page 437 bytes.
#pragma once

#include <string>
#include <string_view>

namespace zirp {

// Unicode code point shown for a code page 437 byte (0 shows as a blank cell).
char32_t cp437ToUnicode(unsigned char c);
// Code page 437 byte for a code point, or -1 when the code page has none.
int unicodeToCp437(char32_t c);
// UTF-8 text to code page 437 bytes; characters the code page lacks become '?'.
std::string toCp437(std::string_view utf8);
// Code page 437 bytes to UTF-8 (for dumps and messages).
std::string fromCp437(std::string_view cp437);

}  // namespace zirp
