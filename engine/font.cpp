// Fonts: creation on the device, text drawn in or outside the shared sprite batch, and text measurement.
#include "engine/font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/graphics.h"

// Wraps a D3DX font that follows the device through loss and reset. Create makes the font and
// registers it with the graphics object, which the destructor undoes. The drawing methods all end
// in DrawInRect, which joins an open sprite batch or opens one of its own.
cFont::cFont() {
  kind = kReceiverPlain;
  order = kOrderMiddle;
}

cFont::~cFont() {
  // Set only by a successful Create, so a font never created has nothing to unregister. The
  // graphics object must still exist here.
  if (graphics) {
    graphics->RemoveLostReceiver(this);
    graphics->RemoveResetReceiver(this);
  }
  if (font) font->Release();
}

// Having no font counts as success, so an empty object does not report a device failure.
bool cFont::OnLostDevice() { return !font || SUCCEEDED(font->OnLostDevice()); }

bool cFont::OnResetDevice() { return !font || SUCCEEDED(font->OnResetDevice()); }

bool cFont::Create(const char* face, int height, bool bold) {
  if (!g_graphics || !face) return false;
  // The old font goes first, so a failed creation leaves none; a null face returns earlier and
  // keeps it.
  if (font) {
    font->Release();
    font = nullptr;
  }
  D3DXFONT_DESCA desc{};
  desc.Height = height;
  desc.Width = 0;
  desc.Weight = bold ? 700 : 0;
  desc.MipLevels = D3DX_DEFAULT;
  desc.Italic = FALSE;
  desc.CharSet = 1;  // DEFAULT_CHARSET
  desc.OutputPrecision = 0;
  desc.Quality = 4;  // ANTIALIASED_QUALITY
  desc.PitchAndFamily = 0;
  std::strncpy(desc.FaceName, face, 31);
  // strncpy adds no terminator when the name has 31 characters or more.
  desc.FaceName[31] = '\0';
  if (!g_graphics->device || FAILED(D3DXCreateFontIndirectA(g_graphics->device, &desc, &font))) {
    font = nullptr;
    return false;
  }
  graphics = g_graphics;
  // One call for each of the two lists the destructor leaves, lost and reset.
  graphics->AddDeviceReceiver(this, true);
  graphics->AddDeviceReceiver(this, false);
  return true;
}

// The rectangle is passed by value because DrawTextA takes a writable pointer and can change it,
// as with DT_CALCRECT.
bool cFont::DrawInRect(RECT rect, const char* text, DWORD format, D3DCOLOR colour) {
  if (!graphics || !font || !text) return false;
  // A batch is already open, so the text joins it; a second Begin on the same sprite would fail.
  if (graphics->spriteNesting > 0) return font->DrawTextA(graphics->sprite, text, -1, &rect, format, colour) != 0;
  if (!graphics->device || !graphics->sprite) return false;
  if (FAILED(graphics->sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE))) return false;
  const INT drawn = font->DrawTextA(graphics->sprite, text, -1, &rect, format, colour);
  // Closes the batch even when drawing failed, or the next Begin would fail.
  graphics->sprite->End();
  return drawn != 0;
}

bool cFont::DrawTextAt(int x, int y, int width, int height, const char* text, D3DCOLOR colour, DWORD format) {
  // Zero means practically unlimited: x 10 with width 0 puts the right edge at 65545.
  const RECT rect = {x, y, x + (width == 0 ? 0xFFFF : width), y + (height == 0 ? 0x10000 : height)};
  return DrawInRect(rect, text, format, colour);
}

bool cFont::DrawTextInRect(const RECT& rect, const char* text, DWORD format, D3DCOLOR colour) {
  return DrawInRect(rect, text, format, colour);
}

bool cFont::DrawFormattedText(const RECT& rect, DWORD format, D3DCOLOR colour, const char* printfFormat, ...) {
  if (!graphics || !printfFormat) return false;
  char buffer[512];
  va_list arguments;
  va_start(arguments, printfFormat);
  // Text beyond 511 characters is cut off.
  std::vsnprintf(buffer, sizeof buffer, printfFormat, arguments);
  va_end(arguments);
  buffer[sizeof buffer - 1] = '\0';
  return DrawInRect(rect, buffer, format, colour);
}

bool cFont::MeasureText(const char* text, int count, int& width, int& height) {
  if (!font || !text) {
    width = 0;
    height = 0;
    return false;
  }
  // An empty run measures 0 by 0 and succeeds without asking the device context.
  if (count == 0) {
    width = 0;
    height = 0;
    return true;
  }
  SIZE extent{};
  // On failure here width and height keep the caller's values, unlike the missing font or text
  // above, which sets them to 0.
  if (!GetTextExtentPoint32A(font->GetDC(), text, count, &extent)) return false;
  width = extent.cx;
  height = extent.cy;
  return true;
}
