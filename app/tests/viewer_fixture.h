// The viewer's screen windows, camera and client area on the widget test window and device, images made by the
// tests and loaded through the texture manager, and an image list holding them; every global the viewer reads
// is put back at the end of each test. Test files that use it include the widget fixture's source once.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "app/window_proc.h"
#include "engine/model_view_camera.h"
#include "engine/texture.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "ui/tests/ui_fixture.h"
#include "ui/window.h"

class ViewerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string folder = dir_.Path("");
    std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s%s", folder.c_str(), folder.back() == '/' ? "" : "/");
    g_skinFolderLength = int(std::strlen(g_skinFolder));
    SetClient(RECT{0, 0, kWidth, kHeight});
    g_backColour = kBack;
    g_uiScale = 1.0f;
    g_headerShown = false;  // tests that want the header bar turn it on
    g_viewerCamera = new cModelViewCamera;
    const RECT client{0, 0, kWidth, kHeight};
    g_imageViewWindow = MakeWindow(client, nullptr);
    g_imageViewWindow->ninePatch = false;
    // Clear skins: the navigator's picture shows through them.
    WriteSkin("shadow.png", 16, 16, 0x00000000);
    WriteSkin("view.png", 16, 16, 0x00000000);
    g_navigatorWindow = MakeWindow(RECT{0, 0, 16, 16}, "shadow.png");
    g_navigatorFrame = MakeWindow(RECT{0, 0, 16, 16}, "view.png");
    g_documentKind = kDocImage;
    g_viewMode = kView2D;
  }

  void TearDown() override {
    if (g_imageManager) g_imageManager->entries.clear();  // the handles are the texture manager's
    delete g_imageManager;
    g_imageManager = nullptr;
    for (cUiWindow** w : {&g_imageViewWindow, &g_navigatorWindow, &g_navigatorFrame, &g_headerWindow,
                          &g_feedbackWindow, &g_noticeWindow, &g_fadeWindow}) {
      delete *w;
      *w = nullptr;
    }
    delete g_viewerCamera;
    g_viewerCamera = nullptr;
    g_currentImage = nullptr;
    g_contentDraw = nullptr;
    g_documentKind = kDocNone;
    g_viewMode = kView2D;
    g_imagePanel = nullptr;
    g_stripContainer = nullptr;
    g_imageRotation = 0;
    g_imageAngle = 0.0f;
    g_zoomX = g_zoomY = 1.0f;
    g_panX = g_panY = 0.0f;
    g_panAnimating = false;
    g_navigatorShown = g_navigatorFading = false;
    g_headerShown = false;
    g_zoomRunning = false;
    g_zoomKind = g_zoomPhase = 0;
    g_autoRotateAxis = 0;
    g_slideShowRunning = false;
    g_feedbackTime = 0;
    g_noticeFading = false;
    g_miniPanelFadeRunning = false;
    g_miniPanelFade = kMiniPanelShown;
    g_modeFunction = nullptr;
    UiTest::TearDown();
  }

  static void SetClient(const RECT& r) {
    g_clientRect = g_currentClientRect = r;
    g_clientWidth = r.right - r.left;
    g_clientHeight = r.bottom - r.top;
  }

  // A created window with a skin from the skin folder (null: none), owned by the caller.
  cUiWindow* MakeWindow(const RECT& rect, const char* skin) {
    auto* window = new cUiWindow;
    const std::string path = skin ? dir_.Path(skin) : "";
    EXPECT_TRUE(window->Create(graphics_, nullptr, &rect, skin ? path.c_str() : nullptr, nullptr, true, false));
    return window;
  }

  // An image written as PNG and loaded through the texture manager; returns its handle.
  int LoadImage(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    const std::string path = WriteSkin(name, w, h, pixel);
    return manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_UNKNOWN, false);
  }

  // g_imageManager over the handles, its loaded window from first to last, and current as given; the current
  // image's size becomes the viewer's image size.
  void MakeList(const std::vector<int>& handles, size_t first, size_t current, size_t last) {
    g_imageManager = new cImageManager;
    for (int handle : handles) g_imageManager->entries.push_back(sImageEntry{handle, nullptr});
    g_imageManager->firstLoaded = first;
    g_imageManager->current = current;
    g_imageManager->lastLoaded = last;
    if (cTexture* t = current < handles.size() ? manager_->GetTexture(handles[current]) : nullptr) {
      g_imageWidth = int(t->width);
      g_imageHeight = int(t->height);
    }
  }

  // One viewer frame, read back before it is presented.
  std::vector<uint32_t> ViewerFrame() {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(ViewerModeFrame(false));
    UINT w = 0, h = 0;
    EXPECT_TRUE(D3D9TestReadBackBuffer(graphics_->device, &pixels, &w, &h));
    graphics_->EndFrame();
    return pixels;
  }

  static constexpr uint32_t kBack = 0xFF000000;
  static constexpr uint32_t kRed = 0xFFFF0000;
  static constexpr uint32_t kBlue = 0xFF0000FF;
};

// Red on the left half, blue on the right.
inline uint32_t RedBlue(int x, int w) { return x < w / 2 ? 0xFFFF0000 : 0xFF0000FF; }
