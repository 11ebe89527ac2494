// An HWND is the SDL window behind an opaque cast; these two helpers are the only crossings.
#pragma once

#include <SDL.h>

#include "platform/win32/types.h"

inline SDL_Window* SdlWindowFromHwnd(HWND hwnd) { return reinterpret_cast<SDL_Window*>(hwnd); }
inline HWND HwndFromSdlWindow(SDL_Window* window) { return reinterpret_cast<HWND>(window); }
