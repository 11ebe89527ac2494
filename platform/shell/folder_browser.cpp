// SHBrowseForFolderA on the folder chooser, with its callback messages; item lists hold the folder's path.
#include "platform/shell/folder_browser.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/shell/dialog_host.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/file_open.h"
#include "platform/win32/hosted_window.h"

using namespace shell_internal;

namespace {

constexpr size_t kPathBuffer = 520;  // the size callers give SHGetPathFromIDListA

// The path an item list names, or "" for one that is not ours.
std::string PathOf(PCIDLIST_ABSOLUTE pidl) {
  // The address is looked up among the allocator's live blocks before anything is read through it,
  // so a foreign pointer is not dereferenced.
  if (!pidl || !IsTaskBlock(pidl)) return "";
  USHORT cb = pidl->mkid.cb;
  // The smallest item holds its size field, one character and the terminator; the largest holds a
  // path of kMaxPathBytes.
  if (cb < sizeof(USHORT) + 2 || cb > sizeof(USHORT) + kMaxPathBytes + 1) return "";
  const char* text = reinterpret_cast<const char*>(pidl->mkid.abID);
  size_t n = strnlen(text, cb - sizeof(USHORT));
  // The terminator must lie inside the item; text that fills it to the end is rejected.
  return n < size_t(cb - sizeof(USHORT)) ? std::string(text, n) : "";
}

// One item followed by an empty one that ends the list. For "/tmp" cb is 2 + 4 + 1 = 7, the block
// takes 9 bytes and the closing zero size sits at offset 7. The caller owns the block and frees it
// with CoTaskMemFree; null means no memory.
PIDLIST_ABSOLUTE MakeItemList(const std::string& path) {
  size_t cb = sizeof(USHORT) + path.size() + 1;
  auto* block = static_cast<BYTE*>(TaskAlloc(cb + sizeof(USHORT)));
  if (!block) return nullptr;
  USHORT size = USHORT(cb), end = 0;
  std::memcpy(block, &size, sizeof(size));
  std::memcpy(block + sizeof(USHORT), path.c_str(), path.size() + 1);
  // This offset can be odd, so the size is copied as bytes rather than stored through a USHORT
  // pointer.
  std::memcpy(block + cb, &end, sizeof(end));
  return reinterpret_cast<PIDLIST_ABSOLUTE>(block);
}

// The browser as the callback sees it: an HWND for the messages it sends and the placement it asks for.
class BrowserWindow final : public win32_internal::HostedWindow {
 public:
  explicit BrowserWindow(Dialog* dialog) : dialog_(dialog), hwnd_(win32_internal::AttachHostedWindow(this)) {}
  ~BrowserWindow() override { win32_internal::DetachHostedWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

  LRESULT Message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    if (msg != BFFM_SETSELECTIONA || !lparam) return 0;
    // A nonzero wparam means lparam is a text path, zero means an item list. Reading one byte past
    // the limit lets the check below reject a long path instead of selecting a shortened one.
    std::string path = wparam ? std::string(reinterpret_cast<const char*>(lparam),
                                            strnlen(reinterpret_cast<const char*>(lparam), kMaxPathBytes + 1))
                              : PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lparam));
    if (path.empty() || path.size() > kMaxPathBytes) return 0;
    std::string folder = PlatformResolvePath(ForwardSlashes(path).c_str());
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    char* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
    dialog_->SelectFolder(absolute);
    g_free(absolute);
    return 0;
  }
  bool Rect(RECT* rect) override { return dialog_->Rect(rect); }
  bool Place(HWND insert_after, int x, int y, int, int, UINT flags) override {
    // insert_after counts only when the call changes the stacking order. The width and height are
    // ignored, so the dialog keeps its own size.
    bool topmost = !(flags & SWP_NOZORDER) && insert_after == HWND_TOPMOST;
    dialog_->Place(x, y, !(flags & SWP_NOMOVE), topmost);
    return true;
  }

 private:
  Dialog* dialog_;
  HWND hwnd_;
};

