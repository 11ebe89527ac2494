// The common open and save dialogs.
#pragma once

#include "platform/win32/messages.h"

#define OFN_OVERWRITEPROMPT 0x00000002  // the dialog asks before an existing file is chosen
#define OFN_NOCHANGEDIR 0x00000008      // the current folder stays (the dialogs never change it here)
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

struct OPENFILENAMEA {
  DWORD lStructSize;  // sizeof(OPENFILENAMEA)
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // "label\0pattern;pattern\0...\0\0"; patterns match names ignoring case
  DWORD nFilterIndex;  // 1-based: the filter it opens on, and the one chosen
  LPSTR lpstrFile;     // the name it starts with; the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // optional: the chosen file's name
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;  // a folder, or a file whose folder it opens in
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // of the name in lpstrFile
  WORD nFileExtension;  // of the extension after its dot; the end when there is none
  LPCSTR lpstrDefExt;   // appended (with a dot) to a saved name without an extension
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;

// TRUE with the chosen path; FALSE on cancel (or a bad structure), with nothing in it changed. A chosen path
// that does not fit lpstrFile or the layer's 519 bytes is not taken: the dialog stays open.
BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn);
