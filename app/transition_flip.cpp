// The 3D flip of the image transitions and the frame captures that every effect starts from.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/document_globals.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transition_frames.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "engine/graphics.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32/time.h"

namespace {

// One vertex of the flip card: position and one texture coordinate.
struct sCardVertex {
  // Positions are in client pixels about the card's centre, as PlaceFront writes them.
  float x, y, z;
  float u, v;
};
// Twelve bytes of position, then eight of texture coordinates: the device reads the buffer by this
// layout, so a new field here needs a matching change of kCardFvf.
static_assert(sizeof(sCardVertex) == 20, "D3DFVF_XYZ | D3DFVF_TEX1");
constexpr DWORD kCardFvf = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr int kCardVertices = 12;

// Back faces: turned about x the image reads mirrored top to bottom, turned about y left to right.
constexpr float kBackAboutX[6][2] = {{1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {0, 0}};
constexpr float kBackAboutY[6][2] = {{0, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 1}};

// A non-null result leaves the buffer locked, and the caller must unlock it before the card is
// drawn. Null means there is nothing to write to.
sCardVertex* LockCard() {
  void* data = nullptr;
  if (!g_transitionRenderer || !g_transitionRenderer->vertexBuffer ||
      !g_transitionRenderer->LockVertexBuffer(&data) || !data) {
    return nullptr;
  }
  return static_cast<sCardVertex*>(data);
}

D3DMATRIX ToD3D(const D3DXMATRIX& m) { return m; }

void SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& m) {
  const D3DMATRIX d3d = ToD3D(m);
  g_graphics->device->SetTransform(state, &d3d);
}

// The axis counts by direction alone: (0.5, 0.5, 0) is brought to unit length as (0.707, 0.707,
// 0).
D3DXMATRIX AboutAxis(float x, float y, float z, float angle) {
  D3DXVECTOR3 axis(x, y, z);
  D3DXVec3Normalize(&axis, &axis);
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &axis, angle);
  return m;
}

// The card's world matrix at s (1 gives the final pose).
D3DXMATRIX FlipWorld(int variant, float s) {
  const float pi = float(M_PI);
  D3DXMATRIX turn;
  // Variants 0 to 3 make a half turn from the front face to the back one and pass edge-on at s =
  // 0.5. Variants 4 to 9 make a whole turn and go on to the scaling below. Variants 10 and 11
  // start edge-on at a quarter turn and swing to angle 0.
  switch (variant) {
    case 0: D3DXMatrixRotationX(&turn, pi * s); return turn;
    case 1: D3DXMatrixRotationX(&turn, -pi * s); return turn;
    case 2: D3DXMatrixRotationY(&turn, pi * s); return turn;
    case 3: D3DXMatrixRotationY(&turn, -pi * s); return turn;
    case 4: turn = AboutAxis(0.5f, 0.5f, 0.0f, -2.0f * pi * s); break;
    case 5: turn = AboutAxis(0.5f, 0.5f, 0.0f, 2.0f * pi * s); break;
    case 6: D3DXMatrixRotationX(&turn, 2.0f * pi * s); break;
    case 7: D3DXMatrixRotationX(&turn, -2.0f * pi * s); break;
    case 8: D3DXMatrixRotationY(&turn, 2.0f * pi * s); break;
    case 9: D3DXMatrixRotationY(&turn, -2.0f * pi * s); break;
    case 10: D3DXMatrixRotationY(&turn, (1.0f - s) * pi / 2.0f); return turn;
    case 11: D3DXMatrixRotationY(&turn, -(1.0f - s) * pi / 2.0f); return turn;
    default: D3DXMatrixIdentity(&turn); return turn;
  }
  // The card grows from nothing as it turns.
  D3DXMATRIX scale, world;
  // Vectors are rows, so the product turns first and scales second: the turned card shrinks along
  // the fixed x and y axes while its depth stays. At s = 1 the scale is the identity.
  D3DXMatrixScaling(&scale, s, s, 1.0f);
  D3DXMatrixMultiply(&world, &turn, &scale);
  return world;
}

