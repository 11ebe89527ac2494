// Test support: PNG encoding to memory and plain decoding from files, on libpng.
#include "codecs/tests/png_fixture.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace png_fixture {
namespace {

// Encodes PNG data into a byte vector and reads PNG files back in their stored form. libpng
// reports errors with longjmp, so the work is split in three layers: EncodePng and DecodePngFile
// own the libpng structs and the file, the guarded functions hold the setjmp, and Encode and
// Decode make the calls that may fail. After an error the guarded function returns false and the
// owner still cleans up.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passing null instead would select libpng's default flush, which treats the io pointer as a
// FILE*, and here it is a vector.
void FlushNothing(png_structp) {}

void Encode(png_structp png, png_infop info, const sPngLayout& layout, std::vector<uint8_t>* out,
            std::vector<png_bytep>* rowPointers) {
  png_set_write_fn(png, out, AppendToVector, FlushNothing);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    std::vector<png_color> colors(layout.palette.size() / 3);
    for (size_t i = 0; i < colors.size(); ++i) {
      colors[i] = {layout.palette[3 * i], layout.palette[3 * i + 1], layout.palette[3 * i + 2]};
    }
    // libpng keeps its own copy of the palette, so the local vector may go away.
    png_set_PLTE(png, info, colors.data(), int(colors.size()));
  }
  if (!layout.paletteAlpha.empty()) {
    png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
  }
  if (!layout.transparent.empty()) {
    png_color_16 colour{};
    // One value is a grey sample; otherwise three are read, so the list must then hold at least
    // red, green and blue.
    if (layout.transparent.size() == 1) {
      colour.gray = layout.transparent[0];
    } else {
      colour.red = layout.transparent[0];
      colour.green = layout.transparent[1];
      colour.blue = layout.transparent[2];
    }
    png_set_tRNS(png, info, nullptr, 1, &colour);
  }
  png_write_info(png, info);
  // The signature, IHDR and any palette chunks are out by now, but no image data.
  if (layout.headerOnly) return;
  // png_write_image reads one pointer per image row, so layout.rows must hold at least height full
  // rows. The cast only satisfies the signature; the rows are not changed.
  for (const auto& row : layout.rows) rowPointers->push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rowPointers->data());
  png_write_end(png, nullptr);
}

bool EncodeGuarded(png_structp png, png_infop info, const sPngLayout& layout, std::vector<uint8_t>* out,
                   std::vector<png_bytep>* rowPointers) {
  // The jump is valid only while this frame is active, so Encode has to be called from here and
  // not after a return.
  if (setjmp(png_jmpbuf(png))) return false;
  Encode(png, info, layout, out, rowPointers);
  return true;
}

void Decode(png_structp png, png_infop info, FILE* file, sStoredPng* out) {
  png_init_io(png, file);
  // The identity transform leaves samples as stored: palette indexes are not expanded and small
  // samples stay packed, so 10 pixels of 1 bit make a row of 2 bytes.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  // The rows belong to info and vanish with the read struct, so they are copied.
  for (uint32_t y = 0; y < out->height; ++y) out->rows.emplace_back(rows[y], rows[y] + rowBytes);
}

bool DecodeGuarded(png_structp png, png_infop info, FILE* file, sStoredPng* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  Decode(png, info, file, out);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const sPngLayout& layout) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rowPointers;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = EncodeGuarded(png, info, layout, &out, &rowPointers);
  png_destroy_write_struct(&png, &info);
  // Drops a partly written stream, so an empty result means failure.
  if (!ok) out.clear();
  return out;
}

bool DecodePngFile(const std::string& path, sStoredPng* out) {
  *out = sStoredPng{};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = DecodeGuarded(png, info, file, out);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

std::string TempPath(const std::string& name) {
  // The process id keeps test processes running side by side apart; within one process a name
  // gives the same path again.
  return testing::TempDir() + "zelmora_" + std::to_string(getpid()) + "_" + name;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  // An empty vector may have a null data pointer, so fwrite is skipped, yet the file still exists
  // with length 0. A failed ASSERT here leaves only this function, and the caller goes on.
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  ASSERT_EQ(written, bytes.size()) << path;
}

}  // namespace png_fixture
