// Built-in resources (strings, the window icon), message boxes and the program's own path.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/messages.h"

// The program's module handle, as WinMain receives it.
HINSTANCE PlatformInstance();

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// Test seam: while on, MessageBoxA shows nothing; it records the box and returns the next queued answer (the
// box's first button when the queue is empty).
struct PlatformMessageBoxRecord {
  std::string text;
  std::string caption;
  UINT type = 0;
};
void PlatformUseMessageBoxQueue(bool on);
void PlatformQueueMessageBoxAnswer(int answer);
std::vector<PlatformMessageBoxRecord> PlatformTakeMessageBoxLog();
