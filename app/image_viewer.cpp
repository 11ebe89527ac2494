// The image viewer: layout of the current image in the client area, its 2-D transform, the lit slab of the 3D
// view, the navigator and the header bar's status texts.
#include "app/image_viewer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/window_proc.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/math3d.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"
#include "ui/window.h"

// The picture's rectangle at zoom 1, in client pixels. ComputeImageLayout sets it; zoom multiplies
// its size about g_imageCentreX, g_imageCentreY, and the pan is added afterwards, so the rectangle
// itself does not change with either.
RECT g_imageRect{};
float g_imageCentreX = 0.0f, g_imageCentreY = 0.0f;
float g_zoomX = 1.0f, g_zoomY = 1.0f;
// Shown size relative to the picture's own pixels, not to the fitted size: a picture 2000 wide
// fitted into 1000 pixels stands at 50 while g_zoomX is 1.
float g_zoomPercent = 100.0f;
int g_imageRotation = 0;
float g_imageAngle = 0.0f;
float g_panX = 0.0f, g_panY = 0.0f;
float g_panLimits[4] = {};
float g_panStepX = 0.0f, g_panStepY = 0.0f;
bool g_panAnimating = false;
float g_panAnimFrom[2] = {};
float g_panAnimTarget[2] = {};
int g_panAnimStart = 0;
int g_panAnimDuration = 0;
// Holds the navigator's size only, with its corner at 0, 0; where it stands on screen is in
// g_navigatorWindow->rect. It is 12 larger than the picture each way.
RECT g_navigatorRect{};
// Set for both directions of the fade; g_navigatorShown tells them apart, true while fading in and
// false while fading out.
bool g_navigatorFading = false;
long g_navigatorFadeStart = 0;
long g_navigatorFadeDuration = kNavigatorFadeMs;

namespace {

constexpr float kOneDegree = 0.01745f;
// The automatic rotation steps at most this often per second.
constexpr int kAutoRotateStepsPerSecond = 45;
constexpr D3DCOLOR kNavigatorColour = 0xCCFFFFFF;
constexpr D3DCOLOR kNavigatorFrameColour = 0xC0E0E0E0;
// The zoomed image fits when it is no taller than the client less the header bar and the image panel.
constexpr int kPanelsHeight = 72;
constexpr int kPanelsHeightForPan = 71;
constexpr int kScrollBar = 14;

int RectW(const RECT& r) { return r.right - r.left; }
int RectH(const RECT& r) { return r.bottom - r.top; }

// The zoomed image's size, truncated.
int ZoomedWidth() { return int(float(RectW(g_imageRect)) * g_zoomX); }
int ZoomedHeight() { return int(float(RectH(g_imageRect)) * g_zoomY); }

// The current position equals End() while nothing is loaded, so the bound check covers an empty
// list and an unloaded one alike, and both give handle 0.
int CurrentEntryHandle() {
  if (!g_imageManager || g_imageManager->current >= g_imageManager->End()) return 0;
  return g_imageManager->entries[g_imageManager->current].textureHandle;
}

void SetArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

// The pan offset of one axis as drawn: during a navigator pan animation the value between its ends.
bool InterpolatedPan(int axis, long now, float* pan) {
  const long e = ClockElapsed(now, g_panAnimStart);
  // On false *pan is left untouched, so callers preset it with the resting offset and may ignore
  // the result. Testing the duration keeps the division below from dividing by zero. From 0 to
  // 100, after 50 of 200 clock units, the value is 25.
  if (!g_panAnimating || e >= g_panAnimDuration || g_panAnimDuration <= 0) return false;
  *pan = g_panAnimFrom[axis] + (g_panAnimTarget[axis] - g_panAnimFrom[axis]) * float(e) / float(g_panAnimDuration);
  return true;
}

// Turns the camera by a fixed degree per step, not in proportion to the time passed, so the speed
// depends on how many frames get through the limit below.
void TurnViewerCameraAutomatically() {
  static bool started = false;
  static float lastStep = 0.0f;
  if (!started) {
    started = true;
    lastStep = float(timeGetTime()) * 0.001f;
  }
  const float dt = g_frameSeconds - lastStep;
  // 1 / dt truncated is below the limit: a step back in time, or a frame rate below it.
  if (g_autoRotateAxis == 0 || dt == 0.0f || (dt > 0.0f && 1.0f / dt >= float(kAutoRotateStepsPerSecond))) return;
  switch (g_autoRotateAxis) {
    case 1: g_viewerCamera->RotateY(-kOneDegree); break;
    case 2: g_viewerCamera->RotateZ(-kOneDegree); break;
    case 3: g_viewerCamera->RotateX(-kOneDegree); break;
    default: break;
  }
  // Moves on only when a step was made, so skipped frames add up. At 60 frames a second the first
  // frame gives 1 / 0.0167 = 60 and is skipped, the second gives 1 / 0.0333 = 30 and turns: 30
  // steps a second.
  lastStep = g_frameSeconds;
}

// Draws the untextured sides from memory, then the picture's faces from the renderer's vertex
// buffer. Without that buffer the sides alone appear.
void DrawSlab() {
  ApplyHeadLight(g_viewerCamera);
  IDirect3DDevice9* device = g_graphics->device;
  g_graphics->SetTexture(nullptr);
  device->SetFVF(kSlabSideFvf);
  for (auto& side : g_slabSides) device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, side, sizeof(sSlabSideVertex));
  if (!g_imageRenderer || !g_imageRenderer->vertexBuffer) return;
  g_graphics->SetTexture(g_currentImage);
  // Has to follow the sides: DrawPrimitiveUP leaves stream 0 unset, so a buffer bound before them
  // would be lost. The stride of 32 bytes must match the renderer's vertex format.
  device->SetStreamSource(0, g_imageRenderer->vertexBuffer, 0, 32);
  device->SetFVF(g_imageRenderer->vertexFormat);
  g_imageRenderer->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4);
}

