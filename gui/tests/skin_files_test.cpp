// The skin files the build paints into bin/gui/: every one is there, loads through the engine's texture loader
// at its table size, has the alpha its use needs, and the files that wrap meet without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "gui/skins.h"

namespace {

const std::string kFolder = std::string(ZELMORA_BIN_DIR) + "/gui/";

uint8_t Alpha(uint32_t argb) { return uint8_t(argb >> 24); }

// Largest difference of one channel between two pixels.
int PixelDifference(uint32_t u, uint32_t v) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(int(u >> shift & 255) - int(v >> shift & 255)));
  return most;
}

// Mean difference per channel between two columns of an A8R8G8B8 image.
double ColumnDifference(const std::vector<uint32_t>& p, UINT width, UINT height, UINT a, UINT b) {
  double sum = 0;
  for (UINT y = 0; y < height; ++y) {
    const uint32_t u = p[size_t(y) * width + a], v = p[size_t(y) * width + b];
    for (int shift = 0; shift < 32; shift += 8) sum += std::abs(int(u >> shift & 255) - int(v >> shift & 255));
  }
  return sum / (4.0 * height);
}

}  // namespace

TEST(SkinTable, NamesAreUniqueAndEveryFileHasAPainterAndAUse) {
  size_t count = 0;
  const skins::sSkinFile* files = skins::SkinFiles(&count);
  ASSERT_EQ(count, 81u);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(skins::FindSkinFile(files[i].name), &files[i]) << files[i].name;
    EXPECT_NE(files[i].paint, nullptr) << files[i].name;
    EXPECT_GT(std::string(files[i].drawnBy).size(), 5u) << files[i].name;
  }
  EXPECT_EQ(skins::FindSkinFile("missing.png"), nullptr);
}

TEST_F(GraphicsTest, EverySkinFileLoadsAtItsSizeWithTheAlphaItsUseNeeds) {
  size_t count = 0;
  const skins::sSkinFile* files = skins::SkinFiles(&count);
  for (size_t i = 0; i < count; ++i) {
    const skins::sSkinFile& f = files[i];
    SCOPED_TRACE(f.name);
    const std::string path = kFolder + f.name;
    cTexture texture;
    ASSERT_TRUE(texture.LoadFromFile(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false)) << path;
    ASSERT_EQ(texture.width, UINT(f.width));
    ASSERT_EQ(texture.height, UINT(f.height));
    const std::vector<uint32_t> p = TexturePixels(&texture);
    ASSERT_EQ(p.size(), size_t(f.width) * f.height);
    const UINT w = UINT(f.width), h = UINT(f.height);
    const uint32_t corner[4] = {p[0], p[w - 1], p[size_t(h - 1) * w], p[size_t(h) * w - 1]};
    for (int c = 0; c < 4; ++c) {
      if (f.corners & (1 << c)) {
        EXPECT_EQ(Alpha(corner[c]), 0) << "corner " << c;
      }
    }
    const uint8_t centre = Alpha(p[size_t(h / 2) * w + w / 2]);
    EXPECT_GE(centre, f.centreMin);
    EXPECT_LE(centre, f.centreMax);
    if (f.seamless) {
      // The last column must follow the first as closely as neighbouring columns follow each other.
      double neighbours = 0;
      for (UINT x = 0; x + 1 < w; ++x) neighbours += ColumnDifference(p, w, h, x, x + 1);
      neighbours /= double(w - 1);
      EXPECT_LE(ColumnDifference(p, w, h, w - 1, 0), 2 * neighbours + 1.5);
    }
    // The edge pieces between the corners are stretched along their length: along it they may shade gently but
    // never jump, so no corner rounding reaches into them and any stretch looks the same.
    const UINT l = f.margins[0], t = f.margins[1], r = f.margins[2], b = f.margins[3];
    if (l + r > 0) {
      ASSERT_LE(l + r, w);
      ASSERT_LE(t + b, h);
      for (UINT y = 0; y < h; ++y) {
        if (y >= t && y < h - b) continue;
        for (UINT x = l + 1; x < w - r; ++x) {
          ASSERT_LE(PixelDifference(p[size_t(y) * w + x], p[size_t(y) * w + x - 1]), 6) << "row " << y << " x " << x;
        }
      }
      for (UINT x = 0; x < w; ++x) {
        if (x >= l && x < w - r) continue;
        for (UINT y = t + 1; y < h - b; ++y) {
          ASSERT_LE(PixelDifference(p[size_t(y) * w + x], p[size_t(y - 1) * w + x]), 6) << "column " << x << " y " << y;
        }
      }
    }
  }
}

TEST_F(GraphicsTest, CloudSkyIsOpaqueBlueAboveAndLighterTowardsTheHorizon) {
  cTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(graphics_, (kFolder + "clouds.jpg").c_str(), D3DFMT_A8R8G8B8, false));
  const std::vector<uint32_t> p = TexturePixels(&texture);
  const UINT w = texture.width, h = texture.height;
  auto rowMean = [&](UINT y, int shift) {
    double sum = 0;
    for (UINT x = 0; x < w; ++x) sum += double(p[size_t(y) * w + x] >> shift & 255);
    return sum / w;
  };
  // The zenith row is sky without cloud: clearly blue.
  EXPECT_GT(rowMean(0, 0), rowMean(0, 16) + 60);
  EXPECT_GT(rowMean(h - 1, 16), rowMean(0, 16));
  for (uint32_t v : p) ASSERT_EQ(Alpha(v), 255);
}
