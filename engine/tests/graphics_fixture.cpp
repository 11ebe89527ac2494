// The graphics test window, device, clock, read-back and image files.
#include "engine/tests/graphics_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/math3d.h"

#include "platform/d3dx9.h"
#include "platform/win32.h"

namespace {

// Opens a popup window with a Direct3D 9 device for each graphics test and takes both down again,
// with the free functions doing the work and the GraphicsTest methods adding a frozen clock and
// ownership of textures. The device and texture manager live in the application's globals, so
// engine code under test finds them where it normally would. Pixels come back as rows without
// padding, from the back buffer or from a texture. Textures must be deleted before the device,
// which teardown ensures by its order.
constexpr char kClassName[] = "ZelmoraGraphicsTest";

// Appends rows without their padding. The pitch is in bytes and can exceed the width: with 3
// pixels and a pitch of 16, 12 bytes are copied and 4 skipped per row.
void CopyRows(const void* bits, int pitch, UINT width, UINT height, std::vector<uint32_t>* out) {
  for (UINT y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) + size_t(y) * pitch);
    out->insert(out->end(), row, row + width);
  }
}

}  // namespace

namespace graphics_test {

// ASSERT macros need a void function, so the window comes back through a pointer and callers must
// check for a fatal failure themselves.
void OpenDeviceWindow(const char* className, const char* title, int width, int height, HWND* window, WNDPROC proc,
                      UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = PlatformInstance();
  wc.lpszClassName = className;
  ASSERT_NE(RegisterClassExA(&wc), 0);
  *window = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                            PlatformInstance(), nullptr);
  ASSERT_NE(*window, nullptr);
  g_graphics = new cGraphics;
  g_textureManager = new cTextureManager;
  ASSERT_TRUE(g_graphics->CreateDevice(*window, 0, 0, g_textureManager));
}

// Undoes the opening in reverse and copes with one that stopped halfway, where the window may
// still be null. The window goes before its class, because a class with a live window cannot be
// unregistered.
void CloseDeviceWindow(const char* className, HWND* window) {
  delete g_textureManager;
  g_textureManager = nullptr;
  delete g_graphics;
  g_graphics = nullptr;
  if (*window) DestroyWindow(*window);
  *window = nullptr;
  UnregisterClassA(className, PlatformInstance());
}

std::vector<uint32_t> BackBuffer() {
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  EXPECT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &w, &h));
  return pixels;
}

// The caller owns the result. The pixels are row by row and must number at least width x height;
// the managed pool lets the texture be locked directly.
cTexture* MakeTexture(cGraphics* graphics, UINT width, UINT height, const std::vector<uint32_t>& pixels) {
  cTexture* texture = new cTexture;
  EXPECT_EQ(graphics->device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &texture->deviceTexture, nullptr),
            D3D_OK);
  texture->graphics = graphics;
  texture->width = width;
  texture->height = height;
  texture->format = D3DFMT_A8R8G8B8;
  void* bits = nullptr;
  int pitch = 0;
  if (texture->Lock(0, &bits, &pitch)) {
    for (UINT y = 0; y < height; ++y) {
      // Copied one row at a time because the locked rows lie pitch bytes apart, while the source
      // rows are packed.
      std::copy_n(pixels.begin() + long(y) * width, width,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + size_t(y) * pitch));
    }
    texture->Unlock();
  }
  return texture;
}

// Returns an empty vector when the texture is null, has no device texture or cannot be read.
std::vector<uint32_t> TexturePixels(cTexture* texture) {
  std::vector<uint32_t> out;
  D3DSURFACE_DESC desc{};
  if (!texture || !texture->deviceTexture || FAILED(texture->deviceTexture->GetLevelDesc(0, &desc))) return out;
  if (desc.Pool != D3DPOOL_DEFAULT) {
    void* bits = nullptr;
    int pitch = 0;
    if (!texture->Lock(D3DLOCK_READONLY, &bits, &pitch)) return out;
    CopyRows(bits, pitch, desc.Width, desc.Height, &out);
    texture->Unlock();
    return out;
  }
  IDirect3DSurface9* source = nullptr;
  texture->deviceTexture->GetSurfaceLevel(0, &source);
  IDirect3DSurface9* copy = nullptr;
  // Default-pool textures are read through a system-memory surface. GetRenderTargetData needs the
  // same size and format and a render target as source; otherwise it fails and the result stays
  // empty.
  g_graphics->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr);
  if (copy && SUCCEEDED(g_graphics->device->GetRenderTargetData(source, copy))) {
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      CopyRows(locked.pBits, locked.Pitch, desc.Width, desc.Height, &out);
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  // GetSurfaceLevel added a reference, which would keep the texture alive if it were not released.
  if (source) source->Release();
  return out;
}

}  // namespace graphics_test

