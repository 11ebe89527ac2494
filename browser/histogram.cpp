// Colour histograms over the pixels of level 0 of a texture, and their intersection distance.
#include "browser/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/texture.h"
#include "platform/d3d9.h"

cHistogram::cHistogram() = default;

cHistogram::~cHistogram() { ResetCounts(); }

void cHistogram::ResetCounts() {
  delete[] counts;
  counts = nullptr;
  binCount = 0;
  pixelCount = 0;
  built = false;
}

int cHistogram::GetBinCount() const {
  int product = 1;
  for (int bins : binsPerDimension) product *= bins;
  return product;
}

int cHistogram::GetBinIndex(const float* values) const {
  int index = 0;
  int stride = 1;
  const size_t dimensions = binsPerDimension.size();
  for (size_t i = 0; i < dimensions; ++i) {
    // The quotient is rounded to float before the floor: that puts 64, 128 and 192 into bins 3, 6 and 9.
    const float quotient = (values[i] - minimumPerDimension[i]) / binWidthPerDimension[i];
    index += static_cast<int>(std::floor(quotient)) * stride;
    stride *= binsPerDimension[i];
  }
  return index;
}

float* cHistogram::GetBinCentre(float* out, int index) const {
  const size_t dimensions = binsPerDimension.size();
  for (size_t i = 0; i < dimensions; ++i) {
    const int bins = binsPerDimension[i];
    const float width = binWidthPerDimension[i];
    out[i] = static_cast<float>(index % bins) * width + minimumPerDimension[i] + width * 0.5f;
    index /= bins;
  }
  return out;
}

namespace {

// The format of the texture's level 0 and its size, bounded by what the texture says it holds.
bool DescribeLevel0(cTexture* texture, D3DFORMAT* format, UINT* width, UINT* height) {
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->deviceTexture->GetLevelDesc(0, &desc))) return false;
  *format = desc.Format;
  *width = std::min(texture->width, desc.Width);
  *height = std::min(texture->height, desc.Height);
  return true;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A channel of n bits widened to 8 by repeating its top bits.
uint32_t Widen(uint32_t value, int bits) {
  value &= (1u << bits) - 1;
  uint32_t out = value << (8 - bits);
  for (int shift = bits; shift < 8; shift += bits) out |= out >> shift;
  return out & 0xFF;
}

uint32_t FromUnit(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 1.0f) return 255;
  return uint32_t(value * 255.0f + 0.5f);
}

float FromHalf(uint16_t half) {
  const int exponent = (half >> 10) & 0x1F;
  const int mantissa = half & 0x3FF;
  float value;
  if (exponent == 0) value = std::ldexp(float(mantissa), -24);
  else if (exponent == 31) value = mantissa ? NAN : INFINITY;
  else value = std::ldexp(float(mantissa | 0x400), exponent - 25);
  return (half & 0x8000) ? -value : value;
}

uint16_t Read16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
float ReadFloat(const BYTE* p) {
  const uint32_t bits = Read32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Bytes of one pixel of an uncompressed format this histogram reads; 0 for one it cannot.
int PixelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16: case D3DFMT_G16R16F: case D3DFMT_R32F:
      return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_A8L8: case D3DFMT_L16: case D3DFMT_R16F:
      return 2;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A4L4: return 1;
    case D3DFMT_A16B16G16R16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F: return 8;
    case D3DFMT_A32B32G32R32F: return 16;
    default: return 0;
  }
}

