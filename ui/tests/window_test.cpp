// The widget base: text limits, moving, skin handles, nine-patch, tiled and scrolling skins, overlay fitting and
// tooltips with their placement and timers, read back from the device.
#include "ui/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/texture.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32/time.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Checks cUiWindow's state and drawing against rectangles and pixels worked out by hand. The
// drawing tests write a small PNG whose colours tell its regions apart, skin a window with it,
// draw a frame and sample the back buffer with a small colour tolerance. The fixture supplies the
// device, font, texture manager and fake clock, and windows that are to be drawn by DrawFrame must
// sit in a container. Loops that make a new window for each case hide it afterwards, since its
// container stays registered and would show up in the next frame. Right and bottom edges are
// exclusive throughout.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr uint32_t kGrey = 0xFF808080, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// A 12 x 12 skin with 4-pixel borders: coloured corners, grey edges and a white centre.
uint32_t NinePatchPixel(int x, int y) {
  // With 4-pixel borders the middle is x 4..8 and y 4..8. The corners are tested before the edges
  // because a corner pixel also satisfies the edge test.
  const bool left = x < 4, right = x >= 8, top = y < 4, bottom = y >= 8;
  if (top && left) return kRed;
  if (top && right) return kGreen;
  if (bottom && left) return kBlue;
  if (bottom && right) return kYellow;
  if (top || bottom || left || right) return kGrey;
  return kWhite;
}

class WindowTest : public UiTest {
 protected:
  // A plain window on a container at the origin, skinned from the file.
  cUiWindow* SkinnedWindow(const std::string& skin, const RECT& place, const char* overlay = nullptr) {
    // The container covers the whole back buffer, so the window's rectangle reads directly as
    // back-buffer coordinates.
    cUiContainer* container = AddContainer(RECT{0, 0, kWidth, kHeight});
    auto* window = new cUiWindow;
    EXPECT_TRUE(window->Create(graphics_, font_, &place, skin.c_str(), overlay, true, false));
    return Add(container, window);
  }
};

// The limit counts bytes without the terminator. The last case has 510 letters and a three-byte
// character, 513 bytes in all, so cutting at 511 would leave one stray lead byte.
TEST_F(WindowTest, TextIsCopiedAndCutAtItsLimit) {
  cUiWindow window;
  struct Case {
    const char* name;
    std::string in;
    size_t kept;
  } cases[] = {
      {"empty", "", 0},
      {"255 bytes", std::string(255, 'a'), 255},
      {"511 bytes", std::string(511, 'b'), 511},
      {"600 bytes keep 511", std::string(600, 'c'), 511},
      // A character that does not fit whole is left out rather than cut in two.
      {"a character over the limit", std::string(510, 'd') + "中", 510},
  };
  for (const Case& c : cases) {
    window.SetText(c.in.c_str());
    ASSERT_NE(window.GetText(), nullptr) << c.name;
    EXPECT_EQ(std::strlen(window.GetText()), c.kept) << c.name;
    EXPECT_EQ(std::string(window.GetText()), c.in.substr(0, c.kept)) << c.name;
  }
  // SetText gets the very buffer it is about to free, so this passes only if the copy is made
  // before the delete. The expected 510 letters are left from the last case above.
  window.SetText(window.GetText());  // its own text
  EXPECT_EQ(std::string(window.GetText()), std::string(510, 'd'));
  window.SetText(nullptr);
  EXPECT_EQ(window.GetText(), nullptr);
  window.SetTextF("%d 个文件", 12);
  EXPECT_STREQ(window.GetText(), "12 个文件");
}

// Rectangles are left, top, right, bottom, so moving {10, 20, 50, 40} by (5, -3) gives {15, 17,
// 55, 37}. MoveTo(0, 0) then amounts to Offset(-15, -17), which takes the text rectangle's corner
// from (12, 22) to (-3, 5).
TEST_F(WindowTest, OffsetMovesRectangleTextRectangleAndChildren) {
  cUiWindow window;
  const RECT place{10, 20, 50, 40};
  window.SetRect(&place);
  // The child must come from new, because the parent's destructor deletes everything in its
  // children list.
  auto* child = new cUiWindow;
  child->SetRect(&place);
  window.children.push_back(child);
  window.Offset(5, -3);
  EXPECT_EQ(window.rect.left, 15);
  EXPECT_EQ(window.rect.bottom, 37);
  EXPECT_EQ(child->rect.top, 17);
  // An all-zero text rectangle means "the rectangle" and stays zero.
  EXPECT_EQ(window.textRect.left | window.textRect.top | window.textRect.right | window.textRect.bottom, 0);
  const RECT text{12, 22, 30, 30};
  window.SetTextRect(&text);
  window.MoveTo(0, 0);
  EXPECT_EQ(window.rect.left, 0);
  EXPECT_EQ(window.rect.top, 0);
  EXPECT_EQ(window.textRect.left, -3);
  EXPECT_EQ(window.textRect.top, 5);
  EXPECT_EQ(child->rect.left, 0);
}

