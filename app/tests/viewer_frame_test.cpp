// The viewer's frame: the document, then the header bar, the widget containers, the screen fade and the feedback
// message over it in that order, and the timed fades it advances (feedback, notice, screen sequence, mini panel,
// closing dialogs), and a lost device.
#include <string>
#include <vector>

#include "app/home_mode.h"
#include "app/tests/viewer_fixture.h"
#include "app/view_modes.h"
#include "ui/container.h"
#include "ui/tests/ui_fixture.h"

namespace {

// The tests draw single viewer frames and check either the pixels or the state each frame leaves
// behind. Fades are started by writing their globals by hand with a start time from Now(); Advance
// then moves the clock, and the next frame works out the elapsed time and acts on it. A change in
// time therefore shows only after another frame has been drawn. ViewerFrame calls the viewer's
// frame function directly, whatever g_modeFunction holds, so a handover to another screen can be
// observed without running that screen.
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The skins are single solid colours, so the colour of a pixel tells which layer was drawn last at
// that point.
class FrameTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked for
    // here before its device and folder are used.
    if (HasFatalFailure()) return;
    WriteSkin("header.png", 8, 8, kGreen);
    WriteSkin("blue.png", 8, 8, kBlue);
    WriteSkin("white.png", 8, 8, kWhite);
    g_headerWindow = MakeWindow(RECT{0, 0, kWidth, 120}, "header.png");
    g_headerWindow->ninePatch = false;
    g_feedbackWindow = MakeWindow(RECT{170, 100, 200, 130}, "white.png");
    g_feedbackWindow->ninePatch = false;
    g_feedbackWindow->SetVisible(false);
    g_noticeWindow = MakeWindow(RECT{20, 150, 60, 170}, "white.png");
    g_noticeWindow->ninePatch = false;
    g_noticeWindow->SetVisible(false);
    g_fadeWindow = MakeWindow(RECT{0, 0, kWidth, kHeight}, "white.png");
    g_fadeWindow->ninePatch = false;
    g_fadeWindow->SetColor(0, true);
  }

  void TearDown() override {
    // These globals are only cleared, not deleted. The list of closing dialogs can still hold the
    // address of a container on a finished test's stack, so it must be emptied before anything
    // walks it again.
    g_miniPanel = nullptr;
    g_albumPage = nullptr;
    g_browserBar = nullptr;
    g_closingDialogs.clear();
    g_imageSearchDialog = nullptr;
    g_viewMode = kView2D;
    ViewerTest::TearDown();
  }

  // The red and blue picture laid out in the middle of the client: (128, 104) to (192, 136).
  void OpenPicture() {
    const int handle = LoadImage("redblue.png", 64, 32, [](int x, int) { return RedBlue(x, 64); });
    ASSERT_NE(handle, 0);
    // MakeList comes before the layout because it takes the image size from the texture, and
    // ComputeImageLayout needs that size to centre the picture.
    MakeList({handle}, 0, 0, 0);
    ComputeImageLayout();
    g_contentDraw = DrawImageDocument;
  }

  static long Now() { return PlatformClock(); }
};

