// Captures of the screen and the fades drawn over them.
#include "browser/screen_capture.h"

#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "ui/window.h"

cTexture* CaptureModeFrame(const char* name) {
  if (!g_graphics || !g_textureManager) return nullptr;
  const int handle = g_textureManager->CreateRenderTarget(name, UINT(g_clientWidth), UINT(g_clientHeight));
  cTexture* target = g_textureManager->GetTexture(handle);
  if (!target) return nullptr;
  if (!g_graphics->SetRenderTarget(target)) {
    g_graphics->SetRenderTarget(nullptr);
    g_textureManager->DeleteTexture(handle);
    return nullptr;
  }
  if (g_modeFunction) g_modeFunction(false);
  if (g_graphics->device) g_graphics->device->EndScene();
  g_graphics->SetRenderTarget(nullptr);
  return target;
}

void DeleteCapture(cTexture* capture) {
  if (capture && g_textureManager) g_textureManager->DeleteTexture(capture->handle);
}

void RunScreenFade(cTexture* capture, long start, long duration, D3DCOLOR colour, int (*alpha)(long elapsed)) {
  if (!g_graphics) return;
  for (long elapsed = PlatformClock() - start; elapsed < duration; elapsed = PlatformClock() - start) {
    const int a = alpha(elapsed);
    if (g_fadeWindow) g_fadeWindow->SetColor(D3DCOLOR(a & 0xFF) << 24 | (colour & 0x00FFFFFF), true);
    if (g_graphics->BeginFrame(0xFF000000)) {
      g_graphics->BeginSprite();
      if (capture) g_graphics->DrawTextureInRect(capture, g_clientRect, 0xFFFFFFFF);
      if (g_fadeWindow) g_fadeWindow->Draw();
      g_graphics->EndSprite();
      g_graphics->Present();
    }
    // The fade runs by the clock; a short pause between frames leaves the processor to the rest of the system.
    Sleep(5);
  }
}