// The arguments differ from the defaults on purpose: a width edge of 3 against 0, and nine-patch
// off against on. If Create stored anything before rejecting the null graphics, one of these
// checks would show it.
TEST_F(WindowTest, CreateWithoutGraphicsChangesNothing) {
  cUiWindow window;
  const RECT place{1, 2, 3, 4};
  EXPECT_FALSE(window.Create(nullptr, font_, &place, nullptr, nullptr, false, true));
  EXPECT_EQ(window.rect.right, 0);
  EXPECT_TRUE(window.ninePatch);
  EXPECT_FALSE(window.Draw());
}

// Covers who owns a texture handle. Create succeeds even when the overlay file is missing and
// leaves that handle 0, while setting a new skin hands the old handle back to the caller.
TEST_F(WindowTest, SkinHandlesAreSharedAndSwapped) {
  const std::string path = WriteSkin("a.png", 8, 6, kRed);
  const RECT place{0, 0, 20, 20};
  cUiWindow first, second;
  ASSERT_TRUE(first.Create(graphics_, font_, &place, path.c_str(), "missing.png", true, false));
  ASSERT_TRUE(second.Create(graphics_, font_, &place, path.c_str(), nullptr, true, false));
  ASSERT_NE(first.skin, 0);
  EXPECT_EQ(first.skin, second.skin);  // one texture for both
  EXPECT_EQ(first.overlay, 0);
  EXPECT_EQ(first.skinRect.right, 8);
  EXPECT_EQ(first.skinRect.bottom, 6);
  // Setting the handle already in use returns 0, meaning there is nothing for the caller to
  // release.
  EXPECT_EQ(first.SetSkinTexture(first.skin), 0);
  const int other = manager_->LoadTexture(graphics_, WriteSkin("b.png", 3, 5, kBlue).c_str(), kSkinFormat, false);
  const int previous = first.SetSkinTexture(other);
  EXPECT_EQ(previous, second.skin);
  // The window no longer holds this handle, so its destructor will not release it. The second
  // window still holds the same number and gives up its own use when it is destroyed.
  manager_->Release(previous);
  EXPECT_EQ(first.skinRect.right, 3);
  EXPECT_EQ(first.skinRect.bottom, 5);
}

// The 12 x 12 skin goes onto 60 x 40 pixels. As a nine-patch its corners stay 4 x 4, so x 30 in
// the top row is already grey edge. Stretched whole, a skin column is 5 pixels wide, so x 25 falls
// in source column 1 and is red, where the nine-patch would show grey.
TEST_F(WindowTest, NinePatchDrawsCornersAtSourceSizeAndStretchesTheRest) {
  const std::string skin = WriteSkin("nine.png", 12, 12, NinePatchPixel);
  cUiWindow* window = SkinnedWindow(skin, RECT{20, 20, 80, 60});
  struct Case {
    const char* name;
    bool hollow;
    bool ninePatchOn;
    int x, y;
    uint32_t expected;
  } cases[] = {
      {"top-left corner", false, true, 21, 21, kRed},
      {"top-right corner", false, true, 78, 21, kGreen},
      {"bottom-left corner", false, true, 21, 58, kBlue},
      {"bottom-right corner", false, true, 78, 58, kYellow},
      {"corner keeps its size", false, true, 30, 21, kGrey},
      {"top edge", false, true, 50, 22, kGrey},
      {"left edge", false, true, 22, 40, kGrey},
      {"centre", false, true, 50, 40, kWhite},
      {"hollow centre", true, true, 50, 40, kBlack},
      {"hollow keeps the edges", true, true, 50, 22, kGrey},
      {"stretched whole without nine-patch", false, false, 50, 22, kGrey},
      {"stretched corner", false, false, 25, 22, kRed},
      {"outside", false, true, 81, 40, kBlack},
  };
  // One window serves all cases; its flags are read again at each draw, so changing them between
  // frames is enough.
  for (const Case& c : cases) {
    window->hollow = c.hollow;
    window->ninePatch = c.ninePatchOn;
    const std::vector<uint32_t> p = DrawFrame();
    EXPECT_TRUE(ColourNear(At(p, c.x, c.y), c.expected, 8)) << c.name;
  }
}

