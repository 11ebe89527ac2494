// Win32 base types, handles, result codes and small structures used across the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fixes the widths Win32 code counts on, whatever the host's own long is: DWORD, LONG and BOOL
// stay at 32 bits, while message parameters and results are as wide as a pointer. The packing
// macros put two 16-bit halves into the low 32 bits of a parameter and take them out again. Result
// codes carry failure in the sign bit, and the static asserts stop the build if a checked width
// drifts.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef uint8_t UCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef char16_t WCHAR;  // UTF-16 code unit, as on the platform
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE

// Opaque handles: each a distinct pointer type, as with STRICT.
#define ZELMORA_DECLARE_HANDLE(name) \
  struct name##__ {                  \
    int unused;                      \
  };                                 \
  typedef struct name##__* name
ZELMORA_DECLARE_HANDLE(HWND);
ZELMORA_DECLARE_HANDLE(HINSTANCE);
ZELMORA_DECLARE_HANDLE(HDC);
ZELMORA_DECLARE_HANDLE(HDROP);
ZELMORA_DECLARE_HANDLE(HICON);
ZELMORA_DECLARE_HANDLE(HBRUSH);
ZELMORA_DECLARE_HANDLE(HMENU);
ZELMORA_DECLARE_HANDLE(HMONITOR);
ZELMORA_DECLARE_HANDLE(HFONT);
ZELMORA_DECLARE_HANDLE(HGDIOBJ_);
#undef ZELMORA_DECLARE_HANDLE
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;
// Being a plain void pointer, it accepts the typed handles without a cast.
typedef void* HGDIOBJ;

// All bits set, not null, so a test for null does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Result codes.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The cast to a signed 32-bit type turns the top bit into the sign, which is what FAILED tests.
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)

// Word packing.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// Going through DWORD keeps a negative LONG from spreading its sign into the upper half of a
// 64-bit parameter: -1, -1 packs to 0xFFFFFFFF.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign, so 0xFFFB reads as -5, as for a point left of the primary
// display.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// Structures.
struct RECT {
  LONG left;
  LONG top;
  // Right and bottom lie one past the last pixel, so the width is right - left.
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE* LPSIZE;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Comparing raw bytes works because the fields add up to 16 with no padding, as asserted below.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

struct LARGE_INTEGER {
  LONGLONG QuadPart;
};

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4, "Win32 widths");
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*), "pointer-sized params");

// The COM base interface: reference counting and interface queries.
struct IUnknown {
  // These three come first, in this order, in the COM method table; derived interfaces add theirs
  // after them.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  // Protected, so a holder of the interface cannot delete it and has to call Release.
  virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
