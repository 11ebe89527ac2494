// PCX reader: header checks, run-length decoding, plane interleaving and the palette sources.
#include "codecs/pcx.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint64_t kPcxSizeLimit = 0x10000000;

// Stores up to size bytes of the run-length stream; false only for a run longer than the bytes still missing.
// Returns through done how many bytes were stored: a file that ends early leaves the rest to the caller.
bool DecodePcxRle(FILE* file, BYTE* out, size_t size, size_t& done) {
  constexpr size_t kChunk = 1 << 16;
  std::unique_ptr<BYTE[]> chunk(new (std::nothrow) BYTE[kChunk]);
  if (!chunk) return false;
  const BYTE* p = chunk.get();
  const BYTE* end = p;
  auto refill = [&]() {
    p = chunk.get();
    end = p + std::fread(chunk.get(), 1, kChunk, file);
    return p < end;
  };
  done = 0;
  while (done < size) {
    if (p == end && !refill()) break;
    const int b = *p++;
    if ((b & 0xC0) != 0xC0) {
      out[done++] = BYTE(b);
      continue;
    }
    const size_t count = size_t(b & 0x3F);
    if (p == end && !refill()) break;
    const BYTE value = *p++;
    if (count > size - done) return false;
    BYTE* run = out + done;
    if (count <= 16) {
      // Short runs are the common case; a call per run would cost more than the bytes.
      for (size_t i = 0; i < count; ++i) run[i] = value;
    } else {
      std::memset(run, value, count);
    }
    done += count;
  }
  return true;
}

WORD ReadPcxWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

struct sFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

bool ReadPcx(FILE* file, sPcxImage* image) {
  BYTE header[128];
  if (std::fread(header, 1, sizeof(header), file) != sizeof(header)) return false;
  const BYTE version = header[1];
  const UINT bitsPerPlane = header[3];
  const UINT planes = header[65];
  const UINT planeBytes = ReadPcxWord(header + 66);
  const UINT paletteInfo = ReadPcxWord(header + 68);
  if (header[0] != 10 || planes > 4 || header[2] != 1 || bitsPerPlane == 0 || planes == 0) return false;

  // The corners are unsigned; a maximum below its minimum is no image.
  const int64_t width = int64_t(ReadPcxWord(header + 8)) - ReadPcxWord(header + 4) + 1;
  const int64_t height = int64_t(ReadPcxWord(header + 10)) - ReadPcxWord(header + 6) + 1;
  if (width <= 0 || height <= 0) return false;
  const UINT bitsPerPixel = bitsPerPlane * planes;
  const uint64_t scanLineBytes = uint64_t(planes) * planeBytes;
  // Bytes per line come from the header apart from the width: the buffer is bounded by its own size.
  const uint64_t byteSize = scanLineBytes * uint64_t(height);
  if (uint64_t(width) * uint64_t(height) * bitsPerPixel / 8 > kPcxSizeLimit || byteSize > kPcxSizeLimit) return false;
  // Every scan line must hold the width's pixels: the interleaving and the consumer read that many.
  if (scanLineBytes * 8 < uint64_t(width) * bitsPerPixel) return false;

  image->width = UINT(width);
  image->height = UINT(height);
  image->scanLineBytes = UINT(scanLineBytes);
  image->bitsPerPixel = bitsPerPixel;
  image->byteSize = UINT(byteSize);
  if (bitsPerPixel <= 8) {
    image->colorCount = 1u << bitsPerPixel;
    image->palette = new (std::nothrow) BYTE[image->colorCount * 3]();
    if (!image->palette) return false;
  }
  image->pixels = new (std::nothrow) BYTE[image->byteSize ? image->byteSize : 1];
  if (!image->pixels) return false;

  size_t decoded = 0;
  if (!DecodePcxRle(file, image->pixels, image->byteSize, decoded)) return false;
  // What a file that ends early does not reach is black (index 0).
  std::memset(image->pixels + decoded, 0, image->byteSize - decoded);

  if (bitsPerPlane == 8 && planes >= 3) {
    std::unique_ptr<BYTE[]> line(new (std::nothrow) BYTE[scanLineBytes]);
    if (!line) return false;
    for (UINT y = 0; y < image->height; ++y) {
      BYTE* row = image->pixels + size_t(y) * scanLineBytes;
      std::memcpy(line.get(), row, scanLineBytes);
      const BYTE* r = line.get();
      const BYTE* g = r + planeBytes;
      const BYTE* b = g + planeBytes;
      for (UINT x = 0; x < image->width; ++x) {
        BYTE* p = row + size_t(x) * planes;
        p[0] = b[x];
        p[1] = g[x];
        p[2] = r[x];
      }
    }
  }

  BYTE* palette = image->palette;
  const UINT count = image->colorCount;
  if (bitsPerPixel == 1) {
    std::memset(palette, 0, 3);
    std::memset(palette + 3, 255, 3);
  } else if (bitsPerPixel <= 8 && paletteInfo > 1) {
    const UINT step = 255 / (count - 1);
    for (UINT i = 0; i < count; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = BYTE(step * i);
  } else if (bitsPerPixel <= 8 && version == 3) {
    BYTE system[256 * 4] = {};
    ReadSystemPalette(system, count);
    for (UINT i = 0; i < count; ++i) {
      palette[i * 3] = system[i * 4 + 2];
      palette[i * 3 + 1] = system[i * 4 + 1];
      palette[i * 3 + 2] = system[i * 4];
    }
  } else if (bitsPerPixel <= 4) {
    std::memcpy(palette, header + 16, count * 3);
  } else if (bitsPerPixel <= 8) {
    // A file without the trailing table keeps a black palette.
    if (std::fseek(file, -769, SEEK_END) == 0 && std::getc(file) == 12) {
      BYTE table[768];
      if (std::fread(table, 1, count * 3, file) == count * 3) std::memcpy(palette, table, count * 3);
    }
  }
  return true;
}

}  // namespace

void FreePcx(sPcxImage* image) {
  if (!image) return;
  delete[] image->pixels;
  delete[] image->palette;
  *image = sPcxImage{};
}

void ReadSystemPalette(BYTE* buffer, UINT count) {
  if (!buffer) return;
  if (count > 256) count = 256;
  PALETTEENTRY entries[256] = {};
  HDC dc = GetDC(nullptr);
  GetSystemPaletteEntries(dc, 0, count, entries);
  ReleaseDC(nullptr, dc);
  for (UINT i = 0; i < count; ++i) {
    buffer[i * 4] = entries[i].peBlue;
    buffer[i * 4 + 1] = entries[i].peGreen;
    buffer[i * 4 + 2] = entries[i].peRed;
  }
}

bool LoadPcx(const char* path, sPcxImage* image) {
  if (!image) return false;
  FreePcx(image);
  if (!path) return false;
  std::unique_ptr<FILE, sFileCloser> file(PlatformOpenFile(path, "rb"));
  if (!file) return false;
  if (!ReadPcx(file.get(), image)) {
    FreePcx(image);
    return false;
  }
  image->loaded = true;
  return true;
}
