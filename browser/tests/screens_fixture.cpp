// The screens' test window, device, fonts, skins, program folder, clock and image files.
#include "browser/tests/screens_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "codecs/png.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/window.h"

namespace screens_test {

namespace {

constexpr char kClassName[] = "ZelmoraScreensTest";

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)) {
    if (DispatchGuiMessage(hwnd, msg, wParam, lParam)) return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

struct sFontSlot {
  cFont** slot;
  const char* face;
  int height;
  bool bold;
};

const sFontSlot kFonts[] = {
    {&g_font12, "宋体", 12, false},      {&g_font14, "宋体", 14, false},  {&g_font18, "宋体", 18, false},
    {&g_font14Bold, "宋体", 14, true},   {&g_font30Bold, "宋体", 30, true}, {&g_fontArial14, "Arial", 14, false},
};

}  // namespace

sPicture MakePicture(UINT width, UINT height, const std::function<uint32_t(int, int)>& pixel) {
  sPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size_t(width) * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) picture.pixels[size_t(y) * width + x] = pixel(int(x), int(y));
  return picture;
}

void ScreensTest::SetUp() {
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
  graphics_ = new cGraphics;
  g_graphics = graphics_;
  manager_ = new cTextureManager;
  g_textureManager = manager_;
  ASSERT_TRUE(graphics_->CreateDevice(window_, 0, 0, manager_));
  queue_ = new cMessageQueue;
  g_messageQueue = queue_;
  for (const sFontSlot& f : kFonts) {
    *f.slot = new cFont;
    ASSERT_TRUE((*f.slot)->Create(f.face, f.height, f.bold)) << f.face << " " << f.height;
  }
  // The painted skins beside the test programs; the program's folder is a temporary one.
  std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/gui/", ZELMORA_BIN_DIR);
  g_skinFolderLength = int(std::strlen(g_skinFolder));
  std::snprintf(g_programFolder, sizeof g_programFolder, "%s/", dir_.Path("").c_str());
  g_clientRect = RECT{0, 0, kWidth, kHeight};
  g_currentClientRect = g_clientRect;
  g_clientWidth = kWidth;
  g_clientHeight = kHeight;
}

void ScreensTest::TearDown() {
  for (cTexture* t : made_) delete t;
  made_.clear();
  g_activeWidgets.clear();
  g_doubleClickFilterArmed = false;
  for (const sFontSlot& f : kFonts) {
    delete *f.slot;
    *f.slot = nullptr;
  }
  delete queue_;
  g_messageQueue = nullptr;
  delete manager_;
  g_textureManager = nullptr;
  delete graphics_;
  g_graphics = nullptr;
  g_mainWindow = nullptr;
  if (window_) DestroyWindow(window_);
  UnregisterClassA(kClassName, PlatformInstance());
  PlatformResetMessageQueue();
  D3D9TestRefuseTextureFormats(D3DFMT_UNKNOWN);
  PlatformUseFakeTime(false);
}

cTexture* ScreensTest::MakeTexture(const sPicture& picture) {
  cTexture* texture = new cTexture;
  made_.push_back(texture);
  EXPECT_EQ(graphics_->device->CreateTexture(picture.width, picture.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             &texture->deviceTexture, nullptr),
            D3D_OK);
  texture->graphics = graphics_;
  texture->width = picture.width;
  texture->height = picture.height;
  texture->format = D3DFMT_A8R8G8B8;
  void* bits = nullptr;
  int pitch = 0;
  if (texture->Lock(0, &bits, &pitch)) {
    for (UINT y = 0; y < picture.height; ++y) {
      std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * pitch, &picture.pixels[size_t(y) * picture.width],
                  size_t(picture.width) * 4);
    }
    texture->Unlock();
  }
  return texture;
}

std::string ScreensTest::SaveImage(const std::string& path, const sPicture& picture, D3DXIMAGE_FILEFORMAT format) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  cTexture* texture = MakeTexture(picture);
  EXPECT_EQ(D3DXSaveTextureToFileA(path.c_str(), format, texture->deviceTexture, nullptr), D3D_OK) << path;
  return path;
}

sEvent ScreensTest::Click(int containerId, int control) {
  sEvent e{};
  e.id = containerId;
  e.control = control;
  e.code = kUiEventClicked;
  e.time = timeGetTime();
  return e;
}

std::vector<uint32_t> ScreensTest::Pixels() {
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  EXPECT_TRUE(D3D9TestReadBackBuffer(graphics_->device, &pixels, &w, &h));
  return pixels;
}

std::string ScreensTest::SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name) {
  const char* folder = std::getenv("ZELMORA_UI_SCREENS");
  if (!folder || !*folder || pixels.size() != size_t(kWidth) * kHeight) return "";
  const std::string path = std::string(folder) + "/" + name;
  BITMAPINFOHEADER header{};
  header.biWidth = kWidth;
  header.biHeight = kHeight;
  header.biBitCount = 32;
  std::vector<uint32_t> opaque(pixels);
  for (uint32_t& p : opaque) p |= 0xFF000000;
  SavePng(path.c_str(), &header, opaque.data(), kWidth * 4);
  return path;
}

std::vector<sEvent> ScreensTest::TakeEvents() {
  std::vector<sEvent> events;
  queue_->ResetReadPosition();
  sEvent e{};
  while (queue_->Pop(e)) events.push_back(e);
  queue_->Clear();
  return events;
}

}  // namespace screens_test