// At 6 x 6 the left corners cover x 10..14 and the right ones x 12..16, so the middle would be -2
// wide and is skipped. With bottom 8 above top 10, the upper row lands on y 10..14 and the lower
// row on y 4..8, which leaves row 9 black.
TEST_F(WindowTest, NinePatchSmallerThanItsMarginsSkipsEmptyPieces) {
  const std::string skin = WriteSkin("nine.png", 12, 12, NinePatchPixel);
  struct Case {
    RECT place;
    int x, y;
    uint32_t expected;
  } cases[] = {
      {{10, 10, 16, 16}, 11, 11, kRed},    // 6 x 6: the corners overlap, no edge or centre
      {{10, 10, 16, 16}, 15, 11, kGreen},  // the later corner lies on top
      {{10, 10, 10, 40}, 11, 20, kGrey},   // no width: the side pieces keep their margin width
      {{10, 10, 10, 40}, 11, 11, kRed},
      {{10, 10, 40, 8}, 20, 12, kGrey},    // upside down: only the top row of pieces
      {{10, 10, 40, 8}, 20, 9, kBlack},
  };
  for (const Case& c : cases) {
    cUiWindow* window = SkinnedWindow(skin, c.place);
    const std::vector<uint32_t> p = DrawFrame();
    EXPECT_TRUE(ColourNear(At(p, c.x, c.y), c.expected, 8)) << c.place.left << "," << c.place.right;
    window->SetVisible(false);
  }
}

TEST_F(WindowTest, TiledSkinRepeatsAtSourceSizeAndCutsAtTheEdge) {
  // 4 x 4: left half red, right half blue.
  const std::string skin = WriteSkin("tile.png", 4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
  // Ten pixels hold two whole tiles of 4 and one of 2. The last shows the skin's red half at its
  // own size, not the whole skin squeezed, hence the red ending.
  cUiWindow* window = SkinnedWindow(skin, RECT{10, 10, 20, 14});
  window->tile = true;
  window->ninePatch = false;
  const std::vector<uint32_t> p = DrawFrame();
  const uint32_t expected[] = {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue, kRed, kRed};
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(ColourNear(At(p, 10 + i, 12), expected[i], 8)) << i;
  EXPECT_TRUE(ColourNear(At(p, 20, 12), kBlack, 8));

  // Nine-patch tiling of a skin no larger than its margins draws its corners and nothing it cannot repeat.
  window->ninePatch = true;
  // Margins of 2 on each side use up the whole 4-pixel skin, leaving a middle of 0 that cannot be
  // repeated. The sampled corners take the outer halves of the skin: red on the left, blue on the
  // right.
  window->SetMargins(2, 2, 2, 2);
  const RECT wide{10, 10, 40, 30};
  window->SetRect(&wide);
  const std::vector<uint32_t> q = DrawFrame();
  EXPECT_TRUE(ColourNear(At(q, 10, 10), kRed, 8));
  EXPECT_TRUE(ColourNear(At(q, 39, 29), kBlue, 8));
  EXPECT_TRUE(ColourNear(At(q, 25, 20), kBlack, 8));
}

// Margins of 4 turn {0, 0, 48, 28} into a 40 x 20 area at (4, 4). A 10 x 6 image leaves 30 and 14
// pixels, so it moves in by 15 and 7. An 80 x 10 image fits at 40 x 5, but half of the 15 spare
// rows rounds down to 7, so it is drawn 6 high, from 11 to 17.
TEST_F(WindowTest, OverlayIsCentredWhenSmallerAndFittedOtherwise) {
  struct Case {
    const char* name;
    int imageWidth, imageHeight;
    RECT place;  // nine-patch margins 4 shrink it to the area
    RECT drawn;  // expected bounds of the overlay's pixels, right and bottom exclusive
  } cases[] = {
      {"smaller: centred at its own size", 10, 6, {0, 0, 48, 28}, {19, 11, 29, 17}},
      {"as large as the area: fitted to it", 40, 20, {0, 0, 48, 28}, {4, 4, 44, 24}},
      {"wider: fitted to the width", 80, 10, {0, 0, 48, 28}, {4, 11, 44, 17}},
      {"taller: fitted to the height", 10, 80, {0, 0, 48, 28}, {23, 4, 25, 24}},
      {"wide image in a tall area", 40, 20, {0, 0, 28, 68}, {4, 29, 24, 39}},
  };
  // The skin is fully transparent, so the lit pixels in the frame come from the white overlay
  // alone.
  const std::string skin = WriteSkin("none.png", 4, 4, 0x00000000);
  for (const Case& c : cases) {
    const std::string overlay = WriteSkin(std::string(c.name) + ".png", c.imageWidth, c.imageHeight, kWhite);
    cUiWindow* window = SkinnedWindow(skin, c.place, overlay.c_str());
    const std::vector<uint32_t> p = DrawFrame();
    // The bounds start inside out, so the first lit pixel sets all four edges. If nothing is lit
    // they stay that way and the comparisons fail.
    RECT bounds{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if ((At(p, x, y) & 0xFF) < 0x80) continue;
        bounds.left = std::min<LONG>(bounds.left, x);
        bounds.top = std::min<LONG>(bounds.top, y);
        bounds.right = std::max<LONG>(bounds.right, x + 1);
        bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
      }
    }
    EXPECT_EQ(bounds.left, c.drawn.left) << c.name;
    EXPECT_EQ(bounds.top, c.drawn.top) << c.name;
    EXPECT_EQ(bounds.right, c.drawn.right) << c.name;
    EXPECT_EQ(bounds.bottom, c.drawn.bottom) << c.name;
    window->SetVisible(false);
  }
}

