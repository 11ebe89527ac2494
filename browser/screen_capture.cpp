// Captures of the screen and the fades drawn over them.
#include "browser/screen_capture.h"

#include <cmath>
#include <cstring>
#include <new>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/event_pump.h"
#include "app/helpers.h"
#include "app/image_viewer.h"
#include "app/home_mode.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/view_geometry.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "browser/browser_frame.h"
#include "browser/help_screen.h"
#include "browser/screen_widgets.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/timer_task.h"
#include "ui/container.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/window.h"

// Takes the display over for a full-screen view and hands it back afterwards. Opening pauses the
// viewer, renders the current view into g_splashTarget, hides the panels and builds a container
// and font; a curtain then slides the two halves of that capture apart. Closing slides them
// together, and once DrawScreenCurtain answers true, TearDownScreen frees the screen's resources
// and reinstalls the frame function of the viewer or the library. The steps share state through
// globals, so the title and panel flags must be saved before anything changes them. The fades
// instead block in loops of their own until their time is up.
cTexture* CaptureModeFrame(const char* name) {
  if (!g_graphics || !g_textureManager) return nullptr;
  const int handle = g_textureManager->CreateRenderTarget(name, UINT(g_clientWidth), UINT(g_clientHeight));
  cTexture* target = g_textureManager->GetTexture(handle);
  if (!target) return nullptr;
  if (!g_graphics->SetRenderTarget(target)) {
    g_graphics->SetRenderTarget(nullptr);
    g_textureManager->DeleteTexture(handle);
    return nullptr;
  }
  // The false argument keeps the frame from being presented, so the scene is ended here, before
  // drawing leaves the capture target.
  if (g_modeFunction) g_modeFunction(false);
  if (g_graphics->device) g_graphics->device->EndScene();
  g_graphics->SetRenderTarget(nullptr);
  return target;
}

// The texture goes by its handle and the caller's pointer is left dangling, which is why callers
// set g_splashTarget to null right afterwards.
void DeleteCapture(cTexture* capture) {
  if (capture && g_textureManager) g_textureManager->DeleteTexture(capture->handle);
}

void RunScreenFade(cTexture* capture, long start, long duration, D3DCOLOR colour, int (*alpha)(long elapsed)) {
  if (!g_graphics) return;
  // Elapsed time is read again for each frame, so a slow machine draws fewer frames in the same
  // time. The loop ends before alpha(duration) is asked for, and draws nothing if the duration has
  // already passed.
  for (long elapsed = PlatformClock() - start; elapsed < duration; elapsed = PlatformClock() - start) {
    const int a = alpha(elapsed);
    // Only the low byte of the alpha is kept: 100 over 0x00102030 gives 0x64102030, but 256 would
    // wrap to 0, so the callback must stay within 0 to 255.
    if (g_fadeWindow) g_fadeWindow->SetColor(D3DCOLOR(a & 0xFF) << 24 | (colour & 0x00FFFFFF), true);
    if (g_graphics->BeginFrame(0xFF000000)) {
      g_graphics->BeginSprite();
      if (capture) g_graphics->DrawTextureInRect(capture, g_clientRect, 0xFFFFFFFF);
      if (g_fadeWindow) g_fadeWindow->Draw();
      g_graphics->EndSprite();
      g_graphics->Present();
    }
    // The fade runs by the clock; a short pause between frames leaves the processor to the rest of the system.
    Sleep(5);
  }
}

