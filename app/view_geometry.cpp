// The projection of each kind of document, the size-dependent geometry of the image slab, the transition quad
// and the backdrop camera, the camera of the 3D image view, and the zoom transitions around an open.
#include "app/view_geometry.h"

#include <algorithm>
#include <cmath>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "engine/graphics.h"
#include "engine/math3d.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"
#include "engine/scene_vertex.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32/time.h"
#include "ui/window.h"

// Builds vertex data and camera distances so that a picture of known pixel size fills or fits the
// client area, and plays the zoom that shrinks one screen and grows the next. The slab is written
// in two stages: SetupSceneGeometry gives depth, normals and texture coordinates, then
// SetupImageCamera gives x and y for the current image, so both must have run before the slab is
// complete. The zooms share g_zoomRunning and g_splashTarget: ZoomTransitionOut leaves the flag
// set, and ZoomTransitionIn plays while it is set, then clears it and deletes the target.
cRenderer* g_imageRenderer = nullptr;
cRenderer* g_transitionRenderer = nullptr;
sSlabSideVertex g_slabSides[4][4] = {};
float g_cubeBaseDistance = 0.0f;
cTexture* g_splashTarget = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFieldOfView = kPi / 4;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;
constexpr char kSplashScreen[] = "SplashScreen";

struct sTransitionVertex {
  float x, y, z;
  float u, v;
};
static_assert(sizeof(sTransitionVertex) == 20, "D3DFVF_XYZ | D3DFVF_TEX1");

// Tangent of half the field of view: half a height divided by it is the distance at which that
// height fills the view.
float TanEighthPi() {
  static const float t = std::tan(kPi / 8);
  return t;
}

// The corners of a quad of half size hw x hh in the order the slab and the transition quad share.
struct sCorner {
  float sx, sy;  // sign of x and y
  float u, v;
};
// Two triangles, with v running down while y runs up. Read from index 5 to 0 they cover the same
// quad with the opposite winding, which is how the back faces are made.
constexpr sCorner kQuadCorners[6] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0},
                                     {-1, -1, 0, 1}, {1, 1, 1, 0}, {1, -1, 1, 1}};

// The four sides of a slab of half size hw x hh: normal, then for each vertex the signs of x and y and whether
// it lies on the back face.
struct sSide {
  float nx, ny, nz;
  float corner[4][3];
};
constexpr sSide kSides[4] = {
    {1, 0, 0, {{1, 1, 0}, {1, 1, 1}, {1, -1, 0}, {1, -1, 1}}},        // right
    {-1, 0, 0, {{-1, 1, 1}, {-1, 1, 0}, {-1, -1, 1}, {-1, -1, 0}}},   // left
    {0, 1, 0, {{-1, 1, 1}, {1, 1, 1}, {-1, 1, 0}, {1, 1, 0}}},        // top
    {0, -1, 0, {{-1, -1, 0}, {1, -1, 0}, {-1, -1, 1}, {1, -1, 1}}},  // bottom
};

// Replaces zero alone, so that an empty client area neither divides by zero nor asks for an empty
// target; a negative value passes through.
int AtLeastOne(int value) { return value == 0 ? 1 : value; }

// The "SplashScreen" target of the client's size, made current; null (and nothing kept) when either fails.
cTexture* BindSplashTarget() {
  if (!g_textureManager || !g_graphics) return nullptr;
  int handle = g_textureManager->CreateRenderTarget(kSplashScreen, UINT(AtLeastOne(g_clientWidth)),
                                                    UINT(AtLeastOne(g_clientHeight)));
  cTexture* target = g_textureManager->GetTexture(handle);
  if (!target) return nullptr;
  if (!g_graphics->SetRenderTarget(target)) {
    g_textureManager->DeleteTexture(handle);
    return nullptr;
  }
  return target;
}

// The pointer is cleared even when the texture manager is gone, so no stale target remains.
void DeleteSplashTarget() {
  if (g_splashTarget && g_textureManager) g_textureManager->DeleteTexture(g_splashTarget->handle);
  g_splashTarget = nullptr;
}

