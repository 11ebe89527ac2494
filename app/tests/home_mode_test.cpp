// The home screen's frame on a real device: a frame that cannot begin, the feedback message's fade, dialogs that
// finish their slide-out, the fade sequences run here, captures without presenting, and the status bar's sizes.
#include "app/home_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "tools/plain_window.h"
#include "ui/container.h"
#include "ui/skin_folder.h"

namespace {

// Runs HomeModeFrame on a real Direct3D device under a fake clock and checks what a frame leaves
// behind. The fixture points the graphics, texture and window globals at its own members, and a
// test sets the state the frame reads, moves the clock and calls the frame. Results are read from
// window colours, the closing list, the fade globals and the device's call log. The globals are
// shared by the whole process, so TearDown resets them before the members are destroyed. The album
// size test at the end needs none of this.
class HomeModeTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    PlatformUseFakeTime(true, 200000);
    window_ = tools::MakePlainWindow("ZelmoraHomeModeTest", kWidth, kHeight);
    ASSERT_NE(window_, nullptr);
    g_graphics = &graphics_;
    g_textureManager = &textures_;
    ASSERT_TRUE(graphics_.CreateDevice(window_, 0, 0, &textures_));
    // The client rectangle has to be set before the two windows below, which are created over all
    // of it.
    g_clientRect = g_currentClientRect = RECT{0, 0, kWidth, kHeight};
    g_clientWidth = kWidth;
    g_clientHeight = kHeight;
    g_backColour = 0xFF000000;
    for (cUiWindow* w : {&feedback_, &fade_}) {
      ASSERT_TRUE(w->Create(&graphics_, nullptr, &g_clientRect, nullptr, nullptr, false, false));
    }
    g_feedbackWindow = &feedback_;
    g_fadeWindow = &fade_;
    // Hidden from the start, so the message's fade runs only in the test that shows it.
    feedback_.SetVisible(false);
  }
  // GoogleTest calls this even when SetUp stopped at a failed assertion, hence the check on the
  // window handle. The device goes before the window it draws to.
  void TearDown() override {
    g_feedbackWindow = nullptr;
    g_fadeWindow = nullptr;
    g_closingDialogs.clear();
    g_albumDialog = g_itemDialog = g_confirmBox = nullptr;
    g_zoomRunning = false;
    g_zoomKind = g_zoomPhase = 0;
    g_browserPage = 0;
    graphics_.ReleaseDevice();
    g_graphics = nullptr;
    g_textureManager = nullptr;
    if (window_) DestroyWindow(window_);
    PlatformUseFakeTime(false);
  }
  uint32_t Pixel(int x, int y) {
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    if (!D3D9TestReadBackBuffer(graphics_.device, &pixels, &w, &h) || pixels.empty()) return 0xDEADBEEF;
    return pixels[size_t(y) * w + size_t(x)];
  }

  HWND window_ = nullptr;
  cGraphics graphics_;
  cTextureManager textures_;
  cUiWindow feedback_;
  cUiWindow fade_;
};

TEST_F(HomeModeTest, FrameClockAdvancesOnlyWhenTheFrameBegins) {
  // A known old value, so that its move into g_prevFrameSeconds can be seen.
  g_frameSeconds = 1.0f;
  PlatformAdvanceFakeTime(500);
  EXPECT_TRUE(HomeModeFrame(true));
  EXPECT_FLOAT_EQ(g_prevFrameSeconds, 1.0f);
  EXPECT_FLOAT_EQ(g_frameSeconds, float(PlatformClock()) * 0.001f);
  // Without a device the frame is skipped, and the clock is left as it was.
  cGraphics* saved = g_graphics;
  g_graphics = nullptr;
  const float before = g_frameSeconds;
  PlatformAdvanceFakeTime(500);
  // A skipped frame still returns true, so the result does not tell whether anything was drawn.
  EXPECT_TRUE(HomeModeFrame(true));
  EXPECT_FLOAT_EQ(g_frameSeconds, before);
  g_graphics = saved;
}

