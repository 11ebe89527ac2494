// Colour histograms: the bin of every channel value, the cells of pure colours, which pictures are counted,
// the pixels that count, every surface format a texture load can give, and the distance that ranks pictures.
#include "browser/histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "browser/tests/screens_fixture.h"

namespace screens_test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

sPicture Solid(UINT width, UINT height, uint32_t colour) {
  return MakePicture(width, height, [colour](int, int) { return colour; });
}

// A picture of many colours: a gradient of red across and green down, blue from both.
sPicture Gradient(UINT size) {
  return MakePicture(size, size, [size](int x, int y) {
    const uint32_t r = uint32_t(x * 255 / int(size - 1));
    const uint32_t g = uint32_t(y * 255 / int(size - 1));
    const uint32_t b = uint32_t((x + y) * 127 / int(size - 1));
    return 0xFF000000u | r << 16 | g << 8 | b;
  });
}

TEST(HistogramBins, EveryChannelValueFallsIntoTwelfthsOfTheRange) {
  cHistogramRGB histogram;
  cHistogram& base = histogram;
  ASSERT_TRUE(base.FillFromTexture(nullptr));  // sets the widths; no texture leaves the counts empty
  EXPECT_EQ(histogram.GetBinCount(), 1728);
  EXPECT_EQ(histogram.pixelCount, 0);
  for (int v = 0; v < 256; ++v) {
    for (int channel = 0; channel < 3; ++channel) {
      float values[3] = {0, 0, 0};
      values[channel] = float(v);
      const int stride = channel == 0 ? 1 : channel == 1 ? 12 : 144;
      EXPECT_EQ(histogram.GetBinIndex(values), (12 * v / 256) * stride) << "value " << v << " channel " << channel;
    }
  }
  const struct {
    int value;
    int bin;
  } edges[] = {{21, 0}, {22, 1}, {42, 1}, {43, 2}, {63, 2}, {64, 3}, {128, 6}, {192, 9}, {255, 11}};
  for (const auto& edge : edges) {
    const float values[3] = {float(edge.value), 0, 0};
    EXPECT_EQ(histogram.GetBinIndex(values), edge.bin) << edge.value;
  }
}

TEST(HistogramBins, CentresLieInTheMiddleOfEachCell) {
  cHistogramRGB histogram;
  static_cast<cHistogram&>(histogram).FillFromTexture(nullptr);
  float centre[3];
  histogram.GetBinCentre(centre, 0);
  EXPECT_NEAR(centre[0], 10.667f, 0.001f);
  histogram.GetBinCentre(centre, 1 + 12 * 2 + 144 * 11);
  EXPECT_NEAR(centre[0], 32.0f, 0.001f);
  EXPECT_NEAR(centre[1], 53.333f, 0.001f);
  EXPECT_NEAR(centre[2], 245.333f, 0.001f);
  // Every centre lies in its own cell.
  for (int index = 0; index < 1728; index += 37) {
    EXPECT_EQ(histogram.GetBinIndex(histogram.GetBinCentre(centre, index)), index);
  }
}

class HistogramTest : public ScreensTest {};

TEST_F(HistogramTest, PureColoursLandInTheirCells) {
  const struct {
    uint32_t colour;
    int cell;
  } cases[] = {{kRed, 11}, {kGreen, 132}, {kBlue, 1584}, {kBlack, 0}, {kWhite, 1727}, {0xFF404080, 3 + 36 + 864}};
  for (const auto& c : cases) {
    cHistogramRGB histogram;
    ASSERT_TRUE(histogram.Build(MakeTexture(Solid(16, 16, c.colour))));
    EXPECT_TRUE(histogram.built);
    EXPECT_EQ(histogram.pixelCount, 256);
    EXPECT_EQ(histogram.counts[c.cell], 256) << std::hex << c.colour;
  }
}

