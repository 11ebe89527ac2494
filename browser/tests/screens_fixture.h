// A program window for the tests of the image search, the tool dialogs and the configuration and help screens:
// the graphics device and texture manager, the message queue, the fonts, the painted skins, a temporary
// program folder, the screen windows these screens draw, a fake clock, pictures written as image files and
// back-buffer read-back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "tools/fixture_file.h"

class cUiWindow;

struct sEvent;
class cUiWindow;

namespace screens_test {

// A picture as 0xAARRGGBB words, top row first.
struct sPicture {
  UINT width = 0;
  UINT height = 0;
  std::vector<uint32_t> pixels;
};

// w x h pixels, each pixel(x, y).
sPicture MakePicture(UINT width, UINT height, const std::function<uint32_t(int, int)>& pixel);

class ScreensTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A managed A8R8G8B8 texture of the picture, owned by the fixture.
  cTexture* MakeTexture(const sPicture& picture);
  // The picture saved through D3DX as a file of the format at the path (folders made as needed).
  std::string SaveImage(const std::string& path, const sPicture& picture, D3DXIMAGE_FILEFORMAT format);
  // The screen fade window (transparent black over the client area) and a 400 x 30 feedback window, made here
  // and set as g_fadeWindow and g_feedbackWindow; the test deletes them.
  cUiWindow* MakeFadeWindow();
  cUiWindow* MakeFeedbackWindow();
  // A click event of the container's id on the control, stamped with the current time.
  static sEvent Click(int containerId, int control);
  // The back buffer, top row first.
  std::vector<uint32_t> Pixels();
  // The pixels written to a PNG file in the folder ZELMORA_UI_SCREENS names (nothing without it).
  std::string SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name);
  // Every event posted since the last call, oldest first.
  std::vector<sEvent> TakeEvents();

  cGraphics* graphics_ = nullptr;
  cTextureManager* manager_ = nullptr;
  cMessageQueue* queue_ = nullptr;
  HWND window_ = nullptr;
  tools::FixtureDir dir_;
  std::vector<cTexture*> made_;
};

}  // namespace screens_test