// The navigator's picture dimmed in its inner rectangle and the part under the frame at full brightness, then
// both skins; shared by the navigator's steady look and its fades.
void DrawNavigatorLayers(cTexture* picture, D3DCOLOR dimmed, D3DCOLOR bright) {
  const RECT n = g_navigatorWindow->rect;
  // The insets of 1 and 11 take up the 12 pixels that CreateNavigatorImage adds, so this is
  // exactly the picture's size: a picture 100 wide has a window 112 wide and is drawn from 1 to
  // 101.
  const RECT inner{n.left + 1, n.top + 1, n.right - 11, n.bottom - 11};
  const RECT frame = g_navigatorFrame->rect;
  g_graphics->DrawTextureInRect(picture, inner, dimmed);
  // The picture is drawn here at one texture pixel per screen pixel, so the frame's offset inside
  // the inner rectangle serves directly as the texture region.
  const RECT source{frame.left - inner.left, frame.top - inner.top, frame.right - inner.left,
                    frame.bottom - inner.top};
  g_graphics->DrawTextureRegionInRect(picture, source, frame, bright);
  DrawWindowSkin(g_navigatorWindow);
  DrawWindowSkin(g_navigatorFrame);
  // Moves the frame for the next drawing, as this one has used its copy already. It also lets
  // PlaceNavigatorFrame notice the end of the animation and clear the flag.
  if (g_panAnimating) PlaceNavigatorFrame();
}

// The fade starts on the change from shown to hidden only; repeated calls while hidden do not
// restart its clock.
void FadeOutNavigator() {
  if (g_navigatorShown) {
    g_navigatorFading = true;
    g_navigatorFadeStart = PlatformClock();
  }
  g_navigatorShown = false;
}

}  // namespace

