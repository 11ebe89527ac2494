// Screen-space drawing of the graphics device: textured quads, lines, filled rows, circle points, the 2-D
// transform, the shared sprite batch, point-sprite states and rendering into textures.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/graphics.h"
#include "engine/texture.h"

namespace {

// Draws in screen pixels with pre-transformed vertices, which bypass the device's matrices; a 2-D
// transform is therefore applied on the CPU just before drawing. The texture calls fill the shared
// quad through PlaceQuad and hand it to DrawQuad, while lines and circle points go through
// DrawColorVertices. Sprite batches are counted so that nested users share one Begin and End, and
// DrawQuad flushes an open batch to keep the drawing order. SetRenderTarget swaps the back buffer
// for a texture and keeps targetWidth and targetHeight in step. FloatBits passes float render
// states through the DWORD parameter as raw bits.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The comparison is exact: a matrix off by a rounding error counts as a transform, which costs
// time but draws correctly.
bool IsIdentity(const D3DXMATRIX& m) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (m.m[row][column] != (row == column ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

constexpr int kCircleBatch = 500;

}  // namespace

void cGraphics::SetTransform2D(const D3DXMATRIX& matrix) {
  transform2D = matrix;
  // An identity matrix turns the per-vertex work off, so passing one is the way to end a
  // transform.
  transform2DOn = !IsIdentity(matrix);
}

void cGraphics::DrawQuad(cTexture* texture, D3DCOLOR colour) {
  // What the open batch holds so far must land below the quad.
  if (spriteNesting > 0 && sprite) sprite->Flush();
  // Changes the shared quad in place, so PlaceQuad must fill it afresh before each DrawQuad or the
  // transform would be applied twice.
  if (transform2DOn) {
    for (sTexturedVertex& v : quad) {
      D3DXVECTOR2 in(v.x, v.y);
      D3DXVECTOR2 out;
      D3DXVec2TransformCoord(&out, &in, &transform2D);
      v.x = out.x;
      v.y = out.y;
    }
  }
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // With a fully opaque colour the texture's alpha is used alone. Otherwise the two are
  // multiplied: 0x80FFFFFF has alpha 0x80, so an opaque texel is drawn at about half strength.
  if ((colour >> 24) == 0xFF) {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  } else {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }
  // Ends the texture cascade after stage 0, whatever was set on stage 1 before.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Replaces the addressing SetTexture may have chosen; coordinates outside 0 to 1 repeat the
  // texture.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTexture(0, texture->deviceTexture);
  device->SetFVF(kTexturedVertexFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex));
}

void cGraphics::DrawTexture(cTexture* texture, float left, float top, float right, float bottom, D3DCOLOR colour) {
  if (!texture || !device) return;
  PlaceQuad(left, top, right, bottom, 0.0f, 0.0f, 1.0f, 1.0f, colour);
  DrawQuad(texture, colour);
}

void cGraphics::DrawTextureInRect(cTexture* texture, const RECT& rect, D3DCOLOR colour) {
  DrawTexture(texture, static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
              static_cast<float>(rect.bottom), colour);
}

void cGraphics::DrawTextureRegion(cTexture* texture, float left, float top, float right, float bottom,
                                  float sourceLeft, float sourceTop, float sourceRight, float sourceBottom,
                                  D3DCOLOR colour) {
  if (!texture || !device) return;
  // Guards the divisions that follow: a texture with no size draws nothing.
  if (static_cast<int>(texture->width) <= 0 || static_cast<int>(texture->height) <= 0) return;
  const float w = static_cast<float>(texture->width);
  const float h = static_cast<float>(texture->height);
  // Source edges are in texels and become fractions of the texture: 64 to 128 in a width of 256
  // gives u from 0.25 to 0.5.
  PlaceQuad(left, top, right, bottom, sourceLeft / w, sourceTop / h, sourceRight / w, sourceBottom / h, colour);
  DrawQuad(texture, colour);
}

void cGraphics::DrawTextureRegionInRect(cTexture* texture, const RECT& source, const RECT& destination,
                                        D3DCOLOR colour) {
  DrawTextureRegion(texture, static_cast<float>(destination.left), static_cast<float>(destination.top),
                    static_cast<float>(destination.right), static_cast<float>(destination.bottom),
                    static_cast<float>(source.left), static_cast<float>(source.top),
                    static_cast<float>(source.right), static_cast<float>(source.bottom), colour);
}

// Corners shifted by half a pixel so that texel centres land on pixel centres.
void cGraphics::PlaceQuad(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                          D3DCOLOR colour) {
  // A quad from 0 to 64 is placed from -0.5 to 63.5. The strip order below, bottom left, top left,
  // bottom right, top right, makes the first triangle clockwise on the screen, which
  // counter-clockwise culling keeps.
  const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
  quad[0] = sTexturedVertex{l, b, 0.0f, 1.0f, colour, u0, v1};
  quad[1] = sTexturedVertex{l, t, 0.0f, 1.0f, colour, u0, v0};
  quad[2] = sTexturedVertex{r, b, 0.0f, 1.0f, colour, u1, v1};
  quad[3] = sTexturedVertex{r, t, 0.0f, 1.0f, colour, u1, v0};
}

void cGraphics::DrawColorVertices(D3DPRIMITIVETYPE type, sColorVertex* vertices, UINT vertexCount,
                                  UINT primitiveCount) {
  // Overwrites the caller's positions, so an array must be filled again before it is drawn a
  // second time.
  if (transform2DOn) {
    for (UINT i = 0; i < vertexCount; ++i) {
      D3DXVECTOR2 in(vertices[i].x, vertices[i].y);
      D3DXVECTOR2 out;
      D3DXVec2TransformCoord(&out, &in, &transform2D);
      vertices[i].x = out.x;
      vertices[i].y = out.y;
    }
  }
  device->SetTexture(0, nullptr);
  device->SetFVF(kColorVertexFvf);
  device->DrawPrimitiveUP(type, primitiveCount, vertices, sizeof(sColorVertex));
}

// Takes two points for each line, not a connected path: three lines need six points. When the
// allocation fails, nothing is drawn.
void cGraphics::DrawLines(const POINT* points, int lineCount, D3DCOLOR colour) {
  if (!points || !device || lineCount <= 0) return;
  const UINT vertexCount = static_cast<UINT>(lineCount) * 2;
  sColorVertex* vertices = new (std::nothrow) sColorVertex[vertexCount];
  if (!vertices) return;
  for (UINT i = 0; i < vertexCount; ++i) {
    vertices[i] = sColorVertex{static_cast<float>(points[i].x), static_cast<float>(points[i].y), 0.0f, 1.0f, colour};
  }
  DrawColorVertices(D3DPT_LINELIST, vertices, vertexCount, static_cast<UINT>(lineCount));
  delete[] vertices;
}

void cGraphics::DrawRectOutline(int x1, int y1, int x2, int y2) {
  if (!device) return;
  const LONG left = std::min(x1, x2), right = std::max(x1, x2);
  const LONG top = std::min(y1, y2), bottom = std::max(y1, y2);
  // Each corner appears twice, as the end of one side and the start of the next, because DrawLines
  // does not join lines.
  const POINT points[8] = {{left, top},     {right, top},   {right, top},  {right, bottom},
                           {right, bottom}, {left, bottom}, {left, bottom}, {left, top}};
  DrawLines(points, 4, 0xC0C0C0C0);
}

void cGraphics::FillRectLines(int x1, int y1, int x2, int y2, D3DCOLOR colour) {
  if (!device) return;
  const LONG left = std::min(x1, x2), right = std::max(x1, x2);
  // Both end rows are included: y from 10 to 12 draws three rows. Each row is an allocation and a
  // draw call of its own, so the cost grows with the height.
  for (LONG y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    const POINT line[2] = {{left, y}, {right, y}};
    DrawLines(line, 1, colour);
  }
}

void cGraphics::DrawCirclePoints(int radius, int centreX, int centreY) {
  if (!device) return;
  sColorVertex points[kCircleBatch];
  // Sets z, rhw and colour once for the whole batch; emit and the transform change just x and y,
  // so these values survive from one batch to the next.
  for (sColorVertex& p : points) p = sColorVertex{0.0f, 0.0f, 0.0f, 1.0f, 0};
  device->SetTexture(0, nullptr);
  device->SetFVF(kColorVertexFvf);
  if (radius < 0) return;

  int count = 0;
  auto emit = [&](int x, int y) {
    points[count].x = static_cast<float>(x);
    points[count].y = static_cast<float>(y);
    // Drawing on a full batch keeps the index within the array for any radius; the remainder is
    // drawn after the loop.
    if (++count == kCircleBatch) {
      DrawColorVertices(D3DPT_POINTLIST, points, kCircleBatch, kCircleBatch);
      count = 0;
    }
  };
  // Walks a quarter circle from the top down to the axis and mirrors each point into the other
  // three quarters. The value d is (x+1)² + (y-1)² - radius², the error of the diagonal step,
  // which starts at 2 - 2 * radius. Radius 2 visits (0,2), (1,2), (2,1) and (2,0).
  int x = 0, y = radius, d = 2 - 2 * radius;
  while (y >= 0) {
    const int xr = centreX + x, xl = centreX - x, yb = centreY + y, yt = centreY - y;
    emit(xr, yb);
    emit(xl, yb);
    emit(xl, yt);
    emit(xr, yt);
    bool horizontal = false, vertical = false;
    // A negative d puts the diagonal point inside the circle, so the choice is between a
    // horizontal and a diagonal step; a positive d puts it outside, so between a vertical and a
    // diagonal one. Each test picks the nearer point, and zero goes diagonally.
    if (d < 0) {
      horizontal = 2 * (d + y) - 1 < 0;
    } else if (d > 0) {
      vertical = !(2 * (d - x) - 1 < 0);
    }
    if (horizontal) {
      ++x;
      d += 2 * x + 1;
    } else if (vertical) {
      --y;
      d += 1 - 2 * y;
    } else {
      ++x;
      --y;
      d += 2 * (x - y) + 2;
    }
  }
  if (count > 0) DrawColorVertices(D3DPT_POINTLIST, points, static_cast<UINT>(count), static_cast<UINT>(count));
}

bool cGraphics::BeginSprite() {
  if (!device || !sprite) return false;
  // Just the outermost call opens the batch. A failed Begin takes the count back, so it must not
  // be matched by an EndSprite; each successful call must.
  if (++spriteNesting == 1) {
    if (FAILED(sprite->Begin(0))) {
      --spriteNesting;
      return false;
    }
    // Reads lighting back from the device because the sprite sets render states of its own;
    // DisablePointSprites later restores from this flag.
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    lightingEnabled = lighting != 0;
  }
  return true;
}

bool cGraphics::EndSprite() {
  if (!device || !sprite) return false;
  // An EndSprite without an open batch does nothing and succeeds, so the count cannot go negative.
  if (spriteNesting <= 0) return true;
  if (--spriteNesting == 0) {
    const HRESULT hr = sprite->End();
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    lightingEnabled = lighting != 0;
    return SUCCEEDED(hr);
  }
  return true;
}

void cGraphics::SetPointSize(float size, float minimum, float maximum) {
  if (!device) return;
  // The device expects the float's bit pattern: 1.0f must arrive as 0x3F800000, whereas a plain
  // conversion would pass 1.
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(minimum));
  device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(maximum));
}

