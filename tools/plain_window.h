// A plain pop-up window of the platform layer, for the benchmarks and fuzz targets that need a real device on it.
#pragma once

#include "platform/win32.h"

namespace tools {

// The class is registered on first use; null when the window cannot be made.
inline HWND MakePlainWindow(const char* className, int width, int height) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = PlatformInstance();
  wc.lpszClassName = className;
  RegisterClassExA(&wc);
  return CreateWindowExA(0, className, className, WS_POPUP, 0, 0, width, height, nullptr, nullptr, PlatformInstance(),
                         nullptr);
}

}  // namespace tools
