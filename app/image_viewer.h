// The image side of the viewer: where the current image is placed, its zoom, pan and rotation, how it is drawn
// in each view mode, the navigator (the whole image in small with a frame over the part in view) and the status
// texts of the header bar.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

enum eViewMode : int {
  kView2D = 0,       // flat image with pan, zoom, rotation and navigator
  kView3D = 1,       // the image as a lit slab seen by the viewer camera
  kViewCompact = 2,  // the image without panels, with optional scroll bars
};

// The header bar and the image panel take this much room above and below a panned image.
constexpr int kHeaderBarRoom = 36;
// The navigator's picture is at most this many pixels on its longer side.
constexpr int kNavigatorPictureSize = 180;
constexpr long kNavigatorFadeMs = 800;

// Milliseconds from a clock() start to now, both taken as the 32-bit values that clock() gives, so that the
// difference is right whichever way the values wrap.
inline long ClockElapsed(long now, long start) { return long(int32_t(uint32_t(now) - uint32_t(start))); }

// The current image at zoom 1, in client coordinates, and its centre: the centre of zoom and rotation.
extern RECT g_imageRect;
extern float g_imageCentreX, g_imageCentreY;
extern float g_zoomX, g_zoomY;  // 1.0 = g_imageRect as laid out
extern float g_zoomPercent;     // shown width x 100 / image width
extern int g_imageRotation;     // degrees
extern float g_imageAngle;      // the same in radians
extern float g_panX, g_panY;    // pixels
// Horizontal limit twice, then the vertical limit plus the header room twice.
extern float g_panLimits[4];
inline float& g_panLimitLeft = g_panLimits[0];
inline float& g_panLimitRight = g_panLimits[1];
inline float& g_panLimitTop = g_panLimits[2];
inline float& g_panLimitBottom = g_panLimits[3];
extern float g_panStepX, g_panStepY;  // pan per frame of a held arrow button
// A navigator pan animation: offsets at its start and end, its start clock() and length in ms.
extern bool g_panAnimating;
extern float g_panAnimFrom[2];
extern float g_panAnimTarget[2];
inline float& g_panStartX = g_panAnimFrom[0];
inline float& g_panStartY = g_panAnimFrom[1];
inline float& g_panTargetX = g_panAnimTarget[0];
inline float& g_panTargetY = g_panAnimTarget[1];
extern int g_panAnimStart;
extern int g_panAnimDuration;
// {0, 0, picture width + 12, picture height + 12}
extern RECT g_navigatorRect;
// A navigator fade in or out runs since g_navigatorFadeStart (clock()) for g_navigatorFadeDuration ms.
extern bool g_navigatorFading;
extern long g_navigatorFadeStart;
extern long g_navigatorFadeDuration;

// Draw callback of image documents; always true.
bool DrawImageDocument();
// World, view or 2-D transform of the document being drawn, with the automatic rotation of the 3D views.
void SetImageTransform();
// Lays the current image out for the client area and the view mode.
void ComputeImageLayout();
// Zoom 1, no rotation, no pan; limits and zoom percent for g_imageRect.
void FitImageToWindow();
// Keeps the pan offsets on the zoomed image.
void ClampPanOffsets();
// Renders the navigator's picture ("ImageMap") and sizes the navigator.
void CreateNavigatorImage();
// Shows or hides the navigator from the mouse position (2D view).
void UpdateNavigatorVisibility();
// Puts the navigator's frame over the part of the image in view.
void PlaceNavigatorFrame();
void DrawNavigator();
// The navigator fading out after it was hidden; ends the fade when its time is over.
void DrawNavigatorFadeOut();
// The status texts in the header bar (inside a sprite batch).
void DrawViewerStatus();
// The header bar's status texts of the open document, in box order; returns how many (none without a document).
int FormatViewerStatus(char texts[3][64]);
// Compact view: the part of the image that the two scroll bars select; their change callback.
void PlaceViewerScrollBars();