void HideDocumentPanels() {
  if (g_libraryOpen) return;
  // Visibility is noted before it is cleared. A second call before the restore would note both
  // panels as hidden, and they would then stay hidden. The lists and the strip need no such note,
  // as their own flags are left unchanged.
  g_imagePanelShown = g_imagePanel && g_imagePanel->visible;
  g_modelPanelShown = g_modelPanel && g_modelPanel->visible;
  if (g_imagePanelShown) g_imagePanel->visible = false;
  if (g_modelPanelShown) g_modelPanel->visible = false;
  if (g_fileListShown && g_fileListContainer) g_fileListContainer->visible = false;
  if (g_modelListShown && g_modelListContainer) g_modelListContainer->visible = false;
  if (g_stripShown && g_stripContainer) g_stripContainer->visible = false;
  g_navigatorShown = false;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void RestoreDocumentPanels() {
  if (g_libraryOpen) return;
  if (g_documentKind == kDocImage) {
    if (!g_miniPanel) {
      if (g_imagePanelShown && g_imagePanel) g_imagePanel->visible = true;
      if (g_fileListShown && g_fileListContainer) g_fileListContainer->visible = true;
      if (g_stripShown && g_stripContainer) g_stripContainer->visible = true;
    } else {
      // With a mini panel, it stands in for the image panel, file list and strip, which stay
      // hidden along with the menu.
      g_miniPanel->visible = true;
      if (g_menuContainer) g_menuContainer->visible = false;
    }
  } else {
    if (g_modelListShown && g_modelListContainer) g_modelListContainer->visible = true;
    if (g_modelPanelShown && g_modelPanel) g_modelPanel->visible = true;
  }
}

void PauseViewer() {
  if (g_libraryOpen) return;
  if (g_viewerCamera) g_viewerCamera->inputEnabled = false;
  // Only the timer stops; g_slideTimerActive stays set, and that tells ResumeViewer to restart it.
  if (g_slideTimerActive && g_slideShowTimer) g_slideShowTimer->enabled = false;
}

// Unlike PauseViewer this does not test g_libraryOpen, so the callers here do so first.
void ResumeViewer() {
  if (g_viewerCamera && (g_documentKind != kDocImage || g_viewMode == kView3D)) g_viewerCamera->inputEnabled = true;
  if (g_slideTimerActive) RestartSlideShowTimer();
}

void SaveScreenTitle(const char* title) {
  delete[] g_savedScreenTitle;
  // The buffer starts zeroed, so without a main window it holds an empty string and the restore
  // falls back to the bare title.
  g_savedScreenTitle = new (std::nothrow) char[520]();
  if (g_savedScreenTitle && g_mainWindow) GetWindowTextA(g_mainWindow, g_savedScreenTitle, 520);
  SetWindowTitle(title);
}

void RestoreScreenTitle() {
  if (!g_savedScreenTitle) return;
  const char* name = nullptr;
  // The first separator counts, so "Title - a - b.jpg" yields "a - b.jpg". The name points into
  // the saved buffer, which may therefore be freed only after SetWindowTitle; a name of one
  // character is treated as none.
  if (const char* dash = std::strstr(g_savedScreenTitle, " - ")) name = dash + 3;
  SetWindowTitle(name && std::strlen(name) > 1 ? name : nullptr);
  delete[] g_savedScreenTitle;
  g_savedScreenTitle = nullptr;
}

void AbandonScreenOpening(bool* openFlag) {
  if (openFlag) *openFlag = false;
  SetBrowserVisible(true);
  RestoreDocumentPanels();
  if (!g_libraryOpen) ResumeViewer();
  RestoreScreenTitle();
  if (g_backdropCamera) g_backdropCamera->PopState();
  DeleteCapture(g_splashTarget);
  g_splashTarget = nullptr;
  g_zoomRunning = false;
}

void FadeTowardBackground(DWORD start) {
  if (!g_graphics) return;
  // The unsigned difference stays right when timeGetTime wraps around. A start later than now
  // gives a huge value and skips the fade.
  for (DWORD elapsed = timeGetTime() - start; elapsed <= 1500; elapsed = timeGetTime() - start) {
    if (g_graphics->device && SUCCEEDED(g_graphics->device->BeginScene())) {
      g_graphics->BeginSprite();
      if (g_fadeWindow) g_fadeWindow->Draw();
      g_graphics->EndSprite();
      g_graphics->Present();
    }
    // The alpha is on the 0 to 255 scale and stops at 100, well short of opaque: 750 ms gives 50.
    const DWORD alpha = DWORD(float(elapsed) / 1500.0f * 100.0f);
    if (g_fadeWindow) g_fadeWindow->SetColor(alpha << 24 | (g_backColour & 0x00FFFFFF), true);
    Sleep(5);
  }
}

void DrawCurtainHalves(cTexture* capture, bool acrossMiddle, bool opening, int off) {
  if (!capture || !g_graphics || !g_graphics->device) return;
  const RECT& c = g_clientRect;
  const int width = int(c.right - c.left);
  const int height = int(c.bottom - c.top);
  // Source rectangles are in the capture's pixels, destinations in client coordinates.
  auto draw = [&](int s0, int s1, int d0, int d1) {
    if (s1 <= s0 || d1 <= d0) return;
    RECT source, destination;
    if (acrossMiddle) {
      source = RECT{0, s0, width, s1};
      destination = RECT{c.left, c.top + d0, c.right, c.top + d1};
    } else {
      source = RECT{s0, 0, s1, height};
      destination = RECT{c.left + d0, c.top, c.left + d1, c.bottom};
    }
    g_graphics->DrawTextureRegionInRect(capture, source, destination, 0xFFC0C0C0);
  };
  const int size = acrossMiddle ? height : width;
  const int half = (acrossMiddle ? g_clientHeight : g_clientWidth) / 2;
  // Without blending, the alpha stored in the capture cannot let the screen behind show through
  // the halves.
  g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  if (opening) {
    // With a width of 800 and off 100, source 100 to 400 lands on 0 to 300 and source 400 to 700
    // on 500 to 800, leaving a gap of 200 in the middle.
    draw(off, half, 0, half - off);
    draw(half, size - off, half + off, size);
  } else {
    // With the same numbers, source 300 to 400 shows at 0 to 100 and 400 to 500 at 700 to 800, so
    // the inner edges lead the way in. At off 0 both spans are empty and nothing is drawn.
    draw(half - off, half, 0, off);
    draw(half, half + off, size - off, size);
  }
  g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void BeginScreenOpening(const char* title, bool* openFlag) {
  PauseViewer();
  if (g_backdropCamera) g_backdropCamera->PushState();
  SaveScreenTitle(title);
  // The capture must come before ClearForScreen hides the panels, so that the curtain shows the
  // view as the user left it.
  g_splashTarget = CaptureModeFrame("OffScreen");
  if (openFlag) *openFlag = true;
}

void ClearForScreen(sEvent* click) {
  // Without a capture DrawCurtainHalves draws nothing, so this fade takes the place of the opening
  // curtain.
  if (!g_splashTarget) FadeTowardBackground(click ? click->time : timeGetTime());
  HideDocumentPanels();
  SetBrowserVisible(false);
}

bool MakeScreenContainer() {
  // Both globals are overwritten without being freed, so an earlier screen must be torn down
  // first.
  g_configContainer = new (std::nothrow) cUiContainer;
  g_configFont = new (std::nothrow) cFont;
  // A font that fails to create is dropped here, so that a null pointer is the one sign of failure
  // tested below.
  if (g_configFont && !g_configFont->Create("宋体", 14, false)) {
    delete g_configFont;
    g_configFont = nullptr;
  }
  if (g_configContainer && g_configFont) return true;
  DeleteScreenContainer();
  return false;
}

void DeleteScreenContainer() {
  if (g_configContainer) {
    g_configContainer->visible = false;
    // The container goes before the font, so that no widget outlives a font it draws with.
    delete g_configContainer;
    g_configContainer = nullptr;
  }
  delete g_configFont;
  g_configFont = nullptr;
}

void AddScreenCloseBar(cUiContainer* screen) {
  const int W = g_clientWidth;
  const int H = g_clientHeight;
  if (cUiWindow* rule = AddWindow(screen, 525, RECT{2, H - 60, W - 2, H - 59}, "dotline.png", nullptr, false, nullptr)) {
    rule->tile = true;
    rule->SetColor(0x80909090, true);
  }
  AddButton(screen, 519, RECT{W - 200, H - 50, W - 136, H - 26}, "button1.png", 12, g_font12, "关闭",
            sButtonColours{0xFFFFFFFF, 0xFFFFFF99, 0xFF909090, 0xFFE0E0E0, 0x80FFFFCC});
}

void ShowScreenContainer(cUiContainer* screen) {
  screen->SetRect(&g_clientRect);
  screen->messageQueue = g_messageQueue;
  screen->Register(kConfigId, kOrderBack);
  screen->visible = true;
}

void DrawScreenWidgets(void (*drawTexts)()) {
  if (!g_graphics || !g_configContainer) return;
  D3DXMATRIX scale;
  const float width = float(g_currentClientRect.right - g_currentClientRect.left);
  const float height = float(g_currentClientRect.bottom - g_currentClientRect.top);
  // A back buffer 1024 wide over a client area 512 wide scales by 2. A client area without size,
  // as in a minimised window, gets 1 instead of a division by zero.
  D3DXMatrixScaling(&scale, width > 0 ? float(g_graphics->presentParams.BackBufferWidth) / width : 1.0f,
                    height > 0 ? float(g_graphics->presentParams.BackBufferHeight) / height : 1.0f, 1.0f);
  if (g_graphics->sprite) g_graphics->sprite->SetTransform(&scale);
  g_graphics->SetTransform2D(scale);
  g_graphics->BeginSprite();
  if (drawTexts) drawTexts();
  g_graphics->EndSprite();
  if (g_configContainer->visible) {
    g_configContainer->UpdateSlide();
    g_configContainer->DrawChildren();
    g_configContainer->DrawPopups();
    g_configContainer->DrawTooltips();
  }
}

void StartCurtain(int kind, long duration) {
  g_zoomRunning = true;
  g_zoomKind = kind;
  g_zoomPhase = 1;
  g_zoomDuration = duration;
  // The start comes from PlatformClock, so the time passed to DrawScreenCurtain must come from the
  // same clock.
  g_zoomStart = PlatformClock();
}

bool DrawScreenCurtain(long now, bool acrossMiddle, int openingKind, int closingKind) {
  if (!g_zoomRunning) return false;
  const long elapsed = now - g_zoomStart;
  const int half = (acrossMiddle ? g_clientHeight : g_clientWidth) / 2;
  // At 250 of 1000 ms with a half of 400, off is 100. A duration of 0 avoids the division and goes
  // straight to the end of the curtain.
  const int off = g_zoomDuration > 0 ? int(float(elapsed) / float(g_zoomDuration) * float(half)) : half;
  if (g_zoomKind == openingKind) {
    if (elapsed < g_zoomDuration) DrawCurtainHalves(g_splashTarget, acrossMiddle, true, off);
    else g_zoomRunning = false;
  } else if (g_zoomKind == closingKind) {
    if (elapsed < g_zoomDuration) {
      DrawCurtainHalves(g_splashTarget, acrossMiddle, false, off);
    } else {
      // An opening curtain at off 0 is the whole capture in place. g_zoomRunning stays set, so
      // true is answered on each later call until TearDownScreen clears it.
      DrawCurtainHalves(g_splashTarget, acrossMiddle, true, 0);
      return true;
    }
  }
  return false;
}

void ReturnFromScreen() {
  SetBrowserVisible(true);
  if (!g_libraryOpen) {
    RestoreDocumentPanels();
    ResumeViewer();
    g_modeFunction = ViewerModeFrame;
  } else {
    SetParticlePointStates();
    g_modeFunction = HomeModeFrame;
  }
}

void TearDownScreen(bool* openFlag) {
  if (g_backdropCamera) g_backdropCamera->PopState();
  DestroyBackdrop();
  if (g_libraryOpen && g_graphics) {
    // This must follow DestroyBackdrop, which puts the document's projection back and would
    // otherwise replace the library's.
    g_graphics->SetPerspective(float(M_PI) / 4, float(g_clientWidth) / float(g_clientHeight), 1.0f,
                               100.0f * g_cubeBaseDistance);
  }
  DeleteCapture(g_splashTarget);
  g_splashTarget = nullptr;
  g_zoomRunning = false;
  DeleteScreenContainer();
  if (openFlag) *openFlag = false;
  // Control returns last, when the capture, container and font are gone and the open flag is
  // clear.
  ReturnFromScreen();
}
