// The widget test window, device, clock, input injection, event read-out and skins.
#include "ui/tests/ui_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "codecs/png.h"
#include "engine/event_receiver.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "ui/window.h"

// The graphics test window that this one builds on, compiled with it.
#include "engine/tests/graphics_fixture.cpp"

namespace {

// Gives widget tests a real window and device while input and time stay under the test's control.
// SDL events are injected into the platform layer, come out as window messages and reach the
// widgets through the window procedure; what the widgets post is then read from the message queue.
// The free functions in ui_test do this work without a fixture, and UiTest wraps them with its own
// window, font, queue and containers. SetUp fills globals that the widgets share, so TearDown has
// to clear them before the next test.
constexpr char kUiClassName[] = "ZelmoraUiTest";
// Points at the running test's list, because a window procedure has no access to the fixture. It
// is null outside a test, and Proc then records nothing.
std::vector<UINT>* s_unhandled = nullptr;

// Input that a widget handles stops here with 0. Input that none handles is noted for the test and
// still gets the default treatment.
LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (ui_test::IsWidgetInput(msg)) {
    if (DispatchGuiMessage(hwnd, msg, wParam, lParam)) return 0;
    if (s_unhandled) s_unhandled->push_back(msg);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace ui_test {

// WM_MOUSELEAVE lies outside the range of the other mouse messages, so it is tested separately.
bool IsWidgetInput(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
         msg == WM_MOUSELEAVE;
}

// Routes like Proc but keeps no record of unhandled input, so it also suits windows opened without
// the fixture.
LRESULT CALLBACK RouteToWidgets(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsWidgetInput(msg) && DispatchGuiMessage(hwnd, msg, wParam, lParam)) return 0;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void OpenWidgetWindow(const char* className, const char* title, int width, int height, HWND* window, WNDPROC proc,
                      UINT style) {
  // The clock is switched and old messages are dropped before the window opens, so nothing from an
  // earlier window reaches the new one.
  PlatformUseFakeTime(true, 100000);
  PlatformResetMessageQueue();
  graphics_test::OpenDeviceWindow(className, title, width, height, window, proc, style);
}

void CloseWidgetWindow(const char* className, HWND* window) {
  graphics_test::CloseDeviceWindow(className, window);
  // Messages left over from closing are dropped before real time returns.
  PlatformResetMessageQueue();
  PlatformUseFakeTime(false);
}

SDL_Event MouseButton(bool down, Uint8 button, Uint8 clicks, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A motion event carries its own button state, so a drag needs leftHeld on its moves even after an
// injected press.
SDL_Event MouseMotion(int x, int y, bool leftHeld) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// All events are queued before the first is dispatched. The loop also takes messages posted during
// dispatch, and the limit of 1000 keeps a test from hanging if handlers go on posting.
void Pump(const std::vector<SDL_Event>& events) {
  for (const SDL_Event& e : events) PlatformInjectSdlEvent(e);
  MSG msg{};
  for (int guard = 0; guard < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::vector<sEvent> TakeEvents(cMessageQueue* queue) {
  std::vector<sEvent> events;
  // Rewinds first, so events already read are returned too; clearing afterwards means the next
  // call sees only new ones.
  queue->ResetReadPosition();
  sEvent e{};
  while (queue->Pop(e)) events.push_back(e);
  queue->Clear();
  return events;
}

std::vector<uint32_t> DrawWidgets(cGraphics* graphics, cUiWindow* under) {
  std::vector<uint32_t> pixels;
  // A frame that cannot begin gives an empty list, so check the size before indexing when that may
  // happen.
  if (!graphics->BeginFrame(0xFF000000)) return pixels;
  graphics->BeginSprite();
  if (under) under->Draw();
  RenderGuiContainers();
  graphics->EndSprite();
  UINT w = 0, h = 0;
  // The pixels are read before EndFrame, while the finished picture is still in the back buffer.
  EXPECT_TRUE(D3D9TestReadBackBuffer(graphics->device, &pixels, &w, &h));
  graphics->EndFrame();
  return pixels;
}

bool WritePng(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  // Rows are packed without padding: in an image 8 wide, pixel (3, 2) is at index 2 x 8 + 3 = 19,
  // and a row is w x 4 bytes.
  std::vector<uint32_t> rows(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
  BITMAPINFOHEADER header{};
  header.biWidth = w;
  header.biHeight = h;
  header.biBitCount = 32;
  return SavePng(path.c_str(), &header, rows.data(), w * 4);
}

bool SaveOpaquePng(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h) {
  // Also turns away the empty list of a failed frame before the lambda indexes it.
  if (pixels.size() < size_t(w) * size_t(h)) return false;
  return WritePng(path, w, h, [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)] | 0xFF000000; });
}

}  // namespace ui_test

void UiTest::SetUp() {
  // A fatal failure inside a called function only leaves that function; this wrapper makes SetUp
  // stop as well.
  ASSERT_NO_FATAL_FAILURE(ui_test::OpenWidgetWindow(kUiClassName, "widgets", kWidth, kHeight, &window_, Proc));
  graphics_ = g_graphics;
  manager_ = g_textureManager;
  queue_ = new cMessageQueue;
  g_messageQueue = queue_;
  font_ = new cFont;
  ASSERT_TRUE(font_->Create("宋体", 12, false));
  g_font12 = font_;
  // Set last, so input seen during set-up is not recorded.
  s_unhandled = &unhandled_;
}

void UiTest::TearDown() {
  s_unhandled = nullptr;
  // Containers go first, while the font, queue and device they may use still exist.
  for (cUiContainer* c : containers_) delete c;
  containers_.clear();
  g_activeWidgets.clear();
  g_doubleClickFilterArmed = false;
  delete font_;
  g_font12 = nullptr;
  delete queue_;
  g_messageQueue = nullptr;
  manager_ = nullptr;
  graphics_ = nullptr;
  ui_test::CloseWidgetWindow(kUiClassName, &window_);
  D3D9TestEnableCallLog(false);
}

cUiContainer* UiTest::AddContainer(const RECT& place, int id) {
  auto* container = new cUiContainer;
  // Listed before registering, so TearDown deletes it even if Register fails. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  containers_.push_back(container);
  container->SetRect(&place);
  container->visible = true;
  EXPECT_TRUE(container->Register(id, kOrderMiddle));
  return container;
}

void UiTest::Pump(const std::vector<SDL_Event>& events) { ui_test::Pump(events); }

void UiTest::Move(int x, int y, bool leftHeld) { Pump({ui_test::MouseMotion(x, y, leftHeld)}); }

void UiTest::LeftDown(int x, int y) { Pump({ui_test::MouseButton(true, SDL_BUTTON_LEFT, 1, x, y)}); }
void UiTest::LeftUp(int x, int y) { Pump({ui_test::MouseButton(false, SDL_BUTTON_LEFT, 1, x, y)}); }
void UiTest::RightDown(int x, int y) { Pump({ui_test::MouseButton(true, SDL_BUTTON_RIGHT, 1, x, y)}); }

// The second press carries a click count of 2. No release follows it, so the button stays down
// until the test sends LeftUp.
void UiTest::LeftDoubleClick(int x, int y) {
  Pump({ui_test::MouseButton(true, SDL_BUTTON_LEFT, 1, x, y), ui_test::MouseButton(false, SDL_BUTTON_LEFT, 1, x, y),
        ui_test::MouseButton(true, SDL_BUTTON_LEFT, 2, x, y)});
}

void UiTest::KeyDown(SDL_Keycode key, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  Pump({e});
}

// Moves only the clock; a frame has to follow before fades show the new time.
void UiTest::Advance(DWORD ms) { PlatformAdvanceFakeTime(ms); }

std::vector<sEvent> UiTest::TakeEvents() { return ui_test::TakeEvents(queue_); }

std::string UiTest::WriteSkin(const std::string& name, int w, int h,
                              const std::function<uint32_t(int, int)>& pixel) {
  const std::string path = dir_.Path(name);
  EXPECT_TRUE(ui_test::WritePng(path, w, h, pixel)) << name;
  return path;
}

std::vector<uint32_t> UiTest::DrawFrame() { return ui_test::DrawWidgets(graphics_); }

std::string UiTest::SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name) {
  const char* folder = std::getenv("ZELMORA_UI_SCREENS");
  // Pictures are written only when the variable names a folder, so ordinary runs leave no files.
  if (!folder || !*folder) return "";
  const std::string path = std::string(folder) + "/" + name;
  ui_test::SaveOpaquePng(path, pixels, kWidth, kHeight);
  return path;
}

// Keeps just the three fields the tests compare, so expected events can be written as short lists.
std::vector<sEventCase> Brief(const std::vector<sEvent>& events) {
  std::vector<sEventCase> out;
  for (const sEvent& e : events) out.push_back({e.control, e.code, e.param1});
  return out;
}

bool operator==(const sEventCase& a, const sEventCase& b) {
  return a.control == b.control && a.code == b.code && a.param1 == b.param1;
}

// GoogleTest finds this by its name and argument type when a comparison fails. The code is printed
// in hex, and the stream is set back to decimal for the parameter.
void PrintTo(const sEventCase& e, std::ostream* os) {
  *os << "{" << e.control << ", 0x" << std::hex << e.code << std::dec << ", " << e.param1 << "}";
}