bool DrawImageDocument() {
  // While a transition with effect 16 or above runs, the normal drawing is skipped altogether,
  // including the transform and the GIF step, and the picture is left to g_transitionStep.
  const bool effectDrawsBoth = g_transitionRunning && g_transitionEffect >= 16;
  if (!effectDrawsBoth && g_currentImage && g_graphics && g_graphics->device) {
    SetImageTransform();
    if (g_viewMode == kView3D) {
      if (g_viewerCamera) DrawSlab();
    } else if (g_imageViewWindow) {
      g_imageViewWindow->Draw();
    }
    AdvanceGifAnimation();
  }
  // Runs last, so that what it draws lies over the picture drawn above.
  if (g_transitionStep) g_transitionStep();
  return true;
}

// Sets the world matrix to identity in every mode, then the part that the mode needs: nothing more
// for the compact view, which is placed by window rectangles, a 2-D matrix for the flat view, and
// the camera's view matrix for the rest.
void SetImageTransform() {
  if (!g_graphics || !g_graphics->device) return;
  D3DMATRIX identity;
  const sMatrix world = IdentityMatrix();
  static_assert(sizeof world == sizeof identity);
  std::memcpy(&identity, &world, sizeof identity);
  g_graphics->device->SetTransform(D3DTS_WORLD, &identity);
  if (g_documentKind == kDocImage && g_viewMode == kViewCompact) return;
  if (g_documentKind == kDocImage && g_viewMode == kView2D) {
    float tx = g_panX, ty = g_panY;
    // One clock reading serves both axes, so they stay at the same point of the animation.
    const long now = PlatformClock();
    InterpolatedPan(0, now, &tx);
    InterpolatedPan(1, now, &ty);
    const D3DXVECTOR2 centre(g_imageCentreX, g_imageCentreY);
    const D3DXVECTOR2 scaling(g_zoomX, g_zoomY);
    const D3DXVECTOR2 translation(tx, ty);
    D3DXMATRIX m;
    // Scaling and rotation both turn about the picture's centre and the translation comes last, so
    // a pan of 10 moves the picture 10 screen pixels at any zoom or angle. The angle is in
    // radians.
    D3DXMatrixTransformation2D(&m, &centre, 0.0f, &scaling, &centre, g_imageAngle, &translation);
    g_graphics->SetTransform2D(m);
    return;
  }
  if (!g_viewerCamera) return;
  TurnViewerCameraAutomatically();
  const sMatrix& view = g_viewerCamera->UpdateViewMatrix();
  D3DMATRIX d3dView;
  std::memcpy(&d3dView, &view, sizeof d3dView);
  g_graphics->device->SetTransform(D3DTS_VIEW, &d3dView);
}

