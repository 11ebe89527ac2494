// Present with no rectangles: the back buffer, whatever its size, covers the window's whole client area, also
// after the window changed size under it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9/tests/hidden_device.h"
#include "platform/win32/hwnd.h"

namespace {

// What the X server shows in the window's client area, top row first, 0xRRGGBB per pixel.
bool ReadWindow(SDL_Window* window, std::vector<uint32_t>* pixels, int* width, int* height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XSync(display, False);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  *width = attributes.width;
  *height = attributes.height;
  pixels->resize(size_t(*width) * size_t(*height));
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) (*pixels)[size_t(y) * size_t(*width) + size_t(x)] = XGetPixel(image, x, y) & 0xffffff;
  XDestroyImage(image);
  return true;
}

// Left half red, right half blue, bottom quarter green: any cut or shift of the picture moves a boundary.
void PaintQuarters(IDirect3DDevice9* device, UINT w, UINT h) {
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  const D3DRECT left{0, 0, LONG(w / 2), LONG(h)}, right{LONG(w / 2), 0, LONG(w), LONG(h)},
      bottom{0, LONG(h * 3 / 4), LONG(w), LONG(h)};
  EXPECT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, 0xffff0000, 1, 0), D3D_OK);
  EXPECT_EQ(device->Clear(1, &right, D3DCLEAR_TARGET, 0xff0000ff, 1, 0), D3D_OK);
  EXPECT_EQ(device->Clear(1, &bottom, D3DCLEAR_TARGET, 0xff00ff00, 1, 0), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
}

TEST(PresentTest, BackBufferOfAnotherSizeIsScaledOverTheWholeWindow) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("present", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS params = HiddenDeviceParams(128, 96);  // twice the window
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, HwndFromSdlWindow(window), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &params, &device),
            D3D_OK);
  // The window first at its own size, then made larger and smaller than it was, the back buffer kept.
  const struct {
    int w, h;
  } sizes[] = {{64, 48}, {200, 150}, {40, 30}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
    SDL_SetWindowSize(window, size.w, size.h);
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != size.w || h != size.h) {
      ADD_FAILURE() << "the window kept " << w << " x " << h;
      continue;
    }
    // Points a few pixels inside each region of the window, away from the filtered edges; the right and
    // bottom edges of the window show those of the back buffer.
    const struct {
      int x, y;
      uint32_t colour;
    } points[] = {{2, 2, 0xff0000},
                  {w / 2 - 3, h / 2, 0xff0000},
                  {w / 2 + 2, h / 2, 0x0000ff},
                  {w - 2, 2, 0x0000ff},
                  {w / 2 + 3, h * 3 / 4 - 3, 0x0000ff},
                  {2, h * 3 / 4 + 2, 0x00ff00},
                  {w - 2, h - 2, 0x00ff00}};
    // Other tests on the same display may map windows over this one: it is raised and presented again a few
    // times before a wrong picture counts.
    std::string wrong;
    for (int attempt = 0; attempt < 5; ++attempt) {
      SDL_RaiseWindow(window);
      PaintQuarters(device, 128, 96);
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      std::vector<uint32_t> shown;
      int sw = 0, sh = 0;
      ASSERT_TRUE(ReadWindow(window, &shown, &sw, &sh));
      ASSERT_EQ(sw, w);
      ASSERT_EQ(sh, h);
      wrong.clear();
      for (const auto& p : points) {
        const uint32_t got = shown[size_t(p.y) * size_t(sw) + size_t(p.x)];
        if (got != p.colour) wrong += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
      }
      if (wrong.empty()) break;
    }
    EXPECT_EQ(wrong, "") << "points showing another colour";
  }
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  SDL_DestroyWindow(window);
}

}  // namespace
