// The image viewer: layout of the current image, pan limits, the 2-D transform and what it draws, the
// navigator, the compact view's scroll bars and the status texts.
#include <cmath>
#include <string>

#include "app/tests/viewer_fixture.h"
#include "app/transitions.h"
#include "ui/container.h"
#include "ui/button.h"
#include "ui/scroll_bar.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Compares the four edges exactly, with no tolerance, so a layout that rounds one edge differently
// by a single pixel fails.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Failure text for SameRect, which by itself would report only false. The order is left, top,
// right, bottom, as in the RECT initialisers of the cases, so an actual value can be compared with
// them directly.
std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

// One layout: the client area, the image's size in pixels, and the rectangle it must get. The
// expected rectangle includes the client's own offset: a 300 x 200 image in a client starting at
// 10, 35 begins at 10 + 350 and 35 + 250. zoomPercent is the whole part of the percentage.
struct sLayoutCase {
  RECT client;
  int w, h;
  RECT expected;
  int zoomPercent;
};

// Small images keep their size and large ones shrink until both sides fit. For 4000 x 3000 in 1000
// x 700 the height decides: 700 / 3000 is 23.3 %, the width becomes 933.3, and half of the
// remaining 66.7 puts the left edge at 33. For 900 x 1000 in 300 x 700 full height would need a
// width of 630, so the width decides instead: 300 / 900 is 33 %, the height 333.
TEST_F(ViewerTest, LayoutCentresSmallImagesAndFitsLargeOnes) {
  const sLayoutCase cases[] = {
      {{0, 0, 1000, 700}, 300, 200, {350, 250, 650, 450}, 100},
      {{10, 35, 1010, 735}, 300, 200, {360, 285, 660, 485}, 100},
      {{0, 0, 1000, 700}, 4000, 3000, {33, 0, 967, 700}, 23},
      {{0, 0, 1000, 700}, 2000, 3000, {267, 0, 733, 700}, 23},
      {{0, 0, 1000, 700}, 1000, 100, {0, 300, 1000, 400}, 100},
      // Taller than wide but wider than the client once at full height: the width fills it.
      {{0, 0, 300, 700}, 900, 1000, {0, 183, 300, 517}, 33},
  };
  for (const sLayoutCase& c : cases) {
    SetClient(c.client);
    g_imageWidth = c.w;
    g_imageHeight = c.h;
    // Leftovers of a previous image, set on purpose: the reset checked at the end of the loop body
    // would prove nothing if these values were already at their defaults.
    g_panX = 12;
    g_zoomX = 3;
    g_imageRotation = 90;
    ComputeImageLayout();
    const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
    EXPECT_TRUE(SameRect(g_imageRect, c.expected)) << what << ": " << Show(g_imageRect);
    // The cast drops the fraction, so 23.33 passes as 23.
    EXPECT_EQ(int(g_zoomPercent), c.zoomPercent) << what;
    const float sw = float(c.expected.right - c.expected.left), sh = float(c.expected.bottom - c.expected.top);
    // A pan step is 2 % of the laid-out size, not of the image's own size: 934 pixels on screen
    // give 18.68 per step.
    EXPECT_FLOAT_EQ(g_panStepX, 0.02f * sw) << what;
    EXPECT_FLOAT_EQ(g_panStepY, 0.02f * sh) << what;
    EXPECT_FLOAT_EQ(g_imageCentreX, float(c.expected.left) + 0.5f * sw) << what;
    EXPECT_FLOAT_EQ(g_imageCentreY, float(c.expected.top) + 0.5f * sh) << what;
    // A new layout starts at zoom 1, unrotated and unpanned.
    EXPECT_EQ(g_zoomX, 1.0f);
    EXPECT_EQ(g_panX, 0.0f);
    EXPECT_EQ(g_imageRotation, 0);
    // The limits are distances from the client's corner, so the client's offset has to cancel out.
    // In the second case they are 360 - 10 = 350 and 285 - 35 + 36 = 286; the 36 is added to the
    // top only.
    EXPECT_EQ(g_panLimitLeft, float(c.expected.left - c.client.left)) << what;
    EXPECT_EQ(g_panLimitTop, float(c.expected.top - c.client.top + 36)) << what;
  }
}