// Ends the scene that a capture drew into the bound target and makes the back buffer current again.
void EndCapture() {
  if (g_graphics->device) g_graphics->device->EndScene();
  g_graphics->SetRenderTarget(nullptr);
}

// A frame that cannot begin is skipped; the zoom loops still end, because they go by the clock and
// not by frames drawn.
void DrawSplashFrame(const RECT& rect) {
  if (!g_graphics->BeginFrame(g_backColour)) return;
  if (g_splashTarget)
    g_graphics->DrawTexture(g_splashTarget, float(rect.left), float(rect.top), float(rect.right), float(rect.bottom),
                            kOpaqueWhite);
  g_graphics->EndFrame();
}

// The clock since start; a frame loop whose clock does not move (a stopped test clock) yields a millisecond so
// that its time runs out all the same.
long ElapsedSince(long start, long* previous) {
  // Callers start `previous` at -1, so a first reading of 0 does not count as a clock that stands
  // still.
  long e = PlatformClock() - start;
  if (e == *previous) {
    Sleep(1);
    e = PlatformClock() - start;
  }
  *previous = e;
  return e;
}

}  // namespace

// Depends on the client size, so it has to run again when that changes. The slab's x and y are
// left to SetupImageCamera, which in turn relies on the buffer keeping what is written here.
void SetupSceneGeometry() {
  if (g_imageRenderer) {
    SCENE::sVertex* v = nullptr;
    if (g_imageRenderer->LockVertexBuffer(reinterpret_cast<void**>(&v))) {
      for (int i = 0; i < 6; ++i) {
        const sCorner& c = kQuadCorners[i];
        v[i].z = 0.0f;
        v[i].nx = 0.0f, v[i].ny = 0.0f, v[i].nz = -1.0f;
        v[i].u = c.u, v[i].v = c.v;
        const sCorner& back = kQuadCorners[5 - i];
        v[6 + i].z = kSlabDepth;
        v[6 + i].nx = 0.0f, v[6 + i].ny = 0.0f, v[6 + i].nz = 1.0f;
        v[6 + i].u = back.u, v[6 + i].v = back.v;
      }
      g_imageRenderer->UnlockVertexBuffer();
    }
  }

  float width = float(AtLeastOne(g_clientWidth));
  float height = float(AtLeastOne(g_clientHeight));
  float aspect = width / height;
  // Dividing by the aspect cancels the width and leaves half the height over the tangent: for 1000
  // x 800, 500 / 0.4142 / 1.25 is about 965.7, the same as 400 / 0.4142.
  g_cubeBaseDistance = (width * 0.5f / TanEighthPi()) / aspect;
  g_projectionMatrix = BuildPerspectiveMatrix(kFieldOfView, aspect, 1.0f, 100.0f * g_cubeBaseDistance);

  if (g_transitionRenderer) {
    sTransitionVertex* v = nullptr;
    if (g_transitionRenderer->LockVertexBuffer(reinterpret_cast<void**>(&v))) {
      float hw = width * 0.5f, hh = height * 0.5f;
      for (int i = 0; i < 6; ++i) {
        const sCorner& c = kQuadCorners[i];
        v[i] = {c.sx * hw, c.sy * hh, 0.0f, c.u, c.v};
        const sCorner& back = kQuadCorners[5 - i];
        v[6 + i].x = back.sx * hw, v[6 + i].y = back.sy * hh, v[6 + i].z = 0.0f;
      }
      g_transitionRenderer->UnlockVertexBuffer();
    }
  }
  if (g_backdropCamera) g_backdropCamera->SetViewParams(sVector3{0, 0, -g_cubeBaseDistance}, sVector3{0, 0, 0});

  for (int s = 0; s < 4; ++s)
    for (sSlabSideVertex& v : g_slabSides[s]) {
      v.nx = kSides[s].nx, v.ny = kSides[s].ny, v.nz = kSides[s].nz;
      v.colour = kSlabSideColour;
    }
}

