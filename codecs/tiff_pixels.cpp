// TIFF pixel conversion: lookup maps, the choice of pixel routine and the routines that fill the raster.
#include <cstring>
#include <new>

#include "codecs/tiff.h"

namespace {

// Raster pixels are 32-bit words with alpha in the top byte, then red, green and blue in the
// lowest. ORing this in sets alpha to 255.
constexpr uint32_t kOpaque = 0xFF000000u;
// One-bit samples need all eight slots. Four-bit samples fill only the first two and 8-bit samples
// only the first, yet the list for byte b still starts at b * 8, so one indexing rule serves all
// widths.
constexpr int kListLength = 8;  // pixels kept per byte value in the bilevel and palette maps

// Nothing is masked here, so an argument above 255 would spill into the neighbouring channel.
// Callers reduce their values to 8 bits first.
inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return kOpaque | (r << 16) | (g << 8) | b; }

// Goes through memcpy because a sample can sit at an odd address in the byte buffer. The value is
// read in host byte order.
inline uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Sample number index of a row, scaled to 8 bits. 16- and 32-bit samples are in host order already;
// other widths are packed from the most significant bit of each byte.
inline uint32_t SampleTo8(const uint8_t* row, uint64_t index, unsigned bits, const uint8_t* greyMap) {
  if (bits == 8) return row[index];
  if (bits == 16) return Read16(row + index * 2) >> 8;
  if (bits == 32) return Read32(row + index * 4) >> 24;
  // Wider samples are taken by their first, most significant, eight bits.
  uint64_t bit = index * bits;
  // Collects up to eight bits across byte boundaries, high bits first. For 12-bit sample 1, bit
  // starts at 12: the low four bits of row[1] are taken, then the high four of row[2], and the
  // sample's last four bits are dropped.
  uint32_t value = 0;
  unsigned left = bits < 8 ? bits : 8;
  while (left > 0) {
    unsigned used = static_cast<unsigned>(bit & 7);
    unsigned take = 8 - used < left ? 8 - used : left;
    unsigned byte = row[bit >> 3];
    value = (value << take) | ((byte >> (8 - used - take)) & ((1u << take) - 1));
    left -= take;
    bit += take;
  }
  // Narrow samples are stretched to 0..255 by the grey map, which must therefore exist for widths
  // below 8. A 2-bit 2 becomes 170 in a map that is not inverted.
  return bits < 8 ? greyMap[value] : value;
}

// Inverts each ink and scales it by what K leaves, rounding down. With c = 55 and k = 55, red is
// 200 * 200 / 255 = 156; k = 255 gives black. Inputs must not exceed 255, or the unsigned
// subtractions wrap.
inline uint32_t CmykToRgb(uint32_t c, uint32_t m, uint32_t y, uint32_t k) {
  uint32_t kk = 255 - k;
  return Rgb((255 - c) * kk / 255, (255 - m) * kk / 255, (255 - y) * kk / 255);
}

inline const uint8_t* SourceRow(const sTiffBand& band, int plane, uint32_t j) {
  return band.src[plane] + static_cast<size_t>(j) * band.srcStride;
}

// rowStep counts pixels, not bytes, and may be negative, so the row number is widened to a signed
// type before multiplying.
inline uint32_t* RasterRow(const sTiffBand& band, uint32_t j) {
  return band.raster + static_cast<int64_t>(j) * band.rowStep;
}

// Sub-byte samples: each source byte yields a ready list of pixels from the map.
template <int kBits>
void PutPacked(const sTiffBand& band, const uint32_t* map) {
  constexpr uint32_t perByte = 8 / kBits;
  // A 1-bit row of 10 pixels has whole = 1 and rest = 2: one full list of eight pixels, then two
  // from the next byte.
  uint32_t whole = band.w / perByte;
  uint32_t rest = band.w % perByte;
  for (uint32_t j = 0; j < band.h; ++j) {
    const uint8_t* s = SourceRow(band, 0, j);
    uint32_t* d = RasterRow(band, j);
    for (uint32_t i = 0; i < whole; ++i, d += perByte) {
      std::memcpy(d, map + s[i] * kListLength, perByte * sizeof(uint32_t));
    }
    // Copies only the pixels the row still needs, so padding bits never reach the raster. The test
    // also keeps s[whole] from being read when the row ends on a byte boundary.
    if (rest) std::memcpy(d, map + s[whole] * kListLength, rest * sizeof(uint32_t));
  }
}

