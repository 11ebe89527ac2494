// A hidden SDL window with a device on it, and pixel read-back, for the device tests.
#include "platform/d3d9/tests/device_fixture.h"

#include <cmath>
#include <cstdlib>

#include "platform/d3d9/tests/hidden_device.h"
#include "platform/win32/hwnd.h"

// Builds a 64 x 48 hidden window, the Direct3D object and a device for each test, and opens a
// scene so that a test can draw at once. TearDown undoes this in the opposite order and expects
// the last references to be gone. The pixel helpers read the back buffer through the test hook or
// a surface through its lock. The quad helpers set the vertex format and draw from memory, leaving
// that format set on the device.
void DeviceTest::SetUp() {
  // Initialised once per process; a failure is remembered and fails each later test here as well.
  static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  ASSERT_TRUE(video) << SDL_GetError();
  window_ = SDL_CreateWindow("d3d9 test", 0, 0, int(kWidth), int(kHeight), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window_, nullptr) << SDL_GetError();
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
  params_ = HiddenDeviceParams(kWidth, kHeight);
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, HwndFromSdlWindow(window_), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &params_, &device_),
            D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

void DeviceTest::TearDown() {
  // GoogleTest runs TearDown even after a fatal failure in SetUp, and a test may release the
  // device itself and null the pointer.
  if (device_) {
    device_->EndScene();
    EXPECT_EQ(device_->Release(), 0u);
  }
  if (d3d_) {
    EXPECT_EQ(d3d_->Release(), 0u);
  }
  if (window_) SDL_DestroyWindow(window_);
  // The video subsystem stays up for the whole run: quitting it unloads the GL driver, whose own allocations
  // would then be reported without names.
  D3D9TestSetStrictReset(false);
  // These two switches outlive the device, so left on they would reach the next test; a test that
  // sets another one must restore it itself.
  D3D9TestEnableCallLog(false);
}

std::vector<uint32_t> DeviceTest::Pixels() {
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  EXPECT_TRUE(D3D9TestReadBackBuffer(device_, &pixels, &w, &h));
  return pixels;
}

uint32_t DeviceTest::Pixel(UINT x, UINT y) {
  std::vector<uint32_t> p = Pixels();
  UINT w = params_.BackBufferWidth;
  // Outside the data, or after a failed read, the result is 0xdeadbeef instead of an out-of-range
  // access.
  return y * w + x < p.size() ? p[y * w + x] : 0xdeadbeef;
}

std::vector<uint32_t> DeviceTest::SurfacePixels(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked;
  std::vector<uint32_t> out;
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
  for (UINT y = 0; y < desc.Height; ++y) {
    // Rows lie Pitch bytes apart, which may be more than Width * 4, so the step is taken in bytes
    // before the cast.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
    out.insert(out.end(), row, row + desc.Width);
  }
  EXPECT_EQ(surface->UnlockRect(), D3D_OK);
  return out;
}

// The caller owns the returned reference. `pixels` must hold width * height words, and the format
// must take four bytes per pixel.
IDirect3DTexture9* DeviceTest::MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels,
                                           D3DFORMAT format) {
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  if (!t) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * width], width * 4);
  EXPECT_EQ(t->UnlockRect(0), D3D_OK);
  return t;
}

// Direct3D 9 has pixel centres at whole coordinates, so x from 0 to 8 becomes -0.5 to 7.5 and
// covers pixels 0 to 7.
void DeviceTest::DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z) {
  // Bottom-left, top-left, bottom-right, top-right, as the engine's quads.
  TexturedVertex v[4] = {{x1 - 0.5f, y2 - 0.5f, z, 1, colour, 0, 1},
                         {x1 - 0.5f, y1 - 0.5f, z, 1, colour, 0, 0},
                         {x2 - 0.5f, y2 - 0.5f, z, 1, colour, 1, 1},
                         {x2 - 0.5f, y1 - 0.5f, z, 1, colour, 1, 0}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
}

void DeviceTest::DrawColouredQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z) {
  ColouredVertex v[4] = {{x1 - 0.5f, y2 - 0.5f, z, 1, colour},
                         {x1 - 0.5f, y1 - 0.5f, z, 1, colour},
                         {x2 - 0.5f, y2 - 0.5f, z, 1, colour},
                         {x2 - 0.5f, y1 - 0.5f, z, 1, colour}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColouredVertex)), D3D_OK);
}

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// Depth runs from 0 at zn to 1 at zf: with 1 and 3, _33 is 1.5 and _43 is -1.5, so z = 3 gives
// (4.5 - 1.5) / 3 = 1.
D3DMATRIX PerspectiveLH(float fovy, float aspect, float zn, float zf) {
  D3DMATRIX m{};
  float ys = 1.0f / std::tan(fovy / 2), xs = ys / aspect;
  m._11 = xs;
  m._22 = ys;
  m._33 = zf / (zf - zn);
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}
