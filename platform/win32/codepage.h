// Conversion between narrow text (the ANSI code page, UTF-8 here) and UTF-16.
#pragma once

#include "platform/win32/messages.h"

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_bytes, LPWSTR dst, int dst_chars);
int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_chars, LPSTR dst, int dst_bytes,
                               LPCSTR default_char, LPBOOL used_default);
