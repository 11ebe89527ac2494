// The graphics test window, device, clock, read-back and image files.
#include "engine/tests/graphics_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/math3d.h"

#include "platform/d3dx9.h"
#include "platform/win32.h"

namespace {

constexpr char kClassName[] = "ZelmoraGraphicsTest";

}  // namespace

void GraphicsTest::SetUp() {
  PlatformUseFakeTime(true, 100000);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = PlatformInstance();
  wc.lpszClassName = kClassName;
  ASSERT_NE(RegisterClassExA(&wc), 0);
  window_ = CreateWindowExA(0, kClassName, "graphics", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                            PlatformInstance(), nullptr);
  ASSERT_NE(window_, nullptr);
  graphics_ = new cGraphics;
  g_graphics = graphics_;
  manager_ = new cTextureManager;
  g_textureManager = manager_;
  ASSERT_TRUE(graphics_->CreateDevice(window_, 0, 0, manager_));
}

void GraphicsTest::TearDown() {
  for (cTexture* t : made_) delete t;
  made_.clear();
  delete manager_;
  g_textureManager = nullptr;
  delete graphics_;
  g_graphics = nullptr;
  if (window_) DestroyWindow(window_);
  UnregisterClassA(kClassName, PlatformInstance());
  D3D9TestEnableCallLog(false);
  D3D9TestSetStrictReset(false);
  D3D9TestRefuseTextureFormats(D3DFMT_UNKNOWN);
  PlatformUseFakeTime(false);
}

bool GraphicsTest::LoseAndRecover() {
  if (!graphics_->BeginFrame(0) || !D3D9TestLoseDevice(graphics_->device)) return false;
  graphics_->EndFrame();
  if (!graphics_->deviceLost || !graphics_->BeginFrame(0)) return false;
  graphics_->EndFrame();
  return true;
}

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

std::vector<uint32_t> GraphicsTest::Pixels() {
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  EXPECT_TRUE(D3D9TestReadBackBuffer(graphics_->device, &pixels, &w, &h));
  return pixels;
}

uint32_t GraphicsTest::Pixel(int x, int y) {
  const std::vector<uint32_t> p = Pixels();
  const size_t at = size_t(y) * kWidth + size_t(x);
  return at < p.size() ? p[at] : 0xDEADBEEF;
}

std::vector<uint32_t> GraphicsTest::TexturePixels(cTexture* texture) {
  std::vector<uint32_t> out;
  D3DSURFACE_DESC desc{};
  if (!texture || !texture->deviceTexture || FAILED(texture->deviceTexture->GetLevelDesc(0, &desc))) return out;
  void* bits = nullptr;
  int pitch = 0;
  if (!texture->Lock(D3DLOCK_READONLY, &bits, &pitch)) return out;
  for (UINT y = 0; y < desc.Height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) + size_t(y) * pitch);
    out.insert(out.end(), row, row + desc.Width);
  }
  texture->Unlock();
  return out;
}

cTexture* GraphicsTest::MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels) {
  cTexture* texture = new cTexture;
  made_.push_back(texture);
  EXPECT_EQ(graphics_->device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             &texture->deviceTexture, nullptr),
            D3D_OK);
  texture->graphics = graphics_;
  texture->width = width;
  texture->height = height;
  texture->format = D3DFMT_A8R8G8B8;
  void* bits = nullptr;
  int pitch = 0;
  if (texture->Lock(0, &bits, &pitch)) {
    for (UINT y = 0; y < height; ++y) {
      std::copy_n(pixels.begin() + long(y) * width, width,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + size_t(y) * pitch));
    }
    texture->Unlock();
  }
  return texture;
}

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
    if (call.compare(0, prefix.size(), prefix) == 0) ++count;
  }
  return count;
}