TEST_F(FrameTest, DrawsTheDocumentThenTheHeaderTheWidgetsTheFadeAndTheFeedbackOverIt) {
  OpenPicture();
  g_headerShown = true;
  // A widget of a container over the lower right of the header and the picture.
  cUiContainer* panel = AddContainer(RECT{150, 110, kWidth, kHeight}, 0x2002);
  // The widget's rectangle is relative to its container, so starting at 0, 0 with these sizes it
  // fills the panel exactly.
  Add(panel, MakeWindow(RECT{0, 0, kWidth - 150, kHeight - 110}, "blue.png"))->ninePatch = false;
  g_feedbackWindow->SetVisible(true);
  g_feedbackTime = Now();

  // Each point lies where the layers in question overlap. For example (160, 115) is inside the
  // picture, the header, which ends at 120, and the panel, which starts at (150, 110), so blue
  // proves that the widgets come last of the three. At (185, 125) the feedback lies over the
  // panel.
  struct {
    int x, y;
    uint32_t colour;
    const char* what;
  } const samples[] = {
      {140, 130, kRed, "the picture"},
      {100, 200, kBack, "the background"},
      {140, 110, kGreen, "the header over the picture"},
      {40, 50, kGreen, "the header"},
      {160, 115, kBlue, "the widgets over the header and the picture"},
      {185, 125, 0xFFE0E0E0, "the feedback over the widgets"},
  };
  std::vector<uint32_t> pixels = ViewerFrame();
  ASSERT_FALSE(pixels.empty());
  for (const auto& s : samples) {
    EXPECT_TRUE(ColourNear(At(pixels, s.x, s.y), s.colour, 10)) << s.what << ": " << std::hex << At(pixels, s.x, s.y);
  }
  SaveScreen(pixels, "viewer_frame_order.png");

  // The screen fade lies over the widgets and under the feedback.
  g_backColour = 0xFF303030;
  // Phase 2 is the half in which the fade lifts. With the start set to now, no time has elapsed
  // and the fade still covers everything beneath it in the background colour, changed from black
  // so that it can be recognised.
  g_zoomRunning = true;
  g_zoomKind = 2;
  g_zoomPhase = 2;
  g_zoomStart = int(Now());
  g_zoomDuration = 1000;
  pixels = ViewerFrame();
  EXPECT_TRUE(ColourNear(At(pixels, 160, 115), 0xFF303030, 10)) << std::hex << At(pixels, 160, 115);
  EXPECT_TRUE(ColourNear(At(pixels, 140, 130), 0xFF303030, 10)) << std::hex << At(pixels, 140, 130);
  EXPECT_TRUE(ColourNear(At(pixels, 185, 125), 0xFFE0E0E0, 10)) << std::hex << At(pixels, 185, 125);
  // It lifts over its duration and ends the sequence.
  Advance(1000);
  pixels = ViewerFrame();
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 0);
  EXPECT_TRUE(ColourNear(At(pixels, 140, 130), kRed, 10)) << std::hex << At(pixels, 140, 130);
}

TEST_F(FrameTest, FeedbackFadesOutOverSixSecondsAndNoticeDriftsUp) {
  g_feedbackWindow->SetVisible(true);
  g_feedbackTime = Now();
  g_noticeWindow->SetVisible(true);
  g_noticeFading = true;
  g_noticeFadeStart = Now();
  g_noticeFadeDuration = 3000;
  const RECT noticeHome = g_noticeWindow->rect;

  Advance(1500);
  std::vector<uint32_t> pixels = ViewerFrame();
  // The notice is drawn 30 pixels up at half strength, and is back at its place after the frame.
  EXPECT_TRUE(ColourNear(At(pixels, 40, 125) | 0xFF000000, 0xFF808080, 12)) << std::hex << At(pixels, 40, 125);
  EXPECT_TRUE(ColourNear(At(pixels, 40, 145) | 0xFF000000, kBack, 8)) << std::hex << At(pixels, 40, 145);
  // The shift applies to the drawing only. If it stayed in the rectangle, it would add up from
  // frame to frame.
  EXPECT_EQ(g_noticeWindow->rect.top, noticeHome.top);
  EXPECT_EQ(g_noticeWindow->color1 >> 24, 128u);

  Advance(1500);
  ViewerFrame();
  // Half way: half transparent, the text too.
  EXPECT_NEAR(double(g_feedbackWindow->color1 >> 24), 127.5, 1.0);
  EXPECT_EQ(g_feedbackWindow->color1 & 0xFFFFFF, 0xE0E0E0u);
  EXPECT_NEAR(double(g_feedbackWindow->textColor >> 24), 127.5, 1.0);
  EXPECT_EQ(g_feedbackWindow->textColor & 0xFFFFFF, 0xFF0000u);
  // One more millisecond takes the notice past its 3000, while the feedback is only half way
  // through its six seconds.
  Advance(1);
  ViewerFrame();
  EXPECT_FALSE(g_noticeFading);
  EXPECT_FALSE(g_noticeWindow->IsVisible());
  EXPECT_EQ(g_noticeWindow->rect.top, noticeHome.top);
  EXPECT_TRUE(g_feedbackWindow->IsVisible());

  // The feedback is now 6001 milliseconds old. Once hidden, it gets its opaque colours back, so
  // the next message does not start out transparent.
  Advance(3000);
  ViewerFrame();
  EXPECT_FALSE(g_feedbackWindow->IsVisible());
  EXPECT_EQ(g_feedbackWindow->color1, 0xFFFFFFFFu);
  EXPECT_EQ(g_feedbackWindow->textColor, 0xFFFF0000u);
}

