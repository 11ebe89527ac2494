// Folder enumeration with the platform's wildcard rules, and file deletion.
#pragma once

#include "platform/win32/messages.h"

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindClose(HANDLE find);
BOOL WINAPI DeleteFileA(LPCSTR path);

// Whether name matches a pattern under the platform's rules ('*', '?', ASCII case folded, "*.*" = any).
bool PlatformWildcardMatch(const char* pattern, const char* name);
