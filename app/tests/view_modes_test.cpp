// Full screen in and out, and the compact view: what it hides, makes and places, what leaving it restores, and
// the mini panel's picture.
#include "app/view_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/tests/viewer_widgets.h"
#include "app/viewer_frame.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/scroll_bar.h"

namespace {

// These tests drive the full screen and compact view functions directly on a real test window,
// then read back window styles, rectangles, widget state and pixels. SetUp builds the menu, image
// panel and file list, which the mode functions reach through shared globals. Because the mode
// functions are called without the menu commands, a test first sets the state it needs, such as
// the view mode to return to. Work that a device reset puts off lands in g_deferredCalls, and the
// test runs it by hand. TearDown clears the globals and the queue before the base fixture goes, so
// that nothing carries over into the next test.
class ViewModesTest : public ViewerWidgetsTest {
 protected:
  void SetUp() override {
    ViewerWidgetsTest::SetUp();
    ASSERT_TRUE(BuildMainMenu());
    ASSERT_TRUE(BuildImagePanel());
    list_ = CreateUiListBox(0x700);
    ASSERT_TRUE(list_->Create(g_graphics, g_font12, nullptr, nullptr, nullptr, true, false));
    ASSERT_TRUE(g_fileListContainer->AddChild(list_));
    g_fileListContainer->Register(0x2003, 1);
    // The window is not created, as the tests read only its rectangles. TearDown deletes it.
    g_imageViewWindow = new cUiWindow;
    g_documentKind = kDocImage;
  }
  void TearDown() override {
    delete g_imageViewWindow;
    g_imageViewWindow = nullptr;
    g_documentKind = kDocNone;
    g_viewMode = 0;
    g_fileListShown = g_stripShown = g_imagePanelShown = g_headerShown = g_fullScreen = false;
    g_deferredCalls.clear();
    ViewerWidgetsTest::TearDown();
  }
  // A missing popup, item or text gives an empty string, so the string comparison fails with a
  // readable message where a null pointer would crash.
  const char* FullScreenItemText() {
    auto* tools = static_cast<cUiMenu*>(g_menuContainer->FindPopup(1280));
    sUiMenuItem* item = tools ? tools->FindItemById(1296) : nullptr;
    return item && item->text ? item->text : "";
  }
  // The checked item of the view-mode submenu, 0 for none.
  int CheckedViewMode() {
    auto* tools = static_cast<cUiMenu*>(g_menuContainer->FindPopup(1280));
    sUiMenuItem* item = tools ? tools->FindItemById(1286) : nullptr;
    // A missing menu gives -1, which keeps it apart from 0, a submenu that exists but has nothing
    // checked.
    if (!item || !item->submenu) return -1;
    for (const sUiMenuItem* i : item->submenu->items)
      if (i->flags & kUiMenuItemChecked) return i->id;
    return 0;
  }
  cUiListBox* list_ = nullptr;
};

TEST_F(ViewModesTest, FullScreenInAndOutRestoresTheWindow) {
  const LONG framed = LONG(WS_OVERLAPPEDWINDOW);
  SetWindowLongA(window_, GWL_STYLE, framed);
  SetWindowPos(window_, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER);
  RECT desktop{};
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));

  g_fullScreen = true;
  EnterFullScreen();
  // The visible bit is masked out because it says nothing about the frame. What must remain is the
  // bare popup style.
  EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & ~LONG(WS_VISIBLE), LONG(WS_POPUP));
  // Entering keeps the framed style in the window's user data, which is where the way back comes
  // from. A second entry must not overwrite it with the popup style, as the double entry below
  // checks.
  EXPECT_EQ(GetWindowLongA(window_, GWL_USERDATA), framed);
  RECT placed{};
  GetWindowRect(window_, &placed);
  EXPECT_EQ(placed.left, desktop.left);
  EXPECT_EQ(placed.top, desktop.top);
  EXPECT_EQ(placed.right, desktop.right);
  EXPECT_EQ(placed.bottom, desktop.bottom);
  EXPECT_STREQ(FullScreenItemText(), "退出全屏");
  // The device follows the new client size.
  RECT client{};
  GetClientRect(window_, &client);
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  // The back buffer is read between BeginFrame and EndFrame, before the frame is presented. Its
  // size shows whether the device was reset to the new client area.
  ASSERT_TRUE(g_graphics->BeginFrame(0xFF000000));
  ASSERT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &w, &h));
  g_graphics->EndFrame();
  EXPECT_EQ(int(w), client.right);
  EXPECT_EQ(int(h), client.bottom);

  g_fullScreen = false;
  LeaveFullScreen();
  // Leaving full screen maximises the window, so the maximise bit is masked out along with the
  // visible bit before comparing with the framed style.
  EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & ~LONG(WS_VISIBLE) & ~LONG(WS_MAXIMIZE), framed);
  EXPECT_STREQ(FullScreenItemText(), "全屏显示");
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  GetWindowRect(window_, &placed);
  // Maximised over the work area: the frame lies just outside it.
  EXPECT_LE(placed.left, work.left);
  EXPECT_LE(placed.top, work.top);
  EXPECT_GE(placed.right, work.right);
  EXPECT_GE(placed.bottom, work.bottom);

  // Entered twice in a row, full screen is still left to the framed window.
  EnterFullScreen();
  EnterFullScreen();
  LeaveFullScreen();
  EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & ~LONG(WS_VISIBLE) & ~LONG(WS_MAXIMIZE), framed);
  EXPECT_STREQ(FullScreenItemText(), "全屏显示");
  // The open document stays through it all.
  EXPECT_EQ(g_documentKind, kDocImage);
}

