// Files dropped on the window: WM_DROPFILES hands over an HDROP that names them.
#pragma once

#include "platform/win32/messages.h"

void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept);
UINT WINAPI DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
void WINAPI DragFinish(HDROP drop);