TEST_F(HistogramTest, FilledCellsAgreeWithTheBinIndexForEveryChannelValue) {
  // Column v holds red v, row 0 green v, row 1 blue v.
  const sPicture picture = MakePicture(256, 2, [](int x, int y) {
    return 0xFF000000u | (y == 0 ? uint32_t(x) << 16 | uint32_t(x) << 8 : uint32_t(255 - x) << 16 | uint32_t(x));
  });
  cHistogramRGB histogram;
  ASSERT_TRUE(histogram.Build(MakeTexture(picture)));
  std::vector<int> expected(1728, 0);
  for (int x = 0; x < 256; ++x) {
    const float a[3] = {float(x), float(x), 0};
    const float b[3] = {float(255 - x), 0, float(x)};
    ++expected[histogram.GetBinIndex(a)];
    ++expected[histogram.GetBinIndex(b)];
  }
  EXPECT_EQ(std::vector<int>(histogram.counts, histogram.counts + 1728), expected);
}

TEST_F(HistogramTest, PicturesBelowSixteenPixelsOnBothSidesAreRefused) {
  const struct {
    UINT width;
    UINT height;
    bool accepted;
  } cases[] = {{15, 15, false}, {1, 1, false}, {16, 15, true}, {15, 16, true}, {16, 1, true}, {1, 16, true}};
  for (const auto& c : cases) {
    cHistogramRGB histogram;
    EXPECT_EQ(histogram.Build(MakeTexture(Solid(c.width, c.height, kRed))), c.accepted) << c.width << "x" << c.height;
    EXPECT_EQ(histogram.built, c.accepted);
    EXPECT_EQ(histogram.pixelCount, c.accepted ? int(c.width * c.height) : 0);
  }
  cHistogramRGB histogram;
  EXPECT_FALSE(histogram.Build(nullptr));
  // A refused build leaves the last picture's counts as they were.
  ASSERT_TRUE(histogram.Build(MakeTexture(Solid(16, 16, kGreen))));
  EXPECT_FALSE(histogram.Build(MakeTexture(Solid(8, 8, kRed))));
  EXPECT_TRUE(histogram.built);
  EXPECT_EQ(histogram.counts[132], 256);
  EXPECT_EQ(histogram.counts[11], 0);
}

TEST_F(HistogramTest, OnlyPixelsWithSomeAlphaCount) {
  // Alpha 0 is skipped; alpha 1 counts as fully as alpha 255.
  const sPicture picture = MakePicture(16, 16, [](int x, int) {
    return x < 4 ? 0x00FF0000u : x < 8 ? 0x0100FF00u : 0xFF0000FFu;
  });
  cHistogramRGB histogram;
  ASSERT_TRUE(histogram.Build(MakeTexture(picture)));
  EXPECT_EQ(histogram.pixelCount, 12 * 16);
  EXPECT_EQ(histogram.counts[11], 0);
  EXPECT_EQ(histogram.counts[132], 4 * 16);
  EXPECT_EQ(histogram.counts[1584], 8 * 16);
}

TEST_F(HistogramTest, EachFillStartsFromFreshCounts) {
  cHistogramRGB histogram;
  ASSERT_TRUE(histogram.Build(MakeTexture(Solid(16, 16, kRed))));
  ASSERT_TRUE(histogram.Build(MakeTexture(Solid(32, 16, kBlue))));
  EXPECT_EQ(histogram.pixelCount, 512);
  EXPECT_EQ(histogram.counts[11], 0);
  EXPECT_EQ(histogram.counts[1584], 512);
  // The search refills one candidate histogram for every picture: counts and pixel count never add up.
  cHistogram& candidate = histogram;
  ASSERT_TRUE(candidate.FillFromTexture(MakeTexture(Solid(16, 16, kGreen))));
  ASSERT_TRUE(candidate.FillFromTexture(MakeTexture(Solid(16, 16, kGreen))));
  EXPECT_EQ(histogram.pixelCount, 256);
  EXPECT_EQ(histogram.counts[132], 256);
  EXPECT_EQ(histogram.counts[1584], 0);
}