// The first two areas measure -2 wide and 0 high after the margins and are refused before any
// fitting. The third is 1 x 182, where a 40 x 20 image would be 20 * 1 / 40 = 0 pixels high in
// whole numbers.
TEST_F(WindowTest, OverlayOfAWidgetSmallerThanItsMarginsDrawsNothing) {
  const std::string skin = WriteSkin("none.png", 4, 4, 0x00000000);
  struct Case {
    int w, h;
    RECT place;
  } cases[] = {
      {8, 8, {10, 10, 16, 40}},     // no width inside the margins
      {20, 40, {10, 10, 40, 18}},   // no height inside the margins
      {40, 20, {10, 10, 19, 200}},  // 1 pixel wide: the fitted height comes out 0
  };
  for (const Case& c : cases) {
    const std::string overlay = WriteSkin(std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h, kWhite);
    cUiWindow* window = SkinnedWindow(skin, c.place, overlay.c_str());
    const std::vector<uint32_t> p = DrawFrame();
    int lit = 0;
    for (uint32_t pixel : p) lit += (pixel & 0xFF) >= 0x80;
    EXPECT_EQ(lit, 0) << c.w << "x" << c.h;
    window->SetVisible(false);
  }
}

// At the default speed of 20 pixels a second, one-second steps give 20 and 40; the next would be
// 60, past the 50-pixel skin, and restarts at 0 without keeping the extra 10.
TEST_F(WindowTest, ScrollingSkinAdvancesBySpeedAndStartsOver) {
  const std::string skin = WriteSkin("band.png", 50, 10, [](int x, int) { return x < 25 ? kRed : kBlue; });
  cUiWindow* window = SkinnedWindow(skin, RECT{0, 0, 120, 25});
  window->SetVisible(false);  // scrolling draws whatever the flag says
  // The frame is opened by hand because the window is hidden and DrawScrolling is called directly.
  // All four draws land in the same frame, and the last one, at offset 20, is the one the pixels
  // show.
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  const float expected[] = {20, 40, 0, 20};
  for (float offset : expected) {
    EXPECT_TRUE(window->DrawScrolling(1.0f));
    EXPECT_FLOAT_EQ(window->scrollOffset, offset);
  }
  // At offset 20 the first column shows x 20..50 of the skin: red for 5 pixels, then blue, then the skin again.
  std::vector<uint32_t> p;
  UINT w = 0, h = 0;
  // The first column ends at x 30, and whole skins follow from there. So x 31 is skin column 1,
  // red, x 60 is column 30, blue, and x 119 is column 39 of the second repeat, blue.
  ASSERT_TRUE(D3D9TestReadBackBuffer(graphics_->device, &p, &w, &h));
  graphics_->EndFrame();
  EXPECT_TRUE(ColourNear(At(p, 2, 5), kRed, 8));
  EXPECT_TRUE(ColourNear(At(p, 10, 5), kBlue, 8));
  EXPECT_TRUE(ColourNear(At(p, 31, 5), kRed, 8));
  EXPECT_TRUE(ColourNear(At(p, 60, 22), kBlue, 8));  // rows repeat down to the bottom, cut there
  EXPECT_TRUE(ColourNear(At(p, 119, 24), kBlue, 8));
  EXPECT_TRUE(ColourNear(At(p, 60, 25), kBlack, 8));

  // A window that was never created has no texture manager, so it reports failure instead of
  // drawing.
  cUiWindow bare;
  EXPECT_FALSE(bare.DrawScrolling(1.0f));
}

