// Fonts: measuring equals drawing, heights are the GDI cell, prefixes measure as their bytes, Chinese text
// draws with "宋体", the DT_* layout and clipping, and DC lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/d3dx9.h"
#include "platform/d3dx9/tests/fake_device.h"

namespace {

// Drives fonts against the in-memory device and compares three views of the same text: the size
// GDI measures on the font's DC, the height and rectangle that DrawTextA gives back, and the
// pixels or vertices the fake device received. A test makes its fonts with Make and must release
// them, and its sprites, before TearDown counts the live textures. The screen and the draw list
// keep what earlier draws left, so a test that draws repeatedly repaints the screen black or lets
// DrawnSpan empty the list in between.
class D3DXFont : public testing::Test {
 protected:
  void SetUp() override { device = fake::CreateDevice(256, 128); }
  void TearDown() override {
    // Counted before the device is released, since the counter lives in the device; a font or
    // sprite that still holds a texture fails the test here.
    EXPECT_EQ(device->live_textures, 0);
    device->Release();
  }
  ID3DXFont* Make(const char* face, int height, bool bold) {
    D3DXFONT_DESCA desc{};
    desc.Height = height;
    desc.Weight = bold ? 700 : 0;
    desc.MipLevels = D3DX_DEFAULT;
    desc.CharSet = 1;
    desc.Quality = 4;
    // Copying at most 31 bytes leaves the last byte of the 32-byte name at the zero that desc{}
    // put there, so a long name stays terminated.
    std::strncpy(desc.FaceName, face, 31);
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontIndirectA(device, &desc, &font), D3D_OK);
    return font;
  }
  // A negative count measures up to the terminator, while 0 is a real count of no bytes. The size
  // starts at -1 so that a call which writes nothing can't pass for an empty text.
  static SIZE Extent(ID3DXFont* font, const char* text, int count = -1) {
    SIZE size = {-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(font->GetDC(), text, count < 0 ? int(std::strlen(text)) : count, &size));
    return size;
  }
  fake::Device* device = nullptr;
};

TEST_F(D3DXFont, MeasuringMatchesCalcRectAndTheCellHeight) {
  struct Case {
    const char* face;
    int height;
    bool bold;
  } fonts[] = {{"宋体", 12, false}, {"宋体", 14, false}, {"宋体", 30, true}, {"Arial", 14, false}, {"SimSun", 18, false}};
  const char* texts[] = {"AbCd", " 页", "转到第 ", "成功添加 OK", "a\xe2\x82\xac"};
  for (const Case& c : fonts) {
    ID3DXFont* font = Make(c.face, c.height, c.bold);
    ASSERT_NE(font, nullptr);
    for (const char* text : texts) {
      SCOPED_TRACE(testing::Message() << c.face << " " << c.height << " '" << text << "'");
      const SIZE extent = Extent(font, text);
      // The rectangle starts empty and away from the origin, so its width and height afterwards
      // come from DT_CALCRECT alone and are measured from its own left and top.
      RECT rect = {10, 20, 10, 20};
      const INT height = font->DrawTextA(nullptr, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE, 0xFFFFFFFF);
      EXPECT_EQ(extent.cy, c.height);
      EXPECT_EQ(height, c.height);
      EXPECT_EQ(rect.right - rect.left, extent.cx);
      EXPECT_EQ(rect.bottom - rect.top, c.height);
      EXPECT_GT(extent.cx, 0);
    }
    EXPECT_TRUE(device->draws.empty());  // DT_CALCRECT draws nothing
    font->Release();
  }
}

TEST_F(D3DXFont, PrefixesMeasureAsTheirBytesAndBoldIsWider) {
  ID3DXFont* font = Make("宋体", 14, false);
  ID3DXFont* bold = Make("宋体", 14, true);
  EXPECT_EQ(Extent(font, "abc", 2).cx, Extent(font, "ab").cx);
  // Counts are bytes, and these characters take three each in UTF-8: 3 covers the first character,
  // and 4 adds just the lead byte of the second.
  EXPECT_EQ(Extent(font, "页码", 3).cx, Extent(font, "页").cx);
  EXPECT_EQ(Extent(font, "页码", 4).cx, Extent(font, "页").cx);  // half a character adds nothing
  EXPECT_EQ(Extent(font, "abc", 0).cx, 0);
  // Widths are plain sums of advances, so cutting a text in two must not change its total.
  EXPECT_EQ(Extent(font, "AbCd").cx, Extent(font, "Ab").cx + Extent(font, "Cd").cx);
  EXPECT_GT(Extent(font, "成功").cx, Extent(font, "ab").cx);  // a CJK face, not boxes of Latin width
  EXPECT_GT(Extent(bold, "AbCd成功").cx, Extent(font, "AbCd成功").cx);
  const HDC dc = font->GetDC();
  SIZE unchanged = {7, 8};
  // The DC handle is taken first and used after its font is gone: measuring must then fail and
  // leave the caller's size as it was, just as for a null DC.
  font->Release();
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", 1, &unchanged));
  EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", 1, &unchanged));
  EXPECT_EQ(unchanged.cx, 7);
  EXPECT_EQ(unchanged.cy, 8);
  bold->Release();
}

