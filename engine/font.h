// One D3DX font for drawing text into the view and measuring it for widget layout; follows device loss.
#pragma once

#include "engine/event_receiver.h"
#include "platform/d3dx9.h"

class cGraphics;

class cFont : public cEventReceiver {
 public:
  cFont();
  ~cFont() override;
  cFont(const cFont&) = delete;
  cFont& operator=(const cFont&) = delete;

  bool OnLostDevice() override;
  bool OnResetDevice() override;

  bool Create(const char* face, int height, bool bold);
  // Width or height 0 means unbounded.
  bool DrawTextAt(int x, int y, int width, int height, const char* text, D3DCOLOR colour, DWORD format);
  bool DrawTextInRect(const RECT& rect, const char* text, DWORD format, D3DCOLOR colour);
  bool DrawFormattedText(const RECT& rect, DWORD format, D3DCOLOR colour, const char* printfFormat, ...)
      __attribute__((format(printf, 5, 6)));
  bool MeasureText(const char* text, int count, int& width, int& height);

  cGraphics* graphics = nullptr;
  ID3DXFont* font = nullptr;

 private:
  bool DrawInRect(RECT rect, const char* text, DWORD format, D3DCOLOR colour);
};

// The application's fonts.
extern cFont* g_font14;
extern cFont* g_font12;
extern cFont* g_fontArial14;
extern cFont* g_font18;
extern cFont* g_font14Bold;
extern cFont* g_font30Bold;
extern cFont* g_configFont;