// The tooltip box is the text size plus 20 by 10, set 5 pixels from the widget and starting at its
// horizontal centre. The third case puts the box exactly at client top 0, which still counts as
// room; its width of 41 also checks that half of it rounds down to 20. In the last, the centre is
// 310 and the 20 pixels of padding alone pass 320, so the box ends at the centre.
TEST_F(WindowTest, TooltipSitsAboveOrBelowAndLeftOrRightOfTheCentre) {
  cUiWindow window;
  const RECT none{};
  ASSERT_TRUE(window.Create(graphics_, font_, &none, nullptr, nullptr, true, false));
  window.SetTooltipText("提示");
  int w = 0, h = 0;
  // The expected rectangles are built from the measured size, so they hold for whatever metrics
  // the default font has. The length passed is in bytes, not characters.
  ASSERT_TRUE(font_->MeasureText("提示", int(std::strlen("提示")), w, h));
  struct Case {
    const char* name;
    RECT place;
    RECT tooltip;
  } cases[] = {
      {"room above", {100, 100, 140, 120}, {120, 100 - h - 15, 120 + w + 20, 95}},
      {"at the top: below", {100, 5, 140, 25}, {120, 30, 120 + w + 20, 25 + h + 15}},
      {"exactly room above", {100, h + 15, 141, h + 35}, {120, 0, 120 + w + 20, h + 10}},
      {"at the right: to the left", {kWidth - 20, 100, kWidth, 120}, {kWidth - 10 - w - 20, 100 - h - 15, kWidth - 10, 95}},
  };
  for (const Case& c : cases) {
    window.SetRect(&c.place);
    EXPECT_EQ(window.tooltipRect.left, c.tooltip.left) << c.name;
    EXPECT_EQ(window.tooltipRect.top, c.tooltip.top) << c.name;
    EXPECT_EQ(window.tooltipRect.right, c.tooltip.right) << c.name;
    EXPECT_EQ(window.tooltipRect.bottom, c.tooltip.bottom) << c.name;
  }
}

// The show time lies 1000 ms after the start, so 999 is still waiting and 1600 is 600 ms into the
// fade, about half grey. At 7000 exactly 6000 ms have passed and the tooltip still shows; one more
// millisecond ends it and clears tooltipShown.
TEST_F(WindowTest, TooltipWaitsFadesInAndGoesAfterSixSeconds) {
  const std::string skin = WriteSkin("tip.png", 20, 20, kWhite);
  cUiContainer* container = AddContainer(RECT{0, 0, kWidth, kHeight});
  auto* window = new cUiWindow;
  const RECT place{100, 100, 160, 130};
  ASSERT_TRUE(window->Create(graphics_, font_, &place, nullptr, nullptr, true, false));
  window->SetTooltipText("说明");
  window->SetTooltipSkin(skin.c_str());
  Add(container, window);
  // DrawTooltip needs both flags, and starting the timer sets neither, so the test sets them
  // itself.
  window->tooltipsEnabled = true;
  window->tooltipShown = true;
  window->StartTooltipTimer();
  // One pixel inside the box's corner is skin without text: the text is centred with padding
  // around it and is drawn in solid white, which would hide the fade.
  const int x = window->tooltipRect.left + 1, y = window->tooltipRect.top + 1;
  struct Step {
    DWORD after;  // ms since the timer started
    int alpha;    // expected grey level of the white skin over black
    bool shown;
  } steps[] = {
      {0, 0, true}, {999, 0, true}, {1000, 0, true}, {1600, 127, true}, {2199, 255, true},
      {2300, 255, true}, {7000, 255, true}, {7001, 0, false}, {9000, 0, false},
  };
  DWORD now = 0;
  for (const Step& s : steps) {
    // Advance takes a step, not a time, so the difference from the previous row is passed. The
    // rows must stay in rising order because DWORD is unsigned.
    Advance(s.after - now);
    now = s.after;
    const std::vector<uint32_t> p = DrawFrame();
    EXPECT_NEAR(int(At(p, x, y) & 0xFF), s.alpha, 4) << s.after;
    EXPECT_EQ(window->tooltipShown, s.shown) << s.after;
  }
}

}  // namespace
