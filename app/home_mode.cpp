// The home screen's frame with the library browser, the help and configuration frames, and the browser's status
// texts.
#include "app/home_mode.h"

#include <algorithm>

#include "app/browser_globals.h"
#include "app/helpers.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "app/welcome.h"
#include "browser/album_scan.h"
#include "browser/browser_frame.h"
#include "browser/config_screen.h"
#include "browser/help_screen.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"
#include "engine/color.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "particles/particle_system.h"
#include "platform/d3dx9.h"
#include "platform/win32/time.h"
#include "ui/container.h"

namespace {

// Runs one frame of the home, help or configuration screen. The home frame draws back to front:
// welcome, header, containers, then the screen fade, feedback and status text over them. Timed
// effects keep their start in globals and derive their state from the elapsed time, so a slow
// frame skips ahead instead of stretching them. Dialogs that have finished sliding out are removed
// only after the containers have been drawn.
constexpr long kFeedbackLifeMs = 6000;
constexpr D3DCOLOR kStatusTextColour = 0xFF000000;

float TimeStep() {
  // Call once per frame: a second call would return almost nothing and steal that time from the
  // next step. The three screens share these globals, so the measure carries on when the screen
  // changes.
  g_prevFrameSeconds = g_frameSeconds;
  g_frameSeconds = float(PlatformClock()) * 0.001f;
  return g_frameSeconds - g_prevFrameSeconds;
}

bool PageListEmpty() {
  switch (g_browserPage) {
    // A list that does not exist counts as empty; pages without a list never do, so they show no
    // welcome.
    case 1: return !g_albums || g_albums->empty();
    case 2: return !g_favourites || g_favourites->empty();
    case 3: return !g_imageHistory || g_imageHistory->empty();
    default: return false;
  }
}

// Widgets laid out in client coordinates fill the back buffer while the window's size differs from it.
void SetClientToBackBufferTransform() {
  int w = g_currentClientRect.right - g_currentClientRect.left;
  int h = g_currentClientRect.bottom - g_currentClientRect.top;
  // A 960-pixel client on a 1920-pixel back buffer gives 2, putting a widget at x 100 on pixel
  // 200. A client without width or height keeps scale 1 instead of dividing by zero.
  float sx = w > 0 ? float(g_graphics->presentParams.BackBufferWidth) / float(w) : 1.0f;
  float sy = h > 0 ? float(g_graphics->presentParams.BackBufferHeight) / float(h) : 1.0f;
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
  // Sprites have a transform of their own, so both must be set for the drawing to line up.
  if (g_graphics->sprite) g_graphics->sprite->SetTransform(&scaling);
  g_graphics->SetTransform2D(scaling);
}

// The fade's alpha: e / d of 255, its low byte.
DWORD FadeAlpha(long elapsed, long duration) {
  // 250 of 1000 ms gives 63. The callers test elapsed < duration first, which keeps a zero
  // duration out of the division.
  return DWORD(int(float(elapsed) / float(duration) * 255.0f)) & 0xFF;
}

void DrawFade(D3DCOLOR colour) {
  if (!g_fadeWindow) return;
  g_fadeWindow->SetColor(colour, true);
  g_fadeWindow->Draw();
}

// Kind 1 in phase 2 uncovers the screen, kind 2 in phase 1 covers it and then closes the library,
// and kind 16 fades out the splash picture. The colour's own alpha is masked off so that the fade
// can supply it.
void RunScreenSequence(long now) {
  if (!g_zoomRunning) return;
  long e = now - g_zoomStart;
  long d = g_zoomDuration;
  D3DCOLOR back = g_backColour & 0xFFFFFF;
  if (g_zoomKind == 1 && g_zoomPhase == 2) {
    if (e < d) {
      DrawFade(((255 - FadeAlpha(e, d)) << 24) | back);
    } else {
      g_zoomKind = 0;
      g_zoomPhase = 0;
      g_zoomRunning = false;
      DrawFade(0);
    }
  } else if (g_zoomKind == 2 && g_zoomPhase == 1) {
    if (e < d) {
      DrawFade((FadeAlpha(e, d) << 24) | back);
    } else {
      // The library closes only once the cover has reached full time, so the change happens behind
      // it.
      CloseLibraryBrowser();
      if (g_toolDialogContainer) {
        if (cUiWindow* background = g_toolDialogContainer->FindChild(512)) {
          // Read after the close above, so the background matches the new state: opaque with the
          // library open, otherwise alpha 0xC0.
          background->SetColor(g_libraryOpen ? 0xFFFFFFFF : 0xC0FFFFFF, true);
        }
      }
      g_zoomPhase = 2;
      // The clock is read again because closing the library may have taken time that the next
      // phase should not lose.
      g_zoomStart = PlatformClock();
      // Drawn with the colour of its last step, so the screen stays covered in this frame as well.
      if (g_fadeWindow) g_fadeWindow->Draw();
    }
  } else if (g_zoomKind == 16) {
    if (e < d && g_splashTarget) {
      g_splashTarget->Draw(&g_clientRect, nullptr, ((255 - FadeAlpha(e, d)) << 24) | 0xFFFFFF);
    } else if (e >= d) {
      // The texture is deleted through its handle and the pointer cleared, so nothing draws it
      // later. Without a splash target the sequence just runs out its time.
      if (g_splashTarget && g_textureManager) g_textureManager->DeleteTexture(g_splashTarget->handle);
      g_splashTarget = nullptr;
      g_zoomRunning = false;
    }
  }
}

// Dialogs whose slide-out has ended leave the list; the extra work of each runs first.
template <typename ExtraWork>
void FinishClosingDialogs(ExtraWork extraWork) {
  for (size_t i = 0; i < g_closingDialogs.size();) {
    cUiContainer* dialog = g_closingDialogs[i];
    // Stays in the list while it still slides or is not marked as sliding out; a null entry is
    // dropped.
    if (dialog && (dialog->sliding || !dialog->slideOut)) {
      ++i;
      continue;
    }
    // Erased before the extra work, which may delete the dialog and would otherwise leave a
    // dangling pointer in the list. The index stays put because the next entry moves into this
    // place.
    g_closingDialogs.erase(g_closingDialogs.begin() + long(i));
    if (dialog) extraWork(dialog);
  }
}

// Taken by reference so that the global itself becomes null. The caller's own copy of the pointer
// is dangling afterwards and must not be used.
void DeleteDialog(cUiContainer*& dialog) {
  dialog->visible = false;
  delete dialog;
  dialog = nullptr;
}

void FinishHomeDialog(cUiContainer* dialog) {
  // The dialog is recognised by comparing it with the globals, so a global must still point to its
  // dialog until the slide-out ends.
  if (dialog == g_toolDialogContainer) {
    CloseToolDialog();
  } else if (dialog == g_imageSearchDialog) {
    DeleteDialog(g_imageSearchDialog);
  } else if (dialog == g_albumDialog) {
    DeleteDialog(g_albumDialog);
  } else if (dialog == g_itemDialog) {
    DeleteDialog(g_itemDialog);
  } else if (dialog == g_confirmBox) {
    DeleteDialog(g_confirmBox);
  }
}

void FadeFeedback(long now) {
  if (!g_feedbackWindow || !g_feedbackWindow->IsVisible()) return;
  long e = now - g_feedbackTime;
  if (e <= kFeedbackLifeMs) {
    float t = float(e) / float(kFeedbackLifeMs);
    sColor from, to, out;
    SetColorFromD3DColor(from, 0xFFE0E0E0);
    // Start and end share the same red, green and blue, so only the alpha falls: halfway, at 3000
    // ms, the message is about half transparent.
    SetColorFromD3DColor(to, 0x00E0E0E0);
    LerpColor(out, from, to, t);
    g_feedbackWindow->SetColor(ConvertColorToD3DColor(out), true);
    SetColorFromD3DColor(from, 0xFFFF0000);
    SetColorFromD3DColor(to, 0x00FF0000);
    LerpColor(out, from, to, t);
    g_feedbackWindow->textColor = ConvertColorToD3DColor(out);
    g_feedbackWindow->Draw();
  } else {
    // ShowFeedback sets no colours, so the opaque ones are put back here for the next message.
    g_feedbackWindow->SetColor(0xFFFFFFFF, true);
    g_feedbackWindow->SetVisible(false);
    g_feedbackWindow->textColor = 0xFFFF0000;
  }
}

void LoadNextPageThumbnail() {
  switch (g_browserPage) {
    case 1: LoadNextAlbumThumbnail(); break;
    case 2: LoadNextFavouriteThumbnail(); break;
    case 3: LoadNextRecentThumbnail(); break;
    default: break;
  }
}

void AdvanceWelcomeParticles(float dt) {
  if (g_welcomeParticles) g_welcomeParticles->Update(dt);
}

// The top line's cells: 120 x 24, 10 px apart, from 20 px right of the client's left edge.
RECT StatusCell(int index) {
  // The step of 130 is a cell's width plus the gap: cell 2 spans 280 to 400 px from the client's
  // left edge.
  const LONG left = g_currentClientRect.left + 20 + index * 130;
  const LONG top = g_currentClientRect.top + 5;
  return RECT{left, top, left + 120, top + 24};
}

}  // namespace