// The longer side is brought down to 180 and the rectangle adds 12 to each dimension: 400 x 1000
// becomes 72 x 180, then 84 x 192. Smaller images are not enlarged, so 100 x 50 gives 112 x 62.
TEST_F(ViewerTest, NavigatorPictureKeepsTheLongerSideAt180) {
  struct {
    int w, h;
    RECT expected;
  } const cases[] = {
      {400, 1000, {0, 0, 84, 192}},
      {1000, 400, {0, 0, 192, 84}},
      {100, 50, {0, 0, 112, 62}},
      {180, 180, {0, 0, 192, 192}},
  };
  for (const auto& c : cases) {
    g_imageWidth = c.w;
    g_imageHeight = c.h;
    CreateNavigatorImage();
    EXPECT_TRUE(SameRect(g_navigatorRect, c.expected)) << c.w << " x " << c.h << ": " << Show(g_navigatorRect);
    EXPECT_TRUE(SameRect(g_navigatorWindow->rect, c.expected));
    // Creating the picture must not show the navigator; that is left to UpdateNavigatorVisibility.
    EXPECT_FALSE(g_navigatorShown);
  }
}

// The limit on each axis is half of what the zoomed image exceeds the client by. At zoom 2 the 934
// x 700 layout is 1868 x 1400, so (1868 - 1000) / 2 = 434 and (1400 - 700) / 2 + 36 = 386. An axis
// on which the image is smaller than the client is pulled back to 0.
TEST_F(ViewerTest, PanIsClampedToTheZoomedImage) {
  struct {
    int w, h;
    float zoom;
    float panX, panY;
    float expectedX, expectedY;
  } const cases[] = {
      // 934 x 700 at zoom 2: 434 pixels to either side, 386 up and down (the header's room included).
      {4000, 3000, 2, 1000, 1000, 434, 386},
      {4000, 3000, 2, -1000, -1000, -434, -386},
      {4000, 3000, 2, 100, -50, 100, -50},
      // At zoom 1 the width fits the client, the full height leaves the header's room.
      {4000, 3000, 1, 50, 100, 0, 36},
      {300, 200, 1, 30, -30, 0, 0},
  };
  SetClient(RECT{0, 0, 1000, 700});
  for (const auto& c : cases) {
    g_imageWidth = c.w;
    g_imageHeight = c.h;
    ComputeImageLayout();
    // Zoom and pan have to be set after ComputeImageLayout, which resets them, and before
    // ClampPanOffsets, which works on the current zoom.
    g_zoomX = g_zoomY = c.zoom;
    g_panX = c.panX;
    g_panY = c.panY;
    ClampPanOffsets();
    EXPECT_FLOAT_EQ(g_panX, c.expectedX) << c.w << " zoom " << c.zoom << " pan " << c.panX;
    EXPECT_FLOAT_EQ(g_panY, c.expectedY) << c.w << " zoom " << c.zoom << " pan " << c.panY;
  }
  // ClampPanOffsets leaves its limits behind in these globals. The top limit still reads 36 here
  // although the vertical pan itself was forced to 0, because an image 200 high fits in the
  // client.
  EXPECT_FLOAT_EQ(g_panLimitLeft, 0.0f);  // the last case: 300 x 200 at zoom 1
  EXPECT_FLOAT_EQ(g_panLimitTop, 36.0f);
}

// Sends a point through the matrix that SetImageTransform last stored. The Coord variant treats
// the point as having w = 1, so the translation part, and with it the pan, takes effect.
D3DXVECTOR2 Through2DTransform(float x, float y) {
  D3DXVECTOR2 in(x, y), out;
  D3DXVec2TransformCoord(&out, &in, &g_graphics->transform2D);
  return out;
}

// Zoom and turn act about the image centre, and the pan is added last, unscaled. At zoom 2 and 90
// degrees the point 170, 120 lies 10 right of the centre, is stretched to 20, and turns to 20
// below it: 160, 140. A pan of 10, 5 then gives 170, 145. With y pointing down, positive angles
// turn clockwise on screen.
TEST_F(ViewerTest, TwoDimensionalTransformZoomsAndTurnsAboutTheImageCentre) {
  g_imageCentreX = 160;
  g_imageCentreY = 120;
  struct {
    float zoom;
    float degrees;
    float panX, panY;
    float x, y;
    float expectedX, expectedY;
  } const cases[] = {
      {1, 0, 0, 0, 170, 120, 170, 120},
      {2, 0, 0, 0, 170, 130, 180, 140},
      {2, 90, 0, 0, 170, 120, 160, 140},
      {1, 180, 0, 0, 170, 125, 150, 115},
      {2, 90, 10, 5, 170, 120, 170, 145},
      {0.5f, 0, -20, 0, 180, 120, 150, 120},
  };
  for (const auto& c : cases) {
    g_zoomX = g_zoomY = c.zoom;
    // g_imageAngle is in radians and drives the transform; g_imageRotation is a separate value in
    // degrees.
    g_imageAngle = c.degrees * float(M_PI) / 180.0f;
    g_panX = c.panX;
    g_panY = c.panY;
    SetImageTransform();
    const D3DXVECTOR2 out = Through2DTransform(c.x, c.y);
    EXPECT_NEAR(out.x, c.expectedX, 1e-3) << "zoom " << c.zoom << " turn " << c.degrees;
    EXPECT_NEAR(out.y, c.expectedY, 1e-3) << "zoom " << c.zoom << " turn " << c.degrees;
  }
}

