// A window whose procedure hands input to the widget containers as the program's does, with the graphics
// device, a fake clock, the message queue, the default widget font and small skins written as PNG files.
// Input goes in as platform events; results come out as queued widget events and back-buffer pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/tests/graphics_fixture.h"
#include "engine/texture_manager.h"
#include "tools/colour_near.h"
#include "tools/fixture_file.h"
#include "ui/container.h"

class cUiWindow;

// The pieces of the widget test window that other tests' windows share.
namespace ui_test {

// Mouse, key and mouse-leave messages, the ones the widgets take.
bool IsWidgetInput(UINT msg);
// A window procedure that hands widget input to the widget containers first.
LRESULT CALLBACK RouteToWidgets(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The fake clock (from 100 s) and an empty window-message queue, then the graphics test window with its device
// (graphics_test::OpenDeviceWindow). A failure is fatal to the test.
void OpenWidgetWindow(const char* className, const char* title, int width, int height, HWND* window,
                      WNDPROC proc = RouteToWidgets, UINT style = CS_DBLCLKS);
// The window and its device closed, the window-message queue emptied and the real clock back.
void CloseWidgetWindow(const char* className, HWND* window);
SDL_Event MouseButton(bool down, Uint8 button, Uint8 clicks, int x, int y);
SDL_Event MouseMotion(int x, int y, bool leftHeld = false);
// The events injected, then the window messages they make dispatched at once.
void Pump(const std::vector<SDL_Event>& events);
// Every event posted to the queue since it was last emptied, oldest first; the queue is emptied.
std::vector<sEvent> TakeEvents(cMessageQueue* queue);
// One frame of the registered containers over black (over `under` first when given), read back before it is
// presented; empty when no frame could begin.
std::vector<uint32_t> DrawWidgets(cGraphics* graphics, cUiWindow* under = nullptr);
// w x h pixels, each pixel(x, y) as 0xAARRGGBB, written as a PNG file.
bool WritePng(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& pixel);
// The pixels, made opaque, written as a PNG file.
bool SaveOpaquePng(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h);

}  // namespace ui_test

class UiTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override;
  void TearDown() override;

  // A registered, visible container at the rectangle, owned by the fixture.
  cUiContainer* AddContainer(const RECT& place, int id = 0x2000);
  // A widget already made and set up, added to the container; returns it for chaining.
  template <typename Widget>
  Widget* Add(cUiContainer* container, Widget* widget) {
    EXPECT_TRUE(container->AddChild(widget));
    return widget;
  }

  // Platform input, pumped through the window procedure at once.
  void Move(int x, int y, bool leftHeld = false);
  void LeftDown(int x, int y);
  void LeftUp(int x, int y);
  void LeftDoubleClick(int x, int y);  // down, up, then the second press
  void RightDown(int x, int y);
  void KeyDown(SDL_Keycode key, SDL_Scancode scancode);
  void Pump(const std::vector<SDL_Event>& events);
  // The registry's per-frame walk.
  void Frame() { UpdateEventReceivers(); }
  void Advance(DWORD ms);

  // Every event posted since the last call, oldest first.
  std::vector<sEvent> TakeEvents();
  // A PNG skin of w x h pixels, each pixel(x, y) as 0xAARRGGBB; returns its path.
  std::string WriteSkin(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel);
  std::string WriteSkin(const std::string& name, int w, int h, uint32_t colour) {
    return WriteSkin(name, w, h, [colour](int, int) { return colour; });
  }
  // One frame of the widgets drawn over black, read back before it is presented.
  std::vector<uint32_t> DrawFrame();
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[size_t(y) * kWidth + size_t(x)];
  }
  // The back-buffer pixels written to a PNG file for looking at, in the folder ZELMORA_UI_SCREENS names (nothing
  // without it); returns its path.
  std::string SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name);

  cGraphics* graphics_ = nullptr;
  cTextureManager* manager_ = nullptr;
  cMessageQueue* queue_ = nullptr;
  cFont* font_ = nullptr;
  HWND window_ = nullptr;
  tools::FixtureDir dir_;
  std::vector<cUiContainer*> containers_;
  std::vector<UINT> unhandled_;  // messages of the widget range that no container took
};

using tools::ColourNear;

struct sEventCase {
  int control;
  int code;
  int param1;
};
// The control, kind and first parameter of each event, for comparing with a table.
std::vector<sEventCase> Brief(const std::vector<sEvent>& events);
bool operator==(const sEventCase& a, const sEventCase& b);
void PrintTo(const sEventCase& e, std::ostream* os);