// One pixel of an uncompressed format as an A8R8G8B8 word; channels a format lacks read as Direct3D reads them
// (colour 0 and alpha 1, and 1 for the green and blue of one- and two-channel float and 16-bit formats).
uint32_t DecodePixel(D3DFORMAT format, const BYTE* p) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return Read32(p);
    case D3DFMT_X8R8G8B8: return Read32(p) | 0xFF000000u;
    case D3DFMT_A8B8G8R8: return Argb(p[3], p[0], p[1], p[2]);
    case D3DFMT_X8B8G8R8: return Argb(255, p[0], p[1], p[2]);
    case D3DFMT_R8G8B8: return Argb(255, p[2], p[1], p[0]);
    case D3DFMT_A2R10G10B10: {
      const uint32_t w = Read32(p);
      return Argb(Widen(w >> 30, 2), (w >> 22) & 0xFF, (w >> 12) & 0xFF, (w >> 2) & 0xFF);
    }
    case D3DFMT_A2B10G10R10: {
      const uint32_t w = Read32(p);
      return Argb(Widen(w >> 30, 2), (w >> 2) & 0xFF, (w >> 12) & 0xFF, (w >> 22) & 0xFF);
    }
    case D3DFMT_G16R16: return Argb(255, p[1], p[3], 255);
    case D3DFMT_G16R16F: return Argb(255, FromUnit(FromHalf(Read16(p))), FromUnit(FromHalf(Read16(p + 2))), 255);
    case D3DFMT_R32F: return Argb(255, FromUnit(ReadFloat(p)), 255, 255);
    case D3DFMT_R5G6B5: {
      const uint32_t w = Read16(p);
      return Argb(255, Widen(w >> 11, 5), Widen(w >> 5, 6), Widen(w, 5));
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      const uint32_t w = Read16(p);
      const uint32_t a = format == D3DFMT_X1R5G5B5 || (w & 0x8000) ? 255 : 0;
      return Argb(a, Widen(w >> 10, 5), Widen(w >> 5, 5), Widen(w, 5));
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      const uint32_t w = Read16(p);
      const uint32_t a = format == D3DFMT_X4R4G4B4 ? 255 : Widen(w >> 12, 4);
      return Argb(a, Widen(w >> 8, 4), Widen(w >> 4, 4), Widen(w, 4));
    }
    case D3DFMT_A8R3G3B2: return Argb(p[1], Widen(p[0] >> 5, 3), Widen(p[0] >> 2, 3), Widen(p[0], 2));
    case D3DFMT_R3G3B2: return Argb(255, Widen(p[0] >> 5, 3), Widen(p[0] >> 2, 3), Widen(p[0], 2));
    case D3DFMT_A8L8: return Argb(p[1], p[0], p[0], p[0]);
    case D3DFMT_L16: return Argb(255, p[1], p[1], p[1]);
    case D3DFMT_R16F: return Argb(255, FromUnit(FromHalf(Read16(p))), 255, 255);
    case D3DFMT_A8: return Argb(p[0], 0, 0, 0);
    case D3DFMT_L8: return Argb(255, p[0], p[0], p[0]);
    case D3DFMT_A4L4: return Argb(Widen(p[0] >> 4, 4), Widen(p[0], 4), Widen(p[0], 4), Widen(p[0], 4));
    case D3DFMT_A16B16G16R16: return Argb(p[7], p[1], p[3], p[5]);
    case D3DFMT_A16B16G16R16F:
      return Argb(FromUnit(FromHalf(Read16(p + 6))), FromUnit(FromHalf(Read16(p))), FromUnit(FromHalf(Read16(p + 2))),
                  FromUnit(FromHalf(Read16(p + 4))));
    case D3DFMT_G32R32F: return Argb(255, FromUnit(ReadFloat(p)), FromUnit(ReadFloat(p + 4)), 255);
    case D3DFMT_A32B32G32R32F:
      return Argb(FromUnit(ReadFloat(p + 12)), FromUnit(ReadFloat(p)), FromUnit(ReadFloat(p + 4)),
                  FromUnit(ReadFloat(p + 8)));
    default: return 0;
  }
}