// Fits the picture into the client area, resets zoom and pan, looks up the current texture, then
// prepares the scroll bars or the navigator for the view mode. The later steps read g_imageRect
// and g_currentImage, so the order matters.
void ComputeImageLayout() {
  const RECT c = g_clientRect;
  const long long W = RectW(c), H = RectH(c);
  // At least 1, because both sizes are used as divisors below. The 64-bit type keeps products such
  // as H * w from overflowing.
  const long long w = g_imageWidth > 0 ? g_imageWidth : 1, h = g_imageHeight > 0 ? g_imageHeight : 1;
  RECT r = c;
  // A picture smaller than the client both ways is centred at its own size and not enlarged.
  if (w < W && h < H) {
    r.left = LONG(c.left + (W - w) / 2);
    r.top = LONG(c.top + (H - h) / 2);
    r.right = LONG(r.left + w);
    r.bottom = LONG(r.top + h);
  } else if (w < h) {
    // The width the picture would have at full client height. Client 1000 x 800, picture 1200 x
    // 2400: 800 * 1200 / 2400 = 400, which leaves margins of 300 left and right.
    const long long fullHeightWidth = H * w / h;
    if (fullHeightWidth <= W) {
      const long long margin = (W - fullHeightWidth) / 2;
      r.left += LONG(margin);
      r.right -= LONG(margin);
    } else {
      // Too wide at full height, so the width is filled and the height shrinks in proportion.
      // Client 400 x 800, picture 1500 x 2000: the full-height width is 600, the height becomes
      // 800 * 400 / 600 = 533 and the margins 133.
      const long long margin = (H - H * W / fullHeightWidth) / 2;
      r.top += LONG(margin);
      r.bottom -= LONG(margin);
    }
  } else {
    // The same fit for a picture at least as wide as high, starting from full client width and
    // falling back to full height when that is too tall.
    const long long fullWidthHeight = W * h / w;
    if (fullWidthHeight <= H) {
      const long long margin = (H - fullWidthHeight) / 2;
      r.top += LONG(margin);
      r.bottom -= LONG(margin);
    } else {
      const long long margin = (W - H * W / fullWidthHeight) / 2;
      r.left += LONG(margin);
      r.right -= LONG(margin);
    }
  }
  g_imageRect = r;
  // Reads g_imageRect, so it must come after the assignment above.
  FitImageToWindow();
  const float sw = float(RectW(r)), sh = float(RectH(r));
  g_zoomPercent = sw / float(w) * 100.0f;
  g_panStepX = 0.02f * sw;
  g_panStepY = 0.02f * sh;
  g_imageCentreX = float(r.left) + 0.5f * sw;
  g_imageCentreY = float(r.top) + 0.5f * sh;

  const int handle = CurrentEntryHandle();
  // The list owns its textures: the window only shows the handle.
  if (g_imageViewWindow) g_imageViewWindow->SetOverlayTexture(handle);
  // Fetched afresh on each layout, since moving through the list can change the current entry.
  // CreateNavigatorImage below draws from this pointer, so it has to be set first.
  g_currentImage = g_textureManager ? g_textureManager->GetTexture(handle) : nullptr;

  if (g_viewMode == kViewCompact) {
    if (g_viewerVScroll) {
      g_viewerVScroll->SetVisible(false);
      g_viewerVScroll->SetPageSize(int(H));
    }
    if (g_viewerHScroll) {
      g_viewerHScroll->SetVisible(false);
      g_viewerHScroll->SetPageSize(int(W));
    }
    // A bar's thickness is counted in before comparing: in a client 800 wide a picture of 790
    // already counts as wider, since 790 + 14 = 804.
    const bool wider = w + kScrollBar > W, taller = h + kScrollBar > H;
    if (wider && taller) {
      if (g_viewerVScroll) {
        const RECT v{c.right - kScrollBar, c.top, c.right, c.bottom - kScrollBar};
        g_viewerVScroll->SetRect(&v);
        // With both bars the range includes the 14 pixels that the other bar covers, so the
        // picture's last rows can be scrolled clear of it.
        g_viewerVScroll->SetRange(int(h + kScrollBar));
      }
      if (g_viewerHScroll) {
        const RECT hr{c.left, c.bottom - kScrollBar, c.right - kScrollBar, c.bottom};
        g_viewerHScroll->SetRect(&hr);
        g_viewerHScroll->SetRange(int(w + kScrollBar));
      }
    } else if (wider) {
      if (g_viewerHScroll) {
        const RECT hr{c.left, c.bottom - kScrollBar, c.right, c.bottom};
        g_viewerHScroll->SetRect(&hr);
        g_viewerHScroll->SetRange(int(w));
      }
    } else if (taller) {
      if (g_viewerVScroll) {
        const RECT v{c.right - kScrollBar, c.top, c.right, c.bottom};
        g_viewerVScroll->SetRect(&v);
        g_viewerVScroll->SetRange(int(h));
      }
    }
    SetArrowCursor();
    if (g_imageViewWindow) g_imageViewWindow->SetRect(&g_imageRect);
    g_compactScrollBars = false;
  } else if (g_viewMode == kView2D) {
    CreateNavigatorImage();
  }
}

void FitImageToWindow() {
  g_zoomX = g_zoomY = 1.0f;
  g_imageRotation = 0;
  g_imageAngle = 0.0f;
  g_panX = g_panY = 0.0f;
  g_panLimitLeft = g_panLimitRight = float(g_imageRect.left - g_clientRect.left);
  g_panLimitTop = g_panLimitBottom = float(g_imageRect.top - g_clientRect.top + kHeaderBarRoom);
  const int w = g_imageWidth > 0 ? g_imageWidth : 1;
  g_zoomPercent = float(RectW(g_imageRect)) * 100.0f / float(w);
}

