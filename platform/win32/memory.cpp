// Global memory blocks: handles checked against the live set, so a stale or foreign handle fails cleanly.
#include "platform/win32/memory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/win32/memory_internal.h"

namespace {

// Hands out heap blocks behind opaque handles and keeps the set of live ones. A handle is the
// Block's own address, looked up in g_blocks before it is dereferenced, so a freed or foreign
// value is refused. One mutex guards the set, the lock counts and the failure switch.
struct Block {
  SIZE_T size;
  int locks;
  unsigned char* data;
};

std::mutex g_mutex;
std::unordered_set<Block*> g_blocks;
bool g_failAlloc = false;

Block* Find(HGLOBAL handle) {
  auto it = g_blocks.find(static_cast<Block*>(handle));
  return it == g_blocks.end() ? nullptr : *it;
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT, SIZE_T bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_failAlloc) return nullptr;
  // A request for 0 bytes still gets one real byte, so the data pointer is valid, while size stays
  // 0.
  unsigned char* data = new (std::nothrow) unsigned char[bytes ? bytes : 1];
  if (!data) return nullptr;
  std::memset(data, 0, bytes ? bytes : 1);
  Block* block = new (std::nothrow) Block{bytes, 0, data};
  if (!block) {
    delete[] data;
    return nullptr;
  }
  g_blocks.insert(block);
  return block;
}

LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = Find(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = Find(handle);
  if (!block || block->locks == 0) return FALSE;
  --block->locks;
  // After two locks, the first unlock goes 2 to 1 and returns TRUE, the second reaches 0 and
  // returns FALSE.
  return block->locks > 0 ? TRUE : FALSE;  // still locked
}

HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = Find(handle);
  if (!block) return handle;  // failure: the handle is handed back
  g_blocks.erase(block);
  delete[] block->data;
  delete block;
  return nullptr;
}

void PlatformFailGlobalAlloc(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failAlloc = on;
}

namespace win32_internal {

bool ReadGlobalBytes(HGLOBAL handle, std::string* bytes, bool text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = Find(handle);
  if (!block) return false;
  size_t n = block->size;
  // The search stops at the block's size, so text without a NUL is taken whole.
  if (text) n = strnlen(reinterpret_cast<const char*>(block->data), block->size);
  bytes->assign(reinterpret_cast<const char*>(block->data), n);
  return true;
}

HGLOBAL MakeGlobalBytes(const void* data, SIZE_T bytes) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!handle) return nullptr;
  // Locked only now, because GlobalAlloc takes the same non-recursive mutex itself.
  std::lock_guard<std::mutex> lock(g_mutex);
  std::memcpy(Find(handle)->data, data, bytes);
  return handle;
}

}  // namespace win32_internal
