// The clipboard: text in CF_TEXT (ANSI = UTF-8) and CF_UNICODETEXT (UTF-16), over SDL's clipboard.
#pragma once

#include <string>

#include "platform/win32/messages.h"

BOOL WINAPI OpenClipboard(HWND owner);
BOOL WINAPI CloseClipboard();
BOOL WINAPI EmptyClipboard();
HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
HANDLE WINAPI GetClipboardData(UINT format);

// Where clipboard text lives; tests put their own in place (null restores SDL's).
class PlatformClipboardBackend {
 public:
  virtual ~PlatformClipboardBackend() = default;
  virtual bool Open() = 0;  // false: another program holds it
  virtual bool GetText(std::string* utf8) = 0;  // false: no text
  virtual bool SetText(const std::string& utf8) = 0;
  virtual void Close() = 0;
};
void PlatformSetClipboardBackend(PlatformClipboardBackend* backend);
