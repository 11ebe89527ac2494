// The screen's device context and its fixed default palette.
#include "platform/win32/gdi.h"

namespace {

// A distinct, never-dereferenced value for the screen's context.
int g_screenDcTag;

// The 20 static colours of a 256-colour display: ten at the start, ten at the end; between them a 6x6x6 cube
// and a grey ramp, so every index has a defined colour.
void BuildDefaultPalette(PALETTEENTRY* p) {
  static const BYTE head[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
                                   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
  static const BYTE tail[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                   {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 10; ++i) {
    p[i] = {head[i][0], head[i][1], head[i][2], 0};
    p[246 + i] = {tail[i][0], tail[i][1], tail[i][2], 0};
  }
  int index = 10;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[index++] = {BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0};
  for (int i = 0; index < 246; ++i, ++index) {
    BYTE v = BYTE(8 + i * 12);
    p[index] = {v, v, v, 0};
  }
}

}  // namespace

HDC WINAPI GetDC(HWND hwnd) {
  if (hwnd) return nullptr;
  return reinterpret_cast<HDC>(&g_screenDcTag);
}

int WINAPI ReleaseDC(HWND, HDC hdc) { return hdc == reinterpret_cast<HDC>(&g_screenDcTag) ? 1 : 0; }

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries) {
  if (hdc != reinterpret_cast<HDC>(&g_screenDcTag) || !entries || start >= 256) return 0;
  PALETTEENTRY palette[256];
  BuildDefaultPalette(palette);
  UINT n = count > 256 - start ? 256 - start : count;
  for (UINT i = 0; i < n; ++i) {
    entries[i].peRed = palette[start + i].peRed;
    entries[i].peGreen = palette[start + i].peGreen;
    entries[i].peBlue = palette[start + i].peBlue;
  }
  return n;
}

HGDIOBJ WINAPI GetStockObject(int object) {
  static int brushes[8];
  if (object < 0 || object >= 8) return nullptr;
  return &brushes[object];
}
