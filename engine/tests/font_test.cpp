// Fonts: creation on the device, Chinese text drawn where it is measured, prefixes, batches and device loss.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/font.h"
#include "engine/tests/graphics_fixture.h"

namespace {

// The bounding box of the pixels brighter than the background.
RECT InkBox(const std::vector<uint32_t>& pixels, int width, int height) {
  // Starts inside out, so with no bright pixel left stays at width and right at -1; callers detect
  // an empty picture by left not being below right.
  RECT box = {width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The mask drops alpha, because the opaque black background 0xFF000000 would otherwise count
      // as ink.
      if ((pixels[size_t(y) * width + x] & 0xFFFFFF) == 0) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      // Right and bottom are exclusive: a single pixel at (5, 7) gives the box 5, 7, 6, 8.
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

}  // namespace

TEST_F(GraphicsTest, FontDrawsChineseTextWhereItMeasures) {
  cFont font;
  ASSERT_TRUE(font.Create("宋体", 14, false));
  const char* text = "系统设置";
  int width = 0, height = 0;
  // The length is in bytes, as strlen counts them, not in characters.
  ASSERT_TRUE(font.MeasureText(text, int(std::strlen(text)), width, height));
  EXPECT_GT(width, 28);
  EXPECT_GE(height, 14);

  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  EXPECT_TRUE(font.DrawTextAt(20, 30, 0, 0, text, 0xFFFFFFFF, DT_LEFT));
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  const RECT ink = InkBox(p, kWidth, kHeight);
  ASSERT_LT(ink.left, ink.right) << "nothing drawn";
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 30);
  // One pixel of slack beyond the measured size allows for glyph edges that spill over slightly.
  EXPECT_LE(ink.right, 20 + width + 1);
  EXPECT_LE(ink.bottom, 30 + height + 1);
  // Guards against only part of the text being drawn, which the outer limits alone would accept.
  EXPECT_GT(ink.right - ink.left, width / 2);
}

TEST_F(GraphicsTest, FontMeasuresPrefixesAndCutsLongFaceNames) {
  cFont font;
  ASSERT_TRUE(font.Create("Arial", 14, true));
  int whole = 0, prefix = 0, h = 0;
  ASSERT_TRUE(font.MeasureText("WWW", 3, whole, h));
  // The same string with a shorter count measures only its first two letters, so the count decides
  // and not the terminator.
  ASSERT_TRUE(font.MeasureText("WWW", 2, prefix, h));
  EXPECT_GT(whole, prefix);
  EXPECT_GT(prefix, 0);
  // Starting from 7 proves that an empty measurement writes zeros instead of leaving the outputs
  // untouched.
  int w = 7;
  h = 7;
  EXPECT_TRUE(font.MeasureText("WWW", 0, w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  // A face name field holds 32 characters including the terminator, so 31 of the 40 letters
  // remain.
  const std::string face(40, 'F');
  cFont longFace;
  ASSERT_TRUE(longFace.Create(face.c_str(), 12, false));
  D3DXFONT_DESCA desc{};
  ASSERT_EQ(longFace.font->GetDescA(&desc), D3D_OK);
  EXPECT_EQ(std::string(desc.FaceName), face.substr(0, 31));
  EXPECT_EQ(desc.Weight, 0u);
}

TEST_F(GraphicsTest, FontInsideABatchLeavesTheBatchOpen) {
  cFont font;
  ASSERT_TRUE(font.Create("宋体", 12, false));
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  ASSERT_TRUE(graphics_->BeginSprite());
  EXPECT_TRUE(font.DrawFormattedText(RECT{0, 0, 160, 20}, DT_LEFT, 0xFFFFFFFF, "%s %d", "第", 3));
  // The font draws within the caller's open batch; a nesting of 0 or 2 here would unbalance the
  // EndSprite that follows.
  EXPECT_EQ(graphics_->spriteNesting, 1);
  EXPECT_TRUE(graphics_->EndSprite());
  graphics_->EndFrame();
}

TEST_F(GraphicsTest, AQuadInsideABatchLandsAboveTheTextBefore) {
  cFont font;
  ASSERT_TRUE(font.Create("宋体", 18, false));
  cTexture* black = MakeTexture(1, 1, {0xFF000000});
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  ASSERT_TRUE(graphics_->BeginSprite());
  EXPECT_TRUE(font.DrawTextAt(10, 10, 0, 0, "图像", 0xFFFFFFFF, DT_LEFT));
  EXPECT_TRUE(font.DrawTextAt(10, 60, 0, 0, "图像", 0xFFFFFFFF, DT_LEFT));
  // The black texel is stretched over the top 50 rows and has the background's colour, so the text
  // at y = 10 must vanish while the text at y = 60 stays.
  graphics_->DrawTexture(black, 0, 0, float(kWidth), 50, 0xFFFFFFFF);
  EXPECT_TRUE(graphics_->EndSprite());
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  const RECT ink = InkBox(p, kWidth, kHeight);
  EXPECT_GE(ink.top, 50) << "the text under the quad shows through";
  // With no ink at all the box top equals the height and passes the check above, so this one is
  // needed to prove the lower text was drawn.
  EXPECT_LT(ink.top, ink.bottom) << "the text below the quad is missing";
}

TEST_F(GraphicsTest, FontSurvivesDeviceLossAndUnregisters) {
  D3D9TestSetStrictReset(true);
  {
    // The inner scope destroys the font while the graphics object still exists, so the list checks
    // afterwards see whether it unregistered itself.
    cFont font;
    ASSERT_TRUE(font.Create("宋体", 14, false));
    ASSERT_TRUE(LoseAndRecover());
    ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
    EXPECT_TRUE(font.DrawTextAt(0, 0, 0, 0, "字", 0xFFFFFFFF, DT_LEFT));
    graphics_->EndFrame();
  }
  EXPECT_EQ(graphics_->lostList, nullptr);
  EXPECT_EQ(graphics_->resetList, nullptr);
}

// Runs without the fixture, so no device exists. A failed measurement still has to zero its
// outputs, and the device callbacks succeed when there is nothing to release or rebuild.
TEST(FontWithoutDevice, FailsAndMeasuresZero) {
  cFont font;
  EXPECT_FALSE(font.Create("宋体", 14, false));  // no application graphics object
  EXPECT_FALSE(font.DrawTextAt(0, 0, 0, 0, "x", 0xFFFFFFFF, DT_LEFT));
  int w = 5, h = 5;
  EXPECT_FALSE(font.MeasureText("x", 1, w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(font.OnLostDevice());
  EXPECT_TRUE(font.OnResetDevice());
}