void GraphicsTest::SetUp() {
  PlatformUseFakeTime(true, 100000);
  // A fatal failure in the helper only returns from the helper; this macro makes SetUp stop too,
  // before the globals are taken over.
  ASSERT_NO_FATAL_FAILURE(graphics_test::OpenDeviceWindow(kClassName, "graphics", kWidth, kHeight, &window_));
  graphics_ = g_graphics;
  manager_ = g_textureManager;
}

// The textures go first, while the device still exists. The test switches below are global, so
// they are reset for the next test whether or not this one changed them.
void GraphicsTest::TearDown() {
  for (cTexture* t : made_) delete t;
  made_.clear();
  manager_ = nullptr;
  graphics_ = nullptr;
  graphics_test::CloseDeviceWindow(kClassName, &window_);
  D3D9TestEnableCallLog(false);
  D3D9TestSetStrictReset(false);
  D3D9TestRefuseTextureFormats(D3DFMT_UNKNOWN);
  PlatformUseFakeTime(false);
}

// Loses the device in the middle of a frame, expects EndFrame to notice it and the next BeginFrame
// to bring the device back. On success no frame is open, so the caller can begin its own.
bool GraphicsTest::LoseAndRecover() {
  if (!graphics_->BeginFrame(0) || !D3D9TestLoseDevice(graphics_->device)) return false;
  graphics_->EndFrame();
  if (!graphics_->deviceLost || !graphics_->BeginFrame(0)) return false;
  graphics_->EndFrame();
  return true;
}

// The camera stands at z = -distance looking along +z, and the light shines the same way, so
// surfaces facing the viewer are lit. Distance must lie between the clip planes at 0.1 and 100 for
// the origin to be visible.
void GraphicsTest::LookAtOriginUnderWhiteLight(float distance) {
  IDirect3DDevice9* device = graphics_->device;
  const sMatrix view = BuildLookAtMatrix({0, 0, -distance}, {0, 0, 0}, {0, 1, 0});
  const sMatrix projection = BuildPerspectiveMatrix(float(M_PI) / 3, float(kWidth) / kHeight, 0.1f, 100.0f);
  D3DMATRIX d3dView, d3dProjection;
  std::memcpy(&d3dView, &view, sizeof view);
  std::memcpy(&d3dProjection, &projection, sizeof projection);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetTransform(D3DTS_VIEW, &d3dView);
  device->SetTransform(D3DTS_PROJECTION, &d3dProjection);
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

std::vector<uint32_t> GraphicsTest::Pixels() { return graphics_test::BackBuffer(); }

uint32_t GraphicsTest::Pixel(int x, int y) {
  const std::vector<uint32_t> p = Pixels();
  // Row times width plus column, so an x of kWidth or more lands in a later row; only positions
  // past the end of the buffer give the marker value.
  const size_t at = size_t(y) * kWidth + size_t(x);
  return at < p.size() ? p[at] : 0xDEADBEEF;
}

std::vector<uint32_t> GraphicsTest::TexturePixels(cTexture* texture) { return graphics_test::TexturePixels(texture); }

// The fixture keeps ownership and deletes the texture in TearDown, so tests must not delete it.
cTexture* GraphicsTest::MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels) {
  made_.push_back(graphics_test::MakeTexture(graphics_, width, height, pixels));
  return made_.back();
}

// A failed save is recorded as a test failure, but the path is returned all the same.
std::string GraphicsTest::SaveImage(const std::string& name, UINT width, UINT height,
                                    const std::vector<uint32_t>& pixels, D3DXIMAGE_FILEFORMAT format) {
  cTexture* texture = MakeTexture(width, height, pixels);
  const std::string path = PathOf(name);
  EXPECT_EQ(D3DXSaveTextureToFileA(path.c_str(), format, texture->deviceTexture, nullptr), D3D_OK) << name;
  return path;
}

int CountCalls(const std::string& prefix) {
  int count = 0;
  for (const std::string& call : D3D9TestCallLog()) {
    // Matches the start of the logged text only, so a short prefix counts every call that begins
    // with it, and an empty one counts them all.
    if (call.compare(0, prefix.size(), prefix) == 0) ++count;
  }
  return count;
}