// Keeps the picture from being dragged past the client edges. To be called after a change of zoom
// or pan, since it works from the current values of both.
void ClampPanOffsets() {
  const int zw = ZoomedWidth(), zh = ZoomedHeight();
  const float lx = float(zw - RectW(g_imageRect)) / 2.0f;
  g_panLimitLeft = g_panLimitRight = lx;
  // The growth on each side less the margin at zoom 1 is what sticks out of the client. Client
  // 1000 wide, picture from 200 to 800, zoom 2: 300 - 200 = 100, so the pan stays within -100 to
  // 100 and its left edge stops at 0.
  const float mx = lx - float(g_imageRect.left - g_clientRect.left);
  if (g_panX < -mx) g_panX = -mx;
  if (g_panX > mx) g_panX = mx;
  // The added header room lets the picture travel that much further up and down.
  const float ly = float(zh - RectH(g_imageRect)) / 2.0f + float(kHeaderBarRoom);
  g_panLimitTop = g_panLimitBottom = ly;
  const float my = ly - float(g_imageRect.top - g_clientRect.top);
  if (g_panY < -my) g_panY = -my;
  if (g_panY > my) g_panY = my;
  // Must stay after the clamping: for a picture smaller than the client the limits are negative
  // and leave a wrong offset, which this sets back to the centre.
  if (zw <= g_clientWidth) g_panX = 0.0f;
  if (zh <= g_clientHeight - kPanelsHeightForPan) g_panY = 0.0f;
}

// Builds the small picture shown in the navigator and hides the navigator until the pointer calls
// it up. A picture below kNavigatorPictureSize both ways keeps its size; otherwise the longer side
// takes that size, so 3000 x 1500 becomes twice as wide as high.
void CreateNavigatorImage() {
  const int w = g_imageWidth, h = g_imageHeight;
  int tw = w, th = h;
  if (w >= kNavigatorPictureSize || h >= kNavigatorPictureSize) {
    constexpr int kSquare = kNavigatorPictureSize * kNavigatorPictureSize;
    if (w < h) {
      tw = w * kNavigatorPictureSize / h;
      th = kNavigatorPictureSize;
      if (tw > kNavigatorPictureSize) {
        th = kSquare / tw;
        tw = kNavigatorPictureSize;
      }
    } else {
      th = h * kNavigatorPictureSize / w;
      tw = kNavigatorPictureSize;
      if (th > kNavigatorPictureSize) {
        tw = kSquare / th;
        th = kNavigatorPictureSize;
      }
    }
  }
  g_navigatorRect = RECT{0, 0, tw + 12, th + 12};
  g_navigatorFading = false;
  g_navigatorFadeDuration = kNavigatorFadeMs;
  g_navigatorShown = false;
  if (!g_navigatorWindow) return;
  g_navigatorWindow->SetRect(&g_navigatorRect);
  // The navigator owns its render target, unlike the list's textures, so the old one is detached
  // and deleted before a new one is made.
  if (g_textureManager) g_textureManager->DeleteTexture(g_navigatorWindow->SetOverlayTexture(0));
  if (g_textureManager && g_graphics && tw > 0 && th > 0) {
    const int target = g_textureManager->CreateRenderTarget("ImageMap", UINT(tw), UINT(th));
    cTexture* texture = g_textureManager->GetTexture(target);
    bool drawn = false;
    if (texture && g_graphics->SetRenderTarget(texture)) {
      if (g_graphics->BeginFrame(g_backColour)) {
        D3DXMATRIX identity;
        // Without this the main picture's zoom, rotation and pan would also apply to the small
        // copy.
        D3DXMatrixIdentity(&identity);
        g_graphics->SetTransform2D(identity);
        if (g_currentImage) g_graphics->DrawTexture(g_currentImage, 0, 0, float(tw), float(th), 0xFFFFFFFF);
        g_graphics->device->EndScene();
        g_navigatorWindow->SetOverlayTexture(target);
        drawn = true;
      }
    }
    // Reached when any step failed; the target was then not handed to the window, so nothing else
    // would delete it.
    if (!drawn) g_textureManager->DeleteTexture(target);
    g_graphics->SetRenderTarget(nullptr);
  }
  SetArrowCursor();
}

