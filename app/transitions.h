// Image transitions: the animated change from one image to the next, drawn from the old frame (render target
// "OffScreenImage") over the new image, or, for the 3D flip, from both frames ("OffScreenImage2" the new one).
#pragma once

#include "app/event_pump.h"  // TransitionStep, TransitionTable

class cTexture;

// g_transitionGroup (options.h) holds one of these; any other value, 0 included, chooses the 3D flip.
enum eTransitionGroup : int {
  kTransitionRandom = -15,
  kTransitionFadeGroup = -14,
  kTransitionScan = -13,   // effects 2 to 11
  kTransitionZoom = -12,   // effects 12 to 16
  kTransitionOther = -11,  // effect 17
};
// g_transitionEffect (options.h): the effect 1 to 17 of the running or last transition, or this while off.
constexpr int kTransitionsOff = -16;

extern int g_transitionSubKind;  // variant of effect 16 (0, 1) or 17 (0 to 11)
extern int g_lastFlipSubKind;    // variant of the last 3D flip; -1 at start
extern TransitionStep g_transitionStep;  // the running effect, null when none
extern bool g_transitionRunning;
extern int g_transitionStart;     // clock() ms
extern int g_transitionDuration;  // ms, 1500 at start
extern cTexture* g_transitionFrom;  // "OffScreenImage", the old frame
extern cTexture* g_transitionTo;    // "OffScreenImage2", the new frame
extern int g_dissolveRadius;        // the next circle radius of the dissolve

// Before the current image changes: chooses the effect and captures the old frame.
void BeginImageTransition();
// After the change: captures the new frame for the flip, sets the duration and starts the clock.
void CaptureNewImage();

// The effects, TransitionTable entries 0 to 16. Each draws one frame and clears g_transitionStep at its end.
void TransitionFade();
void TransitionWipeDown();
void TransitionWipeUp();
void TransitionWipeRight();
void TransitionWipeLeft();
void TransitionSplitVertical();
void TransitionSplitHorizontal();
void TransitionCombHorizontal();
void TransitionCombVertical();
void TransitionStripsHorizontal();
void TransitionStripsVertical();
void TransitionIris();
void TransitionDissolve();
void TransitionBlindsHorizontal();
void TransitionBlindsVertical();
void TransitionSpin();
void TransitionFlip3D();

// Puts the 17 effects into TransitionTable (sized by SizeHandlerTables) in effect order.
void FillTransitionTable();