TEST_F(ViewerTest, NavigatorPanAnimationMovesTheImageByTheClock) {
  g_imageCentreX = 160;
  g_imageCentreY = 120;
  g_panAnimFrom[0] = 0;
  g_panAnimFrom[1] = 0;
  g_panTargetX = 40;
  g_panTargetY = -20;
  // The pan already holds its target while the animation runs, so the transform must use the
  // interpolated position instead of g_panX and g_panY until the time is up.
  g_panX = 40;
  g_panY = -20;
  g_panAnimating = true;
  g_panAnimStart = int(PlatformClock());
  g_panAnimDuration = 400;
  Advance(100);
  // The position is worked out from the clock at each call, so the transform has to be set again
  // after every advance. 100 of 400 is a quarter of the way: 160 + 10 and 120 - 5.
  SetImageTransform();
  D3DXVECTOR2 out = Through2DTransform(160, 120);
  EXPECT_NEAR(out.x, 170, 1e-3);
  EXPECT_NEAR(out.y, 115, 1e-3);
  Advance(400);
  // Now 500 have passed, more than the duration. The movement must stop at the target, 160 + 40
  // and 120 - 20, and not run on.
  SetImageTransform();
  out = Through2DTransform(160, 120);
  EXPECT_NEAR(out.x, 200, 1e-3);
  EXPECT_NEAR(out.y, 100, 1e-3);
}

// Samples real pixels, left half red and right half blue. The 64 x 32 image sits at 128 to 192
// across; at zoom 2 it covers 96 to 224 by 88 to 152, which is why x = 90 and y = 80 must show the
// background. A pan of 40 shifts the span to 136 to 264.
TEST_F(ViewerTest, TheFrameShowsTheImageWherePanZoomAndTurnPutIt) {
  const int handle = LoadImage("redblue.png", 64, 32, [](int x, int) { return RedBlue(x, 64); });
  ASSERT_NE(handle, 0);
  MakeList({handle}, 0, 0, 0);
  ComputeImageLayout();
  ASSERT_TRUE(SameRect(g_imageRect, RECT{128, 104, 192, 136})) << Show(g_imageRect);
  ASSERT_EQ(g_currentImage, manager_->GetTexture(handle));
  g_contentDraw = DrawImageDocument;
  struct {
    const char* name;
    float zoom;
    float degrees;
    float panX;
    struct {
      int x, y;
      uint32_t colour;
    } samples[3];
  } const cases[] = {
      {"as laid out", 1, 0, 0, {{140, 120, kRed}, {180, 120, kBlue}, {100, 120, kBack}}},
      {"zoomed", 2, 0, 0, {{100, 120, kRed}, {220, 120, kBlue}, {90, 120, kBack}}},
      {"zoomed and turned", 2, 180, 0, {{100, 120, kBlue}, {220, 120, kRed}, {160, 80, kBack}}},
      {"zoomed and panned", 2, 0, 40, {{130, 120, kBack}, {140, 120, kRed}, {260, 120, kBlue}}},
      {"turned a quarter", 1, 90, 0, {{160, 100, kRed}, {160, 140, kBlue}, {140, 120, kBack}}},
  };
  for (const auto& c : cases) {
    g_zoomX = g_zoomY = c.zoom;
    g_imageAngle = c.degrees * float(M_PI) / 180.0f;
    g_panX = c.panX;
    const std::vector<uint32_t> pixels = ViewerFrame();
    ASSERT_FALSE(pixels.empty());
    for (const auto& s : c.samples) {
      EXPECT_TRUE(ColourNear(At(pixels, s.x, s.y), s.colour, 8))
          << c.name << " at " << s.x << ", " << s.y << ": " << std::hex << At(pixels, s.x, s.y);
    }
    if (c.degrees == 180) SaveScreen(pixels, "image_viewer_zoomed_turned.png");
  }
}