// Decides from the mouse position whether the navigator shows: it stays while the pointer is on or
// near it, follows the pointer along a zone of the image panel, and fades out elsewhere or when
// the whole picture is in view.
void UpdateNavigatorVisibility() {
  if (g_imageRotation != 0) return;
  const int zw = ZoomedWidth(), zh = ZoomedHeight();
  if (zh <= g_clientHeight - kPanelsHeight && zw <= g_clientWidth) {
    FadeOutNavigator();
    return;
  }
  // Near the navigator it keeps its place instead of following the pointer, so the user can reach
  // into it.
  if (g_navigatorShown && g_navigatorWindow) {
    const RECT n = g_navigatorWindow->rect;
    const RECT around{n.left - 10, n.top - 10, n.right, n.bottom + 6};
    if (IsPointInRect(around, g_mouseX, g_mouseY)) {
      PlaceNavigatorFrame();
      return;
    }
  }
  cUiWindow* first = g_imagePanel ? g_imagePanel->FindAnyChild(772) : nullptr;
  cUiWindow* last = g_imagePanel ? g_imagePanel->FindAnyChild(777) : nullptr;
  if (!first || !last || !g_navigatorWindow) {
    g_navigatorShown = false;
    return;
  }
  const RECT panel = g_imagePanel->rect;
  // The children's rectangles are relative to the panel, hence the added panel corner.
  const RECT zone{first->rect.left + panel.left, first->rect.top + panel.top - 10, last->rect.right + panel.left,
                  last->rect.bottom + panel.top + 10};
  if (!IsPointInRect(zone, g_mouseX, g_mouseY)) {
    FadeOutNavigator();
    return;
  }
  // The bottom edge lies 5 pixels inside the zone, so the pointer can move up without crossing a
  // gap. With the first child's top at 700 the zone starts at 690, the navigator ends at 695 and
  // its holding area reaches 701.
  const int bottom = zone.top + 5, left = g_mouseX - 10;
  const RECT place{left, bottom - RectH(g_navigatorRect), left + RectW(g_navigatorRect), bottom};
  g_navigatorWindow->SetRect(&place);
  // Only the first appearance starts the fade; following the pointer afterwards leaves its clock
  // alone.
  if (!g_navigatorShown) {
    g_navigatorFading = true;
    g_navigatorFadeStart = PlatformClock();
    g_navigatorShown = true;
  }
  PlaceNavigatorFrame();
}

