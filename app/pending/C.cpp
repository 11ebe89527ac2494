// Stand-ins for the image viewer, model viewer, thumbnail strip and viewer frame until they are built, and the
// globals they own.
#include "app/image_viewer.h"
#include "app/model_viewer.h"
#include "app/thumbnail_strip.h"
#include "app/viewer_frame.h"

RECT g_imageRect{};
float g_imageCentreX = 0.0f, g_imageCentreY = 0.0f;
float g_zoomX = 1.0f, g_zoomY = 1.0f;
float g_zoomPercent = 100.0f;
int g_imageRotation = 0;
float g_imageAngle = 0.0f;
float g_panX = 0.0f, g_panY = 0.0f;
float g_panLimits[4] = {};
float g_panStepX = 0.0f, g_panStepY = 0.0f;
bool g_panAnimating = false;
float g_panAnimFrom[2] = {};
float g_panAnimTarget[2] = {};
int g_panAnimStart = 0;
int g_panAnimDuration = 0;
RECT g_navigatorRect{};
bool g_navigatorFading = false;
long g_navigatorFadeStart = 0;
long g_navigatorFadeDuration = kNavigatorFadeMs;

int g_stripCellSize = 0;
int g_stripWidth = 0;

int g_miniPanelFade = kMiniPanelShown;
bool g_miniPanelFadeRunning = false;
long g_miniPanelFadeStart = 0;
long g_miniPanelFadeDuration = kMiniPanelFadeMs;
long g_overlayFadeStart = 0;
long g_feedbackTime = 0;
bool g_noticeFading = false;
long g_noticeFadeStart = 0;
long g_noticeFadeDuration = 0;

__attribute__((weak)) bool DrawImageDocument() { return true; }
__attribute__((weak)) void SetImageTransform() {}
__attribute__((weak)) void ComputeImageLayout() {}
__attribute__((weak)) void FitImageToWindow() {}
__attribute__((weak)) void ClampPanOffsets() {}
__attribute__((weak)) void CreateNavigatorImage() {}
__attribute__((weak)) void UpdateNavigatorVisibility() {}
__attribute__((weak)) void PlaceNavigatorFrame() {}
__attribute__((weak)) void DrawNavigator() {}
__attribute__((weak)) void DrawViewerStatus() {}
__attribute__((weak)) void PlaceViewerScrollBars() {}

__attribute__((weak)) void ApplyHeadLight(cModelViewCamera*) {}
__attribute__((weak)) bool DrawSceneModel() { return true; }
__attribute__((weak)) bool DrawFrameModel() { return true; }
__attribute__((weak)) bool DrawMd3Model() { return true; }
__attribute__((weak)) bool DrawXMesh() { return true; }

__attribute__((weak)) void LayoutThumbnailStrip() {}

__attribute__((weak)) bool ViewerModeFrame(bool) { return true; }
__attribute__((weak)) void FadeInOverlay() {}