// The flat modes need a layout instead of a camera, so they return before the slab, g_documentSize
// and g_currentImage are touched.
void SetupImageCamera() {
  if (g_viewMode == kView2D || g_viewMode == kViewCompact) {
    ComputeImageLayout();
    if (g_viewerCamera) g_viewerCamera->inputEnabled = false;
    return;
  }
  if (!g_imageRenderer) return;
  int screenW = AtLeastOne(g_clientWidth), screenH = AtLeastOne(g_clientHeight);
  // A size of at least 1 keeps the divisions by w and h below valid when no image size is set.
  int w = std::max(1, g_imageWidth), h = std::max(1, g_imageHeight);
  float hw = float(w) * 0.5f, hh = float(h) * 0.5f;
  SCENE::sVertex* v = nullptr;
  if (!g_imageRenderer->LockVertexBuffer(reinterpret_cast<void**>(&v))) return;
  for (int i = 0; i < 6; ++i) {
    v[i].x = kQuadCorners[i].sx * hw, v[i].y = kQuadCorners[i].sy * hh;
    v[6 + i].x = kQuadCorners[5 - i].sx * hw, v[6 + i].y = kQuadCorners[5 - i].sy * hh;
  }
  g_imageRenderer->UnlockVertexBuffer();
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 4; ++k) {
      const float* c = kSides[s].corner[k];
      sSlabSideVertex& out = g_slabSides[s][k];
      // The third corner value is 0 or 1, giving z 0 at the front face or kSlabDepth at the back.
      out.x = c[0] * hw, out.y = c[1] * hh, out.z = c[2] * kSlabDepth;
    }

  float W = float(screenW), H = float(screenH);
  // Distance at which the image's width fills the view's width; the branches below correct it for
  // height and for small images.
  float d = hw / TanEighthPi() / (W / H);
  if (w < h) {
    // Turns the width fit into a height fit: 600 x 1200 on 1000 x 800 goes from about 579.4 to
    // 1448.5, which is 600 / 0.4142. The 64-bit product keeps large images from overflowing.
    d = d * float(int64_t(h) * screenW / w) / H;
    if (h < screenH) {
      // Moves the eye back until one image pixel covers one screen pixel, so a small image is not
      // enlarged.
      d = d * H / float(h);
    } else {
      int64_t widthAtFullHeight = int64_t(w) * screenH / h;
      // At full height the image would be wider than the screen, so the distance grows until the
      // width fits.
      if (widthAtFullHeight > screenW) d = float(widthAtFullHeight) * d / W;
    }
  } else {
    if (w < screenW) {
      // Actual size again: 500 x 400 on 1000 x 800 gives 482.8 * 1000 / 500, about 965.7, equal to
      // g_cubeBaseDistance.
      d = d * W / float(w);
    } else {
      int64_t heightAtFullWidth = int64_t(h) * screenW / w;
      // For 2000 x 1800 on 1000 x 800 the height at full width is 900, so the distance grows by
      // 900 / 800 to fit it.
      if (heightAtFullWidth > screenH) d = float(heightAtFullWidth) * d / H;
    }
  }

  if (g_viewerCamera) {
    g_viewerCamera->inputEnabled = true;
    g_viewerCamera->SetViewParams(sVector3{0, 0, -d}, sVector3{0, 0, 0});
  }
  g_documentSize = d;
  if (g_graphics) g_graphics->SetPerspective(kFieldOfView, W / H, 1.0f, 100.0f * d);

  // Cleared first, so it stays null when a manager is absent or the current position is the end.
  g_currentImage = nullptr;
  if (g_imageManager && g_textureManager && g_imageManager->Current() != g_imageManager->End())
    g_currentImage = g_textureManager->GetTexture(g_imageManager->entries[g_imageManager->Current()].textureHandle);
}

