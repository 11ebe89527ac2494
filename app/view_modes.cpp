// Full screen in and out, and the compact view of an image document with its mini panel, the panel's picture
// for its fades and the two free scroll bars.
#include "app/view_modes.h"

#include <cstdio>
#include <new>

#include "app/documents.h"
#include "app/helpers.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "engine/event_receiver.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/scroll_bar.h"

cTexture* g_miniPanelSnapshot = nullptr;

namespace {

constexpr int kToolsMenuId = 1280;
constexpr int kViewModeItem = 1286;
constexpr int kFileListBox = 0x700;

cUiMenu* ToolsMenu() {
  if (!g_menuContainer) return nullptr;
  cUiWindow* menu = g_menuContainer->FindAnyChild(kToolsMenuId);
  return menu && menu->type == kUiTypeMenu ? static_cast<cUiMenu*>(menu) : nullptr;
}

void SetFullScreenItemText(const char* text) {
  if (cUiMenu* tools = ToolsMenu()) tools->SetItem1296Text(text);
}

// The file list column from `top` down to the client bottom, its list box filling it.
void PlaceFileList(int top) {
  if (!g_fileListContainer) return;
  const RECT place{g_clientRect.left, top, g_clientRect.left + kListColumnWidth, g_clientRect.bottom};
  g_fileListContainer->SetRect(&place);
  if (cUiWindow* list = g_fileListContainer->FindAnyChild(kFileListBox); list && list->type == kUiTypeListBox) {
    const RECT inside{0, 0, kListColumnWidth, place.bottom - place.top};
    list->SetRect(&inside);
  }
}

// A free scroll bar of the compact view: no arrows, thin thumb, pale parts; hidden.
cUiScrollBar* MakeViewerScrollBar(int id, bool vertical, int margin, const char* thumb) {
  auto* bar = new (std::nothrow) cUiScrollBar;
  if (!bar) return nullptr;
  bar->id = id;
  bar->orientation = vertical ? 1 : 0;
  if (!bar->Create(g_graphics, nullptr, nullptr, nullptr, nullptr, true, false)) {
    delete bar;
    return nullptr;
  }
  bar->SetMargins(margin, margin, margin, margin);
  bar->arrowsShown = false;
  bar->LayoutArrows();
  bar->scrollCallback = PlaceViewerScrollBars;
  char path[520];
  bar->SetThumbSkin(FillSkinPath(thumb, path));
  bar->SetPartColors(0x60E0E0E0);
  bar->SetVisible(false);
  return bar;
}

void DeleteViewerScrollBar(cUiScrollBar*& bar) {
  if (!bar) return;
  RemoveActiveWidget(bar, g_miniPanel);
  delete bar;
  bar = nullptr;
}

// Deletes the picture while the texture manager still holds it; the pointer itself is never followed, so that a
// picture the manager has already let go is only forgotten.
void DeleteSnapshot() {
  if (!g_miniPanelSnapshot) return;
  if (g_textureManager) {
    for (const auto& [handle, texture] : g_textureManager->handleMap) {
      if (texture != g_miniPanelSnapshot) continue;
      g_textureManager->DeleteTexture(handle);
      break;
    }
  }
  g_miniPanelSnapshot = nullptr;
}

// The picture is a render target, which the texture manager deletes when the device is lost: it is let go just
// before, and drawn again at the start of the next frame pass once the device is back (the panel is laid out for
// the new client size by then).
class cSnapshotKeeper : public cEventReceiver {
 public:
  bool OnLostDevice() override {
    if (g_miniPanelSnapshot) {
      DeleteSnapshot();
      redraw_ = true;
    }
    return true;
  }
  bool OnResetDevice() override {
    if (redraw_) g_deferredCalls.push_back(SnapshotMiniPanel);
    redraw_ = false;
    return true;
  }

 private:
  bool redraw_ = false;
};

cSnapshotKeeper g_snapshotKeeper;

}  // namespace

void EnterFullScreen() {
  if (!g_mainWindow) return;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const LONG style = GetWindowLongA(g_mainWindow, GWL_STYLE) & ~LONG(WS_VISIBLE);
  // Entered twice, the frame to return to stays the one of the windowed state.
  if (style != LONG(WS_POPUP)) SetWindowLongA(g_mainWindow, GWL_USERDATA, style);
  SetWindowLongA(g_mainWindow, GWL_STYLE, LONG(WS_POPUP));
  SetWindowPos(g_mainWindow, HWND_NOTOPMOST, desktop.left, desktop.top, desktop.right - desktop.left,
               desktop.bottom - desktop.top, SWP_SHOWWINDOW);
  UpdateWindow(g_mainWindow);
  if (g_graphics) g_graphics->Resize();
  SetFullScreenItemText("退出全屏");
}

