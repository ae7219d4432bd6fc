// Reads a palette PNG back as colour numbers, so tests can check pictures the program
// wrote pixel by pixel.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zirp::testing {

// ok becomes true only after the whole picture was read, so check it first. indices stays empty
// for a picture without a palette.
struct PngContents {
  bool ok = false;
  int width = 0, height = 0;
  int colourType = -1, bitDepth = 0;
  std::vector<std::uint32_t> paletteRgb;  // 0xRRGGBB
  std::vector<std::uint8_t> indices;      // one byte per pixel, row-major
};

inline PngContents readPng(const std::string& path) {
  PngContents out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return out;
  // Without handlers of its own, libpng reports an error by jumping back to the setjmp below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp gives 0 when first called and non-zero after an error, so this branch cleans up for
  // both failed creation and failed reading.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    out.ok = false;
    return out;
  }
  png_init_io(png, file);
  // Packing spreads pixels of 1, 2 or 4 bits to a byte each, which the copy of width bytes per row
  // relies on.
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colourType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i) {
      out.paletteRgb.push_back((std::uint32_t{palette[i].red} << 16) |
                               (std::uint32_t{palette[i].green} << 8) | palette[i].blue);
    }
  }
  // The rows belong to libpng and go with the structs, so they are copied before the destroy call.
  png_bytepp rows = png_get_rows(png, info);
  if (out.colourType == PNG_COLOR_TYPE_PALETTE) {
    out.indices.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
      out.indices.insert(out.indices.end(), rows[y], rows[y] + out.width);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  out.ok = true;
  return out;
}

}  // namespace zirp::testing