// A texture of the format whose every pixel (every 4 x 4 block of the compressed formats) holds the bytes.
cTexture* FormatTexture(cGraphics* graphics, D3DFORMAT format, UINT width, UINT height,
                        const std::vector<uint8_t>& pattern) {
  auto* texture = new cTexture;
  if (FAILED(graphics->device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture->deviceTexture,
                                             nullptr))) {
    delete texture;
    return nullptr;
  }
  texture->graphics = graphics;
  texture->width = width;
  texture->height = height;
  texture->format = format;
  const bool block = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
  const UINT rows = block ? (height + 3) / 4 : height;
  const size_t rowBytes = (block ? (width + 3) / 4 : width) * pattern.size();
  void* bits = nullptr;
  int pitch = 0;
  if (texture->Lock(0, &bits, &pitch)) {
    for (UINT y = 0; y < rows; ++y) {
      uint8_t* row = static_cast<uint8_t*>(bits) + size_t(y) * pitch;
      for (size_t i = 0; i < rowBytes; ++i) row[i] = pattern[i % pattern.size()];
    }
    texture->Unlock();
  }
  return texture;
}

TEST_F(HistogramTest, EverySurfaceFormatOfALoadIsReadAsTheDeviceShowsIt) {
  // A D3DX load that cannot give A8R8G8B8 gives the file's own format: each is read as the colour it shows, with
  // the alpha it has (none means opaque), and never past its rows.
  const struct {
    D3DFORMAT format;
    std::vector<uint8_t> pixel;
    int cell;  // -1: not counted (alpha 0)
  } cases[] = {
      {D3DFMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0xFF}, 11},
      {D3DFMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0x00}, -1},
      {D3DFMT_X8R8G8B8, {0xFF, 0x00, 0x00, 0x00}, 1584},  // opaque whatever the top byte
      {D3DFMT_A8B8G8R8, {0xFF, 0x00, 0x00, 0xFF}, 11},
      {D3DFMT_X8B8G8R8, {0x00, 0xFF, 0x00, 0x00}, 132},
      {D3DFMT_R8G8B8, {0x00, 0x00, 0xFF}, 11},
      {D3DFMT_R5G6B5, {0x00, 0xF8}, 11},
      {D3DFMT_X1R5G5B5, {0xE0, 0x03}, 132},
      {D3DFMT_A1R5G5B5, {0x1F, 0x00}, -1},
      {D3DFMT_A1R5G5B5, {0x1F, 0x80}, 1584},
      {D3DFMT_A4R4G4B4, {0xF0, 0xF0}, 132},
      {D3DFMT_X4R4G4B4, {0x00, 0x0F}, 11},
      {D3DFMT_A8, {0x80}, 0},
      {D3DFMT_L8, {0xFF}, 1727},
      {D3DFMT_A8L8, {0xFF, 0x00}, -1},
      {D3DFMT_A8L8, {0x60, 0x01}, 4 + 48 + 576},  // grey 96: bin 4 in every channel
      {D3DFMT_L16, {0x00, 0xFF}, 1727},
      {D3DFMT_A16B16G16R16, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}, 11},
      {D3DFMT_A16B16G16R16F, {0, 0, 0x00, 0x3C, 0, 0, 0x00, 0x3C}, 132},  // half floats 0, 1, 0, 1
      {D3DFMT_A32B32G32R32F, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F}, 1584},  // blue 2.0 clamps
      {D3DFMT_R32F, {0, 0, 0x80, 0x3F}, 1727},  // green and blue read as 1
      {D3DFMT_DXT1, {0x00, 0xF8, 0, 0, 0, 0, 0, 0}, 11},
      {D3DFMT_DXT1, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, -1},  // index 3 of a three-colour block: transparent
      {D3DFMT_DXT3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0x07, 0, 0, 0, 0, 0, 0}, 132},
      {D3DFMT_DXT5, {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0, 0, 0, 0, 0, 0}, 1584},
      {D3DFMT_DXT5, {0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0, 0, 0, 0, 0, 0}, -1},  // alpha index 0 = 0
  };
  for (const auto& c : cases) {
    // 18 x 17: the compressed formats end in partial blocks.
    std::unique_ptr<cTexture> texture(FormatTexture(graphics_, c.format, 18, 17, c.pixel));
    if (!texture) {
      ADD_FAILURE() << "the device cannot make format " << int(c.format);
      continue;
    }
    cHistogramRGB histogram;
    EXPECT_TRUE(histogram.Build(texture.get())) << int(c.format);
    const int expected = c.cell < 0 ? 0 : 18 * 17;
    EXPECT_EQ(histogram.pixelCount, expected) << int(c.format);
    if (c.cell >= 0) {
      EXPECT_EQ(histogram.counts[c.cell], expected) << int(c.format);
    }
  }
  // A picture loaded in its own format counts as the same picture loaded as A8R8G8B8.
  const sPicture gradient = Gradient(32);
  cHistogramRGB argb;
  ASSERT_TRUE(argb.Build(MakeTexture(gradient)));
  std::unique_ptr<cTexture> rgb(FormatTexture(graphics_, D3DFMT_R8G8B8, 32, 32, {0}));
  ASSERT_NE(rgb, nullptr);
  void* bits = nullptr;
  int pitch = 0;
  ASSERT_TRUE(rgb->Lock(0, &bits, &pitch));
  for (UINT y = 0; y < 32; ++y)
    for (UINT x = 0; x < 32; ++x) std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 3, &gradient.pixels[y * 32 + x], 3);
  rgb->Unlock();
  cHistogramRGB own;
  ASSERT_TRUE(own.Build(rgb.get()));
  EXPECT_EQ(CompareHistograms(&argb, &own), 0.0);
  EXPECT_EQ(own.pixelCount, 32 * 32);
  // A texture without device texture: built and empty.
  cTexture bare;
  bare.width = 64;
  bare.height = 64;
  cHistogramRGB histogram;
  EXPECT_TRUE(histogram.Build(&bare));
  EXPECT_EQ(histogram.pixelCount, 0);
  // A stored size larger than the surface is read only as far as the surface goes.
  const struct {
    D3DFORMAT format;
    std::vector<uint8_t> white;
  } whites[] = {{D3DFMT_X8R8G8B8, {0xFF, 0xFF, 0xFF, 0xFF}}, {D3DFMT_L8, {0xFF}},
                {D3DFMT_DXT1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}}};
  for (const auto& [format, white] : whites) {
    std::unique_ptr<cTexture> small(FormatTexture(graphics_, format, 16, 16, white));
    ASSERT_NE(small, nullptr);
    small->width = 4096;
    small->height = 4096;
    EXPECT_TRUE(histogram.Build(small.get()));
    EXPECT_EQ(histogram.pixelCount, 256) << int(format);
    EXPECT_EQ(histogram.counts[1727], 256) << int(format);
  }
}