class TaskAllocator final : public IMalloc {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // The object is static and not counted, so Release does not destroy it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives as long as the program
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  void STDMETHODCALLTYPE Free(void* block) override { CoTaskMemFree(block); }
};

}  // namespace

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (!info) return nullptr;
  if (info->pidlRoot) NoteLimited("SHBrowseForFolderA with a root");
  PlatformDialogRecord request;
  request.kind = PlatformDialogKind::kFolder;
  request.owner = info->hwndOwner;
  request.flags = info->ulFlags;
  if (info->lpszTitle) request.title.assign(info->lpszTitle, strnlen(info->lpszTitle, 4096));
  std::unique_ptr<Dialog> dialog = OpenDialog(request);
  if (!dialog) return nullptr;
  // Declared after the dialog, so it is destroyed first on every return and its dialog pointer
  // stays valid for as long as the HWND is attached.
  BrowserWindow window(dialog.get());
  dialog->Show();
  // Called after Show and before the first Wait, so the callback can select a folder and place the
  // dialog through the HWND before a choice is read.
  if (info->lpfn) info->lpfn(window.hwnd(), BFFM_INITIALIZED, 0, info->lParam);
  // Each pass handles one choice: a cancel returns null, a usable folder returns its item list,
  // and anything else is refused or given to the callback before the dialog is shown again.
  for (;;) {
    std::string chosen;
    DWORD unused = 0;
    if (!dialog->Wait(&chosen, &unused)) return nullptr;
    std::string folder = chosen.size() <= kMaxPathBytes ? PlatformResolvePath(chosen.c_str()) : "";
    struct stat st;
    if (!folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      char* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
      folder = absolute;
      g_free(absolute);
    } else {
      folder.clear();
    }
    // The length is checked again because making a relative path absolute can lengthen it.
    if (!folder.empty() && folder.size() <= kMaxPathBytes) {
      if (info->pszDisplayName) {
        // The root has no last component to show, so its display name is "/" itself.
        std::string name = folder == "/" ? folder : NameOf(folder);
        if (name.size() < MAX_PATH) {
          std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
        } else {
          info->pszDisplayName[0] = '\0';
        }
      }
      return MakeItemList(folder);
    }
    // No folder of the file system: the callback hears of it when it asked to, and decides.
    if (!(info->ulFlags & BIF_VALIDATE) || !info->lpfn) {
      dialog->Refuse("请选择一个文件夹。");
    } else {
      if (chosen.size() > kMaxPathBytes) {  // cut between characters
        // Steps back while the first dropped byte is a UTF-8 continuation byte. With a limit of
        // 519 and a three-byte character at 517 to 519, cut goes from 519 to 517 and the whole
        // character is dropped.
        size_t cut = kMaxPathBytes;
        while (cut > 0 && (static_cast<unsigned char>(chosen[cut]) & 0xC0) == 0x80) --cut;
        chosen.resize(cut);
      }
      // Zero from the callback closes the browser without a folder; other values keep it open. The
      // text belongs to this pass of the loop, so the callback must copy what it wants to keep.
      if (info->lpfn(window.hwnd(), BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>(chosen.c_str()), info->lParam) == 0)
        return nullptr;
    }
    dialog->Show();
  }
}

BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR path) {
  if (!path) return FALSE;
  std::string folder = PathOf(pidl);
  // The caller's buffer size is not passed in, so kPathBuffer is assumed: up to 519 bytes and the
  // terminator. On failure the buffer holds an empty string.
  if (folder.empty() || folder.size() >= kPathBuffer) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return TRUE;
}

HRESULT WINAPI SHGetMalloc(IMalloc** allocator) {
  if (!allocator) return E_INVALIDARG;
  static TaskAllocator task_allocator;
  *allocator = &task_allocator;
  return S_OK;
}