TEST_F(ViewModesTest, CompactViewHidesThePanelsAndLeavingRestoresThem) {
  // Each row pairs the view before the compact one with the id of the submenu item that must be
  // checked after leaving, for example item 2 for kView2D.
  const struct {
    int before;
    int checked;
  } cases[] = {{kView3D, 1}, {kView2D, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    g_viewMode = c.before;
    // LeaveCompactMode returns to this saved mode, and the test has to fill it in itself because
    // it calls EnterCompactMode directly.
    g_viewModeBeforeCompact = c.before;
    g_imagePanel->visible = true;
    g_fileListShown = true;
    g_fileListContainer->visible = true;
    g_headerShown = true;

    PlatformUseFakeTime(true, 5000000);  // far from the process's processor time
    EnterCompactMode();
    EXPECT_EQ(g_miniPanelFadeStart, PlatformClock()) << "the first wait is timed on the wall clock";
    // Real time comes back only after the start time was compared, since both sides of that
    // comparison must read the same frozen clock.
    PlatformUseFakeTime(false, 0);
    EXPECT_EQ(g_viewMode, kViewCompact);
    EXPECT_FALSE(g_menuContainer->visible);
    EXPECT_FALSE(g_imagePanel->visible);
    // The test never sets this flag. EnterCompactMode derives it from the panel's visibility
    // before hiding the panel, so a panel hidden on entry gives false, as in the next test.
    EXPECT_TRUE(g_imagePanelShown);
    EXPECT_FALSE(g_headerShown);
    // The file list reaches from the top of the client area.
    EXPECT_FALSE(g_fileListContainer->visible);
    EXPECT_EQ(g_fileListContainer->rect.top, 0);
    EXPECT_EQ(g_fileListContainer->rect.right, 125);
    EXPECT_EQ(g_fileListContainer->rect.bottom, kHeight);
    // The list box is resized with its container: it fills the whole client height here, and loses
    // the 35 pixels above it again once the view is left.
    EXPECT_EQ(list_->Height(), kHeight);
    for (cUiScrollBar* bar : {g_viewerVScroll, g_viewerHScroll}) {
      ASSERT_NE(bar, nullptr);
      EXPECT_FALSE(bar->IsVisible());
      EXPECT_FALSE(bar->arrowsShown);
      EXPECT_EQ(bar->scrollCallback, &PlaceViewerScrollBars);
      // The top byte is the alpha: 0x60 is 96 of 255, so an idle bar is about 38 percent opaque,
      // and 0xC0 raises that to about 75 percent under the mouse.
      EXPECT_EQ(bar->partColors[kUiStateNormal], 0x60E0E0E0u);
      EXPECT_EQ(bar->partColors[kUiStateHover], 0xC0FFFFAAu);
    }
    EXPECT_EQ(g_viewerVScroll->id, 803);
    EXPECT_TRUE(g_viewerVScroll->Vertical());
    EXPECT_EQ(g_viewerVScroll->marginLeft, 5);
    EXPECT_EQ(TextureName(g_viewerVScroll->thumbImage), "scrollbar-thumb.png");
    EXPECT_EQ(g_viewerHScroll->id, 804);
    EXPECT_FALSE(g_viewerHScroll->Vertical());
    EXPECT_EQ(g_viewerHScroll->marginLeft, 6);
    EXPECT_EQ(TextureName(g_viewerHScroll->thumbImage), "scrollbar-thumb1.png");
    ASSERT_NE(g_miniPanel, nullptr);
    EXPECT_TRUE(g_miniPanel->visible);
    ASSERT_NE(g_miniPanelSnapshot, nullptr);
    EXPECT_EQ(g_miniPanelSnapshot->width, 120u);
    EXPECT_EQ(g_miniPanelSnapshot->height, 120u);
    // The fade begins in its waiting state with the timer already running, so the panel stays
    // fully shown for the first 5000 milliseconds.
    EXPECT_EQ(g_miniPanelFade, kMiniPanelWaiting);
    EXPECT_TRUE(g_miniPanelFadeRunning);
    EXPECT_EQ(g_miniPanelFadeDuration, 5000);

    LeaveCompactMode();
    EXPECT_EQ(g_viewMode, c.before);
    EXPECT_TRUE(g_menuContainer->visible);
    EXPECT_TRUE(g_imagePanel->visible);
    EXPECT_TRUE(g_headerShown);
    EXPECT_TRUE(g_fileListContainer->visible);
    EXPECT_EQ(g_fileListContainer->rect.top, 35);
    EXPECT_EQ(list_->Height(), kHeight - 35);
    EXPECT_EQ(CheckedViewMode(), c.checked);
    // The panel, its picture and both bars are gone and their pointers null, so the second pass of
    // the loop has to build them anew.
    EXPECT_EQ(g_miniPanel, nullptr);
    EXPECT_EQ(g_miniPanelSnapshot, nullptr);
    EXPECT_EQ(g_viewerVScroll, nullptr);
    EXPECT_EQ(g_viewerHScroll, nullptr);
    EXPECT_EQ(g_imageViewWindow->rect.right, kWidth);
    EXPECT_EQ(g_imageViewWindow->overlayRect.right, g_imageWidth);
    // The document stays.
    EXPECT_EQ(g_documentKind, kDocImage);
  }
}

TEST_F(ViewModesTest, HiddenListsStayHiddenAcrossTheCompactView) {
  g_fileListShown = false;
  g_fileListContainer->visible = false;
  g_imagePanel->visible = false;
  g_viewModeBeforeCompact = kView2D;
  EnterCompactMode();
  EXPECT_FALSE(g_imagePanelShown);
  // Entering again keeps the one mini panel and the two bars.
  cUiContainer* panel = g_miniPanel;
  cUiScrollBar* bar = g_viewerVScroll;
  EnterCompactMode();
  EXPECT_EQ(g_miniPanel, panel);
  EXPECT_EQ(g_viewerVScroll, bar);
  LeaveCompactMode();
  // The file list follows g_fileListShown and stays hidden, whereas the image panel comes back
  // visible although it was hidden on entry.
  EXPECT_FALSE(g_fileListContainer->visible);
  EXPECT_TRUE(g_imagePanel->visible);
}

// The manager holds that texture.
bool Held(const cTexture* texture) {
  // Only addresses are compared and nothing is read through the pointer, so a null or released
  // texture can be passed in.
  for (const auto& entry : g_textureManager->handleMap)
    if (entry.second == texture) return true;
  return false;
}

TEST_F(ViewModesTest, ThePanelPictureIsDrawnAgainAfterTheDeviceIsReset) {
  const struct {
    const char* what;
    void (*change)();
  } cases[] = {
      {"resize", [] { g_graphics->Resize(); }},
      {"full screen in and out",
       [] {
         EnterFullScreen();
         LeaveFullScreen();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_viewModeBeforeCompact = kView2D;
    EnterCompactMode();
    ASSERT_NE(g_miniPanelSnapshot, nullptr);
    // Calls queued by entering the view are dropped, so those collected below come from the device
    // change alone.
    g_deferredCalls.clear();
    c.change();
    // The render target went with the device: nothing points at it any more.
    EXPECT_EQ(g_miniPanelSnapshot, nullptr);
    // The queue is copied and emptied before it runs, because a call that queues another would
    // otherwise change the vector during the loop.
    const std::vector<DeferredCall> calls = g_deferredCalls;
    g_deferredCalls.clear();
    for (DeferredCall call : calls) call();
    ASSERT_NE(g_miniPanelSnapshot, nullptr);
    EXPECT_TRUE(Held(g_miniPanelSnapshot));
    EXPECT_EQ(g_miniPanelSnapshot->width, 120u);
    LeaveCompactMode();
    EXPECT_EQ(g_miniPanelSnapshot, nullptr);
  }
}

TEST_F(ViewModesTest, SnapshotHoldsThePictureOfTheMiniPanel) {
  ASSERT_TRUE(BuildMiniPanel());
  // The panel starts hidden to show that taking the picture, which needs the panel drawn, does not
  // leave it visible.
  g_miniPanel->visible = false;
  SnapshotMiniPanel();
  ASSERT_NE(g_miniPanelSnapshot, nullptr);
  // The panel is put back as it was.
  EXPECT_FALSE(g_miniPanel->visible);
  EXPECT_EQ(g_miniPanel->rect.left, kWidth / 2 - 60);
  EXPECT_EQ(g_miniPanel->rect.top, 5);
  // Drawn on black, the picture shows the panel: the play button in the middle and the clear corners.
  ASSERT_TRUE(g_graphics->BeginFrame(0xFF000000));
  // Drawn at the origin and at its own size of 120 by 120, so picture coordinates and screen
  // coordinates are the same in the checks below.
  g_graphics->DrawTexture(g_miniPanelSnapshot, 0, 0, 120, 120, 0xFFFFFFFF);
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  ASSERT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &w, &h));
  g_graphics->EndFrame();
  // Pixels lie row after row, w to a row. The alpha byte is masked off, so plain black reads as 0.
  const auto at = [&](int x, int y) { return pixels[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  EXPECT_NE(at(60, 60), 0u);
  EXPECT_NE(at(60, 20), 0u);
  EXPECT_EQ(at(1, 1), 0u);
  // A second snapshot replaces the first.
  SnapshotMiniPanel();
  EXPECT_NE(g_miniPanelSnapshot, nullptr);
}

}  // namespace