TEST_F(HistogramTest, AnyPictureCountsAsItsPixelsOneByOne) {
  // Noise and smooth runs, with transparent pixels scattered, alone or side by side, at the start and end of
  // rows, in widths that do and do not come in fours, in both 32-bit formats (X8R8G8B8 counts every pixel).
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    for (const UINT width : {16u, 17u, 19u, 64u, 333u}) {
      for (const bool smooth : {false, true}) {
        SCOPED_TRACE(testing::Message() << "format " << int(format) << " width " << width << " smooth " << smooth);
        const UINT height = 21;
        std::vector<uint32_t> words(size_t(width) * height);
        for (UINT y = 0; y < height; ++y) {
          for (UINT x = 0; x < width; ++x) {
            uint32_t word = smooth ? 0xFF000000u | (x * 255 / width) << 16 | (y * 12) << 8 | ((x + y) & 0xFF)
                                   : next();
            const uint32_t roll = next() % 16;
            if (roll == 0 || x == 0 || (y == 3 && x + 1 == width)) word &= 0x00FFFFFFu;  // alpha 0
            if (roll == 1) word = (word & 0x00FFFFFFu) | 0x01000000u;                    // alpha 1
            words[size_t(y) * width + x] = word;
          }
        }
        std::unique_ptr<cTexture> texture(FormatTexture(graphics_, format, width, height, {0, 0, 0, 0}));
        ASSERT_NE(texture, nullptr);
        void* bits = nullptr;
        int pitch = 0;
        ASSERT_TRUE(texture->Lock(0, &bits, &pitch));
        for (UINT y = 0; y < height; ++y) std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * pitch, &words[size_t(y) * width], width * 4);
        texture->Unlock();

        cHistogramRGB histogram;
        ASSERT_TRUE(histogram.Build(texture.get()));
        std::vector<int> expected(1728, 0);
        int pixels = 0;
        for (uint32_t word : words) {
          if (format == D3DFMT_X8R8G8B8) word |= 0xFF000000u;
          if ((word >> 24) == 0) continue;
          const float values[3] = {float((word >> 16) & 0xFF), float((word >> 8) & 0xFF), float(word & 0xFF)};
          ++expected[histogram.GetBinIndex(values)];
          ++pixels;
        }
        EXPECT_EQ(histogram.pixelCount, pixels);
        EXPECT_EQ(std::vector<int>(histogram.counts, histogram.counts + 1728), expected);
      }
    }
  }
}

