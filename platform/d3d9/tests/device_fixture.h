// A hidden SDL window with a device on it, and pixel read-back, for the device tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9/test_hooks.h"

struct TexturedVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

struct ColouredVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR colour;
};

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 48;

  void SetUp() override;
  void TearDown() override;

  // The back buffer, top row first.
  std::vector<uint32_t> Pixels();
  uint32_t Pixel(UINT x, UINT y);
  // Pixels of a surface read through LockRect.
  std::vector<uint32_t> SurfacePixels(IDirect3DSurface9* surface);

  // A MANAGED A8R8G8B8 texture filled from `pixels` (row by row).
  IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8);
  // A pre-transformed quad over [x1, x2) x [y1, y2) with the −0.5 shift of the engine, UV 0..1.
  void DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.0f);
  void DrawColouredQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.0f);

  SDL_Window* window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
};

// A float render state's DWORD.
inline DWORD F(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}
// A left-handed perspective projection, as D3DXMatrixPerspectiveFovLH makes it.
D3DMATRIX PerspectiveLH(float fovy, float aspect, float zn, float zf);

inline int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xff); }
// Each channel within `tolerance`.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance);
