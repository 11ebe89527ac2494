// Global memory blocks, as the clipboard hands them over.
#pragma once

#include "platform/win32/messages.h"

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID WINAPI GlobalLock(HGLOBAL block);
BOOL WINAPI GlobalUnlock(HGLOBAL block);
HGLOBAL WINAPI GlobalFree(HGLOBAL block);

// Test seam: while on, GlobalAlloc fails.
void PlatformFailGlobalAlloc(bool on);