bool IsBlockFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// The 16 pixels of one compressed 4 x 4 block, row by row, as A8R8G8B8 words.
void DecodeBlock(D3DFORMAT format, const BYTE* block, uint32_t out[16]) {
  uint32_t alpha[16];
  std::fill(alpha, alpha + 16, 255u);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) alpha[i] = Widen(block[i / 2] >> ((i % 2) * 4), 4);
  } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
    uint32_t values[8];
    values[0] = block[0];
    values[1] = block[1];
    if (values[0] > values[1]) {
      for (int i = 2; i < 8; ++i) values[i] = ((8 - i) * values[0] + (i - 1) * values[1]) / 7;
    } else {
      for (int i = 2; i < 6; ++i) values[i] = ((6 - i) * values[0] + (i - 1) * values[1]) / 5;
      values[6] = 0;
      values[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = values[(bits >> (3 * i)) & 7];
  }
  const BYTE* colour = format == D3DFMT_DXT1 ? block : block + 8;
  const uint32_t c0 = Read16(colour);
  const uint32_t c1 = Read16(colour + 2);
  uint32_t r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
  r[0] = Widen(c0 >> 11, 5), g[0] = Widen(c0 >> 5, 6), b[0] = Widen(c0, 5);
  r[1] = Widen(c1 >> 11, 5), g[1] = Widen(c1 >> 5, 6), b[1] = Widen(c1, 5);
  if (c0 > c1 || format != D3DFMT_DXT1) {
    r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
    r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
  } else {
    r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
    r[3] = g[3] = b[3] = a[3] = 0;
  }
  const uint32_t indices = Read32(colour + 4);
  for (int i = 0; i < 16; ++i) {
    const uint32_t k = (indices >> (2 * i)) & 3;
    out[i] = Argb(format == D3DFMT_DXT1 ? a[k] : alpha[i], r[k], g[k], b[k]);
  }
}

}  // namespace

void cHistogram::CountPixel(uint32_t word) {
  if ((word >> 24) == 0) return;
  ++pixelCount;
  int index;
  if (channelBinsReady) {
    index = channelBins[0][(word >> 16) & 0xFF] + channelBins[1][(word >> 8) & 0xFF] + channelBins[2][word & 0xFF];
  } else {
    const float values[3] = {static_cast<float>((word >> 16) & 0xFF), static_cast<float>((word >> 8) & 0xFF),
                             static_cast<float>(word & 0xFF)};
    index = GetBinIndex(values);
  }
  if (index >= 0 && index < binCount) ++counts[index];
}

#if defined(__SSE2__)
void cHistogram::CountRgbRows(const BYTE* row, int pitch, unsigned width, unsigned rows, uint32_t opaque) {
  // Twelve bins over 0 ... 256 put channel value v into bin (v * 3072) >> 16, four pixels at a time. Pixels side
  // by side mostly fall into one cell, so each of four neighbours is counted into a set of its own, or every add
  // would wait for the one before; the sets are added together at the end.
  std::vector<int> sets(size_t(kRgbCells) * 4, 0);
  int* const set[4] = {sets.data(), sets.data() + kRgbCells, sets.data() + 2 * kRgbCells,
                       sets.data() + 3 * kRgbCells};
  int counted = 0;
  // One word into the given counters, unless its alpha is 0.
  const auto add = [&](uint32_t word, int* into) {
    if ((word >> 24) == 0) return;
    ++counted;
    ++into[channelBins[0][(word >> 16) & 0xFF] + channelBins[1][(word >> 8) & 0xFF] + channelBins[2][word & 0xFF]];
  };
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i toBin = _mm_set1_epi16(3072);
  const __m128i blueAndRed = _mm_set1_epi32(144 | 1 << 16);
  const __m128i green12 = _mm_set1_epi32(12);
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  const __m128i orOpaque = _mm_set1_epi32(int(opaque));
  const __m128i zero = _mm_setzero_si128();
  alignas(16) uint32_t index[4];
  for (unsigned y = 0; y < rows; ++y, row += pitch) {
    const uint32_t* pixel = reinterpret_cast<const uint32_t*>(row);
    unsigned x = 0;
    for (; x + 4 <= width; x += 4) {
      const __m128i words = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + x)), orOpaque);
      const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(words, alpha), zero);
      if (_mm_movemask_epi8(clear)) {
        for (unsigned k = 0; k < 4; ++k) add(pixel[x + k] | opaque, set[k]);
        continue;
      }
      // 16-bit lanes: blue and red, then green and alpha; the alpha bins are weighed 0.
      const __m128i br = _mm_mulhi_epu16(_mm_and_si128(words, low), toBin);
      const __m128i ga = _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi32(words, 8), low), toBin);
      const __m128i cell = _mm_add_epi32(_mm_madd_epi16(br, blueAndRed), _mm_madd_epi16(ga, green12));
      _mm_store_si128(reinterpret_cast<__m128i*>(index), cell);
      ++set[0][index[0]];
      ++set[1][index[1]];
      ++set[2][index[2]];
      ++set[3][index[3]];
      counted += 4;
    }
    for (; x < width; ++x) add(pixel[x] | opaque, set[0]);
  }
  for (int i = 0; i < kRgbCells; ++i) counts[i] += set[0][i] + set[1][i] + set[2][i] + set[3][i];
  pixelCount += counted;
}
#endif