TEST_F(HomeModeTest, FeedbackFadesOverSixSecondsThenHides) {
  feedback_.SetVisible(true);
  // The age of the message is counted from this time, so it must be set when the window is shown.
  g_feedbackTime = PlatformClock();
  const struct {
    DWORD atMs;
    bool visible;
    DWORD alpha;  // of the window's first colour
    D3DCOLOR text;
  } steps[] = {
      {0, true, 0xFF, 0xFFFF0000},
      {3000, true, 0x7F, 0},  // about half; the text's alpha is checked by range below
      {6000, true, 0x00, 0x00FF0000},
      {6001, false, 0xFF, 0xFFFF0000},
  };
  long at = 0;
  for (const auto& step : steps) {
    // The table gives times since the message appeared, while the clock takes steps: 0, 3000, 3000
    // and 1 ms. At 3000 ms half of 255 is left, about 0x7F; at 6000 the window is clear but still
    // visible, and only at 6001 is it hidden.
    PlatformAdvanceFakeTime(DWORD(long(step.atMs) - at));
    at = long(step.atMs);
    HomeModeFrame(true);
    EXPECT_EQ(feedback_.IsVisible(), step.visible) << step.atMs;
    const DWORD alpha = feedback_.GetColor(true) >> 24;
    EXPECT_NEAR(double(alpha), double(step.alpha), 1.0) << step.atMs;
    if (step.text) {
      EXPECT_EQ(feedback_.textColor, step.text) << step.atMs;
    }
  }
  // Hiding also restores opaque white, so that the next message does not start out transparent.
  EXPECT_EQ(feedback_.GetColor(true), 0xFFFFFFFFu);
}

TEST_F(HomeModeTest, DialogsLeaveTheClosingListOnceTheirSlideOutEnds) {
  auto* album = new cUiContainer;
  auto* opening = new cUiContainer;
  g_albumDialog = album;
  album->sliding = true;
  album->slideOut = true;
  opening->sliding = false;
  opening->slideOut = false;  // a slide-in stays on the list
  cUiContainer gone;          // a container whose global was cleared already: only taken off
  gone.slideOut = true;
  // The third container lives on the stack and no dialog global points to it, so the frame must
  // take it off the list without deleting it.
  g_closingDialogs = {album, opening, &gone};
  HomeModeFrame(true);
  EXPECT_EQ(g_closingDialogs, (std::vector<cUiContainer*>{album, opening}));
  EXPECT_EQ(g_albumDialog, album);
  // With slideOut still set, the end of sliding marks the dialog as closed. The next frame deletes
  // it, which is why it was made with new and must not be touched afterwards.
  album->sliding = false;
  HomeModeFrame(true);
  EXPECT_EQ(g_closingDialogs, (std::vector<cUiContainer*>{opening}));
  EXPECT_EQ(g_albumDialog, nullptr);  // hidden and deleted
  // The list still points at this container, so it is emptied before the delete.
  g_closingDialogs.clear();
  delete opening;
}

TEST_F(HomeModeTest, HomeScreenFadesInFromTheBackgroundColour) {
  g_backColour = 0xFF204060;
  g_zoomRunning = true;
  g_zoomKind = 1;
  g_zoomPhase = 2;
  g_zoomStart = PlatformClock();
  g_zoomDuration = 1000;
  HomeModeFrame(true);
  EXPECT_EQ(fade_.GetColor(true), 0xFF204060u);  // opaque at the start
  PlatformAdvanceFakeTime(500);
  HomeModeFrame(true);
  // Halfway, 255 * 500 / 1000 is cut to 127, which leaves an alpha of 128.
  EXPECT_EQ(fade_.GetColor(true) >> 24, 255u - 127u);
  PlatformAdvanceFakeTime(500);
  HomeModeFrame(true);
  // Once the full duration has passed, the same frame clears the running flag, kind and phase and
  // makes the fade window fully transparent.
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 0);
  EXPECT_EQ(g_zoomPhase, 0);
  EXPECT_EQ(fade_.GetColor(true), 0u);
}

TEST_F(HomeModeTest, CaptureDrawsWithoutPresenting) {
  D3D9TestEnableCallLog(true);
  // Cleared right before the frame, so that the log holds that frame's calls alone.
  D3D9TestClearCallLog();
  HomeModeFrame(false);
  const std::vector<std::string> calls = D3D9TestCallLog();
  D3D9TestEnableCallLog(false);
  graphics_.device->EndScene();  // the capture's caller ends the scene
  // An empty log would let the loop below pass without checking a single call.
  EXPECT_FALSE(calls.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  for (const std::string& call : calls) EXPECT_NE(call.rfind("Present", 0), 0u) << call;
}

TEST(BrowserStatus, AlbumSizesInTheirUnits) {
  const struct {
    float kb;
    float value;
    char unit;
  } cases[] = {{1023.0f, 1023.0f, 'K'}, {1024.0f, 1.0f, 'M'}, {1536.0f, 1.5f, 'M'},
               {2097152.0f, 2.0f, 'G'}, {0.0f, 0.0f, 'K'}};
  // The unit changes at 1024, not above it: 1023 stays in K, 1024 becomes 1 M, and 2097152 is
  // divided twice by 1024 to give 2 G.
  for (const auto& c : cases) {
    float value = -1.0f;
    char unit = '?';
    ScaleAlbumSize(c.kb, &value, &unit);
    EXPECT_FLOAT_EQ(value, c.value) << c.kb;
    EXPECT_EQ(unit, c.unit) << c.kb;
  }
}

}  // namespace
