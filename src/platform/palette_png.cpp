// Palette PNG files through libpng: the pictures of the key script's <shot> and of the
// window's screenshots, whose indices are the screen's colour numbers.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/output_file.hpp"
#include "platform/render.hpp"

namespace zirp {

namespace {

// libpng's own handlers print to standard error; the caller reports a failure in its one
// line, with the system's reason.
[[noreturn]] void pngFailed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so this function holds no object with a destructor;
// the caller owns the file and the packed rows.
bool writePngRows(std::FILE* file, int width, int height, png_bytep* rows, const char** error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
  if (!png) {
    *error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "libpng failed to write the picture";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = paletteArgb(i);
    palette[i].red = static_cast<png_byte>(rgb >> 16);
    palette[i].green = static_cast<png_byte>(rgb >> 8);
    palette[i].blue = static_cast<png_byte>(rgb);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePalettePng(const std::string& path, const Picture& picture, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    error = "cannot write " + path + ": the picture has no consistent size";
    return false;
  }
  const int rowBytes = (picture.width + 1) / 2;
  std::vector<png_byte> packed(static_cast<std::size_t>(rowBytes) * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t index = picture.indices[static_cast<std::size_t>(y) * picture.width + x];
      if (index > 15) {
        error = "cannot write " + path + ": colour number " + std::to_string(index) +
                " is not one of the 16 colours";
        return false;
      }
      packed[static_cast<std::size_t>(y) * rowBytes + x / 2] |=
          static_cast<png_byte>(x % 2 == 0 ? index << 4 : index);
    }
  }
  std::vector<png_bytep> rows(picture.height);
  for (int y = 0; y < picture.height; ++y)
    rows[y] = packed.data() + static_cast<std::size_t>(y) * rowBytes;

  // A reader never sees half a picture: write a new file beside the target, then rename.
  // Only a regular file that may be written is replaced, never a device or a link.
  std::string temporary;
  const int fd = createReplacement(path, temporary, error);
  if (fd < 0) return false;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = cannotWrite(path, std::strerror(errno));
    close(fd);
    dropReplacement(temporary);
    return false;
  }
  const char* pngError = nullptr;
  errno = 0;
  const bool written = writePngRows(file, picture.width, picture.height, rows.data(), &pngError);
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    // The system's reason where there is one; libpng's own otherwise.
    const int reason = !written ? writeErrno : errno;
    error = cannotWrite(path, reason == 0 && pngError ? pngError : std::strerror(reason));
    dropReplacement(temporary);
    return false;
  }
  if (!putReplacementInPlace(temporary, path)) {
    error = cannotWrite(path, std::strerror(errno));
    dropReplacement(temporary);
    return false;
  }
  return true;
}

}  // namespace zirp
