// Colour histograms over the pixels of level 0 of a texture, and their intersection distance.
#include "browser/histogram.h"

#include <algorithm>
#include <cmath>
#include <new>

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

}  // namespace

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

  // Only 32-bit ARGB words can be read as such; any other surface (16-bit, float, compressed, palette) gives an
  // empty histogram rather than a walk past its rows.
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0;
  UINT height = 0;
  if (!DescribeLevel0(texture, &format, &width, &height)) return true;
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return true;
  const bool opaque = format == D3DFMT_X8R8G8B8;

  void* bits = nullptr;
  int pitch = 0;
  if (!texture->Lock(D3DLOCK_READONLY, &bits, &pitch)) return true;
  if (bits && pitch >= 0 && static_cast<size_t>(pitch) >= static_cast<size_t>(width) * 4) {
    const BYTE* row = static_cast<const BYTE*>(bits);
    for (UINT y = 0; y < height; ++y, row += pitch) {
      const DWORD* pixel = reinterpret_cast<const DWORD*>(row);
      for (UINT x = 0; x < width; ++x) {
        const DWORD word = pixel[x];
        if (!opaque && (word >> 24) == 0) continue;
        ++pixelCount;
        const float values[3] = {static_cast<float>((word >> 16) & 0xFF), static_cast<float>((word >> 8) & 0xFF),
                                 static_cast<float>(word & 0xFF)};
        const int index = GetBinIndex(values);
        if (index >= 0 && index < binCount) ++counts[index];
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
