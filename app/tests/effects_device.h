// The real device on a test window the size of the client area, the fake clock, the application's client
// rectangles and read-back of the back buffer, for the tests of the viewer's transitions, captures, cube and
// welcome screen. Header only: each test executable that wants it includes it once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/options.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "tools/colour_near.h"
#include "tools/fixture_file.h"

class ViewerDeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 210;  // ten 20-pixel bands and a rest of 10 each way
  static constexpr int kHeight = 150;
  // A test that needs another client size sets these in its constructor.
  int width_ = kWidth;
  int height_ = kHeight;

  void SetUp() override {
    PlatformUseFakeTime(true, 100000);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = PlatformInstance();
    wc.lpszClassName = "ZelmoraViewerDeviceTest";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    window_ = CreateWindowExA(0, wc.lpszClassName, "viewer", WS_POPUP, 0, 0, width_, height_, nullptr, nullptr,
                              PlatformInstance(), nullptr);
    ASSERT_NE(window_, nullptr);
    g_graphics = new cGraphics;
    g_textureManager = new cTextureManager;
    ASSERT_TRUE(g_graphics->CreateDevice(window_, 0, 0, g_textureManager));
    g_graphics->SetDefaultStates();
    g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    g_graphics->device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    g_graphics->device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetClientSize(width_, height_);
    g_backColour = 0xFF000000;
  }

  void TearDown() override {
    for (cTexture* t : made_) delete t;
    made_.clear();
    delete g_textureManager;
    g_textureManager = nullptr;
    delete g_graphics;
    g_graphics = nullptr;
    if (window_) DestroyWindow(window_);
    UnregisterClassA("ZelmoraViewerDeviceTest", PlatformInstance());
    PlatformUseFakeTime(false);
  }

  static void SetClientSize(int width, int height) {
    g_clientRect = RECT{0, 0, width, height};
    g_currentClientRect = g_clientRect;
    g_clientWidth = width;
    g_clientHeight = height;
  }

  static void Advance(DWORD ms) { PlatformAdvanceFakeTime(ms); }

  // The back buffer, top row first.
  static std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    EXPECT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &w, &h));
    return pixels;
  }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    const size_t at = size_t(y) * size_t(width_) + size_t(x);
    return at < pixels.size() ? pixels[at] : 0xDEADBEEF;
  }

  // A managed A8R8G8B8 texture of the given pixels (one colour when a single one is given).
  cTexture* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels) {
    cTexture* texture = new cTexture;
    made_.push_back(texture);
    EXPECT_EQ(g_graphics->device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                &texture->deviceTexture, nullptr),
              D3D_OK);
    texture->graphics = g_graphics;
    texture->width = width;
    texture->height = height;
    texture->format = D3DFMT_A8R8G8B8;
    void* bits = nullptr;
    int pitch = 0;
    if (texture->Lock(0, &bits, &pitch)) {
      for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + size_t(y) * pitch);
        for (UINT x = 0; x < width; ++x) row[x] = pixels.size() == 1 ? pixels[0] : pixels[size_t(y) * width + x];
      }
      texture->Unlock();
    }
    return texture;
  }

  // Level 0 of a texture, row by row.
  static std::vector<uint32_t> TexturePixels(cTexture* texture) {
    std::vector<uint32_t> out;
    D3DSURFACE_DESC desc{};
    if (!texture || !texture->deviceTexture || FAILED(texture->deviceTexture->GetLevelDesc(0, &desc))) return out;
    IDirect3DSurface9* source = nullptr;
    texture->deviceTexture->GetSurfaceLevel(0, &source);
    if (desc.Pool == D3DPOOL_DEFAULT) {
      // A render target: through a system-memory copy.
      IDirect3DSurface9* copy = nullptr;
      g_graphics->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr);
      if (copy && SUCCEEDED(g_graphics->device->GetRenderTargetData(source, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
          for (UINT y = 0; y < desc.Height; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
            out.insert(out.end(), row, row + desc.Width);
          }
          copy->UnlockRect();
        }
      }
      if (copy) copy->Release();
    } else {
      void* bits = nullptr;
      int pitch = 0;
      if (texture->Lock(D3DLOCK_READONLY, &bits, &pitch)) {
        for (UINT y = 0; y < desc.Height; ++y) {
          auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) + size_t(y) * pitch);
          out.insert(out.end(), row, row + desc.Width);
        }
        texture->Unlock();
      }
    }
    if (source) source->Release();
    return out;
  }

  // Writes the back buffer to a PNG for looking at (kept when ZELMORA_KEEP_PNG names a folder).
  static void SavePicture(const std::string& name) {
    const char* folder = std::getenv("ZELMORA_KEEP_PNG");
    if (!folder) return;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(g_graphics->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
    D3DXSaveSurfaceToFileA((std::string(folder) + "/" + name + ".png").c_str(), D3DXIFF_PNG, back, nullptr,
                           nullptr);
    back->Release();
  }

  HWND window_ = nullptr;
  tools::FixtureDir dir_;
  std::vector<cTexture*> made_;
};

using tools::ColourNear;
