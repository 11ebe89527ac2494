// A 1024 x 768 main window with the graphics device, the texture manager, the message queue, the fonts, the
// skins the build paints and the containers the main screen makes, for the tests of the viewer's panels, menus,
// view modes and lists. Input goes in as platform events through a window procedure that hands it to the
// widgets; results come out as queued events, widget state and back-buffer pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/message_queue.h"
#include "platform/win32/types.h"

class cUiButton;
class cUiContainer;
class cUiWindow;

class ViewerWidgetsTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  void SetUp() override;
  void TearDown() override;

  // A press and release at the centre of the widget with that id in the container.
  void Click(cUiContainer* container, int id);
  void LeftDown(int x, int y);
  void LeftUp(int x, int y);
  void Move(int x, int y);
  void Advance(DWORD ms);
  // Every event posted since the last call, oldest first.
  std::vector<sEvent> TakeEvents();
  // One frame of the registered containers over black (and over `under_` when set), read back before it is
  // presented.
  std::vector<uint32_t> DrawFrame();
  // The pixels written as a PNG file of the build's program folder; returns its path.
  static std::string SaveScreen(const std::vector<uint32_t>& pixels, int width, int height, const char* name);
  // The file name (after the last '/') of the texture a handle names; "" for none.
  static std::string TextureName(int handle);

  HWND window_ = nullptr;
  cUiWindow* under_ = nullptr;
  cMessageQueue queue_;
};
