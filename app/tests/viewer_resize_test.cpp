// The whole viewer following its window's size: the device reset once a size has settled, the screen laid out
// again for the new client area and clicked where it is drawn, a drag reset once at its end, and nothing lost on
// the way.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "app/tests/app_fixture.h"
#include "app/viewer_frame.h"
#include "app/window_proc.h"
#include "codecs/png.h"
#include "engine/graphics.h"
#include "engine/model_view_camera.h"
#include "platform/shell/dialog_queue.h"
#include "platform/win32.h"
#include "platform/win32/hwnd.h"
#include "tools/fixture_file.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

int g_resets = 0;
void CountedDeviceResize() {
  ++g_resets;
  OnDeviceResize();
}

struct Size {
  int w, h;
};

class ViewerResizeTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    WriteFile("options.dat", "librows 2\r\nlibcols 2\r\nthumbnails 5\r\nimageeffect 0\r\ntooltip 0\r\n");
    g_viewMode = kView2D;
  }
  void TearDown() override {
    PlatformUseDialogQueue(false);
    AppTest::TearDown();
  }

  // Start-up with every device reset counted from here on.
  bool StartCounted() {
    if (!StartReady() || !Settle()) return false;
    g_graphics->restoreCallback = CountedDeviceResize;
    g_resets = 0;
    return true;
  }

  // The window's client area made w x h as the window manager does it; false when the display keeps another.
  static bool SetClientSize(int w, int h) {
    SDL_Window* window = SdlWindowFromHwnd(g_mainWindow);
    SDL_RestoreWindow(window);
    SDL_SetWindowSize(window, w, h);
    SDL_PumpEvents();
    RECT client{};
    GetClientRect(g_mainWindow, &client);
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);
    return client.right == w && client.bottom == h;
  }

  // Start-up, then a picture dropped and shown; its path, "" when that failed.
  std::string StartWithPicture() {
    if (!StartCounted()) return "";
    const std::string path = Picture("grey.png");
    DropFile(path);
    Settle(40);
    EXPECT_EQ(g_documentKind, kDocImage);
    EXPECT_EQ(g_modeFunction, ViewerModeFrame);
    g_resets = 0;
    return g_documentKind == kDocImage && g_modeFunction == ViewerModeFrame ? path : "";
  }
  static void ExpectPictureShown(const std::string& path) {
    EXPECT_EQ(g_documentKind, kDocImage);
    EXPECT_EQ(g_modeFunction, ViewerModeFrame);
    ASSERT_NE(g_imageManager, nullptr);
    EXPECT_EQ(g_imageManager->entries[g_imageManager->Current()].path, path);
  }

  std::string Picture(const std::string& name) const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 64;
    header.biHeight = 48;
    header.biBitCount = 24;
    std::vector<uint8_t> rows(64 * 48 * 3, 0x80);
    const std::string path = docs_.Path(name);
    EXPECT_TRUE(SavePng(path.c_str(), &header, rows.data(), 64 * 3)) << path;
    return path;
  }

  void Click(int x, int y) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      Inject(e);
    }
  }

  // The client made w x h, the viewer run until it settled, and what every screen shares checked; false when
  // the display would not take the size.
  bool ResizeAndSettle(int w, int h) {
    g_resets = 0;
    if (!SetClientSize(w, h)) return false;
    EXPECT_TRUE(Settle(4));
    ExpectCommonLayout(w, h);
    return true;
  }

  // What every screen shares after a resize to w x h: one reset, the back buffer and the client rectangles of
  // that size, the menu at the top right, the trackball over the band between header and panels.
  void ExpectCommonLayout(int w, int h) const {
    EXPECT_EQ(g_resets, 1);
    UINT bw = 0, bh = 0;
    EXPECT_FALSE(BackBuffer(&bw, &bh).empty());
    EXPECT_EQ(bw, UINT(w));
    EXPECT_EQ(bh, UINT(h));
    EXPECT_EQ(g_clientWidth, w);
    EXPECT_EQ(g_clientHeight, h);
    EXPECT_EQ(g_clientRect.right, w);
    EXPECT_EQ(g_clientRect.bottom, h);
    ASSERT_NE(g_menuContainer, nullptr);
    EXPECT_EQ(g_menuContainer->rect.right, w - 20);
    EXPECT_EQ(g_menuContainer->rect.top, 5);
    EXPECT_EQ(g_menuContainer->rect.bottom, 30);
    const RECT& ball = g_viewerCamera->trackball.windowRect;
    EXPECT_EQ(ball.right, w);
    EXPECT_EQ(ball.top, 35);
    EXPECT_EQ(ball.bottom, h - 36);
  }

  tools::FixtureDir docs_;
};

