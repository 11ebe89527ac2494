// Shell file operations: files named in double-NUL lists go to the trash, or are copied or moved.
#pragma once

#include "platform/win32/messages.h"

typedef WORD FILEOP_FLAGS;

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003

#define FOF_NOCONFIRMATION 0x0010  // replace existing targets without asking
#define FOF_ALLOWUNDO 0x0040       // delete to the trash
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOERRORUI 0x0400

// Results other than 0 (everything done): the system error codes (ERROR_*), and
#define DE_SAMEFILE 0x71  // source and target are one file

struct SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;  // "name\0name\0\0"
  LPCSTR pTo;    // one target: a file name, or an existing folder that receives the files
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;  // TRUE when a named file was left as it was
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTA* LPSHFILEOPSTRUCTA;

// 0 only when every named file was trashed, copied or moved. Nothing is overwritten unless
// FOF_NOCONFIRMATION is set or the person answers the replace question with yes; a file is never copied or
// moved onto itself; a copy that fails leaves no partial target; a file that cannot go to the trash stays.
int WINAPI SHFileOperationA(LPSHFILEOPSTRUCTA op);