// Maps the part of the zoomed picture that is in view onto the small picture. Uses the navigator
// window's rectangle, so it must run after that window has been moved.
void PlaceNavigatorFrame() {
  if (!g_navigatorShown || !g_navigatorWindow || !g_navigatorFrame) return;
  const RECT n = g_navigatorWindow->rect;
  const int nw = RectW(g_navigatorRect) - 12, nh = RectH(g_navigatorRect) - 12;
  const int zw = ZoomedWidth(), zh = ZoomedHeight();
  const long now = PlatformClock();
  RECT frame{};
  const int W = g_clientWidth;
  // A zoomed size of 0 has no part in view to frame (a client shorter than the panels).
  if (W < zw && zw > 0) {
    float pan = g_panX;
    if (g_panAnimating && !InterpolatedPan(0, now, &pan)) {
      g_navigatorFrame->SetColor(kNavigatorFrameColour, true);
      g_panAnimating = false;
    }
    const float s = float(nw) / float(zw);
    // Left edge of the visible part, scaled down. Small picture 100, zoomed width 1600, client
    // 800, pan 80: the scale is 0.0625, (800 - 400 - 80) * 0.0625 = 20, and the frame runs from 21
    // to 72 within the window.
    const int o = int((float(zw) / 2 - float(W) / 2 - pan) * s);
    frame.left = n.left + o + 1;
    frame.right = n.left + o + int(float(W) * s) + 2;
  } else {
    frame.left = n.left + 1;
    frame.right = n.right - 11;
  }
  const int V = g_clientHeight - kPanelsHeight;
  if (V < zh && zh > 0) {
    float pan = g_panY;
    // Ends the animation when the picture overflows only vertically and the horizontal branch did
    // not run.
    if (g_panAnimating && !InterpolatedPan(1, now, &pan)) g_panAnimating = false;
    const float s = float(nh) / float(zh);
    const int o = int((float(zh) / 2 - float(V) / 2 - pan) * s);
    frame.top = n.top + o + 1;
    frame.bottom = frame.top + int(float(V) * s) + 1;
  } else {
    frame.top = n.top + 1;
    frame.bottom = n.bottom - 11;
  }
  g_navigatorFrame->SetRect(&frame);
}

void DrawNavigator() {
  if (!g_navigatorWindow || !g_navigatorFrame || !g_graphics) return;
  cTexture* picture = g_navigatorWindow->GetTexture(g_navigatorWindow->overlay);
  if (!picture) return;
  const long e = ClockElapsed(PlatformClock(), g_navigatorFadeStart);
  if (g_navigatorFading && e < g_navigatorFadeDuration) {
    // Rises from 0 to 255 over the fade; halfway it is 127.
    const uint8_t a = uint8_t(int(float(e) / float(g_navigatorFadeDuration) * 255.0f));
    const D3DCOLOR alpha = D3DCOLOR(a) << 24;
    // The skins follow the picture's alpha only up to that of their steady colours, 0xCC (204) and
    // 0xC0 (192), so there is no jump when the fade ends.
    g_navigatorWindow->SetColor(a < 205 ? alpha | 0xFFFFFF : kNavigatorColour, true);
    g_navigatorFrame->SetColor(a <= 192 ? alpha | 0xFFFFFF : kNavigatorFrameColour, true);
    DrawNavigatorLayers(picture, alpha | 0xA0A0A0, alpha | 0xFFFFFF);
    return;
  }
  if (g_navigatorFading) {
    g_navigatorFading = false;
    g_navigatorWindow->SetColor(kNavigatorColour, true);
    g_navigatorFrame->SetColor(kNavigatorFrameColour, true);
  }
  DrawNavigatorLayers(picture, 0xFFA0A0A0, 0xFFFFFFFF);
}

void DrawNavigatorFadeOut() {
  if (!g_navigatorWindow || !g_navigatorFrame || !g_graphics) return;
  cTexture* picture = g_navigatorWindow->GetTexture(g_navigatorWindow->overlay);
  if (!picture) return;
  const long e = ClockElapsed(PlatformClock(), g_navigatorFadeStart);
  // Once the time is over nothing is drawn; the steady colours are put back for the next
  // appearance.
  if (e >= g_navigatorFadeDuration) {
    g_navigatorFading = false;
    g_navigatorWindow->SetColor(kNavigatorColour, true);
    g_navigatorFrame->SetColor(kNavigatorFrameColour, true);
    return;
  }
  const uint8_t b = uint8_t(int(255.0f - float(e) / float(g_navigatorFadeDuration) * 255.0f));
  const D3DCOLOR alpha = D3DCOLOR(b) << 24;
  // The reverse of the fade-in: the skins hold their steady alpha until the picture's falls to it.
  // After an eighth of the time b is 223 and both are still steady; after a quarter it is 191 and
  // both follow it.
  g_navigatorWindow->SetColor(b > 204 ? kNavigatorColour : alpha | 0xFFFFFF, true);
  g_navigatorFrame->SetColor(b > 192 ? kNavigatorFrameColour : alpha | 0xFFFFFF, true);
  DrawNavigatorLayers(picture, alpha | 0xA0A0A0, alpha | 0xFFFFFF);
}

