// Palette PNG files on the page, where libpng is not at hand: the same picture as the
// desktop writes (4-bit indices, the 16-colour palette), with the image data in stored
// deflate blocks. The files are larger than libpng's but decode to the same pixels.
#include "platform/web/web_png.hpp"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/web/web_frontend.hpp"

namespace zirp {

namespace {

// clang-format off
// The canvas shows the picture just written: the page keeps what it shows under the name.
EM_JS(void, pageShot, (const char* path), {
  Module.zirpShot(UTF8ToString(path));
});
// clang-format on

std::uint32_t crc32(const std::string& bytes, std::size_t from) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

void putBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out += type;
  out += data;
  putBig32(out, crc32(out, typeAt));
}

// A zlib stream of stored blocks: no compression, but every decoder reads it.
std::string storedZlib(const std::string& raw) {
  constexpr std::size_t kMaxBlock = 65535;
  std::string z = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(length & 0xFF);
    z += static_cast<char>(length >> 8);
    z += static_cast<char>(~length & 0xFF);
    z += static_cast<char>((~length >> 8) & 0xFF);
    z.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  putBig32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string encodePalettePng(const Picture& picture) {
  const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) + 1) / 2;
  std::string raw;
  raw.reserve((rowBytes + 1) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';  // filter type None
    for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); x += 2) {
      const std::size_t at = static_cast<std::size_t>(y) * picture.width + x;
      const std::uint8_t high = picture.indices[at];
      const std::uint8_t low =
          x + 1 < static_cast<std::size_t>(picture.width) ? picture.indices[at + 1] : 0;
      if (high > 15 || low > 15) return {};
      raw += static_cast<char>((high << 4) | low);
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBig32(header, static_cast<std::uint32_t>(picture.width));
  putBig32(header, static_cast<std::uint32_t>(picture.height));
  header += std::string("\x04\x03\x00\x00\x00", 5);  // 4 bits, palette, deflate, none, plain
  putChunk(png, "IHDR", header);
  std::string palette;
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = paletteArgb(i);
    palette += static_cast<char>((rgb >> 16) & 0xFF);
    palette += static_cast<char>((rgb >> 8) & 0xFF);
    palette += static_cast<char>(rgb & 0xFF);
  }
  putChunk(png, "PLTE", palette);
  putChunk(png, "IDAT", storedZlib(raw));
  putChunk(png, "IEND", "");
  return png;
}

bool writePalettePng(const std::string& path, const Picture& picture, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    error = "cannot write " + path + ": the picture has no consistent size";
    return false;
  }
  const std::string png = encodePalettePng(picture);
  if (png.empty()) {
    error = "cannot write " + path + ": a colour number is not one of the 16 colours";
    return false;
  }
  if (!writeOutputFile(path, png, error)) return false;
  // A key script's picture is also a frame of the page, taken at the same moment.
  if (auto* web = dynamic_cast<WebFrontend*>(machine().frontend)) {
    web->presentNow();
    pageShot(path.c_str());
  }
  return true;
}

}  // namespace zirp

// The page's Screenshot button: the picture a <shot> would write now. The file stays
// until the next call; its size is zirp_web_screenshot_size().
namespace {
std::string gScreenshot;
}

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* zirp_web_screenshot() {
  gScreenshot = zirp::encodePalettePng(zirp::currentPicture());
  return gScreenshot.data();
}
EMSCRIPTEN_KEEPALIVE int zirp_web_screenshot_size() {
  return static_cast<int>(gScreenshot.size());
}
}