void cHistogram::PrepareChannelBins() {
  // The bin index is a sum of one term per dimension, so each channel value's term is worked out once, by the
  // same arithmetic GetBinIndex does.
  rgbCells = false;
  channelBinsReady = binsPerDimension.size() == 3 && minimumPerDimension.size() == 3 &&
                     binWidthPerDimension.size() == 3;
  if (!channelBinsReady) return;
  int stride = 1;
  for (int d = 0; d < 3; ++d) {
    for (int v = 0; v < 256; ++v) {
      const float quotient = (static_cast<float>(v) - minimumPerDimension[d]) / binWidthPerDimension[d];
      channelBins[d][v] = static_cast<int>(std::floor(quotient)) * stride;
    }
    stride *= binsPerDimension[d];
  }
  // Whether the terms are those of twelve bins over 0 ... 256 per channel, red first, which CountRows can work
  // out four pixels at a time.
  rgbCells = binCount == kRgbCells;
  for (int v = 0; v < 256 && rgbCells; ++v) {
    const int bin = (v * 3072) >> 16;
    rgbCells = channelBins[0][v] == bin && channelBins[1][v] == 12 * bin && channelBins[2][v] == 144 * bin;
  }
}

bool cHistogram::FillFromTexture(cTexture* texture) {
  // Every fill starts from fresh counts: the old ones are freed and the pixel count starts again at 0.
  delete[] counts;
  counts = nullptr;
  binCount = 0;
  pixelCount = 0;

  const size_t dimensions = static_cast<size_t>(GetDimensionCount());
  if (binWidthPerDimension.size() != dimensions) binWidthPerDimension.resize(dimensions, 0.0f);
  for (size_t i = 0; i < dimensions && i < binsPerDimension.size(); ++i) {
    binWidthPerDimension[i] = (maximumPerDimension[i] - minimumPerDimension[i]) / static_cast<float>(binsPerDimension[i]);
  }
  binCount = GetBinCount();
  counts = new (std::nothrow) int[static_cast<size_t>(binCount)];
  if (!counts) {
    binCount = 0;
    return false;
  }
  std::fill(counts, counts + binCount, 0);
  if (!texture || !texture->deviceTexture) return true;
  PrepareChannelBins();

  // Whatever the surface a load gave (the requested A8R8G8B8, or the file's own format when that failed), each
  // pixel is read as the device would show it; a format no picture can come in leaves the histogram empty.
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0;
  UINT height = 0;
  if (!DescribeLevel0(texture, &format, &width, &height)) return true;
  const bool blocks = IsBlockFormat(format);
  const int bytes = PixelBytes(format);
  if (!blocks && bytes == 0) return true;
  // Bytes of one stored row (of blocks, for the compressed formats), and the number of such rows.
  const size_t rowBytes = blocks ? size_t((width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16) : size_t(width) * bytes;
  UINT rows = blocks ? (height + 3) / 4 : height;

  void* bits = nullptr;
  int pitch = 0;
  if (!texture->Lock(D3DLOCK_READONLY, &bits, &pitch)) return true;
  if (bits && pitch >= 0 && static_cast<size_t>(pitch) >= rowBytes) {
    const BYTE* row = static_cast<const BYTE*>(bits);
    const bool words = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    const uint32_t opaque = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
#if defined(__SSE2__)
    if (words && rgbCells) {
      CountRgbRows(row, pitch, width, rows, opaque);
      rows = 0;
    }
#endif
    for (UINT y = 0; y < rows; ++y, row += pitch) {
      if (words) {
        const DWORD* pixel = reinterpret_cast<const DWORD*>(row);
        for (UINT x = 0; x < width; ++x) CountPixel(pixel[x] | opaque);
      } else if (blocks) {
        const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        const UINT rowsHere = std::min<UINT>(4, height - y * 4);
        for (UINT bx = 0; bx * 4 < width; ++bx) {
          uint32_t block[16];
          DecodeBlock(format, row + bx * blockBytes, block);
          const UINT columns = std::min<UINT>(4, width - bx * 4);
          for (UINT j = 0; j < rowsHere; ++j)
            for (UINT i = 0; i < columns; ++i) CountPixel(block[j * 4 + i]);
        }
      } else {
        for (UINT x = 0; x < width; ++x) CountPixel(DecodePixel(format, row + size_t(x) * bytes));
      }
    }
  }
  texture->Unlock();
  return true;
}

cHistogramRGB::cHistogramRGB() {
  for (int i = 0; i < 3; ++i) {
    binsPerDimension.push_back(kHistogramBinsRGB);
    minimumPerDimension.push_back(0.0f);
    maximumPerDimension.push_back(256.0f);
  }
}

cHistogramRGB::~cHistogramRGB() = default;

int cHistogramRGB::GetDimensionCount() { return 3; }

bool cHistogramRGB::Build(cTexture* texture) {
  if (!texture) return false;
  if (texture->width < kHistogramMinimumSide && texture->height < kHistogramMinimumSide) return false;
  ResetCounts();
  built = FillFromTexture(texture);
  return built;
}

double** cHistogramRGB::CreateBinDistanceMatrix() {
  if (!built || binCount <= 0) return nullptr;
  const int n = binCount;
  double** matrix = new (std::nothrow) double*[static_cast<size_t>(n)];
  if (!matrix) return nullptr;
  std::fill(matrix, matrix + n, nullptr);
  for (int j = 0; j < n; ++j) {
    matrix[j] = new (std::nothrow) double[static_cast<size_t>(n)];
    if (!matrix[j]) {
      for (int k = 0; k < j; ++k) delete[] matrix[k];
      delete[] matrix;
      return nullptr;
    }
  }
  double largest = 0.0;
  float a[3];
  float b[3];
  for (int j = 0; j < n; ++j) {
    GetBinCentre(a, j);
    for (int k = 0; k < n; ++k) {
      GetBinCentre(b, k);
      const float dr = a[0] - b[0];
      const float dg = a[1] - b[1];
      const float db = a[2] - b[2];
      const float sum = dr * dr + dg * dg + db * db;
      const double d = std::sqrt(sum);
      matrix[j][k] = d;
      if (d > largest) largest = d;
    }
  }
  if (largest != 0.0) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) matrix[j][k] /= largest;
    }
  }
  return matrix;
}

double CompareHistograms(const cHistogram* a, const cHistogram* b) {
  if (!a || !b || !a->counts || !b->counts) return 1.0;
  // Cells the second histogram lacks count as empty.
  const int n = std::min(a->binCount, b->binCount);
  double shared = 0.0;
  for (int i = 0; i < n; ++i) shared += std::min(a->counts[i], b->counts[i]);
  const int smaller = std::min(a->pixelCount, b->pixelCount);
  if (smaller != 0) return 1.0 - shared / smaller;
  return 1.0 - shared;
}