// The step hook takes no arguments, so the count is kept outside the test, which sets it to zero
// before its first frame.
int s_transitionSteps = 0;
void CountTransitionStep() { ++s_transitionSteps; }

TEST_F(ViewerTest, EffectsThatDrawBothImagesLeaveTheImageToThemselves) {
  const int handle = LoadImage("red.png", 64, 32, [](int, int) { return 0xFFFF0000; });
  MakeList({handle}, 0, 0, 0);
  ComputeImageLayout();
  g_contentDraw = DrawImageDocument;
  g_transitionStep = CountTransitionStep;
  s_transitionSteps = 0;
  struct {
    bool running;
    int effect;
    uint32_t centre;
  } const cases[] = {{true, 16, kBack}, {true, 17, kBack}, {true, 15, kRed}, {false, 16, kRed}};
  // The image is held back only when a transition is running and its effect is 16 or 17. Effect 15
  // draws over the normal image, and a stale effect number without a running transition changes
  // nothing.
  for (const auto& c : cases) {
    g_transitionRunning = c.running;
    g_transitionEffect = c.effect;
    const std::vector<uint32_t> pixels = ViewerFrame();
    EXPECT_TRUE(ColourNear(At(pixels, 160, 120), c.centre, 8)) << "effect " << c.effect;
  }
  // One step per frame, including the frame whose running flag was false.
  EXPECT_EQ(s_transitionSteps, 4);
  // Without a current image the running effect still gets its frame.
  g_currentImage = nullptr;
  ViewerFrame();
  EXPECT_EQ(s_transitionSteps, 5);
  // The hook and the flag are globals, so the test takes back what it set.
  g_transitionStep = nullptr;
  g_transitionRunning = false;
}

// Sets up a red image at zoom 2 with a panel along the bottom holding buttons 772 and 777, both of
// which the navigator needs before it appears. The zoom is set last because the layout resets it.
class NavigatorTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check the
    // set-up would go on with graphics that may not exist.
    if (HasFatalFailure()) return;
    const int handle = LoadImage("red640.png", 640, 480, [](int, int) { return 0xFFFF0000; });
    MakeList({handle}, 0, 0, 0);
    ComputeImageLayout();  // fills the client; the navigator's picture is 180 x 135
    panel_ = AddContainer(RECT{0, 200, 320, 240}, 0x2002);
    for (int id : {772, 777}) {
      cUiButton* button = CreateUiButton(id);
      const RECT r = id == 772 ? RECT{10, 5, 34, 29} : RECT{200, 5, 224, 29};
      ASSERT_TRUE(button->Create(graphics_, nullptr, &r, nullptr, nullptr, false, false));
      Add(panel_, button);
    }
    g_imagePanel = panel_;
    g_zoomX = g_zoomY = 2;
  }

  cUiContainer* panel_ = nullptr;
};

