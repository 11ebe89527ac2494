// The viewer's mode function: one frame of the open document and of everything drawn over it, with the timed
// fades of the viewer screen advanced from their start times.
#include "app/viewer_frame.h"

#include <cstdint>
#include <vector>

#include "app/document_globals.h"
#include "app/home_mode.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/view_modes.h"
#include "app/welcome.h"
#include "app/window_proc.h"
#include "browser/item_dialogs.h"
#include "engine/color.h"
#include "engine/event_receiver.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"
#include "ui/window.h"

// Draws one viewer frame from back to front, so the order of calls in ViewerModeFrame is the
// stacking order on screen. The document comes first, then the scaled 2-D layer with header or
// compact view parts, the widgets, the screen fade and last the messages. Timed effects keep a
// start time and work out their progress from the clock on each frame, so their speed does not
// depend on the frame rate. Some effects also change state when their time is up, such as the
// switch to the home screen.
int g_miniPanelFade = kMiniPanelShown;
bool g_miniPanelFadeRunning = false;
long g_miniPanelFadeStart = 0;
long g_miniPanelFadeDuration = kMiniPanelFadeMs;
long g_overlayFadeStart = 0;
long g_feedbackTime = 0;
bool g_noticeFading = false;
long g_noticeFadeStart = 0;
long g_noticeFadeDuration = 0;