// Album sizes are kept in KB; the letter names the unit of the number shown.
void ScaleAlbumSize(float kb, float* value, char* unit) {
  float size = kb;
  char letter = 'K';
  // 1536 KB becomes 1.5 M and 2097152 KB becomes 2 G; anything larger stays in G.
  if (size >= 1024.0f) {
    size *= 1.0f / 1024.0f;
    letter = 'M';
    if (size >= 1024.0f) {
      size *= 1.0f / 1024.0f;
      letter = 'G';
    }
  }
  *value = size;
  *unit = letter;
}

bool HomeModeFrame(bool draw) {
  const long now = PlatformClock();
  // When the frame cannot begin, the time step is not taken either, so the next drawn frame's step
  // covers the gap.
  if (!g_graphics || !g_graphics->BeginFrame(g_backColour)) return true;
  const float dt = TimeStep();
  if (PageListEmpty()) DrawWelcome(dt);
  SetClientToBackBufferTransform();
  if (g_headerWindow) g_headerWindow->DrawScrolling(dt);
  if (g_overlayShown) FadeInOverlay();
  g_graphics->BeginSprite();
  RenderGuiContainers();
  g_graphics->EndSprite();
  // Runs after the containers so that the cover lies over them.
  RunScreenSequence(now);
  FinishClosingDialogs(FinishHomeDialog);
  FadeFeedback(now);
  DrawBrowserStatus();
  // With draw false everything above is still drawn and advanced; only the end of the frame is
  // left out.
  if (draw) g_graphics->EndFrame();
  // Loading comes after the frame is finished, so a slow image does not hold back the picture just
  // drawn.
  if (g_thumbnailsLoading) LoadNextPageThumbnail();
  return true;
}

