// PNG reader for icon entries and PNG writer for the image export, on the system's libpng.
#include "codecs/png.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr uint64_t kMaxPixelBytes = 0x10000000;

// Both factors are below 2^32, so their product cannot wrap in 64 bits.
bool FitsPixelLimit(uint64_t width, uint64_t height) { return width * height <= kMaxPixelBytes / 4; }

// libpng allocates every row of the image before it decodes any, so a huge declared size must be refused
// from the header alone. IHDR is always the first chunk; the file's position is put back afterwards.
bool PeekPngSize(FILE* file, uint32_t* width, uint32_t* height) {
  long start = std::ftell(file);
  if (start < 0) return false;
  unsigned char head[24];
  size_t got = std::fread(head, 1, sizeof head, file);
  if (std::fseek(file, start, SEEK_SET) != 0 || got != sizeof head) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  *width = png_get_uint_32(head + 16);
  *height = png_get_uint_32(head + 20);
  return true;
}

// Every libpng call that may raise an error runs below the frame that holds the jump buffer, so that no
// local of that frame changes between setjmp and longjmp.
void DecodeImage(png_structp png, png_infop info, sPngImage* image) {
  png_read_png(png, info, PNG_TRANSFORM_EXPAND, nullptr);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  int samples = 0;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: samples = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: samples = 2; break;
    case PNG_COLOR_TYPE_RGB: samples = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: samples = 4; break;
    default: png_error(png, "unexpected colour type after expansion");
  }
  if (!FitsPixelLimit(width, height)) png_error(png, "image too large");
  png_bytepp rows = png_get_rows(png, info);
  if (!rows) png_error(png, "no rows");

  image->pixels = new (std::nothrow) BYTE[size_t(width) * height * 4];
  if (!image->pixels) png_error(png, "out of memory");
  image->width = width;
  image->height = height;
  image->bitsPerPixel = 32;
  image->byteSize = width * height * 4;

  // 16-bit samples are big-endian: the first byte of each is the most significant.
  const size_t step = png_get_bit_depth(png, info) > 8 ? 2 : 1;
  const size_t stride = step * samples;
  BYTE* out = image->pixels;
  for (png_uint_32 y = 0; y < height; ++y) {
    const png_byte* in = rows[y];
    for (png_uint_32 x = 0; x < width; ++x, in += stride, out += 4) {
      switch (samples) {
        case 1: out[0] = out[1] = out[2] = in[0]; out[3] = 255; break;
        case 2: out[0] = out[1] = out[2] = in[0]; out[3] = in[step]; break;
        case 3: out[0] = in[0]; out[1] = in[step]; out[2] = in[2 * step]; out[3] = 255; break;
        default: out[0] = in[0]; out[1] = in[step]; out[2] = in[2 * step]; out[3] = in[3 * step]; break;
      }
    }
  }
}

bool ReadGuarded(png_structp png, png_infop info, FILE* file, sPngImage* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  DecodeImage(png, info, image);
  return true;
}

struct sPngRows {
  png_bytepp rows = nullptr;
  png_uint_32 count = 0;
};

void EncodeImage(png_structp png, png_infop info, FILE* file, const BITMAPINFOHEADER* header,
                 const BYTE* pixels, int stride, sPngRows* made) {
  const bool alpha = header->biBitCount == 32;
  png_set_IHDR(png, info, png_uint_32(header->biWidth), png_uint_32(header->biHeight), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // png_set_IHDR has refused a width or height of 0 or beyond the library's limits.
  const png_uint_32 width = png_uint_32(header->biWidth);
  const png_uint_32 height = png_uint_32(header->biHeight);
  const size_t bytesPerPixel = alpha ? 4 : 3;
  const size_t rowBytes = size_t(width) * bytesPerPixel;

  made->rows = static_cast<png_bytepp>(png_malloc(png, size_t(height) * sizeof(png_bytep)));
  std::memset(made->rows, 0, size_t(height) * sizeof(png_bytep));
  made->count = height;
  for (png_uint_32 r = 0; r < height; ++r) {
    png_bytep row = static_cast<png_bytep>(png_malloc(png, rowBytes));
    made->rows[r] = row;
    std::memcpy(row, pixels + ptrdiff_t(r) * stride, rowBytes);
    for (size_t i = 0; i < rowBytes; i += bytesPerPixel) std::swap(row[i], row[i + 2]);
  }

  png_init_io(png, file);
  png_set_rows(png, info, made->rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
}

bool WriteGuarded(png_structp png, png_infop info, FILE* file, const BITMAPINFOHEADER* header,
                  const BYTE* pixels, int stride, sPngRows* made) {
  if (setjmp(png_jmpbuf(png))) return false;
  EncodeImage(png, info, file, header, pixels, stride, made);
  return true;
}

}  // namespace

void FreePng(sPngImage* image) {
  if (!image) return;
  delete[] image->pixels;
  *image = sPngImage{};
}

bool LoadPng(sPngImage* image, FILE* file) {
  if (!image) return false;
  FreePng(image);
  uint32_t width = 0, height = 0;
  if (!file || !PeekPngSize(file, &width, &height) || !FitsPixelLimit(width, height)) return false;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  bool ok = ReadGuarded(png, info, file, image);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) FreePng(image);
  return ok;
}

bool SavePng(const char* path, const BITMAPINFOHEADER* header, const void* pixels, int stride) {
  if (!header || !pixels || header->biBitCount < 24) return false;
  FILE* file = PlatformOpenFile(path, "wb");
  if (!file) return false;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info) {
    sPngRows made;
    ok = WriteGuarded(png, info, file, header, static_cast<const BYTE*>(pixels), stride, &made);
    if (made.rows) {
      for (png_uint_32 r = 0; r < made.count; ++r) png_free(png, made.rows[r]);
      png_free(png, made.rows);
    }
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // Data still buffered when fclose fails never reached the disk.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}