// Bounds of the lit pixels on the fake screen.
RECT LitBounds(const fake::Device* d) {
  // Starts inside out, so the first lit pixel sets all four sides; right and bottom are exclusive.
  // One lit pixel at (3, 4) gives {3, 4, 4, 5}, and a black screen gives a left beyond its right.
  RECT b = {LONG(d->screen_width), LONG(d->screen_height), -1, -1};
  for (UINT y = 0; y < d->screen_height; ++y)
    for (UINT x = 0; x < d->screen_width; ++x)
      if (d->screen[y * d->screen_width + x] & 0xFFFFFF) {
        b.left = std::min<LONG>(b.left, x);
        b.top = std::min<LONG>(b.top, y);
        b.right = std::max<LONG>(b.right, x + 1);
        b.bottom = std::max<LONG>(b.bottom, y + 1);
      }
  return b;
}

TEST_F(D3DXFont, ChineseTextDrawsInsideItsRectangleByTheFormat) {
  ID3DXFont* font = Make("宋体", 14, false);
  const char* text = "成功添加";
  const LONG width = Extent(font, text).cx;
  struct Case {
    DWORD format;
    RECT rect;
    // A glyph doesn't fill its cell, so the ranges start at the computed cell edge and allow some
    // blank. For DT_VCENTER in rows 10 to 100 the 14-pixel cell starts at 10 + (90 - 14) / 2 = 48;
    // on the full screen it starts at (128 - 14) / 2 = 57.
    LONG left_min, left_max, top_min, top_max;  // where the lit box may start
  } cases[] = {
      {0, {10, 10, 200, 100}, 10, 13, 10, 14},
      {DT_VCENTER, {10, 10, 200, 100}, 10, 13, 48, 58},
      {DT_CENTER | DT_VCENTER, {0, 0, 256, 128}, (256 - width) / 2, (256 - width) / 2 + 3, 57, 64},
      {DT_RIGHT | DT_VCENTER, {10, 10, 200, 100}, 200 - width, 200 - width + 3, 48, 58},
      {DT_VCENTER | DT_SINGLELINE, {10, 10, 200, 100}, 10, 13, 48, 58},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, {0, 0, 256, 128}, (256 - width) / 2, (256 - width) / 2 + 3, 57, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Without this, pixels from the previous case would widen the bounds and raise the lit count.
    std::fill(device->screen.begin(), device->screen.end(), 0xFF000000u);
    RECT rect = c.rect;
    EXPECT_GT(font->DrawTextA(nullptr, text, -1, &rect, c.format, 0xFFFFFFFF), 0);
    const RECT lit = LitBounds(device);
    EXPECT_GT(device->LitPixels(c.rect), 40);
    EXPECT_GE(lit.left, c.left_min);
    EXPECT_LE(lit.left, c.left_max);
    EXPECT_GE(lit.top, c.top_min);
    EXPECT_LE(lit.top, c.top_max);
    EXPECT_LE(lit.right, c.rect.right);
    EXPECT_LE(lit.right - lit.left, width);
  }
  // Two lines: DT_VCENTER centres the block of both; with DT_SINGLELINE the line feed breaks nothing.
  struct Lines {
    DWORD format;
    // Two lines make a block of 28, so it spans 10 + (90 - 28) / 2 = 41 to 69. As a single line
    // the 14-pixel cell spans 48 to 62.
    LONG top_min, top_max, bottom_max;
  } lines[] = {{DT_VCENTER, 41, 45, 69}, {DT_VCENTER | DT_SINGLELINE, 48, 52, 62}};
  for (const Lines& c : lines) {
    SCOPED_TRACE(c.format);
    std::fill(device->screen.begin(), device->screen.end(), 0xFF000000u);
    RECT rect = {10, 10, 200, 100};
    EXPECT_GT(font->DrawTextA(nullptr, "成功\n添加", -1, &rect, c.format, 0xFFFFFFFF), 0);
    const RECT lit = LitBounds(device);
    EXPECT_GE(lit.top, c.top_min);
    EXPECT_LE(lit.top, c.top_max);
    EXPECT_LE(lit.bottom, c.bottom_max);
  }
  // Clipped to the rectangle: half the width shows only the left half.
  std::fill(device->screen.begin(), device->screen.end(), 0xFF000000u);
  RECT half = {10, 10, 10 + width / 2, 40};
  font->DrawTextA(nullptr, text, -1, &half, 0, 0xFFFFFFFF);
  EXPECT_GT(device->LitPixels(half), 10);
  EXPECT_LE(LitBounds(device).right, half.right);
  font->Release();
}

