// The COM calls the system makes: start-up and shut-down, objects by class id, and the task allocator that
// frees what the shell hands out.
#pragma once

#include "platform/win32/messages.h"

#define CLSCTX_INPROC_SERVER 0x1

#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? (HRESULT)(x) : (HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000))
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// S_OK on the first call of a thread, S_FALSE on the ones after; each is matched by CoUninitialize.
HRESULT WINAPI CoInitialize(LPVOID reserved);
void WINAPI CoUninitialize();
// The classes there are: CLSID_ActiveDesktop (platform/com.h). Needs CoInitialize first, as on the platform.
HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

// The task allocator: frees the blocks the shell hands out (item lists).
struct IMalloc : IUnknown {
  virtual void STDMETHODCALLTYPE Free(void* block) = 0;
};
typedef IMalloc* LPMALLOC;

// Frees a block of the task allocator; null and blocks it did not hand out are ignored.
void WINAPI CoTaskMemFree(LPVOID block);
