// The frame a window manager will draw around a top-level window, known before the window is first shown.
#pragma once

#include <SDL.h>

namespace win32_internal {

struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// Asks the window manager what frame it will add to the (hidden, not yet shown) window. False, with nothing
// written, when there is no manager that answers (no manager at all, one without the request, not X11).
bool AskFrameExtents(SDL_Window* window, FrameExtents* extents);

}  // namespace win32_internal