TEST_F(ViewerResizeTest, LibraryIsLaidOutForASmallerAndALargerClientAndClickedWhereItIsDrawn) {
  if (!StartCounted()) return;
  ASSERT_TRUE(g_libraryOpen);
  ASSERT_NE(g_albumPage, nullptr);
  ASSERT_NE(g_browserBar, nullptr);
  const int page = g_browserPage;
  const int pageIndex = g_pageIndex;
  const Size sizes[] = {{1000, 700}, {1500, 950}, {820, 560}};
  PlatformUseDialogQueue(true);
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
    if (!ResizeAndSettle(size.w, size.h)) continue;
    const RECT bar = g_browserBar->rect;
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, size.w);
    EXPECT_EQ(bar.bottom, size.h);
    EXPECT_EQ(bar.top, size.h - 32);
    const RECT area = g_albumPage->rect;
    EXPECT_EQ(area.right, size.w);
    EXPECT_EQ(area.top, 35);
    EXPECT_EQ(area.bottom, size.h - 32);
    EXPECT_EQ(g_cellWidth, (size.w - 2 * 20 - 100) / 2);
    EXPECT_EQ(g_cellHeight, (size.h - 35 - 32 - 2 * 25 - 60) / 2);
    EXPECT_EQ(g_browserPage, page);
    EXPECT_EQ(g_pageIndex, pageIndex);
    EXPECT_TRUE(g_libraryOpen);

    // "打开" where the new layout puts it opens the chooser (answered with a cancel).
    cUiButton* open = g_menuContainer->FindButton(1);
    ASSERT_NE(open, nullptr);
    const int menuWidth = g_menuContainer->rect.right - g_menuContainer->rect.left;
    const int left = size.w - 20 - menuWidth;
    PlatformTakeDialogLog();
    Click(left + (open->rect.left + open->rect.right) / 2, 5 + (open->rect.top + open->rect.bottom) / 2);
    ASSERT_TRUE(Settle(4));
    const std::vector<PlatformDialogRecord> shown = PlatformTakeDialogLog();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, PlatformDialogKind::kOpen);
    EXPECT_EQ(g_resets, 1);  // the chooser's own comings and goings reset nothing
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerResizeTest, ImageViewerKeepsItsPictureAndLaysOutPanelAndStrip) {
  const std::string path = StartWithPicture();
  if (path.empty()) return;
  ASSERT_NE(g_imagePanel, nullptr);
  const int panelWidth = g_imagePanel->rect.right - g_imagePanel->rect.left;
  const int panelHeight = g_imagePanel->rect.bottom - g_imagePanel->rect.top;
  const Size sizes[] = {{900, 640}, {1400, 900}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
    if (!ResizeAndSettle(size.w, size.h)) continue;
    // The panel keeps its size, centred, 4 px above the bottom.
    const RECT panel = g_imagePanel->rect;
    EXPECT_EQ(panel.right - panel.left, panelWidth);
    EXPECT_EQ(panel.bottom - panel.top, panelHeight);
    EXPECT_EQ(panel.bottom, size.h - 4);
    EXPECT_EQ(panel.left, (size.w - panelWidth) / 2);
    ASSERT_NE(g_stripContainer, nullptr);
    {
      EXPECT_EQ(g_stripContainer->rect.right, size.w - 10);
      EXPECT_GE(g_stripContainer->rect.top, 0);
      EXPECT_LE(g_stripContainer->rect.bottom, size.h);
    }
    EXPECT_EQ(g_imageViewWindow->rect.right, size.w);
    EXPECT_EQ(g_imageViewWindow->rect.bottom, size.h);
    ExpectPictureShown(path);
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerResizeTest, ADragResetsOnceAtItsEndAndMinimisingResetsNothing) {
  const std::string path = StartWithPicture();
  if (path.empty()) return;

  // A drag: a new size before every frame (the messages taken, then one frame drawn); the device waits for the
  // size to hold.
  for (int step = 0; step < 8; ++step) {
    if (!SetClientSize(1000 - 20 * step, 700 - 10 * step)) return;
    ASSERT_TRUE(Settle(1));
    EXPECT_EQ(g_resets, 0) << step;
  }
  ASSERT_TRUE(Settle(6));
  ExpectCommonLayout(1000 - 20 * 7, 700 - 10 * 7);
  ExpectPictureShown(path);

  // Minimised and restored at the same size, and a size report the back buffer already has: no reset.
  g_resets = 0;
  MainWndProc(g_mainWindow, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(g_windowInactive);
  ASSERT_TRUE(Settle(4));
  MainWndProc(g_mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000 - 20 * 7, 700 - 10 * 7));
  EXPECT_FALSE(g_windowInactive);
  ASSERT_TRUE(Settle(6));
  EXPECT_EQ(g_resets, 0);
  ExpectPictureShown(path);
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerResizeTest, ConfigurationScreenStaysCentredWithItsButtonsAtTheCorner) {
  if (!StartCounted()) return;
  KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  Key(SDLK_x, SDL_SCANCODE_X, KMOD_LCTRL);
  KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  ASSERT_TRUE(Settle(200));
  ASSERT_TRUE(g_configOpen);
  ASSERT_NE(g_configContainer, nullptr);
  // A widget of the screen's own (not one of the corner buttons or the line above them) and where it is.
  cUiWindow* widget = nullptr;
  for (cUiWindow* w : g_configContainer->widgets) {
    if (w->id != 519 && w->id != 522 && w->id != 523 && w->id != 525) {
      widget = w;
      break;
    }
  }
  ASSERT_NE(widget, nullptr);
  RECT before = widget->rect;
  Size previous{g_clientWidth, g_clientHeight};
  for (const Size& size : {Size{1000, 700}, Size{1300, 900}}) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
    if (!ResizeAndSettle(size.w, size.h)) continue;
    EXPECT_TRUE(g_configOpen);
    const RECT& screen = g_configContainer->rect;
    EXPECT_EQ(screen.right, size.w);
    EXPECT_EQ(screen.bottom, size.h);
    cUiWindow* close = g_configContainer->FindAnyChild(519);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->rect.left, size.w - 200);
    EXPECT_EQ(close->rect.top, size.h - 50);
    EXPECT_EQ(close->rect.bottom, size.h - 26);
    // The rest moves by half the change, so it stays centred.
    EXPECT_EQ(widget->rect.left - before.left, (size.w - previous.w) / 2);
    EXPECT_EQ(widget->rect.top - before.top, (size.h - previous.h) / 2);
    before = widget->rect;
    previous = size;
  }
  EXPECT_EQ(Close(), 0);
}

}  // namespace
