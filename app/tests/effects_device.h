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
#include "engine/tests/graphics_fixture.h"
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
    ASSERT_NO_FATAL_FAILURE(graphics_test::OpenDeviceWindow(kClassName, "viewer", width_, height_, &window_));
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
    graphics_test::CloseDeviceWindow(kClassName, &window_);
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
  static std::vector<uint32_t> Pixels() { return graphics_test::BackBuffer(); }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    const size_t at = size_t(y) * size_t(width_) + size_t(x);
    return at < pixels.size() ? pixels[at] : 0xDEADBEEF;
  }

  // A managed A8R8G8B8 texture of the given pixels (one colour when a single one is given).
  cTexture* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels) {
    const std::vector<uint32_t> filled =
        pixels.size() == 1 ? std::vector<uint32_t>(size_t(width) * height, pixels[0]) : pixels;
    made_.push_back(graphics_test::MakeTexture(g_graphics, width, height, filled));
    return made_.back();
  }

  // Level 0 of a texture, row by row; a render target through a system-memory copy.
  static std::vector<uint32_t> TexturePixels(cTexture* texture) { return graphics_test::TexturePixels(texture); }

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

  static constexpr char kClassName[] = "ZelmoraViewerDeviceTest";
  HWND window_ = nullptr;
  tools::FixtureDir dir_;
  std::vector<cTexture*> made_;
};

using tools::ColourNear;
