// The texts the program draws over its skins read against the painted files: each pair of the table reaches
// its ratio, and a text is let off the full 4.5:1 only where a colour of the opposite kind sits on the same
// skin pixels, so that no skin could serve both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gui/canvas.h"
#include "gui/contrast.h"
#include "gui/skins.h"

namespace {

const std::string kFolder = std::string(ZELMORA_BIN_DIR) + "/gui/";

struct sImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The best ratio one background can give both colours at once: black or white behind both, or the tone
// between them where both ratios are equal.
double BestCommonRatio(uint32_t a, uint32_t b) {
  const double la = skins::RelativeLuminance(a) + 0.05, lb = skins::RelativeLuminance(b) + 0.05;
  const double light = std::max(la, lb), dark = std::min(la, lb);
  return std::max({dark / 0.05, 1.05 / light, std::sqrt(light / dark)});
}

bool Overlap(const skins::sSkinRegion& a, const skins::sSkinRegion& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

TEST(TextContrast, RatiosFollowTheRelativeLuminanceOfSrgb) {
  const struct {
    uint32_t a, b;
    double ratio;
  } cases[] = {
      {0x000000, 0xFFFFFF, 21.0},  {0xFFFFFF, 0x000000, 21.0}, {0x777777, 0x777777, 1.0},
      {0x777777, 0xFFFFFF, 4.478}, {0xEE0000, 0x000000, 4.64}, {0x0000FF, 0xFFFFFF, 8.59},
      {0x00FF00, 0x000000, 15.3},  {0x010101, 0x000000, 1.006},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(skins::ContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
  }
  // Text with alpha is seen mixed with what lies under it.
  EXPECT_EQ(skins::OverBackground(0xFFFFFF66, 0x000000), 0xFFFF66u);
  EXPECT_EQ(skins::OverBackground(0x80FFFFFF, 0x000000), 0x808080u);
  EXPECT_EQ(skins::OverBackground(0x00FF0000, 0x123456), 0x123456u);
}

TEST(TextContrast, TextSitsOnTheNinePatchPiecesAndSkyRowsUnderIt) {
  // A 12 x 12 nine-patch with margins 4: a black frame round a grey centre, one red and one blue half.
  const int w = 12;
  std::vector<uint8_t> patch(w * w * 4, 255);
  for (int y = 0; y < w; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &patch[(y * w + x) * 4];
      const bool edge = x < 4 || y < 4 || x >= 8 || y >= 8;
      p[0] = edge ? 0 : x < 6 ? 200 : 0;
      p[1] = 0;
      p[2] = edge ? 0 : x < 6 ? 0 : 200;
    }
  }
  skins::sTextOnSkin text{0xFF000000, "test", skins::kNinePatch, 300, 100, 4, 10, 10, 140, 90, 4.5, "", nullptr};
  skins::sContrast c;
  ASSERT_TRUE(skins::MeasureContrast(text, w, w, patch, &c));
  EXPECT_EQ(c.average, 0xC80000u);  // the left half of the stretched centre is red
  text.x0 = 200;
  text.x1 = 296;
  ASSERT_TRUE(skins::MeasureContrast(text, w, w, patch, &c));
  EXPECT_EQ(c.average, 0x0000C8u);
  text.x0 = 0;
  text.x1 = 4;  // the left edge piece
  ASSERT_TRUE(skins::MeasureContrast(text, w, w, patch, &c));
  EXPECT_EQ(c.average, 0x000000u);

  // A sky whose rows are white from the zenith down to v 0.5 and dark below: the screens look at the lower
  // half only, and text under the client centre lies below the horizon, on no sky at all.
  const int sw = 16, sh = 64;
  std::vector<uint8_t> sky(sw * sh * 4, 255);
  for (int y = sh / 2; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) std::fill_n(&sky[(y * sw + x) * 4], 3, uint8_t(20));
  }
  skins::sTextOnSkin label{0xFFFFFFFF, "test", skins::kSkyRows, 0, 0, 0, -300, -250, 300, -10, 4.5, "", nullptr};
  skins::sSkinRegion region;
  ASSERT_TRUE(skins::SkinRegionOf(label, sw, sh, &region));
  EXPECT_GE(region.y0, sh / 2 - 1);
  EXPECT_EQ(region.y1, sh);
  ASSERT_TRUE(skins::MeasureContrast(label, sw, sh, sky, &c));
  EXPECT_LT(c.average & 0xFF, 40u);
  label.y0 = 20;
  label.y1 = 40;
  EXPECT_FALSE(skins::MeasureContrast(label, sw, sh, sky, &c));
}

TEST(TextContrast, EveryTextReadsAgainstThePaintedSkinUnderIt) {
  size_t count = 0;
  const skins::sTextOnSkin* pairs = skins::TextsOnSkins(&count);
  std::map<std::string, sImage> images;
  for (size_t i = 0; i < count; ++i) {
    if (images.count(pairs[i].skin)) continue;
    ASSERT_NE(skins::FindSkinFile(pairs[i].skin), nullptr) << pairs[i].skin;
    sImage& image = images[pairs[i].skin];
    ASSERT_TRUE(skins::ReadImage(kFolder + pairs[i].skin, &image.width, &image.height, &image.rgba)) << pairs[i].skin;
  }
  for (size_t i = 0; i < count; ++i) {
    const skins::sTextOnSkin& p = pairs[i];
    SCOPED_TRACE(std::string(p.skin) + ": " + p.what);
    const sImage& image = images[p.skin];
    skins::sContrast c;
    ASSERT_TRUE(skins::MeasureContrast(p, image.width, image.height, image.rgba, &c));
    EXPECT_GE(c.ratio, p.need) << std::hex << "text " << c.text << " on " << c.average;
    if (!p.sharedWith) {
      EXPECT_GE(p.need, 4.5);
      continue;
    }
    // Let off only for a fully served text of the opposite kind on the same skin pixels. The sky rows a text
    // covers move with the client's height and its lines are 20 pixels apart, so on the sky every text shares
    // rows with its neighbours.
    skins::sSkinRegion mine;
    ASSERT_TRUE(skins::SkinRegionOf(p, image.width, image.height, &mine));
    bool conflict = false;
    for (size_t j = 0; j < count && !conflict; ++j) {
      const skins::sTextOnSkin& q = pairs[j];
      skins::sSkinRegion theirs;
      conflict = std::string(q.skin) == p.skin && !q.sharedWith &&
                 skins::SkinRegionOf(q, image.width, image.height, &theirs) &&
                 (p.place == skins::kSkyRows || Overlap(mine, theirs)) &&
                 BestCommonRatio(p.colour & 0xFFFFFF, q.colour & 0xFFFFFF) < 4.5;
    }
    EXPECT_TRUE(conflict) << "a skin could serve this text in full";
  }
}
