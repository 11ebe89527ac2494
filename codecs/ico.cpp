// ICO and CUR reader: chooses one directory entry and keeps its bitmap (rows turned top-down) or its PNG.
#include "codecs/ico.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/png.h"

namespace {

constexpr uint64_t kMaxEntryBytes = 0x10000000;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

WORD Le16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

struct sIconEntry {
  BYTE width;
  BYTE height;
  WORD bitCount;
  DWORD bytesInResource;
  DWORD imageOffset;
};

bool ReadEntry(FILE* file, sIconEntry* entry) {
  BYTE raw[16];
  if (std::fread(raw, 1, sizeof raw, file) != sizeof raw) return false;
  entry->width = raw[0];
  entry->height = raw[1];
  entry->bitCount = Le16(raw + 6);
  entry->bytesInResource = Le32(raw + 8);
  entry->imageOffset = Le32(raw + 12);
  return true;
}

bool HasZeroSize(const sIconEntry& entry) { return entry.width == 0 || entry.height == 0; }

// More bits win, then a real size over a 256 x 256 (zero-byte) best, then a greater width; ties keep
// the earlier entry, and a later 256 x 256 entry is never taken.
bool Replaces(const sIconEntry& candidate, const sIconEntry& best) {
  if (HasZeroSize(candidate)) return false;
  if (candidate.bitCount > best.bitCount) return true;
  if (HasZeroSize(best)) return true;
  return candidate.bitCount == best.bitCount && candidate.width > best.width;
}

uint32_t ColorTableBytes(const BITMAPINFOHEADER& header) {
  uint32_t count = header.biClrUsed & 0xFFFF;
  if (count == 0) {
    switch (header.biBitCount) {
      case 1: count = 2; break;
      case 4: count = 16; break;
      case 8: count = 256; break;
      default: break;
    }
  }
  return (count * 4) & 0xFFFF;
}

bool LoadPngEntry(FILE* file, const sIconEntry& entry, sIcoImage* image) {
  image->isPng = true;
  if (std::fseek(file, long(entry.imageOffset), SEEK_SET) != 0) return false;
  sPngImage png{};
  png.loaded = LoadPng(&png, file);
  if (png.loaded) {
    image->width = png.width;
    image->height = png.height;
    image->bitsPerPixel = png.bitsPerPixel;
    image->dataSize = png.byteSize;
    image->data = png.pixels;  // both are array new; the record takes the buffer over
    png.pixels = nullptr;
    image->loaded = true;
  }
  FreePng(&png);
  return image->loaded;
}

bool LoadBitmapEntry(FILE* file, const sIconEntry& entry, sIcoImage* image) {
  const uint64_t size = entry.bytesInResource;
  if (size > kMaxEntryBytes || size < sizeof(BITMAPINFOHEADER)) return false;
  if (std::fseek(file, long(entry.imageOffset), SEEK_SET) != 0) return false;
  BITMAPINFOHEADER header{};
  const size_t headerRead = std::fread(&header, 1, sizeof header, file);
  // Checked before allocating, so that a damaged header claiming a large entry costs nothing.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth < 0) return false;
  const uint64_t bitsOffset = uint64_t(header.biSize) + ColorTableBytes(header);
  if (bitsOffset > size) return false;

  const uint64_t width = entry.width, height = entry.height;
  const uint64_t colorRowBytes =
      ((uint64_t(header.biPlanes) * uint64_t(header.biWidth) * header.biBitCount + 31) >> 3) & ~uint64_t(3);
  const uint64_t maskRowBytes = ((width + 31) >> 5) * 4;
  // The upload reads width pixels from every colour row, and the mask behind the colour rows.
  if (colorRowBytes * 8 < width * header.biBitCount) return false;
  if (colorRowBytes > size || colorRowBytes * height > size - bitsOffset) return false;
  // A 32-bit entry has its alpha channel, so writers may leave the mask out or end it early: the rows it
  // lacks are all visible. Any other entry needs its whole mask.
  const uint64_t needed = bitsOffset + (colorRowBytes + maskRowBytes) * height;
  if (needed > size && header.biBitCount != 32) return false;
  const uint64_t kept = needed > size ? needed : size;

  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[kept]);
  if (!data) return false;
  std::memcpy(data.get(), &header, sizeof header);
  // An entry cut short by the end of the file keeps what it holds; the bytes it lacks read as 0, and so
  // does a missing mask (0: visible).
  size_t got = headerRead;
  if (got == sizeof header) got += std::fread(data.get() + got, 1, size - got, file);
  std::memset(data.get() + got, 0, kept - got);

  image->data = data.release();
  image->dataSize = uint32_t(kept);
  image->width = uint32_t(width);
  image->height = uint32_t(height);
  image->bitsPerPixel = header.biBitCount;
  image->colorRowBytes = uint32_t(colorRowBytes);
  image->maskRowBytes = uint32_t(maskRowBytes);
  image->colorTable = image->data + header.biSize;
  image->colorBits = GetDibPixelBits(reinterpret_cast<BITMAPINFOHEADER*>(image->data));
  image->andMask = image->colorBits + height * colorRowBytes;

  // Bitmaps store their rows bottom-up.
  for (uint64_t i = 0; i < height / 2; ++i) {
    BYTE* top = image->colorBits + i * colorRowBytes;
    BYTE* bottom = image->colorBits + (height - 1 - i) * colorRowBytes;
    std::swap_ranges(top, top + colorRowBytes, bottom);
  }
  image->loaded = true;
  return true;
}

void ClearIco(sIcoImage* image) {
  delete[] image->data;
  *image = sIcoImage{};
}

}  // namespace

BYTE* GetDibPixelBits(BITMAPINFOHEADER* header) {
  return reinterpret_cast<BYTE*>(header) + header->biSize + ColorTableBytes(*header);
}

bool LoadIco(const char* path, sIcoImage* image) {
  if (!image) return false;
  ClearIco(image);
  if (!path) return false;
  FilePtr file(PlatformOpenFile(path, "rb"));
  if (!file) return false;

  BYTE raw[6];
  if (std::fread(raw, 1, sizeof raw, file.get()) != sizeof raw) return false;
  const WORD reserved = Le16(raw), type = Le16(raw + 2), count = Le16(raw + 4);
  if (reserved != 0 || (type != 1 && type != 2)) return false;

  // The first entry is read even when the count says 0.
  sIconEntry best;
  if (!ReadEntry(file.get(), &best)) return false;
  if (type == 1) {
    for (int i = 1; i < count; ++i) {
      sIconEntry candidate;
      // A directory that the end of the file cuts short offers the entries it holds.
      if (!ReadEntry(file.get(), &candidate)) break;
      if (Replaces(candidate, best)) best = candidate;
    }
  }

  bool loaded = (best.width == 0 && best.height == 0) ? LoadPngEntry(file.get(), best, image)
                                                      : LoadBitmapEntry(file.get(), best, image);
  if (!loaded) {
    const bool isPng = image->isPng;
    ClearIco(image);
    image->isPng = isPng;
  }
  return image->loaded;
}