// Follows one navigator through fade-in, full display, panning and fade-out. The steps build on
// each other: each uses the clock, mouse position and rectangles left by the one before.
TEST_F(NavigatorTest, ShowsOverThePanelButtonsWithItsFrameOverThePartInView) {
  ASSERT_TRUE(SameRect(g_navigatorRect, RECT{0, 0, 192, 147}));
  g_mouseX = 100;
  g_mouseY = 220;
  UpdateNavigatorVisibility();
  ASSERT_TRUE(g_navigatorShown);
  EXPECT_TRUE(g_navigatorFading);
  // The window's bottom edge rests on the panel's top: 53 + 147 = 200.
  EXPECT_TRUE(SameRect(g_navigatorWindow->rect, RECT{90, 53, 282, 200})) << Show(g_navigatorWindow->rect);
  EXPECT_TRUE(SameRect(g_navigatorFrame->rect, RECT{136, 97, 227, 145})) << Show(g_navigatorFrame->rect);

  // Half way through the fade-in both windows are half transparent.
  Advance(400);
  // With no content drawn, the pixel at 60, 120 left of the navigator can show the background; the
  // red image would cover it.
  g_contentDraw = nullptr;
  ViewerFrame();
  // The fade takes 800 and is measured against full opacity: half of 255 is 127. Only once it has
  // finished does the window take its resting alpha of 0xCC.
  EXPECT_EQ(g_navigatorWindow->color1 >> 24, 127u);
  EXPECT_EQ(g_navigatorFrame->color1 >> 24, 127u);

  // Afterwards the whole image is dimmed and the part in view at full brightness.
  Advance(500);
  std::vector<uint32_t> pixels = ViewerFrame();
  EXPECT_FALSE(g_navigatorFading);
  EXPECT_EQ(g_navigatorWindow->color1, 0xCCFFFFFFu);
  EXPECT_TRUE(ColourNear(At(pixels, 100, 100), 0xFFA00000, 8)) << std::hex << At(pixels, 100, 100);
  EXPECT_TRUE(ColourNear(At(pixels, 180, 120), kRed, 8)) << std::hex << At(pixels, 180, 120);
  EXPECT_TRUE(ColourNear(At(pixels, 60, 120), kBack, 8));
  SaveScreen(pixels, "image_viewer_navigator.png");

  // Panning moves the frame the other way: the view goes right, the frame follows it.
  g_panX = -160;
  PlaceNavigatorFrame();
  // The navigator shows the 640-wide zoomed image in 180 pixels, so a pan of 160 moves the frame
  // by 160 * 180 / 640 = 45, in the opposite direction.
  EXPECT_EQ(g_navigatorFrame->rect.left, 136 + 45);

  // The mouse going up onto the navigator, out of the buttons' zone, keeps it where it is.
  g_mouseX = 250;
  g_mouseY = 60;
  UpdateNavigatorVisibility();
  EXPECT_TRUE(g_navigatorShown);
  EXPECT_TRUE(SameRect(g_navigatorWindow->rect, RECT{90, 53, 282, 200})) << Show(g_navigatorWindow->rect);

  // The mouse leaving the zone fades the navigator out.
  g_mouseX = 300;
  g_mouseY = 20;
  UpdateNavigatorVisibility();
  EXPECT_FALSE(g_navigatorShown);
  EXPECT_TRUE(g_navigatorFading);
  Advance(400);
  ViewerFrame();
  EXPECT_TRUE(g_navigatorFading);
  EXPECT_EQ(g_navigatorWindow->color1 >> 24, 127u);
  Advance(500);
  ViewerFrame();
  EXPECT_FALSE(g_navigatorFading);
}

// Each condition is tried alone, with the mouse kept at a spot where the navigator would otherwise
// show.
TEST_F(NavigatorTest, StaysHiddenWhenTurnedOrWhenTheImageFits) {
  g_mouseX = 100;
  g_mouseY = 220;
  g_imageRotation = 90;
  UpdateNavigatorVisibility();
  EXPECT_FALSE(g_navigatorShown);
  g_imageRotation = 0;
  // The image fills the client at zoom 1, which leaves it taller than the room between header and panel;
  // at half size it fits.
  g_zoomX = g_zoomY = 1;
  UpdateNavigatorVisibility();
  EXPECT_TRUE(g_navigatorShown);
  // Both flags are cleared by hand, otherwise the next call would start a fade-out and
  // g_navigatorFading would be true.
  g_navigatorShown = g_navigatorFading = false;
  g_zoomX = g_zoomY = 0.5f;
  UpdateNavigatorVisibility();
  EXPECT_FALSE(g_navigatorShown);
  EXPECT_FALSE(g_navigatorFading);
  // A panel without the trigger buttons shows nothing either.
  g_zoomX = g_zoomY = 2;
  cUiWindow* last = panel_->FindChild(777);
  // Button 772 remains, so one missing button is enough to keep the navigator hidden.
  panel_->RemoveChild(last);  // deletes it
  UpdateNavigatorVisibility();
  EXPECT_FALSE(g_navigatorShown);
}

