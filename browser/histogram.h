// Colour histograms of loaded pictures, and the histogram-intersection distance the image search ranks
// pictures by. A histogram never reads files: it counts the opaque pixels of level 0 of a loaded texture.
#pragma once

#include <cstdint>
#include <vector>

class cTexture;

// An n-dimensional histogram over the pixels of a texture.
class cHistogram {
 public:
  cHistogram();
  virtual ~cHistogram();
  cHistogram(const cHistogram&) = delete;
  cHistogram& operator=(const cHistogram&) = delete;

  // Frees the old counts and counts the texture afresh; false when it is refused or cannot be counted.
  virtual bool Build(cTexture* texture) = 0;
  virtual int GetDimensionCount() = 0;
  // bin count rows of bin count distances between bin centres, scaled to 0 ... 1, each row and the row array
  // allocated with new[] and owned by the caller; null when not built or out of memory.
  virtual double** CreateBinDistanceMatrix() = 0;
  // Allocates fresh zeroed counts and adds the texture's opaque pixels to them, reading level 0 in whatever
  // surface format the load gave. A texture without device texture, a failed lock or a format no picture comes
  // in leaves the histogram empty (true).
  virtual bool FillFromTexture(cTexture* texture);

  // The product of the bins per dimension; 1 without dimensions.
  int GetBinCount() const;
  // One value per dimension, in dimension order.
  int GetBinIndex(const float* values) const;
  // Writes one value per dimension into out and returns out.
  float* GetBinCentre(float* out, int index) const;

  std::vector<int> binsPerDimension;
  std::vector<float> minimumPerDimension;
  std::vector<float> maximumPerDimension;  // exclusive
  std::vector<float> binWidthPerDimension;
  int* counts = nullptr;  // new[], bin count ints
  int binCount = 0;
  int pixelCount = 0;
  bool built = false;

 protected:
  // Frees the counts and resets counts, bin count, pixel count and the built flag.
  void ResetCounts();
  // Counts one A8R8G8B8 word unless its alpha is 0.
  void CountPixel(uint32_t word);

 private:
  // Each channel value's share of the cell index of three-channel histograms, made at every fill.
  void PrepareChannelBins();
  // CountPixel over rows of 32-bit words a pitch apart (opaque or-ed in), when the channel terms are those of
  // cHistogramRGB's cells.
  void CountRgbRows(const unsigned char* row, int pitch, unsigned width, unsigned rows, uint32_t opaque);
  int channelBins[3][256] = {};
  bool channelBinsReady = false;
  // The channel terms are those of cHistogramRGB's cells.
  bool rgbCells = false;
  static constexpr int kRgbCells = 1728;
};

// Red, green and blue, 12 bins each over 0 ... 256: 1728 cells, cell = r + 12 g + 144 b.
class cHistogramRGB : public cHistogram {
 public:
  cHistogramRGB();
  ~cHistogramRGB() override;

  // Refused (false, histogram unchanged) for a null texture or one below 16 pixels on both sides.
  bool Build(cTexture* texture) override;
  int GetDimensionCount() override;
  double** CreateBinDistanceMatrix() override;
};

constexpr int kHistogramBinsRGB = 12;
constexpr int kHistogramMinimumSide = 16;

// Histogram-intersection distance, 0 (the smaller distribution is contained in the other) ... 1 (nothing
// shared, or a histogram without counted pixels). Both must be built with the same cell layout.
double CompareHistograms(const cHistogram* a, const cHistogram* b);
