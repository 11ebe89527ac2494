// A hidden SDL window with a Direct3D device on it, for device and D3DX tests and benchmarks (run under a display).
#pragma once

#include <SDL.h>

#include "platform/d3d9.h"
#include "platform/win32/hwnd.h"

// A windowed back buffer of width x height with a depth buffer, presented at once.
inline D3DPRESENT_PARAMETERS HiddenDeviceParams(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = TRUE;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24X8;
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return params;
}

struct HiddenDevice {
  SDL_Window* window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;

  HiddenDevice(UINT width, UINT height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("hidden device", 0, 0, int(width), int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (!d3d) return;
    D3DPRESENT_PARAMETERS params = HiddenDeviceParams(width, height);
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, HwndFromSdlWindow(window), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, &device)))
      device = nullptr;
  }
  ~HiddenDevice() {
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (window) SDL_DestroyWindow(window);
  }
};