void PutMapped8(const sTiffBand& band, const uint32_t* map) {
  const uint32_t step = band.step;
  for (uint32_t j = 0; j < band.h; ++j) {
    const uint8_t* s = SourceRow(band, 0, j);
    uint32_t* d = RasterRow(band, j);
    // With 8-bit samples a byte is one pixel, so only the first slot of its list is used.
    // Advancing by step passes over any further samples of the pixel.
    for (uint32_t x = 0; x < band.w; ++x, s += step) d[x] = map[*s * kListLength];
  }
}

// Per-pixel conversion of contiguous data; f(source pixel) gives the raster pixel.
template <typename F>
void PutEach(const sTiffBand& band, size_t pixelBytes, F f) {
  // pixelBytes is the full distance between pixels, extra samples included, so f may look at just
  // the leading ones.
  for (uint32_t j = 0; j < band.h; ++j) {
    const uint8_t* s = SourceRow(band, 0, j);
    uint32_t* d = RasterRow(band, j);
    for (uint32_t x = 0; x < band.w; ++x, s += pixelBytes) d[x] = f(s);
  }
}

// Samples of any width, contiguous: f(r, g, b, a or k) of 8-bit values.
template <typename F>
void PutUnpacked(const sTiffBand& band, unsigned channels, F f) {
  const unsigned bits = band.image->bitsPerSample;
  const uint8_t* grey = band.image->greyMap;
  // Holds at most four channels. When fewer are unpacked, the fourth entry stays at 255.
  uint32_t v[4] = {0, 0, 0, 255};
  for (uint32_t j = 0; j < band.h; ++j) {
    const uint8_t* s = SourceRow(band, 0, j);
    uint32_t* d = RasterRow(band, j);
    for (uint32_t x = 0; x < band.w; ++x) {
      // Counted in 64 bits because SampleTo8 multiplies the index by the sample width to get a bit
      // position.
      uint64_t first = static_cast<uint64_t>(x) * band.step;
      for (unsigned c = 0; c < channels; ++c) v[c] = SampleTo8(s, first + c, bits, grey);
      d[x] = f(v);
    }
  }
}

// Separate planes: f(r, g, b, a) of 8-bit values, one sample from each plane.
template <typename F>
void PutPlanes(const sTiffBand& band, F f) {
  const unsigned bits = band.image->bitsPerSample;
  const uint8_t* grey = band.image->greyMap;
  for (uint32_t j = 0; j < band.h; ++j) {
    const uint8_t* r = SourceRow(band, 0, j);
    const uint8_t* g = SourceRow(band, 1, j);
    const uint8_t* b = SourceRow(band, 2, j);
    // The fourth plane is fetched for every pixel, even when f ignores it, so it has to be as
    // readable as the other three.
    const uint8_t* a = SourceRow(band, 3, j);
    uint32_t* d = RasterRow(band, j);
    // 8-bit planes are indexed directly, which spares the width checks in SampleTo8 for each
    // sample.
    if (bits == 8) {
      for (uint32_t x = 0; x < band.w; ++x) d[x] = f(r[x], g[x], b[x], a[x]);
    } else {
      for (uint32_t x = 0; x < band.w; ++x) {
        d[x] = f(SampleTo8(r, x, bits, grey), SampleTo8(g, x, bits, grey), SampleTo8(b, x, bits, grey),
                 SampleTo8(a, x, bits, grey));
      }
    }
  }
}

// The trailing parentheses zero the array, so list slots that a sample width leaves unused hold 0.
// Returns null when memory runs out; the result is released with delete[].
uint32_t* NewPixelLists() { return new (std::nothrow) uint32_t[256 * kListLength](); }

}  // namespace