// Variants 10 and 11 hinge the front face on one edge: x from -W to 0, or from 0 to W; back to the centred card
// with shift 0.
void PlaceFront(float shift) {
  // The turn is about x = 0, so the edge moved there becomes the hinge. With a client 1024 wide, a
  // shift of -512 moves the face from -512..512 to -1024..0. Depth and texture coordinates keep
  // their values.
  sCardVertex* card = LockCard();
  if (!card) return;
  const float w = float(g_clientWidth) / 2.0f, h = float(g_clientHeight) / 2.0f;
  const float xs[6] = {-w, -w, w, -w, w, w};
  const float ys[6] = {-h, h, h, -h, h, -h};
  for (int i = 0; i < 6; ++i) {
    card[i].x = xs[i] + shift;
    card[i].y = ys[i];
  }
  g_transitionRenderer->UnlockVertexBuffer();
}

// The front face is vertices 0 to 5 and the back face follows at 6, so (0, 2) draws the front, (6,
// 2) the back and (0, 4) both with one texture.
void DrawFace(cTexture* texture, UINT first, UINT triangles) {
  if (!texture) return;
  g_graphics->SetTexture(texture);
  g_transitionRenderer->DrawPrimitive(D3DPT_TRIANGLELIST, first, triangles);
}

}  // namespace

bool TransitionTargetAlive(cTexture** target, const char* name) {
  if (!*target) return false;
  // The stored pointer may outlive its texture, so it is compared with what the manager finds by
  // name and not followed until the two agree.
  cTexture* live = g_textureManager ? g_textureManager->GetTexture(g_textureManager->FindByName(name)) : nullptr;
  if (live != *target || !live->deviceTexture) {
    *target = nullptr;
    return false;
  }
  return true;
}

bool CaptureDocumentFrame(cTexture** target, const char* name) {
  if (!g_graphics || !g_graphics->device || g_graphics->deviceLost || !g_textureManager) return false;
  // A client of zero size, as when minimised, still asks for a target of at least 1 x 1.
  const UINT w = UINT(g_clientWidth > 0 ? g_clientWidth : 1), h = UINT(g_clientHeight > 0 ? g_clientHeight : 1);
  // After a resize the old target no longer fits; it is deleted here and made again below at the
  // new size. A target that is not alive has already been cleared by the check and is made again
  // too.
  if (TransitionTargetAlive(target, name) && ((*target)->width != w || (*target)->height != h)) {
    g_textureManager->DeleteTexture((*target)->handle);
    *target = nullptr;
  }
  if (!*target) *target = g_textureManager->GetTexture(g_textureManager->CreateRenderTarget(name, w, h));
  if (!*target) return false;
  if (!g_graphics->SetRenderTarget(*target)) {
    g_graphics->SetRenderTarget(nullptr);
    return false;
  }
  // The scene is closed on the device itself and not through EndFrame, since this picture goes
  // into the texture and is not for presenting.
  if (g_graphics->BeginFrame(g_backColour)) {
    ApplyHeadLight(g_viewerCamera);
    SetImageTransform();
    if (g_contentDraw) g_contentDraw();
    g_graphics->device->EndScene();
  }
  // Null puts the normal target back; later drawing would otherwise land in the capture.
  g_graphics->SetRenderTarget(nullptr);
  return true;
}

// Fills vertices 6 to 11. Variants 0 and 1 take the table for a turn about x, the others the one
// for y. The coordinates stay in the buffer until the next flip is prepared.
void WriteFlipBackFace(int variant) {
  sCardVertex* card = LockCard();
  if (!card) return;
  const float(*back)[2] = variant <= 1 ? kBackAboutX : kBackAboutY;
  for (int i = 0; i < 6; ++i) {
    card[6 + i].u = back[i][0];
    card[6 + i].v = back[i][1];
  }
  g_transitionRenderer->UnlockVertexBuffer();
}