// In the compact view the image keeps its own size, and the scroll positions choose which part of
// it is copied to the screen.
TEST_F(ViewerTest, CompactViewPlacesScrollBarsAndShowsThePartTheySelect) {
  auto* vertical = new cUiScrollBar;
  auto* horizontal = new cUiScrollBar;
  const RECT none{0, 0, 14, 14};
  ASSERT_TRUE(vertical->Create(graphics_, nullptr, &none, nullptr, nullptr, false, false));
  ASSERT_TRUE(horizontal->Create(graphics_, nullptr, &none, nullptr, nullptr, false, false));
  horizontal->orientation = 0;
  g_viewerVScroll = vertical;
  g_viewerHScroll = horizontal;
  g_viewMode = kViewCompact;

  g_imageWidth = 400;
  g_imageHeight = 300;
  ComputeImageLayout();
  EXPECT_FALSE(vertical->IsVisible());
  EXPECT_FALSE(horizontal->IsVisible());
  EXPECT_TRUE(SameRect(vertical->rect, RECT{306, 0, 320, 226})) << Show(vertical->rect);
  EXPECT_TRUE(SameRect(horizontal->rect, RECT{0, 226, 306, 240})) << Show(horizontal->rect);
  // Each maximum is the image's size plus the bar's thickness of 14: 300 + 14 and 400 + 14.
  EXPECT_EQ(vertical->maximum, 314);
  EXPECT_EQ(horizontal->maximum, 414);
  EXPECT_TRUE(SameRect(g_imageViewWindow->rect, g_imageRect));
  EXPECT_FALSE(g_compactScrollBars);

  struct {
    int w, h, hp, vp;
    RECT destination, source;
  } const cases[] = {
      {400, 300, 50, 20, {0, 0, 320, 240}, {50, 20, 370, 260}},
      // Scrolled past the image's corner: the destination shrinks by what the source lost.
      {400, 300, 100, 80, {0, 0, 300, 220}, {100, 80, 400, 300}},
      {400, 100, 30, 0, {0, 63, 320, 163}, {30, 0, 350, 100}},
      {100, 400, 0, 70, {103, 0, 203, 240}, {0, 70, 100, 310}},
  };
  // The source starts at the scroll positions and is at most the client's 320 x 240, cut at the
  // image's edge: scrolled to 100, 80 it ends at 400, 300 and leaves 300 x 220. A side smaller
  // than the client is centred in the room beside the bars: (226 - 100) / 2 = 63 and (306 - 100) /
  // 2 = 103.
  for (const auto& c : cases) {
    g_imageWidth = c.w;
    g_imageHeight = c.h;
    horizontal->position = c.hp;
    vertical->position = c.vp;
    PlaceViewerScrollBars();
    EXPECT_TRUE(SameRect(g_imageViewWindow->rect, c.destination)) << c.w << " x " << c.h << " "
                                                                   << Show(g_imageViewWindow->rect);
    EXPECT_TRUE(SameRect(g_imageViewWindow->overlayRect, c.source)) << Show(g_imageViewWindow->overlayRect);
  }
  // The bars were never added to a container here, so the test deletes them and then clears the
  // globals that still point at them.
  delete vertical;
  delete horizontal;
  g_viewerVScroll = g_viewerHScroll = nullptr;
}

// Images list size, file size and zoom, the last left out in the 3-D view; models list vertices,
// triangles and frame rate; no document gives no lines. The zoom is cut to whole percent, 23.7 to
// 23.
TEST_F(ViewerTest, StatusTextsFollowTheDocument) {
  g_imageWidth = 640;
  g_imageHeight = 480;
  g_imageFileSizeKb = 12.5f;
  g_zoomPercent = 23.7f;
  g_modelVertexCount = 8;
  g_modelTriangleCount = 12;
  struct {
    int kind, mode;
    std::vector<std::string> texts;
  } const cases[] = {
      {kDocImage, kView2D, {"尺寸: 640 x 480", "大小: 12.50 KB", "缩放: 23%"}},
      {kDocImage, kViewCompact, {"尺寸: 640 x 480", "大小: 12.50 KB", "缩放: 23%"}},
      {kDocImage, kView3D, {"尺寸: 640 x 480", "大小: 12.50 KB"}},
      {kDocFrameModel, kView2D, {"顶点: 8", "三角形: 12", "帧率: "}},
      {kDocNone, kView2D, {}},
  };
  for (const auto& c : cases) {
    g_documentKind = c.kind;
    g_viewMode = c.mode;
    char texts[3][64];
    const int count = FormatViewerStatus(texts);
    // Must stop the test on a mismatch, because the loop below indexes the expected texts by this
    // count.
    ASSERT_EQ(count, int(c.texts.size())) << "kind " << c.kind;
    // rfind with position 0 can match only at the start, so this is a prefix test. The frame rate
    // needs it, since its number is not fixed.
    for (int i = 0; i < count; ++i) EXPECT_EQ(std::string(texts[i]).rfind(c.texts[size_t(i)], 0), 0u) << texts[i];
  }
}

}  // namespace
