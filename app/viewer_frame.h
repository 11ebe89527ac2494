// The viewer's mode function: the document, then everything over it (header and status texts, compact view's
// scroll bars and mini panel, navigator, dimming overlay, widgets, the screen fade, closing dialogs, feedback and
// notice), each timed fade advanced by the clock.
#pragma once

enum eMiniPanelFade : int {
  kMiniPanelShown = 0,
  kMiniPanelHidden = 1,
  kMiniPanelFadingOut = 2,
  kMiniPanelFadingIn = 3,
  kMiniPanelWaiting = 100,  // after entering the compact view
};
constexpr long kMiniPanelFadeMs = 800;
constexpr long kMiniPanelFirstWaitMs = 5000;
constexpr long kFeedbackFadeMs = 6000;
constexpr long kOverlayFadeMs = 2000;
constexpr long kNoticeDriftPixels = 60;

// The compact view's mini panel: its eMiniPanelFade state, and its fade or wait running since the start (clock()).
extern int g_miniPanelFade;
extern bool g_miniPanelFadeRunning;
extern long g_miniPanelFadeStart;
extern long g_miniPanelFadeDuration;
extern long g_overlayFadeStart;  // clock() when the dimming overlay began to fade in
extern long g_feedbackTime;      // clock() when g_feedbackWindow was last shown
// g_noticeWindow drifts up and fades since its start (clock()) for its duration.
extern bool g_noticeFading;
extern long g_noticeFadeStart;
extern long g_noticeFadeDuration;

// Mode function of the viewer: draws a frame, and presents it when present is set; always true.
bool ViewerModeFrame(bool present);
// Advances the dimming overlay's fade-in.
void FadeInOverlay();
