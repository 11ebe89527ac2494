// The folder browser, the item lists it hands back and the allocator that frees them.
#pragma once

#include "platform/shell/com_runtime.h"

// An item list: here always one item, the folder's path, ended by an item of size 0.
struct SHITEMID {
  USHORT cb;  // bytes of this item, cb included
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT msg, LPARAM lparam, LPARAM data);

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020  // a typed name that is no folder is reported with BFFM_VALIDATEFAILEDA

// Callback messages: lparam NULL for INITIALIZED, the typed text for VALIDATEFAILEDA (return 0 to close the
// browser, which then returns NULL; non-zero keeps it open).
#define BFFM_INITIALIZED 1
#define BFFM_VALIDATEFAILEDA 3
// Sent to the browser: wparam TRUE and lparam a path, or FALSE and an item list.
#define BFFM_SETSELECTIONA (WM_USER + 102)

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // NULL: the whole file system
  LPSTR pszDisplayName;    // MAX_PATH bytes: the chosen folder's name
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;

// The chosen folder's item list (freed through SHGetMalloc's allocator or CoTaskMemFree), or NULL on cancel.
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderA(LPBROWSEINFOA info);
// The folder's path into a 520-byte buffer; FALSE with an empty buffer for a list that names none.
BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR path);
HRESULT WINAPI SHGetMalloc(IMalloc** allocator);