// Makes one entry per sample value up to 8 bits, or 256 entries for other widths, which look it up
// by a value already cut to 8 bits. For 2 bits the entries are 0, 85, 170, 255; photometric 0
// reverses them. The old map is freed first, so the pointer must be null or own an array, and it
// is null after a failure.
bool TiffBuildGreyMap(sTiffImage* image) {
  unsigned bits = image->bitsPerSample;
  uint32_t range = (bits >= 1 && bits <= 8) ? (1u << bits) - 1 : 255;
  delete[] image->greyMap;
  image->greyMap = new (std::nothrow) uint8_t[range + 1];
  if (!image->greyMap) return false;
  for (uint32_t i = 0; i <= range; ++i) {
    image->greyMap[i] = static_cast<uint8_t>(image->photometric == 0 ? (range - i) * 255 / range : i * 255 / range);
  }
  return true;
}

// Expands the grey map into ready pixels, so TiffBuildGreyMap has to run first. With 2-bit
// samples, byte 0x1B splits into fields 0, 1, 2, 3 and fills four slots.
bool TiffBuildBilevelMap(sTiffImage* image) {
  unsigned bits = image->bitsPerSample;
  if (!image->greyMap) return false;
  delete[] image->bilevelMap;
  image->bilevelMap = NewPixelLists();
  if (!image->bilevelMap) return false;
  // Samples wider than 8 bits are mapped by their high byte alone, which is how TiffPutGrey16
  // looks them up.
  unsigned fieldBits = bits < 8 ? bits : 8;
  unsigned perByte = 8 / fieldBits;
  unsigned mask = (1u << fieldBits) - 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned i = 0; i < perByte; ++i) {
      unsigned field = (byte >> (8 - fieldBits * (i + 1))) & mask;
      uint32_t g = image->greyMap[field];
      // The multiplication repeats the grey level in all three colour bytes: 85 gives 0xFF555555.
      image->bilevelMap[byte * kListLength + i] = kOpaque + g * 0x010101u;
    }
  }
  return true;
}

// Needs a width of 1 to 8, since perByte would be 0 above that. Only the low byte of each colour
// component is used, so 16-bit colour maps must be narrowed beforehand. For 4-bit samples, byte
// 0xA3 yields the colours at 10 and 3.
bool TiffBuildPaletteMap(sTiffImage* image) {
  unsigned bits = image->bitsPerSample;
  delete[] image->paletteMap;
  image->paletteMap = NewPixelLists();
  if (!image->paletteMap) return false;
  unsigned perByte = 8 / bits;
  unsigned mask = (1u << bits) - 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned i = 0; i < perByte; ++i) {
      unsigned index = (byte >> (8 - bits * (i + 1))) & mask;
      uint32_t pixel = kOpaque;  // an index past the colour map shows black
      if (image->colormap && index < image->colormapCount) {
        const sTiffColor& c = image->colormap[index];
        pixel = Rgb(c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
      }
      image->paletteMap[byte * kListLength + i] = pixel;
    }
  }
  return true;
}

int TiffColormapBits(const sTiffImage* image) {
  if (!image->colormap) return 8;
  for (uint32_t i = 0; i < image->colormapCount; ++i) {
    const sTiffColor& c = image->colormap[i];
    // A map written with 8-bit values reaches 255 at full intensity; only a value past 255 shows 16 bits.
    if (c.r > 255 || c.g > 255 || c.b > 255) return 16;
  }
  return 8;
}

// Shifts in place without looking at the values, so a map already in 8-bit form would turn black.
// TiffBuildMaps therefore asks TiffColormapBits first.
void TiffNarrowColormap(sTiffImage* image) {
  if (!image->colormap) return;
  for (uint32_t i = 0; i < image->colormapCount; ++i) {
    sTiffColor& c = image->colormap[i];
    c.r >>= 8;
    c.g >>= 8;
    c.b >>= 8;
  }
}

// Clearing the pointers makes a repeated call harmless and lets the build functions, which delete
// the old map first, run again. The colour map is not released here.
void TiffFreeMaps(sTiffImage* image) {
  delete[] image->greyMap;
  delete[] image->bilevelMap;
  delete[] image->paletteMap;
  image->greyMap = nullptr;
  image->bilevelMap = nullptr;
  image->paletteMap = nullptr;
}