TEST_F(HistogramTest, DistanceRanksIdenticalThenShiftedThenUnrelated) {
  const sPicture original = Gradient(64);
  sPicture halfTransparent = original;
  for (size_t i = 0; i < halfTransparent.pixels.size() / 2; ++i) halfTransparent.pixels[i] &= 0x00FFFFFF;
  // The same picture a little warmer: red up by 12, blue down by 12 (some pixels change cells, most do not).
  sPicture shifted = original;
  for (uint32_t& p : shifted.pixels) {
    const uint32_t r = std::min<uint32_t>(255, ((p >> 16) & 0xFF) + 12);
    const uint32_t b = ((p & 0xFF) >= 12) ? (p & 0xFF) - 12 : 0;
    p = (p & 0xFF00FF00u) | r << 16 | b;
  }
  const sPicture unrelated = MakePicture(64, 64, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? kRed : kBlue; });

  cHistogramRGB index, same, half, warmer, other, empty;
  ASSERT_TRUE(index.Build(MakeTexture(original)));
  ASSERT_TRUE(same.Build(MakeTexture(original)));
  ASSERT_TRUE(half.Build(MakeTexture(halfTransparent)));
  ASSERT_TRUE(warmer.Build(MakeTexture(shifted)));
  ASSERT_TRUE(other.Build(MakeTexture(unrelated)));
  ASSERT_TRUE(empty.Build(MakeTexture(Solid(32, 32, 0x00FFFFFF))));

  EXPECT_EQ(CompareHistograms(&index, &same), 0.0);
  // The smaller distribution is wholly contained in the larger one.
  EXPECT_EQ(CompareHistograms(&index, &half), 0.0);
  EXPECT_EQ(CompareHistograms(&half, &index), 0.0);
  const double dWarmer = CompareHistograms(&index, &warmer);
  const double dOther = CompareHistograms(&index, &other);
  EXPECT_GT(dWarmer, 0.0);
  EXPECT_LT(dWarmer, dOther);
  EXPECT_GT(dOther, 0.9);
  EXPECT_DOUBLE_EQ(CompareHistograms(&index, &warmer), CompareHistograms(&warmer, &index));
  // No opaque pixel: distance 1 to anything, itself included.
  EXPECT_EQ(empty.pixelCount, 0);
  EXPECT_TRUE(empty.built);
  EXPECT_EQ(CompareHistograms(&empty, &empty), 1.0);
  EXPECT_EQ(CompareHistograms(&index, &empty), 1.0);
  // Two solid colours share nothing.
  cHistogramRGB red, green;
  ASSERT_TRUE(red.Build(MakeTexture(Solid(16, 16, kRed))));
  ASSERT_TRUE(green.Build(MakeTexture(Solid(16, 16, kGreen))));
  EXPECT_EQ(CompareHistograms(&red, &green), 1.0);
}

TEST_F(HistogramTest, BinDistanceMatrixIsScaledCentreDistance) {
  cHistogramRGB histogram;
  EXPECT_EQ(histogram.CreateBinDistanceMatrix(), nullptr);  // not built
  ASSERT_TRUE(histogram.Build(MakeTexture(Solid(16, 16, kWhite))));
  double** matrix = histogram.CreateBinDistanceMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix[5][5], 0.0);
  EXPECT_DOUBLE_EQ(matrix[0][1727], 1.0);  // black to white: the largest
  EXPECT_DOUBLE_EQ(matrix[1727][0], 1.0);
  // One cell along red: one bin width over the diagonal of the cube of centres.
  const double width = 256.0 / 12.0;
  EXPECT_NEAR(matrix[0][1], width / std::sqrt(3.0 * (11 * width) * (11 * width)), 1e-5);
  for (int j = 0; j < 1728; ++j) delete[] matrix[j];
  delete[] matrix;
}

}  // namespace
}  // namespace screens_test
