// The folder browser of the album dialog and of the image search.
#include "browser/folder_pickers.h"

#include "app/screen_globals.h"
#include "platform/shell.h"
#include "platform/win32.h"

// Shows the shell's modal folder browser and turns the chosen item into a path. g_eraseBackground
// stays set for the whole call, and `chosen` stays empty on cancel or when the item has no
// file-system path. The supplied callback can hand its notifications to CentreFolderBrowser.
std::string PickFolder(const char* title, int(CALLBACK* callback)(HWND, UINT, LPARAM, LPARAM)) {
  g_eraseBackground = true;
  if (g_mainWindow) InvalidateRect(g_mainWindow, nullptr, TRUE);
  char displayName[520] = {};
  BROWSEINFOA info{};
  info.hwndOwner = g_mainWindow;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE;
  info.lpfn = callback;
  std::string chosen;
  if (PIDLIST_ABSOLUTE items = SHBrowseForFolderA(&info)) {
    char path[520] = {};
    if (SHGetPathFromIDListA(items, path)) chosen = path;
    // The caller owns the returned item list, so it goes back to the shell's allocator, or to
    // CoTaskMemFree when none is obtained.
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) == S_OK && allocator) {
      allocator->Free(items);
      allocator->Release();
    } else {
      CoTaskMemFree(items);
    }
  }
  g_eraseBackground = false;
  return chosen;
}

int CentreFolderBrowser(HWND window, UINT message, const char* folder) {
  // Returning 0 for a failed validation too lets the browser close on an invalid typed name.
  if (message != BFFM_INITIALIZED) return 0;
  RECT desktop{}, dialog{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(window, &dialog);
  const int desktopWidth = int(desktop.right - desktop.left), desktopHeight = int(desktop.bottom - desktop.top);
  const int width = int(dialog.right - dialog.left), height = int(dialog.bottom - dialog.top);
  SetWindowPos(window, HWND_TOPMOST, int(desktop.left) + (desktopWidth - width) / 2,
               int(desktop.top) + (desktopHeight - height) / 2, 0, 0, SWP_NOSIZE);
  // TRUE marks the parameter as a path string, not an item list.
  if (folder && *folder) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, LPARAM(folder));
  return 0;
}
