// The one device of a fuzz target that draws: a plain window with the engine's graphics object on it, made at
// the first call; null when no device can be had.
#pragma once

#include "engine/graphics.h"
#include "tools/plain_window.h"

inline cGraphics* FuzzGraphics(const char* className) {
  static cGraphics* graphics = [className] {
    HWND window = tools::MakePlainWindow(className, 64, 64);
    cGraphics* g = new cGraphics;
    if (!window || !g->CreateDevice(window, 0, 0, nullptr)) {
      delete g;
      return static_cast<cGraphics*>(nullptr);
    }
    return g;
  }();
  return graphics;
}