bool HelpModeFrame(bool) {
  const float dt = TimeStep();
  DrawHelp();
  AdvanceWelcomeParticles(dt);
  return true;
}

bool ConfigModeFrame(bool) {
  const float dt = TimeStep();
  DrawSystemConfig();
  // Here only the colour editor needs work at the end of its slide-out: it is deleted and its
  // global cleared.
  FinishClosingDialogs([](cUiContainer* dialog) {
    if (dialog == g_colourEditor) DeleteDialog(g_colourEditor);
  });
  AdvanceWelcomeParticles(dt);
  return true;
}

void DrawBrowserStatus() {
  if (!g_font12 || !g_graphics) return;
  size_t count = 0;
  switch (g_browserPage) {
    case 1: count = g_albums ? g_albums->size() : 0; break;
    case 2: count = g_favourites ? g_favourites->size() : 0; break;
    case 3: count = g_imageHistory ? g_imageHistory->size() : 0; break;
    default: return;
  }
  // These early returns stand before BeginSprite, so each begin is matched by the end at the
  // bottom.
  if (count == 0) return;
  constexpr DWORD kLeftCentred = DT_LEFT | DT_VCENTER;
  g_graphics->BeginSprite();
  if (g_browserPage == 1) {
    // With no selection, or an index past the list's end, album is null and the texts show zeros.
    const sAlbum* album = g_selectedIndex >= 0 && size_t(g_selectedIndex) < count ? &(*g_albums)[size_t(g_selectedIndex)]
                                                                                   : nullptr;
    float size = 0.0f;
    char unit = 'K';
    ScaleAlbumSize(album ? album->size : 0.0f, &size, &unit);
    g_font12->DrawFormattedText(StatusCell(0), kLeftCentred, kStatusTextColour, "图像: %d", album ? album->imageCount : 0);
    g_font12->DrawFormattedText(StatusCell(1), kLeftCentred, kStatusTextColour, "容量: %.2f %cB", double(size), unit);
  } else {
    g_font12->DrawFormattedText(StatusCell(0), kLeftCentred, kStatusTextColour, "尺寸: %d x %d", g_selectionWidth,
                                g_selectionHeight);
    g_font12->DrawFormattedText(StatusCell(1), kLeftCentred, kStatusTextColour, "大小: %0.2f KB",
                                double(g_selectionSizeKb));
  }
  // This call also counts the frame, so it must run once per draw; a second call would double the
  // rate shown.
  g_font12->DrawFormattedText(StatusCell(2), kLeftCentred, kStatusTextColour, "帧率: %d", CountFramesPerSecond());

  if (g_browserPage == 1 || g_browserPage == 2) {
    const LONG bottom = g_clientRect.bottom - 4;
    const LONG top = g_clientRect.bottom - 28;
    // Laid out from right to left: on page 1 with a client right edge of 1000, the suffix ends at
    // 820. With a suffix 30 wide, the prefix then ends at 725, leaving 65 px between them.
    const LONG suffixRight = g_clientRect.right - (g_browserPage == 1 ? 180 : 255);
    const RECT suffix{suffixRight - g_gotoSuffixWidth, top, suffixRight, bottom};
    g_font12->DrawTextInRect(suffix, " 页", kLeftCentred, kStatusTextColour);
    const LONG prefixRight = suffix.left - 65;
    const RECT prefix{prefixRight - g_gotoPrefixWidth, top, prefixRight, bottom};
    g_font12->DrawTextInRect(prefix, "转到第 ", kLeftCentred, kStatusTextColour);
    // The totals need 280 px more to the left, so a narrow window goes without them. g_pageIndex
    // counts from zero, hence the + 1.
    if (g_clientWidth > 800) {
      const RECT total{prefix.left - 280, top, prefix.left - 20, bottom};
      g_font12->DrawFormattedText(total, DT_RIGHT | DT_VCENTER, kStatusTextColour, "总数: %d  页次: %d/%d", int(count),
                                  g_pageIndex + 1, g_pageCount);
    }
  }
  g_graphics->EndSprite();
}