void TransitionFlip3D() {
  if (!g_transitionRunning) return;
  const int variant = g_transitionSubKind;
  const int duration = g_transitionDuration > 0 ? g_transitionDuration : 1;
  int t = int(PlatformClock() - g_transitionStart);
  if (t < 0) t = 0;
  const bool last = t >= duration;
  // In variants 0 to 3 the old frame is on the front and the new one on the back; the others show
  // the new image alone and can do without the old frame.
  const bool oldShown = variant <= 3;
  // Without its frames (a device loss took them) the flip ends and the image shows plainly.
  const bool newAlive = TransitionTargetAlive(&g_transitionTo, kNewFrameTarget);
  const bool oldAlive = TransitionTargetAlive(&g_transitionFrom, kOldFrameTarget);
  if (!g_graphics || !g_graphics->device || !g_transitionRenderer || !g_transitionRenderer->vertexBuffer ||
      !newAlive || (oldShown && !oldAlive)) {
    EndTransition();
    return;
  }
  // The last step is held at exactly 1: at 1016 ms of 1000 the plain quotient would turn the card
  // past its final pose.
  const float s = last ? 1.0f : float(t) / float(duration);
  IDirect3DDevice9* device = g_graphics->device;
  const float w = float(g_clientWidth), h = float(g_clientHeight > 0 ? g_clientHeight : 1);

  // The card's vertices carry no normals, so lighting has nothing to work with.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The starting value serves if the state cannot be read. Culling hides the face turned away from
  // the viewer, which is what swaps the old image for the new halfway through the turn.
  DWORD cull = D3DCULL_CCW;
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  g_graphics->SetPerspective(float(M_PI) / 4.0f, w / h, 1.0f, g_cubeBaseDistance * 100.0f);
  D3DXMATRIX view;
  const sMatrix& cameraView = g_backdropCamera->UpdateViewMatrix();
  // A plain byte copy: sMatrix must keep the size and element order of D3DXMATRIX.
  std::memcpy(&view, &cameraView, sizeof view);
  SetTransform(D3DTS_WORLD, FlipWorld(variant, s));
  device->SetStreamSource(0, g_transitionRenderer->vertexBuffer, 0, sizeof(sCardVertex));
  device->SetFVF(kCardFvf);
  // Colour and alpha come straight from the texture, as the vertices have no colour of their own.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);

  if (oldShown) {
    SetTransform(D3DTS_VIEW, view);
    // Both faces are submitted at every step and culling leaves the visible one.
    DrawFace(g_transitionFrom, 0, 2);
    DrawFace(g_transitionTo, 6, 2);
  } else if (variant <= 9) {
    SetTransform(D3DTS_VIEW, view);
    DrawFace(g_transitionTo, 0, 4);
  } else {
    // For variant 10 at width 1024 the face lies from -1024 to 0 and the view moves it by +512, so
    // it ends at -512..512 with its hinge on the right edge. Variant 11 mirrors this. The shift is
    // multiplied after the view, so it acts in camera space.
    const float side = variant == 10 ? 1.0f : -1.0f;
    PlaceFront(-side * w / 2.0f);
    D3DXMATRIX shift, shifted;
    D3DXMatrixTranslation(&shift, side * w / 2.0f, 0.0f, 0.0f);
    D3DXMatrixMultiply(&shifted, &view, &shift);
    SetTransform(D3DTS_VIEW, shifted);
    DrawFace(g_transitionTo, 0, 2);
    // The buffer is shared by all variants, so the centred card must be back before the next flip.
    PlaceFront(0.0f);
  }

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // World, culling, lighting and projection are handed back for the document's own drawing; the
  // stream, vertex format and stage states stay as set here.
  SetTransform(D3DTS_WORLD, identity);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  const float aspect = float(g_currentClientRect.right - g_currentClientRect.left) /
                       float(std::max(1L, long(g_currentClientRect.bottom - g_currentClientRect.top)));
  g_graphics->SetPerspective(float(M_PI) / 4.0f, aspect, 1.0f, g_documentSize * 100.0f);
  // Ended after drawing, so the final pose is still shown once.
  if (last) EndTransition();
}
