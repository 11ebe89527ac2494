// Helpers shared by the shell, dialog and COM halves of the layer.
//
// Calls honoured only in part (NoteLimited says so once on stderr when a program reaches the missing part):
// - SHFileOperationA: FO_DELETE only with FOF_ALLOWUNDO (to the trash); copies and moves handle files, not
//   folders; no progress window is shown and errors are reported only by the result.
// - IActiveDesktop::SetDesktopItemOptions: accepted silently; this desktop has no components to switch.
// - SHBrowseForFolderA: pidlRoot is not honoured (the whole file system is offered).
#pragma once

#include <glib.h>

#include "platform/win32/types.h"

#include <string>

namespace shell_internal {

// Paths longer than this many bytes are refused where they enter, as everywhere in the layer.
constexpr size_t kMaxPathBytes = 519;

// A block of the task allocator (freed by CoTaskMemFree), or null.
void* TaskAlloc(size_t bytes);
// True for a live block of the task allocator.
bool IsTaskBlock(const void* block);

// The active-desktop object for CoCreateInstance.
HRESULT CreateActiveDesktop(REFIID iid, void** object);

// Says once per name that a call is honoured only in part.
void NoteLimited(const char* what);

// '\' becomes '/'.
std::string ForwardSlashes(std::string path);
// The folder of path ("." for a bare name, "/" for a name at the root) and the text after the last '/'.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

// Owns a GLib object or error for the length of a scope.
struct GErrorOwner {
  GError* error = nullptr;
  ~GErrorOwner() { Clear(); }
  void Clear() {
    if (error) g_error_free(error);
    error = nullptr;
  }
  GError** out() {
    Clear();
    return &error;
  }
};

template <class T>
struct GObjectOwner {
  T* object = nullptr;
  explicit GObjectOwner(T* o = nullptr) : object(o) {}
  ~GObjectOwner() {
    if (object) g_object_unref(object);
  }
  GObjectOwner(const GObjectOwner&) = delete;
  GObjectOwner& operator=(const GObjectOwner&) = delete;
  T* get() const { return object; }
};

}  // namespace shell_internal
