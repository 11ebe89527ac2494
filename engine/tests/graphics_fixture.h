// A window with the engine's graphics device and texture manager on it, a fake clock, pixel read-back and
// image files written by the tests, for the graphics and texture tests under Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3d9/test_hooks.h"
#include "tools/colour_near.h"
#include "tools/fixture_file.h"

// The pieces of the graphics test window that other tests' windows share.
namespace graphics_test {

// Registers the class with the procedure and class style, opens a popup window of it of width x height and makes
// the engine's graphics device and texture manager on it, set as g_graphics and g_textureManager. A failure is
// fatal to the test (check with ASSERT_NO_FATAL_FAILURE).
void OpenDeviceWindow(const char* className, const char* title, int width, int height, HWND* window,
                      WNDPROC proc = DefWindowProcA, UINT style = 0);
// Deletes the texture manager and the device and clears their globals, then closes the window and its class.
void CloseDeviceWindow(const char* className, HWND* window);
// The back buffer of g_graphics, top row first.
std::vector<uint32_t> BackBuffer();
// A managed A8R8G8B8 texture of the pixels, wrapped as the engine's texture; the caller deletes it.
cTexture* MakeTexture(cGraphics* graphics, UINT width, UINT height, const std::vector<uint32_t>& pixels);
// Level 0 of a texture, row by row; a render target is read through a system-memory copy.
std::vector<uint32_t> TexturePixels(cTexture* texture);

}  // namespace graphics_test

class GraphicsTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override;
  void TearDown() override;

  // A frame whose present finds the device lost, then the frame start that resets it; true when it recovered.
  bool LoseAndRecover();
  // The back buffer, top row first.
  std::vector<uint32_t> Pixels();
  uint32_t Pixel(int x, int y);
  // Level 0 of a texture, row by row.
  static std::vector<uint32_t> TexturePixels(cTexture* texture);
  // A managed A8R8G8B8 texture of the given pixels, wrapped as the engine's texture.
  cTexture* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& pixels);
  // The pixels written to an image file through D3DX; returns the file's path.
  std::string SaveImage(const std::string& name, UINT width, UINT height, const std::vector<uint32_t>& pixels,
                        D3DXIMAGE_FILEFORMAT format);
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) { return dir_.Write(name, bytes); }
  std::string PathOf(const std::string& name) { return dir_.Write(name, {}); }
  // Inside a begun frame: the camera on -z at distance looking at the origin (field of view 60 degrees) and a
  // white directional light shining along +z.
  void LookAtOriginUnderWhiteLight(float distance);

  cGraphics* graphics_ = nullptr;
  cTextureManager* manager_ = nullptr;
  HWND window_ = nullptr;
  tools::FixtureDir dir_;
  std::vector<cTexture*> made_;
};

using tools::ColourNear;
// Whether the device's call log holds a call that starts with `prefix`, and how many.
int CountCalls(const std::string& prefix);