TEST_F(FrameTest, FadingTowardsTheHomeScreenHandsOverToIt) {
  OpenPicture();
  cUiContainer* panel = AddContainer(RECT{0, 200, kWidth, kHeight}, 0x2002);
  g_imagePanel = panel;
  cUiContainer* page = AddContainer(RECT{0, 0, 100, 100}, 0x2005);
  page->visible = false;
  g_albumPage = page;
  g_navigatorShown = true;
  g_modeFunction = ViewerModeFrame;
  g_zoomRunning = true;
  g_zoomKind = 1;
  g_zoomPhase = 1;
  g_zoomStart = int(Now());
  g_zoomDuration = 500;

  Advance(250);
  ViewerFrame();
  // Half of the 500 milliseconds gives 127 of 255, and the viewer is still the current screen.
  EXPECT_EQ(g_fadeWindow->color1 >> 24, 127u);
  EXPECT_EQ(g_zoomPhase, 1);
  EXPECT_EQ(g_modeFunction, &ViewerModeFrame);

  Advance(250);
  ViewerFrame();
  // Reaching the duration exactly is enough to end the first phase. The same frame switches the
  // mode function, remembers that the image panel was visible, hides it and shows the album page.
  EXPECT_EQ(g_zoomPhase, 2);
  EXPECT_EQ(g_modeFunction, &HomeModeFrame);
  EXPECT_TRUE(g_imagePanelShown);
  EXPECT_FALSE(panel->visible);
  EXPECT_TRUE(page->visible);
  EXPECT_FALSE(g_navigatorShown);
  EXPECT_EQ(g_headerWindow->color1, 0xA0FFFFFFu);
  // The start time is set anew at the handover, so the second phase counts from zero.
  EXPECT_EQ(ClockElapsed(Now(), g_zoomStart), 0);
}

TEST_F(FrameTest, MiniPanelFadesOutAfterTheFirstWaitUnlessTheMouseIsOnIt) {
  g_viewMode = kViewCompact;
  g_headerShown = false;
  cUiContainer* mini = AddContainer(RECT{100, 5, 160, 65}, 0x200F);
  g_miniPanel = mini;
  // The third position is inside the panel's rectangle but counts as off it. The centre is (130,
  // 35), so (150, 60) is about 32 pixels away, beyond the radius of 30 of the circle that fits the
  // panel.
  struct {
    int mouseX, mouseY;
    int stateAfterWait;
  } const cases[] = {{300, 200, kMiniPanelFadingOut}, {130, 35, kMiniPanelShown}, {150, 60, kMiniPanelFadingOut}};
  for (const auto& c : cases) {
    // Everything is set again on each pass, since the pass before leaves the panel hidden or the
    // timer stopped.
    mini->visible = true;
    g_mouseX = c.mouseX;
    g_mouseY = c.mouseY;
    g_miniPanelFade = kMiniPanelWaiting;
    g_miniPanelFadeRunning = true;
    g_miniPanelFadeStart = Now();
    g_miniPanelFadeDuration = kMiniPanelFirstWaitMs;
    Advance(5000);
    ViewerFrame();
    EXPECT_EQ(g_miniPanelFade, kMiniPanelWaiting) << c.mouseX;
    // The wait ends only when more than its duration has passed: at 5000 milliseconds the state
    // still holds, at 5001 it moves on.
    Advance(1);
    ViewerFrame();
    EXPECT_EQ(g_miniPanelFade, c.stateAfterWait) << c.mouseX;
    if (c.stateAfterWait == kMiniPanelShown) {
      EXPECT_FALSE(g_miniPanelFadeRunning);
      EXPECT_TRUE(mini->visible);
      continue;
    }
    EXPECT_EQ(g_miniPanelFadeDuration, kMiniPanelFadeMs);
    Advance(400);
    ViewerFrame();
    // The container is hidden while the fade is still running. The state becomes hidden, and the
    // timer stops, only when the fade's time is up.
    EXPECT_FALSE(mini->visible);
    EXPECT_EQ(g_miniPanelFade, kMiniPanelFadingOut);
    Advance(400);
    ViewerFrame();
    EXPECT_EQ(g_miniPanelFade, kMiniPanelHidden);
    EXPECT_FALSE(g_miniPanelFadeRunning);
  }
}