// Prepares just the tables the chosen routine will read. 8-bit samples of the first group need
// none, as their values are used directly; other widths there get a grey map.
bool TiffBuildMaps(sTiffImage* image) {
  unsigned bits = image->bitsPerSample;
  switch (image->photometric) {
    case 2:
    case 5:
    case 6:
      if (bits == 8) return true;
      return TiffBuildGreyMap(image);
    case 0:
    case 1:
      if (!TiffBuildGreyMap(image)) return false;
      // Up to 16 bits the grey map is only a stepping stone to the pixel lists, so it is dropped
      // whether or not they could be built.
      if (bits <= 16) {
        bool built = TiffBuildBilevelMap(image);
        delete[] image->greyMap;
        image->greyMap = nullptr;
        return built;
      }
      return true;
    case 3:
      // A colour map of 16-bit values is taken by its high bytes, whatever the sample width.
      if (TiffColormapBits(image) == 16) TiffNarrowColormap(image);
      if (bits <= 8) {
        if (!TiffBuildPaletteMap(image)) return false;
        // The lists now hold the colours, so the source map is freed. A second build without a new
        // colour map would therefore give black for every index. 16-bit samples skip this branch
        // because TiffPutPalette16 reads the colour map itself.
        delete[] image->colormap;
        image->colormap = nullptr;
      }
      return true;
    default:
      return true;
  }
}

// Chooses the number that TiffPutContig later switches on. The routine is reset to 0 first and set
// only once the maps exist, so a false return leaves no routine selected.
bool TiffPickContigRoutine(sTiffImage* image) {
  image->routine = 0;
  unsigned bits = image->bitsPerSample;
  int code = 0;
  // Grey and palette images have routines for these five widths only; any other width gives 0 and
  // the image is refused.
  auto bySize = [bits](int c1, int c2, int c4, int c8, int c16) {
    switch (bits) {
      case 1: return c1;
      case 2: return c2;
      case 4: return c4;
      case 8: return c8;
      case 16: return c16;
      default: return 0;
    }
  };
  switch (image->photometric) {
    case 0:
    case 1: code = bySize(6, 7, 8, 9, 10); break;
    case 3: code = bySize(1, 2, 3, 4, 5); break;
    case 2:
      // RGB accepts any width, with 22 as the general bit-unpacking fallback. Alpha matters only
      // at 8 bits: kind 1 is copied as stored, kind 2 is multiplied into the colours, and other
      // kinds come out opaque.
      if (bits == 2) code = 12;
      else if (bits == 4) code = 14;
      else if (bits == 8) code = image->alphaKind == 1 ? 17 : image->alphaKind == 2 ? 18 : 15;
      else if (bits == 16) code = 19;
      else code = 22;
      break;
    case 5:
      if (bits == 8) code = 23;
      else if (bits == 16) code = 26;
      break;
    default: break;
  }
  if (code == 0) return false;
  if (!TiffBuildMaps(image)) return false;
  image->routine = code;
  return true;
}

// Works like TiffPickContigRoutine, but its numbers are understood only by TiffPutSeparate. Grey
// and palette images are refused here, while photometric 5 takes any width because PutPlanes
// reduces samples to 8 bits.
bool TiffPickSeparateRoutine(sTiffImage* image) {
  image->routine = 0;
  unsigned bits = image->bitsPerSample;
  int code = 0;
  if (image->photometric == 2) {
    if (bits == 8) code = image->alphaKind == 1 ? 29 : image->alphaKind == 2 ? 30 : 27;
    else if (bits == 16) code = 31;
    else code = 34;
  } else if (image->photometric == 5) {
    code = 35;
  }
  if (code == 0) return false;
  if (!TiffBuildMaps(image)) return false;
  image->routine = code;
  return true;
}

void TiffPutPalette1(const sTiffBand& band) { PutPacked<1>(band, band.image->paletteMap); }
void TiffPutPalette2(const sTiffBand& band) { PutPacked<2>(band, band.image->paletteMap); }
void TiffPutPalette4(const sTiffBand& band) { PutPacked<4>(band, band.image->paletteMap); }
void TiffPutPalette8(const sTiffBand& band) { PutMapped8(band, band.image->paletteMap); }

