// The viewer widget tests' window, device, skins, containers, input and read-back.
#include "app/tests/viewer_widgets.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "codecs/png.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"

namespace {

constexpr char kClassName[] = "ZelmoraViewerWidgetsTest";

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool input = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
                     msg == WM_MOUSELEAVE;
  if (input && DispatchGuiMessage(hwnd, msg, wParam, lParam)) return 0;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Pump(const SDL_Event& e) {
  PlatformInjectSdlEvent(e);
  MSG msg{};
  for (int guard = 0; guard < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

SDL_Event Button(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

cFont* MakeFont(int height) {
  auto* font = new cFont;
  EXPECT_TRUE(font->Create("宋体", height, false));
  return font;
}

}  // namespace

void ViewerWidgetsTest::SetUp() {
  PlatformUseFakeTime(true, 100000);
  PlatformResetMessageQueue();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Proc;
  wc.hInstance = PlatformInstance();
  wc.lpszClassName = kClassName;
  ASSERT_NE(RegisterClassExA(&wc), 0);
  window_ = CreateWindowExA(0, kClassName, "Zelmora", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                            PlatformInstance(), nullptr);
  ASSERT_NE(window_, nullptr);
  g_mainWindow = window_;
  GetClientRect(window_, &g_clientRect);
  g_currentClientRect = g_clientRect;
  g_clientWidth = g_clientRect.right - g_clientRect.left;
  g_clientHeight = g_clientRect.bottom - g_clientRect.top;
  g_panelButtonSlot = 42;
  g_panelButtonInset = 9;
  std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/gui/", ZELMORA_BIN_DIR);
  g_skinFolderLength = int(std::strlen(g_skinFolder));
  g_graphics = new cGraphics;
  g_textureManager = new cTextureManager;
  ASSERT_TRUE(g_graphics->CreateDevice(window_, 0, 0, g_textureManager));
  g_messageQueue = &queue_;
  g_font12 = MakeFont(12);
  g_font14 = MakeFont(14);
  g_menuContainer = new cUiContainer;
  g_imagePanel = new cUiContainer;
  g_modelPanel = new cUiContainer;
  g_fileListContainer = new cUiContainer;
  g_modelListContainer = new cUiContainer;
}

void ViewerWidgetsTest::TearDown() {
  for (cUiContainer** c : {&g_miniPanel, &g_stripContainer, &g_modelListContainer, &g_fileListContainer,
                           &g_modelPanel, &g_imagePanel, &g_menuContainer}) {
    delete *c;
    *c = nullptr;
  }
  for (cUiScrollBar** bar : {&g_viewerVScroll, &g_viewerHScroll}) {
    delete *bar;
    *bar = nullptr;
  }
  g_activeWidgets.clear();
  delete g_font14;
  g_font14 = nullptr;
  delete g_font12;
  g_font12 = nullptr;
  g_messageQueue = nullptr;
  delete g_textureManager;
  g_textureManager = nullptr;
  delete g_graphics;
  g_graphics = nullptr;
  if (window_) DestroyWindow(window_);
  g_mainWindow = nullptr;
  UnregisterClassA(kClassName, PlatformInstance());
  PlatformResetMessageQueue();
  PlatformUseFakeTime(false);
}

void ViewerWidgetsTest::LeftDown(int x, int y) { Pump(Button(true, x, y)); }
void ViewerWidgetsTest::LeftUp(int x, int y) { Pump(Button(false, x, y)); }

void ViewerWidgetsTest::Advance(DWORD ms) { PlatformAdvanceFakeTime(ms); }

void ViewerWidgetsTest::Move(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  Pump(e);
}

void ViewerWidgetsTest::Click(cUiContainer* container, int id) {
  cUiWindow* widget = container->FindAnyChild(id);
  ASSERT_NE(widget, nullptr) << id;
  const RECT* r = widget->GetRect();
  const int x = int(container->rect.left + (r->left + r->right) / 2);
  const int y = int(container->rect.top + (r->top + r->bottom) / 2);
  Move(x, y);
  LeftDown(x, y);
  LeftUp(x, y);
}

std::vector<sEvent> ViewerWidgetsTest::TakeEvents() {
  std::vector<sEvent> events;
  queue_.ResetReadPosition();
  sEvent e{};
  while (queue_.Pop(e)) events.push_back(e);
  queue_.Clear();
  return events;
}

std::vector<uint32_t> ViewerWidgetsTest::DrawFrame() {
  std::vector<uint32_t> pixels;
  if (!g_graphics->BeginFrame(0xFF000000)) return pixels;
  g_graphics->BeginSprite();
  if (under_) under_->Draw();
  RenderGuiContainers();
  g_graphics->EndSprite();
  UINT w = 0, h = 0;
  EXPECT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &w, &h));
  g_graphics->EndFrame();
  return pixels;
}

std::string ViewerWidgetsTest::SaveScreen(const std::vector<uint32_t>& pixels, int width, int height,
                                          const char* name) {
  const std::string path = std::string(ZELMORA_BIN_DIR) + "/" + name;
  BITMAPINFOHEADER header{};
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = 32;
  std::vector<uint32_t> opaque(pixels);
  for (uint32_t& p : opaque) p |= 0xFF000000;
  EXPECT_TRUE(SavePng(path.c_str(), &header, opaque.data(), width * 4));
  return path;
}

std::string ViewerWidgetsTest::TextureName(int handle) {
  cTexture* texture = g_textureManager ? g_textureManager->GetTexture(handle) : nullptr;
  if (!texture || !texture->fileName) return "";
  const char* slash = std::strrchr(texture->fileName, '/');
  return slash ? slash + 1 : texture->fileName;
}