TEST_F(FrameTest, DialogsWhoseClosingSlideEndedLeaveTheList) {
  auto* search = new cUiContainer;
  search->slideOut = true;
  g_imageSearchDialog = search;
  // Not registered, so that no frame moves its slide on.
  cUiContainer sliding;
  sliding.slideOut = true;
  sliding.sliding = true;
  cUiContainer* done = AddContainer(RECT{0, 0, 10, 10}, 0x200B);
  done->slideOut = true;
  // A finished dialog stands on either side of the one still sliding, so removing entries must
  // neither skip a neighbour nor drop the one in between. The search dialog's own global has to be
  // cleared with its entry.
  g_closingDialogs = {search, &sliding, done};
  ViewerFrame();
  EXPECT_EQ(g_imageSearchDialog, nullptr);
  EXPECT_EQ(g_closingDialogs, (std::vector<cUiContainer*>{&sliding}));
}

// Dark text pixels in the columns from left to right of the header's text row.
int TextPixels(const std::vector<uint32_t>& pixels, int left, int right) {
  int count = 0;
  for (int y = 5; y < 29; ++y) {
    for (int x = left; x < right; ++x) {
      // The header is white in this test, so a low blue byte marks text. The right column is not
      // counted, which lets neighbouring ranges meet without overlap.
      if ((UiTest::At(pixels, x, y) & 0xFF) < 0x80) ++count;
    }
  }
  return count;
}

TEST_F(FrameTest, StatusTextsSitInTheirBoxesOfTheHeader) {
  // The green header from SetUp has a blue byte of 0 and would count as text everywhere, so a
  // white one replaces it.
  delete g_headerWindow;
  g_headerWindow = MakeWindow(RECT{0, 0, kWidth, 35}, "white.png");
  g_headerWindow->ninePatch = false;
  g_headerShown = true;
  g_imageWidth = 640;
  g_imageHeight = 480;
  g_zoomPercent = 50;
  struct {
    int kind, mode;
    bool third;
  } const cases[] = {
      {kDocImage, kView2D, true}, {kDocImage, kView3D, false}, {kDocFrameModel, kView2D, true}};
  for (const auto& c : cases) {
    g_documentKind = c.kind;
    g_viewMode = c.mode;
    const std::vector<uint32_t> pixels = ViewerFrame();
    ASSERT_FALSE(pixels.empty());
    // Boxes from 20 to 140, 150 to 270 and from 280 on; nothing left of the first.
    EXPECT_EQ(TextPixels(pixels, 0, 20), 0) << c.kind;
    EXPECT_GT(TextPixels(pixels, 20, 140), 0) << c.kind;
    EXPECT_GT(TextPixels(pixels, 150, 270), 0) << c.kind;
    EXPECT_EQ(TextPixels(pixels, 280, kWidth) > 0, c.third) << c.kind << " view " << c.mode;
  }
}

// The counter is outside the test because g_contentDraw takes a plain function, which has no test
// object to count in.
int s_draws = 0;
bool CountDraw() {
  ++s_draws;
  return true;
}

TEST_F(FrameTest, ALostDeviceSkipsTheFrameAndGoesOn) {
  g_contentDraw = CountDraw;
  s_draws = 0;
  ASSERT_TRUE(ViewerModeFrame(true));
  // One draw with a working device shows that the counter is reached, without which the unchanged
  // count at the end would prove nothing.
  EXPECT_EQ(s_draws, 1);
  ASSERT_TRUE(D3D9TestLoseDevice(graphics_->device, 5));
  ViewerModeFrame(true);  // the present that finds the device lost
  // The count is taken after the frame that discovers the loss, as that frame may still have drawn
  // the document. The three after it must return true without drawing.
  const int before = s_draws;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ViewerModeFrame(true));
  EXPECT_EQ(s_draws, before);
}

}  // namespace