// Fills the texts from the front and returns how many are valid: 3, or 2 for a picture in the 3D
// view, which has no zoom text, or 0 without a document.
int FormatViewerStatus(char texts[3][64]) {
  int count = 0;
  if (g_documentKind == kDocImage) {
    std::snprintf(texts[count++], 64, "尺寸: %d x %d", g_imageWidth, g_imageHeight);
    std::snprintf(texts[count++], 64, "大小: %0.2f KB", double(g_imageFileSizeKb));
    if (g_viewMode != kView3D) std::snprintf(texts[count++], 64, "缩放: %d%%", int(g_zoomPercent));
  } else if (g_documentKind != kDocNone) {
    std::snprintf(texts[count++], 64, "顶点: %d", g_modelVertexCount);
    std::snprintf(texts[count++], 64, "三角形: %d", g_modelTriangleCount);
    std::snprintf(texts[count++], 64, "帧率: %d", CountFramesPerSecond());
  }
  return count;
}

void DrawViewerStatus() {
  char texts[3][64];
  const int count = FormatViewerStatus(texts);
  if (!g_font12 || count == 0) return;
  const RECT c = g_currentClientRect;
  RECT box{c.left + 20, c.top + 5, c.left + 140, c.top + 29};
  if (g_graphics) g_graphics->BeginSprite();
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // The image's zoom box follows the panel scale.
      const int width = (i == 2 && g_documentKind == kDocImage) ? int(120 * g_uiScale) : 120;
      // Each box starts 10 pixels after the one before: 20 to 140, then 150 to 270, from the
      // client's left edge.
      box = RECT{box.right + 10, box.top, box.right + 10 + width, box.bottom};
    }
    g_font12->DrawTextInRect(box, texts[i], DT_LEFT | DT_VCENTER | DT_SINGLELINE, 0xFF000000);
  }
  if (g_graphics) g_graphics->EndSprite();
}

// Picks the part of the picture that the scroll positions bring into view and the client area it
// goes to, both the same size so that pixels are not stretched.
void PlaceViewerScrollBars() {
  if (!g_imageViewWindow) return;
  const RECT c = g_clientRect;
  const int W = RectW(c), H = RectH(c);
  const int w = g_imageWidth, h = g_imageHeight;
  const int vp = g_viewerVScroll ? g_viewerVScroll->position : 0;
  const int hp = g_viewerHScroll ? g_viewerHScroll->position : 0;
  RECT destination{}, source{};
  if (W < w + kScrollBar && H < h + kScrollBar) {
    destination = c;
    source = RECT{hp, vp, hp + W, vp + H};
    // Past the picture's end both rectangles shrink alike. Client height 800, picture 1000,
    // position 214: the source would end at 1014, so 14 rows are cut from each.
    if (source.bottom > h) {
      destination.bottom -= source.bottom - h;
      source.bottom = h;
    }
    if (source.right > w) {
      destination.right -= source.right - w;
      source.right = w;
    }
  } else if (W < w + kScrollBar) {
    // Centres the picture in the height that the horizontal bar leaves: client 600, picture 400
    // gives (600 - 400 - 14) / 2 = 93.
    const int top = c.top + (H - h - kScrollBar) / 2;
    destination = RECT{c.left, top, c.right, top + h};
    source = RECT{hp, 0, hp + W, h};
  } else if (H < h + kScrollBar) {
    const int left = c.left + (W - w - kScrollBar) / 2;
    destination = RECT{left, c.top, left + w, c.bottom};
    source = RECT{0, vp, w, vp + H};
  } else {
    // The picture fits with room for a bar, so the rectangle that ComputeImageLayout gave the
    // window stays.
    return;
  }
  g_imageViewWindow->SetRect(&destination);
  g_imageViewWindow->SetOverlayRect(&source);
}
