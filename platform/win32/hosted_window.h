// Windows of another toolkit inside the layer (the shell's dialogs) that the Win32 window calls reach: a
// dialog attaches itself for as long as it is open and gets an HWND of its own.
#pragma once

#include "platform/win32/messages.h"

namespace win32_internal {

class HostedWindow {
 public:
  virtual ~HostedWindow() = default;
  virtual LRESULT Message(UINT msg, WPARAM wparam, LPARAM lparam) = 0;
  virtual bool Rect(RECT* rect) = 0;
  virtual bool Place(HWND insert_after, int x, int y, int width, int height, UINT flags) = 0;
};

HWND AttachHostedWindow(HostedWindow* window);
void DetachHostedWindow(HWND hwnd);
HostedWindow* FindHostedWindow(HWND hwnd);

}  // namespace win32_internal
