// COM start-up, the one class the system creates, and the task allocator.
#include "platform/shell/com_runtime.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/shell/active_desktop.h"
#include "platform/shell/shell_internal.h"

namespace {

// Counted per thread: a thread that has not called CoInitialize gets CO_E_NOTINITIALIZED from
// CoCreateInstance even while another thread is initialised.
thread_local int t_initialised = 0;

std::mutex g_taskLock;
// Blocks handed out by TaskAlloc and not yet freed; g_taskLock is held for each access.
std::unordered_set<void*> g_taskBlocks;

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID) { return t_initialised++ == 0 ? S_OK : S_FALSE; }

void WINAPI CoUninitialize() {
  if (t_initialised > 0) --t_initialised;
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_initialised == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER) || clsid != CLSID_ActiveDesktop) return REGDB_E_CLASSNOTREG;
  return shell_internal::CreateActiveDesktop(iid, object);
}

void WINAPI CoTaskMemFree(LPVOID block) {
  if (!block) return;
  std::lock_guard<std::mutex> lock(g_taskLock);
  // Only an address still in the set reaches free, so a pointer from another allocator, or a block
  // already freed and not handed out again, is left alone.
  if (g_taskBlocks.erase(block)) std::free(block);
}

namespace shell_internal {

void* TaskAlloc(size_t bytes) {
  // Zero bytes still get a real block, so null from here means only that memory ran out.
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) return nullptr;
  std::lock_guard<std::mutex> lock(g_taskLock);
  g_taskBlocks.insert(block);
  return block;
}

bool IsTaskBlock(const void* block) {
  std::lock_guard<std::mutex> lock(g_taskLock);
  return g_taskBlocks.count(const_cast<void*>(block)) != 0;
}

}  // namespace shell_internal
