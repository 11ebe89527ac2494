// Dropped files: the names of one drop, held behind an HDROP until DragFinish.
#include "platform/win32/drop.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/win32/window_internal.h"

namespace {

struct Drop {
  std::vector<std::string> names;
};

std::unordered_set<Drop*> g_drops;

Drop* Find(HDROP handle) {
  auto it = g_drops.find(reinterpret_cast<Drop*>(handle));
  return it == g_drops.end() ? nullptr : *it;
}

}  // namespace

namespace win32_internal {

HDROP MakeDrop(std::vector<std::string> names) {
  Drop* drop = new Drop{std::move(names)};
  g_drops.insert(drop);
  return reinterpret_cast<HDROP>(drop);
}

}  // namespace win32_internal

void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (win32_internal::WindowRecord* w = win32_internal::FindRecord(hwnd)) w->accept_files = accept != FALSE;
}

UINT WINAPI DragQueryFileA(HDROP handle, UINT index, LPSTR buffer, UINT size) {
  Drop* drop = Find(handle);
  if (!drop) return 0;
  if (index == 0xFFFFFFFF) return UINT(drop->names.size());
  if (index >= drop->names.size()) return 0;
  const std::string& name = drop->names[index];
  if (!buffer) return UINT(name.size());
  // A cut name would be another file's name: a buffer too small for the whole name gets an empty string,
  // so a caller that does not test the result opens nothing rather than what the buffer held before.
  if (name.size() >= size) {
    if (size) buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return UINT(name.size());
}

void WINAPI DragFinish(HDROP handle) {
  Drop* drop = Find(handle);
  if (!drop) return;
  g_drops.erase(drop);
  delete drop;
}
