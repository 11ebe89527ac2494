// The GDI subset: the screen's device context and system palette, and text extents of a D3DX font's DC.
#pragma once

#include "platform/win32/types.h"

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// The device-independent bitmap header, as icon entries store it and the image writers take it.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
#define BI_RGB 0

#define DEFAULT_CHARSET 1
#define ANTIALIASED_QUALITY 4
#define OUT_DEFAULT_PRECIS 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define BLACK_BRUSH 4

// GetDC(NULL) is the screen's context; ReleaseDC gives it back.
HDC WINAPI GetDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
// The screen has no palette here: a fixed default palette of 256 entries (the 20 static colours at both ends).
UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries);
HGDIOBJ WINAPI GetStockObject(int object);

// Width and height of the first count bytes of text in the font selected into hdc (an ID3DXFont's DC).
// Implemented by the font backend (platform/d3dx9).
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
