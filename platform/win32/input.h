// Input state and mouse handling: key states, capture, leave tracking, cursors, double-click time.
#pragma once

#include "platform/win32/messages.h"

SHORT WINAPI GetKeyState(int vkey);
SHORT WINAPI GetAsyncKeyState(int vkey);
HWND WINAPI SetCapture(HWND hwnd);
BOOL WINAPI ReleaseCapture();
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track);
UINT WINAPI GetDoubleClickTime();
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
