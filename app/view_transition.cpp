// The view flip: the screen before a change is captured, the screen after it too, and the card of the 3D flip
// turns from one to the other in a blocking loop of its own frames.
#include <algorithm>

#include "app/event_handlers.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "engine/graphics.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3d9.h"
#include "platform/win32/time.h"

namespace {

// However the frames go (a device that cannot begin them, a clock that does not move), the flip ends this long
// after its duration; each of its frames leaves the system a few milliseconds.
constexpr long kFlipOverrunMs = 400;
constexpr DWORD kFlipFramePauseMs = 5;

// The frame the mode function draws now, rendered into the named client-sized target (made when absent).
void CaptureScreenInto(cTexture** target, const char* name) {
  if (!*target && g_textureManager && g_clientWidth > 0 && g_clientHeight > 0) {
    const int handle = g_textureManager->CreateRenderTarget(name, UINT(g_clientWidth), UINT(g_clientHeight));
    *target = g_textureManager->GetTexture(handle);
  }
  if (!*target || !g_graphics || !g_modeFunction || !g_graphics->SetRenderTarget(*target)) return;
  // The mode function begins the frame and, asked not to draw it, leaves it open: the scene ends here.
  g_modeFunction(false);
  if (g_graphics->device) g_graphics->device->EndScene();
  g_graphics->SetRenderTarget(nullptr);
}

// The back face's texture coordinates for the variant: turns about x mirror the image top to bottom, turns about
// y left to right.
void SetBackFace(int variant) {
  static constexpr float kAboutX[6][2] = {{1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {0, 0}};
  static constexpr float kAboutY[6][2] = {{0, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 1}};
  if (!g_transitionRenderer) return;
  void* data = nullptr;
  if (!g_transitionRenderer->LockVertexBuffer(&data) || !data) return;
  // Position, then one texture coordinate (D3DFVF_XYZ | D3DFVF_TEX1).
  struct sFlipVertex {
    float x, y, z;
    float u, v;
  };
  auto* vertices = static_cast<sFlipVertex*>(data);
  const auto& table = variant < 2 ? kAboutX : kAboutY;
  for (int i = 0; i < 6; ++i) {
    vertices[6 + i].u = table[i][0];
    vertices[6 + i].v = table[i][1];
  }
  g_transitionRenderer->UnlockVertexBuffer();
}

}  // namespace

void CaptureViewTransitionFrom() {
  g_transitionRunning = false;
  CaptureScreenInto(&g_transitionFrom, "OffScreenImage");
}

void RunViewTransition() {
  CaptureScreenInto(&g_transitionTo, "OffScreenImage2");
  SetBackFace(g_transitionSubKind);
  g_transitionRunning = true;
  const long start = PlatformClock();
  g_transitionStart = int(start);
  const long deadline = start + std::max(0L, long(g_transitionDuration)) + kFlipOverrunMs;
  while (g_transitionRunning) {
    if (g_graphics && g_graphics->BeginFrame(g_backColour)) {
      TransitionFlip3D();
      g_graphics->EndFrame();
    }
    if (PlatformClock() >= deadline) break;
    Sleep(kFlipFramePauseMs);
  }
  g_transitionRunning = false;
}