void cGraphics::SetPointSpriteParams(float size, float minimum, float maximum, float scaleA, float scaleB,
                                     float scaleC) {
  if (!device) return;
  SetPointSize(size, minimum, maximum);
  // The device uses these three factors while D3DRS_POINTSCALEENABLE is on; EnablePointSprites
  // turns that state off.
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(scaleA));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(scaleB));
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(scaleC));
}

void cGraphics::EnablePointSprites() {
  if (!device) return;
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  // Leaves lightingEnabled as it was, so that DisablePointSprites can put the earlier state back.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void cGraphics::DisablePointSprites() {
  if (!device) return;
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, lightingEnabled ? TRUE : FALSE);
}

bool cGraphics::SetRenderTarget(cTexture* texture) {
  if (!device) return false;
  if (!texture) {
    if (savedBackBuffer) {
      // The back buffer's size is read before anything changes, so a failure here leaves target
      // and recorded size as they were.
      D3DSURFACE_DESC desc{};
      if (FAILED(savedBackBuffer->GetDesc(&desc))) return false;
      if (FAILED(device->SetRenderTarget(0, savedBackBuffer))) return false;
      targetWidth = static_cast<int>(desc.Width);
      targetHeight = static_cast<int>(desc.Height);
      savedBackBuffer->Release();
      savedBackBuffer = nullptr;
    }
    // Released after the back buffer is bound again, so the texture's surface is no longer the
    // target when its reference goes.
    if (renderTargetSurface) {
      renderTargetSurface->Release();
      renderTargetSurface = nullptr;
    }
    return true;
  }
  // Fetched on the first switch alone; going from one texture to another keeps it. GetBackBuffer
  // adds a reference, which blocks a device reset until SetRenderTarget(nullptr) gives it up.
  if (!savedBackBuffer && FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &savedBackBuffer))) {
    savedBackBuffer = nullptr;
    return false;
  }
  if (!texture->deviceTexture) return false;
  IDirect3DSurface9* surface = nullptr;
  // GetSurfaceLevel adds a reference to the surface; it is kept in renderTargetSurface, or dropped
  // at once when binding fails.
  if (FAILED(texture->deviceTexture->GetSurfaceLevel(0, &surface)) || !surface) return false;
  if (FAILED(device->SetRenderTarget(0, surface))) {
    surface->Release();
    return false;
  }
  // The previous target surface goes only once the new one is bound, so a failed switch keeps it.
  if (renderTargetSurface) renderTargetSurface->Release();
  renderTargetSurface = surface;
  targetWidth = static_cast<int>(texture->width);
  targetHeight = static_cast<int>(texture->height);
  return true;
}