namespace {

constexpr D3DCOLOR kFeedbackColour = 0xFFE0E0E0;
constexpr D3DCOLOR kFeedbackTextColour = 0xFFFF0000;

// How far a fade of duration d has come after e ms, as a byte (0 to 255).
uint8_t FadeByte(long e, long d) { return d > 0 ? uint8_t(int(float(e) / float(d) * 255.0f)) : 255; }

// Replaces the top byte and keeps the colour: alpha 0x80 with 0xFFE0E0E0 gives 0x80E0E0E0.
D3DCOLOR WithAlpha(uint8_t alpha, D3DCOLOR rgb) { return D3DCOLOR(alpha) << 24 | (rgb & 0xFFFFFF); }

void SetArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

// The 2-D layer is laid out in client coordinates; the back buffer keeps the size it was made with.
void ScaleTwoDimensionalLayer() {
  const int cw = g_currentClientRect.right - g_currentClientRect.left;
  const int ch = g_currentClientRect.bottom - g_currentClientRect.top;
  // A back buffer 1600 wide shown in a client area 800 wide gives a factor of 2. An empty client
  // area counts as 1 so that the division stays defined.
  const float sx = float(g_graphics->presentParams.BackBufferWidth) / float(cw > 0 ? cw : 1);
  const float sy = float(g_graphics->presentParams.BackBufferHeight) / float(ch > 0 ? ch : 1);
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
  // Sprites and the other 2-D drawing must get the same matrix, or they would no longer line up.
  if (g_graphics->sprite) g_graphics->sprite->SetTransform(&scaling);
  g_graphics->SetTransform2D(scaling);
}

// A small state machine: waiting leads to shown or fading out, fading out to hidden, fading in to
// shown. Each of these ends clears the running flag, except the step from waiting to fading out,
// which goes on with a new start time.
void AdvanceMiniPanelFade(long now) {
  if (!g_miniPanelFadeRunning || !g_miniPanel) return;
  const long e = ClockElapsed(now, g_miniPanelFadeStart), d = g_miniPanelFadeDuration;
  const RECT panel = g_miniPanel->rect;
  const int pw = panel.right - panel.left, ph = panel.bottom - panel.top;
  const auto drawSnapshot = [&](uint8_t alpha) {
    // Without a snapshot the fade still runs its full time and changes state, with nothing drawn
    // in between.
    if (!g_miniPanelSnapshot) return;
    g_graphics->DrawTextureRegionInRect(g_miniPanelSnapshot, RECT{0, 0, pw, ph}, panel, WithAlpha(alpha, 0xFFFFFF));
  };
  switch (g_miniPanelFade) {
    case kMiniPanelFadingOut:
      // The real widget is hidden at once and its picture is drawn in its place with falling
      // alpha: 200 ms into 800 gives 255 - 63 = 192.
      g_miniPanel->visible = false;
      if (e >= d) {
        g_miniPanelFadeRunning = false;
        g_miniPanelFade = kMiniPanelHidden;
      } else {
        drawSnapshot(uint8_t(255 - FadeByte(e, d)));
      }
      break;
    case kMiniPanelFadingIn:
      if (e > d) {
        // The widget comes back only when the fade is over; until then the picture stands for it.
        g_miniPanel->visible = true;
        g_miniPanelFadeRunning = false;
        g_miniPanelFade = kMiniPanelShown;
      } else {
        drawSnapshot(FadeByte(e, d));
      }
      break;
    case kMiniPanelWaiting:
      if (e > d) {
        // The panel's circle lies in its top-left square.
        const long r = pw / 2;
        const long dx = g_mouseX - r - panel.left, dy = g_mouseY - panel.top - r;
        // Compares squared distances from the circle's centre, which avoids a square root. With
        // the pointer outside the circle the panel fades out; inside or on the edge it stays.
        if (dx * dx + dy * dy > r * r) {
          g_miniPanelFade = kMiniPanelFadingOut;
        } else {
          g_miniPanelFade = kMiniPanelShown;
          g_miniPanelFadeRunning = false;
        }
        // The fade needs its own start and duration. With those of the finished wait it would
        // count as complete on the next frame.
        g_miniPanelFadeStart = PlatformClock();
        g_miniPanelFadeDuration = kMiniPanelFadeMs;
      }
      break;
    default:
      break;
  }
}

// Clears the viewer's widgets away for the home screen. The visibility of the image or model panel
// is saved first, and the shown flags of the lists stay set although their containers are hidden.
// With a mini panel present, the menu and header are brought back instead.
void HidePanelsForHomeScreen() {
  if (g_documentKind == kDocImage) {
    if (!g_miniPanel) {
      g_imagePanelShown = g_imagePanel && g_imagePanel->visible;
      if (g_imagePanel) g_imagePanel->visible = false;
      if (g_fileListShown && g_fileListContainer) g_fileListContainer->visible = false;
      if (g_stripShown && g_stripContainer) g_stripContainer->visible = false;
      g_navigatorShown = false;
      SetArrowCursor();
    } else {
      g_miniPanel->visible = false;
      if (g_menuContainer) g_menuContainer->visible = true;
      g_headerShown = true;
    }
  } else if (g_documentKind != kDocNone) {
    g_modelPanelShown = g_modelPanel && g_modelPanel->visible;
    if (g_modelPanel) g_modelPanel->visible = false;
    if (g_modelListShown && g_modelListContainer) g_modelListContainer->visible = false;
  }
}

// Kind 1 in phase 1 covers the viewer with the background colour and then changes to the home
// screen. Kind 2 in phase 2 thins the cover out again over the viewer. Other combinations draw
// nothing here.
void RunScreenSequence(long now) {
  const long e = ClockElapsed(now, g_zoomStart), d = g_zoomDuration;
  const D3DCOLOR back = g_backColour & 0xFFFFFF;
  if (g_zoomKind == 1 && g_zoomPhase == 1) {
    if (e < d) {
      if (g_fadeWindow) {
        g_fadeWindow->SetColor(WithAlpha(FadeByte(e, d), back), true);
        g_fadeWindow->Draw();
      }
      return;
    }
    HidePanelsForHomeScreen();
    if (g_browserBar) g_browserBar->visible = true;
    if (g_albumPage) g_albumPage->visible = true;
    if (g_headerWindow) g_headerWindow->SetColor(0xA0FFFFFF, true);
    ShowWelcomeScreen();
    g_zoomPhase = 2;
    g_zoomStart = PlatformClock();
    // Takes effect from the next frame. The current one has already drawn the viewer, so the cover
    // is drawn fully opaque once more to hide the change.
    g_modeFunction = HomeModeFrame;
    if (g_fadeWindow) {
      g_fadeWindow->SetColor(WithAlpha(255, back), true);
      g_fadeWindow->Draw();
    }
  } else if (g_zoomKind == 2 && g_zoomPhase == 2) {
    if (!g_fadeWindow) return;
    if (e < d) {
      g_fadeWindow->SetColor(WithAlpha(uint8_t(255 - FadeByte(e, d)), back), true);
    } else {
      // The sequence ends by clearing kind, phase and running flag together, and the cover becomes
      // fully transparent.
      g_zoomKind = 0;
      g_zoomPhase = 0;
      g_zoomRunning = false;
      g_fadeWindow->SetColor(0, true);
    }
    g_fadeWindow->Draw();
  }
}

void FinishClosingDialogs() {
  std::vector<cUiContainer*> finished;
  for (auto it = g_closingDialogs.begin(); it != g_closingDialogs.end();) {
    // Finished means that the slide has stopped and was an outward one; a dialog that came to rest
    // after sliding in stays on the list.
    if (!(*it)->sliding && (*it)->slideOut) {
      finished.push_back(*it);
      it = g_closingDialogs.erase(it);
    } else {
      ++it;
    }
  }
  // Closing is a second pass, so no dialog is closed or deleted while the list is being walked.
  for (cUiContainer* dialog : finished) {
    if (dialog == g_toolDialogContainer) {
      CloseToolDialog();
    } else if (dialog == g_imageSearchDialog) {
      dialog->visible = false;
      delete dialog;
      g_imageSearchDialog = nullptr;
    }
  }
}

void AdvanceFeedbackFade(long now) {
  if (!g_feedbackWindow || !g_feedbackWindow->IsVisible()) return;
  const long e = ClockElapsed(now, g_feedbackTime);
  if (e > kFeedbackFadeMs) {
    // Restores opaque colours before hiding, so the next message does not start out faded.
    g_feedbackWindow->SetColor(0xFFFFFFFF, true);
    g_feedbackWindow->textColor = kFeedbackTextColour;
    g_feedbackWindow->SetVisible(false);
    return;
  }
  const float t = float(e) / float(kFeedbackFadeMs);
  sColor from{}, to{}, out{};
  SetColorFromD3DColor(from, kFeedbackColour);
  // Both ends of the blend have the same colour and differ in alpha alone: after 3000 of 6000 ms
  // the window and its text are about half transparent.
  SetColorFromD3DColor(to, kFeedbackColour & 0xFFFFFF);
  LerpColor(out, from, to, t);
  g_feedbackWindow->SetColor(ConvertColorToD3DColor(out), true);
  SetColorFromD3DColor(from, kFeedbackTextColour);
  SetColorFromD3DColor(to, kFeedbackTextColour & 0xFFFFFF);
  LerpColor(out, from, to, t);
  g_feedbackWindow->textColor = ConvertColorToD3DColor(out);
  g_feedbackWindow->Draw();
}

void AdvanceNoticeFade(long now) {
  if (!g_noticeFading || !g_noticeWindow) return;
  const long e = ClockElapsed(now, g_noticeFadeStart), d = g_noticeFadeDuration;
  // The test for a duration of zero or less also protects the division below.
  if (e > d || d <= 0) {
    g_noticeWindow->SetColor(0xFFFFFFFF, true);
    g_noticeWindow->textColor = 0xFFFFFFFF;
    g_noticeWindow->SetVisible(false);
    g_noticeFading = false;
    return;
  }
  const uint8_t alpha = uint8_t(255 - FadeByte(e, d));
  // Halfway, at 1500 of 3000 ms, alpha is 128 and the notice stands 30 pixels above its place.
  const int dy = int(float(e) / float(d) * -float(kNoticeDriftPixels));
  // Moved for this frame only: its text and children go with it and come back with it.
  g_noticeWindow->Offset(0, dy);
  g_noticeWindow->SetColor(WithAlpha(alpha, 0xFFFFFF), true);
  g_noticeWindow->textColor = WithAlpha(alpha, 0xFFFFFF);
  g_noticeWindow->Draw();
  g_noticeWindow->Offset(0, -dy);
}

}  // namespace