void SetProjection(float size) {
  if (!g_graphics || g_documentKind == kDocNone) return;
  float width = float(g_currentClientRect.right - g_currentClientRect.left);
  float height = float(g_currentClientRect.bottom - g_currentClientRect.top);
  float aspect = height != 0.0f ? width / height : 1.0f;
  float nearPlane = 1.0f, farPlane = 100.0f * size;
  if (g_documentKind != kDocImage) {
    // Models are clamped before the planes are derived, so the near plane stays above 0; an
    // image's size is used as given.
    size = std::max(size, kMinModelRadius);
    farPlane = 100.0f * size;
    if (size >= 1000.0f) {
      // Near and far both grow with a large model, holding their ratio at 10000: radius 2000 gives
      // 20 and 200000.
      nearPlane = 0.01f * size;
    } else if (size < 1.0f) {
      // A near plane of 1 could cut into a model this small: radius 0.5 gives planes 0.5 and 25.
      nearPlane = size;
      farPlane = 50.0f * size;
    }
  }
  g_graphics->SetPerspective(kFieldOfView, aspect, nearPlane, farPlane);
}

// Blocks until the old screen has shrunk away, then shows the splash window. When no zoom is
// armed, just the splash frame is drawn.
void ZoomTransitionOut() {
  if (!g_graphics) return;
  if (g_zoomRunning) {
    g_splashTarget = BindSplashTarget();
    if (g_splashTarget) {
      // Draws the old screen while the splash target is bound, so the loop can scale one still
      // picture.
      if (g_modeFunction) g_modeFunction(false);
      EndCapture();
      RECT rect = g_clientRect;
      long start = PlatformClock(), previous = -1;
      for (;;) {
        DrawSplashFrame(rect);
        long e = ElapsedSince(start, &previous);
        // Tested before the division, so a duration of 0 ends after one full-size frame.
        if (e >= g_zoomDuration) break;
        float f = float(e) / float(g_zoomDuration);
        // Inset per side: halfway through on 1000 x 800 it is 250 and 200, leaving a centred 500 x
        // 400 picture for the next pass.
        int dx = int(float(g_clientWidth) * f * 0.5f);
        int dy = int(f * float(g_clientHeight) * 0.5f);
        rect = RECT{g_clientRect.left + dx, g_clientRect.top + dy, g_clientRect.right - dx, g_clientRect.bottom - dy};
      }
    }
    // Stays set even when no target could be bound, so ZoomTransitionIn still gets its turn.
    g_zoomRunning = true;
  }
  if (g_graphics->BeginFrame(g_backColour)) {
    if (g_splashWindow) g_splashWindow->Draw();
    g_graphics->EndFrame();
  }
}

void ZoomTransitionIn() {
  // Nothing was armed, or a failed open has disarmed it: the screen simply changes.
  if (!g_graphics || !g_zoomRunning) return;
  g_splashTarget = BindSplashTarget();
  if (!g_splashTarget) {
    // Disarms the zoom, so the new screen appears without animation.
    g_zoomRunning = false;
    return;
  }
  ViewerModeFrame(false);
  EndCapture();
  long start = PlatformClock(), previous = -1;
  int cx = g_clientRect.left + g_clientWidth / 2, cy = g_clientRect.top + g_clientHeight / 2;
  while (g_zoomRunning) {
    long e = ElapsedSince(start, &previous);
    // The full client rectangle is the default, so the last frame fills the area exactly, free of
    // the rounding in the halved sizes.
    RECT rect = g_clientRect;
    if (e < g_zoomDuration) {
      float f = float(e) / float(g_zoomDuration);
      int hw = int(float(g_clientWidth) * f * 0.5f);
      int hh = int(f * float(g_clientHeight) * 0.5f);
      rect = RECT{cx - hw, cy - hh, cx + hw, cy + hh};
    } else {
      // Clearing the flag here, before the draw, lets the full-size frame be shown once before the
      // loop ends.
      g_zoomRunning = false;
    }
    DrawSplashFrame(rect);
  }
  DeleteSplashTarget();
}
