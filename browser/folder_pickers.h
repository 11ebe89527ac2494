// The platform's folder browser as the album dialog and the image search open it: owned by the main window,
// centred on the desktop and starting in a remembered folder.
#pragma once

#include <string>

#include "platform/win32/types.h"

// The chosen folder's path, "" when the person cancelled or chose no file-system folder. The background of the
// main window is erased while the browser is open.
std::string PickFolder(const char* title, int(CALLBACK* callback)(HWND, UINT, LPARAM, LPARAM));
// The callbacks' work on the initialised notification: topmost, centred on the desktop, `folder` selected when
// set. Always 0.
int CentreFolderBrowser(HWND window, UINT message, const char* folder);