bool ViewerModeFrame(bool present) {
  const long now = PlatformClock();
  // If the frame cannot begin, nothing is drawn and no fade changes state; as they follow the
  // clock, they catch up on the next frame that works.
  if (!g_graphics || !g_graphics->BeginFrame(g_backColour)) return true;
  g_prevFrameSeconds = g_frameSeconds;
  // This is the clock reading in seconds, not the length of the frame; the latter is the
  // difference from g_prevFrameSeconds.
  g_frameSeconds = float(now) * 0.001f;

  const bool model = g_documentKind != kDocNone && g_documentKind != kDocImage;
  if (model) {
    // Saved states keep the light and the transform of the model from affecting the 2-D layer
    // drawn afterwards.
    g_graphics->SaveStates();
    ApplyHeadLight(g_viewerCamera);
    SetImageTransform();
  }
  if (g_contentDraw) g_contentDraw();
  if (model) g_graphics->RestoreStates();

  ScaleTwoDimensionalLayer();
  if (g_headerShown) {
    if (g_headerWindow) g_headerWindow->Draw();
    DrawViewerStatus();
  } else if (g_viewMode == kViewCompact) {
    if (g_viewerVScroll && g_viewerVScroll->IsVisible()) g_viewerVScroll->Draw();
    if (g_viewerHScroll && g_viewerHScroll->IsVisible()) g_viewerHScroll->Draw();
    AdvanceMiniPanelFade(now);
  }
  if (g_navigatorShown) {
    // The navigator is left out while the image is rotated, and as g_navigatorShown is still set,
    // the fade-out is not drawn either.
    if (g_imageRotation == 0) DrawNavigator();
  } else if (g_navigatorFading) {
    DrawNavigatorFadeOut();
  }
  if (g_overlayShown) FadeInOverlay();

  g_graphics->BeginSprite();
  RenderGuiContainers();
  g_graphics->EndSprite();

  if (g_zoomRunning) RunScreenSequence(now);
  FinishClosingDialogs();
  AdvanceFeedbackFade(now);
  AdvanceNoticeFade(now);
  // Without present the scene stays open and the caller has to end it, as the capture of a view
  // transition does.
  if (present) g_graphics->EndFrame();
  return true;
}

void FadeInOverlay() {
  if (!g_overlayContainer || !g_overlayFading) return;
  cUiWindow* overlay = g_overlayContainer->FindChild(0);
  if (!overlay) return;
  const long e = ClockElapsed(PlatformClock(), g_overlayFadeStart);
  if (e <= kOverlayFadeMs) {
    // Black whose alpha rises to 100 of 255, so the screen is dimmed and not covered: after 1000
    // ms alpha is 50. When the time is up the last colour set remains.
    overlay->SetColor(D3DCOLOR(int(float(e) / float(kOverlayFadeMs) * 100.0f)) << 24, true);
  } else {
    g_overlayFading = false;
  }
}