void TiffPutPalette16(const sTiffBand& band) {
  const sTiffColor* map = band.image->colormap;
  // Without a colour map the count is 0, so every index fails the range test and the band is
  // filled with opaque black.
  const uint32_t count = map ? band.image->colormapCount : 0;
  PutEach(band, band.step * 2, [map, count](const uint8_t* s) {
    uint32_t index = Read16(s);
    if (index >= count) return kOpaque;
    const sTiffColor& c = map[index];
    return Rgb(c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  });
}

void TiffPutGrey1(const sTiffBand& band) { PutPacked<1>(band, band.image->bilevelMap); }
void TiffPutGrey2(const sTiffBand& band) { PutPacked<2>(band, band.image->bilevelMap); }
void TiffPutGrey4(const sTiffBand& band) { PutPacked<4>(band, band.image->bilevelMap); }
void TiffPutGrey8(const sTiffBand& band) { PutMapped8(band, band.image->bilevelMap); }

void TiffPutGrey16(const sTiffBand& band) {
  const uint32_t* map = band.image->bilevelMap;
  // The high byte selects a list and its first slot is the pixel: sample 0x8000 reads map[128 *
  // 8].
  PutEach(band, band.step * 2, [map](const uint8_t* s) { return map[(Read16(s) >> 8) * kListLength]; });
}

// PutUnpacked has already scaled the samples through the grey map, so a 2-bit 1 arrives as 85 and
// a 4-bit 8 as 136.
void TiffPutRgb2(const sTiffBand& band) {
  PutUnpacked(band, 3, [](const uint32_t* v) { return Rgb(v[0], v[1], v[2]); });
}
void TiffPutRgb4(const sTiffBand& band) {
  PutUnpacked(band, 3, [](const uint32_t* v) { return Rgb(v[0], v[1], v[2]); });
}
void TiffPutRgbOther(const sTiffBand& band) {
  PutUnpacked(band, 3, [](const uint32_t* v) { return Rgb(v[0], v[1], v[2]); });
}

void TiffPutRgb8(const sTiffBand& band) {
  PutEach(band, band.step, [](const uint8_t* s) { return Rgb(s[0], s[1], s[2]); });
}

// The colours are taken as already multiplied by alpha and are only repacked, so the raster gets
// the same premultiplied form that TiffPutRgbaUnassoc8 computes.
void TiffPutRgbaAssoc8(const sTiffBand& band) {
  PutEach(band, band.step, [](const uint8_t* s) {
    return (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  });
}

void TiffPutRgbaUnassoc8(const sTiffBand& band) {
  PutEach(band, band.step, [](const uint8_t* s) {
    uint32_t a = s[3];
    // Multiplies alpha into each colour, rounding down: 200 at alpha 128 becomes 100. Alpha 0
    // clears the whole pixel.
    return (a << 24) | ((s[0] * a / 255) << 16) | ((s[1] * a / 255) << 8) | (s[2] * a / 255);
  });
}

void TiffPutRgb16(const sTiffBand& band) {
  PutEach(band, band.step * 2, [](const uint8_t* s) {
    return Rgb(Read16(s) >> 8, Read16(s + 2) >> 8, Read16(s + 4) >> 8);
  });
}

void TiffPutCmyk8(const sTiffBand& band) {
  PutEach(band, band.step, [](const uint8_t* s) { return CmykToRgb(s[0], s[1], s[2], s[3]); });
}

void TiffPutCmyk16(const sTiffBand& band) {
  const uint8_t* grey = band.image->greyMap;
  PutEach(band, band.step * 2, [grey](const uint8_t* s) {
    uint64_t k = 65535u - Read16(s + 6);
    // The divisor is 65535 * 256, which takes the product of two 16-bit factors down to 0..255.
    // Full white gives 255 and never runs past the 256-entry grey map that TiffBuildMaps makes for
    // this width.
    auto channel = [grey, k](uint32_t v) { return uint32_t(grey[(65535u - v) * k / 16776960u]); };
    return Rgb(channel(Read16(s)), channel(Read16(s + 2)), channel(Read16(s + 4)));
  });
}

void TiffPutSepRgb8(const sTiffBand& band) {
  PutPlanes(band, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) { return Rgb(r, g, b); });
}

void TiffPutSepRgbaAssoc8(const sTiffBand& band) {
  PutPlanes(band, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return (a << 24) | (r << 16) | (g << 8) | b; });
}

void TiffPutSepRgbaUnassoc8(const sTiffBand& band) {
  PutPlanes(band, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
  });
}

void TiffPutSepRgb16(const sTiffBand& band) {
  PutPlanes(band, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) { return Rgb(r, g, b); });
}