void LeaveFullScreen() {
  if (!g_mainWindow) return;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int cx = GetSystemMetrics(SM_CXFRAME);
  const int cy = GetSystemMetrics(SM_CYFRAME);
  const LONG saved = GetWindowLongA(g_mainWindow, GWL_USERDATA);
  if (saved) SetWindowLongA(g_mainWindow, GWL_STYLE, saved);
  SetWindowPos(g_mainWindow, HWND_NOTOPMOST, work.left - cx, work.top - cy, work.right - work.left + 2 * cx,
               work.bottom - work.top + 2 * cy, SWP_SHOWWINDOW);
  ShowWindow(g_mainWindow, SW_SHOWMAXIMIZED);
  if (g_graphics) g_graphics->Resize();
  SetWindowTitle(nullptr);
  SetFullScreenItemText("全屏显示");
}

void EnterCompactMode() {
  if (g_menuContainer) g_menuContainer->visible = false;
  g_viewMode = kViewCompact;
  g_headerShown = false;
  g_imagePanelShown = g_imagePanel && g_imagePanel->visible;
  if (g_imagePanel) g_imagePanel->visible = false;
  if (g_fileListContainer) {
    if (g_fileListShown) g_fileListContainer->visible = false;
    PlaceFileList(g_clientRect.top);
  }
  if (g_stripShown && g_stripContainer) g_stripContainer->visible = false;
  if (!g_viewerVScroll) g_viewerVScroll = MakeViewerScrollBar(803, true, 5, "scrollbar-thumb.png");
  if (!g_viewerHScroll) g_viewerHScroll = MakeViewerScrollBar(804, false, 6, "scrollbar-thumb1.png");
  BuildMiniPanel();
  SnapshotMiniPanel();
  ComputeImageLayout();
  g_miniPanelFade = kMiniPanelWaiting;
  g_miniPanelFadeRunning = true;
  g_miniPanelFadeDuration = kMiniPanelFirstWaitMs;
  g_miniPanelFadeStart = PlatformClock();
}

void LeaveCompactMode() {
  g_viewMode = g_viewModeBeforeCompact;
  if (g_viewMode == kView3D)
    SetupImageCamera();
  else
    CreateNavigatorImage();
  if (g_menuContainer) g_menuContainer->visible = true;
  if (g_imagePanel) g_imagePanel->visible = true;
  g_headerShown = true;
  if (g_fileListContainer) {
    if (g_fileListShown) g_fileListContainer->visible = true;
    PlaceFileList(g_clientRect.top + kTopBandHeight);
  }
  if (g_stripShown && g_stripContainer) g_stripContainer->visible = true;
  if (cUiMenu* tools = ToolsMenu())
    if (sUiMenuItem* item = tools->FindItemById(kViewModeItem); item && item->submenu)
      item->submenu->CheckItemById(g_viewMode == kView3D ? 1 : 2);
  DeleteSnapshot();
  DeleteViewerScrollBar(g_viewerVScroll);
  DeleteViewerScrollBar(g_viewerHScroll);
  if (g_miniPanel) {
    g_miniPanel->visible = false;
    delete g_miniPanel;
    g_miniPanel = nullptr;
  }
  if (g_imageViewWindow) {
    const RECT whole{0, 0, g_imageWidth, g_imageHeight};
    g_imageViewWindow->SetOverlayRect(&whole);
    g_imageViewWindow->SetRect(&g_clientRect);
  }
}

void SnapshotMiniPanel() {
  DeleteSnapshot();
  if (!g_miniPanel || !g_graphics || !g_textureManager) return;
  // Listed once per graphics object; a second listing is refused.
  g_graphics->AddDeviceReceiver(&g_snapshotKeeper, true);
  g_graphics->AddDeviceReceiver(&g_snapshotKeeper, false);
  const bool wasShown = g_miniPanel->visible;
  const RECT place = g_miniPanel->rect;
  const RECT home = g_miniPanel->homeRect;
  g_miniPanel->visible = true;
  const int w = place.right - place.left;
  const int h = place.bottom - place.top;
  const int target = g_textureManager->CreateRenderTarget("ImageMiniPanel", UINT(w), UINT(h));
  g_miniPanelSnapshot = g_textureManager->GetTexture(target);
  if (g_miniPanelSnapshot) {
    if (!g_graphics->SetRenderTarget(g_miniPanelSnapshot)) {
      DeleteSnapshot();
    } else if (!g_graphics->BeginFrame(0)) {
      g_graphics->SetRenderTarget(nullptr);
      DeleteSnapshot();
    } else if (!g_miniPanelSnapshot) {
      // The device was lost and reset on the way in, taking the target with it; the picture is drawn again
      // in the next frame pass.
      g_graphics->device->EndScene();
      g_graphics->SetRenderTarget(nullptr);
    } else {
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      g_graphics->SetTransform2D(identity);
      const RECT origin{0, 0, w, h};
      g_miniPanel->SetRect(&origin);
      g_graphics->BeginSprite();
      g_miniPanel->Render();
      g_graphics->EndSprite();
      g_graphics->device->EndScene();
      g_graphics->SetRenderTarget(nullptr);
    }
  }
  g_miniPanel->SetRect(&place);
  g_miniPanel->homeRect = home;
  g_miniPanel->visible = wasShown;
}