TEST_F(D3DXFont, DrawsInsideAnOpenBatchWithoutEndingIt) {
  ID3DXFont* font = Make("Arial", 14, false);
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  ASSERT_EQ(sprite->Begin(0), D3D_OK);
  // The rectangle is far larger than the screen, so neither wrapping nor clipping at its edges
  // affects the text, and the result is one cell height.
  RECT rect = {0, 0, 0xFFFF, 0x10000};
  EXPECT_EQ(font->DrawTextA(sprite, "Zelmora", -1, &rect, 0, 0xFF000000), 14);
  EXPECT_TRUE(device->draws.empty());  // queued in the caller's batch
  EXPECT_EQ(sprite->Begin(0), D3DERR_INVALIDCALL);  // still open
  ASSERT_EQ(sprite->End(), D3D_OK);
  EXPECT_FALSE(device->draws.empty());
  RECT empty = {0, 0, 100, 100};
  EXPECT_EQ(font->DrawTextA(nullptr, "", -1, &empty, 0, 0xFFFFFFFF), 0);
  // Two lines without DT_SINGLELINE: twice the cell.
  RECT two = {0, 0, 0, 0};
  EXPECT_EQ(font->DrawTextA(nullptr, "ab\ncd", -1, &two, DT_CALCRECT, 0xFFFFFFFF), 28);
  sprite->Release();
  font->Release();
}

// Horizontal extent of the vertices drawn so far, as pixel edges (the sprite shifts vertices by half a pixel).
std::pair<float, float> DrawnSpan(fake::Device* d) {
  // If nothing was drawn, the first value stays above the second. Vertices are 28 bytes apart with
  // x as their first float.
  float lo = 1e9f, hi = -1e9f;
  for (const fake::Draw& draw : d->draws)
    for (size_t at = 0; at + 28 <= draw.vertices.size(); at += 28) {
      float x;
      std::memcpy(&x, &draw.vertices[at], 4);
      lo = std::min(lo, x + 0.5f);
      hi = std::max(hi, x + 0.5f);
    }
  // Emptied so that the next call reports just the draws made after this one.
  d->draws.clear();
  return {lo, hi};
}

TEST_F(D3DXFont, TextEndsAtTheUnboundedRightAndScalesWithTheSpriteTransform) {
  ID3DXFont* font = Make("宋体", 14, false);
  // The right edge is 10 + 65535 = 65545, far off the 256-pixel screen, so the check has to read
  // vertices instead of pixels.
  RECT unbounded = {10, 5, 10 + 0xFFFF, 5 + 0x10000};
  EXPECT_EQ(font->DrawTextA(nullptr, "ab", -1, &unbounded, DT_RIGHT, 0xFFFFFFFF), 14);
  const auto right = DrawnSpan(device);
  EXPECT_LE(right.second, 10.0f + 0xFFFF);
  EXPECT_GE(right.first, 10.0f + 0xFFFF - float(Extent(font, "ab").cx) - 1.0f);

  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  RECT rect = {10, 5, 100, 40};
  sprite->Begin(0);
  font->DrawTextA(sprite, "ab", -1, &rect, 0, 0xFFFFFFFF);
  sprite->End();
  const auto plain = DrawnSpan(device);
  D3DXMATRIX twice;
  sprite->SetTransform(D3DXMatrixScaling(&twice, 2, 2, 1));
  sprite->Begin(0);
  font->DrawTextA(sprite, "ab", -1, &rect, 0, 0xFFFFFFFF);
  sprite->End();
  const auto scaled = DrawnSpan(device);
  // Scaling about the origin doubles both edges. This holds exactly only if the half-pixel shift
  // comes after the transform: shifting first would give 2 * (x - 0.5) + 0.5, which is half a
  // pixel short of 2 * x.
  EXPECT_FLOAT_EQ(scaled.first, 2 * plain.first);
  EXPECT_FLOAT_EQ(scaled.second, 2 * plain.second);
  sprite->Release();
  font->Release();
}

}  // namespace
