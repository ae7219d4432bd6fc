// Build tool of the web page: copies from unifont.hex only the glyphs the code page 437
// screen can show, so that the page embeds a few kilobytes instead of the whole font.
// The lines keep their order, so the font loaded from the copy is the one the desktop
// loads from the package. Usage: web_font_subset UNIFONT_HEX OUTPUT
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "platform/cp437.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: web_font_subset UNIFONT_HEX OUTPUT\n";
    return 2;
  }
  std::set<char32_t> wanted;
  for (int c = 1; c < 256; ++c) wanted.insert(zirp::cp437ToUnicode(static_cast<unsigned char>(c)));
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "web_font_subset: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 6) continue;
    char32_t codePoint = 0;
    try {
      codePoint = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    } catch (const std::exception&) {
      continue;
    }
    if (wanted.count(codePoint)) out << line << '\n';
  }
  out.close();
  if (!out) {
    std::cerr << "web_font_subset: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
