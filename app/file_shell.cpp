// The shell side of the file actions: the trash, copies and moves of the current image file, and the desktop
// wallpaper.
#include <cstring>

#include "app/file_operations.h"
#include "app/screen_globals.h"
#include "platform/com.h"
#include "platform/shell.h"

namespace {

constexpr int kPathSize = 520;
constexpr FILEOP_FLAGS kRecycleFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SIMPLEPROGRESS | FOF_NOERRORUI;

// The path in the shell's list form: the name followed by two terminating zeros.
bool ToShellList(const char* path, char (&list)[kPathSize + 1]) {
  if (!path || !*path) return false;
  const size_t length = strnlen(path, kPathSize);
  if (length >= kPathSize) return false;
  std::memcpy(list, path, length);
  list[length] = '\0';
  list[length + 1] = '\0';
  return true;
}

}  // namespace

bool RecycleFile(const char* path) {
  char list[kPathSize + 1];
  if (!ToShellList(path, list)) return false;
  SHFILEOPSTRUCTA op{};
  op.hwnd = g_mainWindow;
  op.wFunc = FO_DELETE;
  op.pFrom = list;
  op.fFlags = kRecycleFlags;
  g_eraseBackground = true;
  // The shell leaves a file that cannot go to the trash where it is, and says so: it is never deleted instead.
  const int result = SHFileOperationA(&op);
  g_eraseBackground = false;
  return result == 0 && !op.fAnyOperationsAborted;
}

bool SetDesktopWallpaper(const char* path, int style) {
  if (!path) return false;
  IActiveDesktop* desktop = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                              reinterpret_cast<LPVOID*>(&desktop))) ||
      !desktop) {
    return false;
  }
  bool done = false;
  do {
    const COMPONENTSOPT on{sizeof(COMPONENTSOPT), TRUE, TRUE};
    if (FAILED(desktop->SetDesktopItemOptions(&on, 0))) break;
    WCHAR wide[260];
    const int chars = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 260);
    if (chars <= 0) break;
    wide[259] = 0;
    if (FAILED(desktop->SetWallpaper(wide, 0))) break;
    const WALLPAPEROPT options{sizeof(WALLPAPEROPT), DWORD(style)};
    if (FAILED(desktop->SetWallpaperOptions(&options, 0))) break;
    if (FAILED(desktop->ApplyChanges(AD_APPLY_ALL))) break;
    const COMPONENTSOPT off{sizeof(COMPONENTSOPT), FALSE, FALSE};
    if (FAILED(desktop->SetDesktopItemOptions(&off, 0))) break;
    done = true;
  } while (false);
  desktop->Release();
  return done;
}
