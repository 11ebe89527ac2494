// WBMP reader: the multi-byte integer header and the packed rows.
#include "codecs/wbmp.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint64_t kWbmpSizeLimit = 0x10000000;

struct sFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The bytes between the file's position and its end (0 when the file cannot tell).
uint64_t BytesLeft(FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return 0;
  return uint64_t(end - here);
}

bool ReadWbmp(FILE* file, sWbmpImage* image) {
  const UINT type = ReadWbmpInt(file);
  ReadWbmpInt(file);  // the fixed header field: nothing depends on it
  const UINT width = ReadWbmpInt(file);
  const UINT height = ReadWbmpInt(file);
  if (type != 0 || width == 0 || height == 0) return false;

  const uint64_t rowBytes = (uint64_t(width) + 7) / 8;
  image->width = width;
  image->height = height;
  image->rowBytes = UINT(rowBytes);
  image->paletteCount = 2;
  // The rows are what is allocated, so the limit applies to them, not to the bits of the pixels.
  const uint64_t byteSize = rowBytes * height;
  if (byteSize > kWbmpSizeLimit) return false;
  // The rows are stored as they are, so a file too short to hold them all is damaged, and a header
  // alone must not make the reader allocate what it claims.
  if (byteSize > BytesLeft(file)) return false;

  image->palette = new (std::nothrow) BYTE[image->paletteCount * 4];
  if (!image->palette) return false;
  for (UINT i = 0; i < image->paletteCount; ++i) {
    const BYTE grey = BYTE(255 / (image->paletteCount - 1) * i);
    image->palette[i * 4] = image->palette[i * 4 + 1] = image->palette[i * 4 + 2] = grey;
    image->palette[i * 4 + 3] = 0;
  }

  image->byteSize = UINT(byteSize);
  image->pixels = new (std::nothrow) BYTE[image->byteSize];
  if (!image->pixels) return false;
  // Should the file shrink while it is read, the bytes it no longer holds are black.
  const size_t got = std::fread(image->pixels, 1, image->byteSize, file);
  std::memset(image->pixels + got, 0, image->byteSize - got);
  return true;
}

}  // namespace

UINT ReadWbmpInt(FILE* file) {
  UINT value = 0;
  for (;;) {
    int c = std::getc(file);
    if (c == EOF) break;
    value = value << 7 | UINT(c & 0x7F);
    if (!(c & 0x80)) break;
  }
  return value;
}

void FreeWbmp(sWbmpImage* image) {
  if (!image) return;
  delete[] image->pixels;
  delete[] image->palette;
  *image = sWbmpImage{};
}

bool LoadWbmp(sWbmpImage* image, const char* path) {
  if (!image) return false;
  FreeWbmp(image);
  if (!path) return false;
  std::unique_ptr<FILE, sFileCloser> file(PlatformOpenFile(path, "rb"));
  if (!file) return false;
  image->loaded = ReadWbmp(file.get(), image);
  return image->loaded;
}