void TiffPutSepRgbOther(const sTiffBand& band) {
  PutPlanes(band, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) { return Rgb(r, g, b); });
}

// The fourth plane holds K here, so black comes out black as on the contiguous path.
void TiffPutSepCmyk(const sTiffBand& band) {
  PutPlanes(band, [](uint32_t c, uint32_t m, uint32_t y, uint32_t k) { return CmykToRgb(c, m, y, k); });
}

namespace {

// Rounds up to whole bytes, since rows start on a byte boundary: 5 pixels of three 2-bit samples
// are 30 bits and take 4 bytes.
uint64_t RowBytes(uint64_t pixels, uint64_t samples, uint64_t bits) { return (pixels * samples * bits + 7) / 8; }

}  // namespace

// Runs the routine chosen earlier by TiffPickContigRoutine; with routine 0 or a separate-plane
// number the raster is left untouched. Both skews are counted in pixels.
void TiffPutContig(const uint8_t* source, uint32_t* raster, int64_t rasterSkew, uint32_t sourceSkew,
                   const sTiffImage* image, uint32_t w, uint32_t h) {
  sTiffBand band{};
  // In a planar image the source is a single plane, so neighbouring samples belong to neighbouring
  // pixels.
  band.step = image->planarConfig == 2 ? 1u : image->samplesPerPixel;
  band.src[0] = source;
  // The skew is added before rounding to bytes, so 60 pixels plus a skew of 4 at one bit make a
  // stride of exactly 8 bytes.
  band.srcStride = RowBytes(uint64_t(w) + sourceSkew, band.step, image->bitsPerSample);
  band.raster = raster;
  // A skew below -w walks the raster upwards: w = 100 with a skew of -200 moves each row back by
  // 100 pixels.
  band.rowStep = int64_t(w) + rasterSkew;
  band.w = w;
  band.h = h;
  band.image = image;
  switch (image->routine) {
    case 1: TiffPutPalette1(band); break;
    case 2: TiffPutPalette2(band); break;
    case 3: TiffPutPalette4(band); break;
    case 4: TiffPutPalette8(band); break;
    case 5: TiffPutPalette16(band); break;
    case 6: TiffPutGrey1(band); break;
    case 7: TiffPutGrey2(band); break;
    case 8: TiffPutGrey4(band); break;
    case 9: TiffPutGrey8(band); break;
    case 10: TiffPutGrey16(band); break;
    case 12: TiffPutRgb2(band); break;
    case 14: TiffPutRgb4(band); break;
    case 15: TiffPutRgb8(band); break;
    case 17: TiffPutRgbaAssoc8(band); break;
    case 18: TiffPutRgbaUnassoc8(band); break;
    case 19: TiffPutRgb16(band); break;
    case 22: TiffPutRgbOther(band); break;
    case 23: TiffPutCmyk8(band); break;
    case 26: TiffPutCmyk16(band); break;
    default: break;
  }
}

// Needs a routine from TiffPickSeparateRoutine; other numbers draw nothing. Alpha must point to a
// readable plane for plain RGB too, and carries K for routine 35.
void TiffPutSeparate(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                     uint32_t* raster, int64_t rasterSkew, uint32_t sourceSkew, const sTiffImage* image,
                     uint32_t w, uint32_t h) {
  sTiffBand band{};
  band.src[0] = red;
  band.src[1] = green;
  band.src[2] = blue;
  band.src[3] = alpha;
  // One stride serves all four planes, so they must share the same row layout, with one sample per
  // pixel.
  band.srcStride = RowBytes(uint64_t(w) + sourceSkew, 1, image->bitsPerSample);
  band.raster = raster;
  band.rowStep = int64_t(w) + rasterSkew;
  band.w = w;
  band.h = h;
  band.step = 1;
  band.image = image;
  switch (image->routine) {
    case 27: TiffPutSepRgb8(band); break;
    case 29: TiffPutSepRgbaAssoc8(band); break;
    case 30: TiffPutSepRgbaUnassoc8(band); break;
    case 31: TiffPutSepRgb16(band); break;
    case 34: TiffPutSepRgbOther(band); break;
    case 35: TiffPutSepCmyk(band); break;
    default: break;
  }
}
