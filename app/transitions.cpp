// Image transitions: the choice of the effect, the captures of the old and new frame, and the 16 flat effects.
// The 3D flip is in transition_flip.cpp.
#include "app/transitions.h"

#include <algorithm>
#include <cmath>

#include "app/document_globals.h"
#include "app/helpers.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transition_frames.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "platform/win32/time.h"

// For the spin its direction, 0 or not; for the flip its variant, 0 to 11. PrepareTransition sets
// it and the step reads it in each frame.
int g_transitionSubKind = 0;
// -1 matches no variant, so the first flip is drawn freely.
int g_lastFlipSubKind = -1;
// Null means no transition is prepared; CaptureNewImage then starts nothing.
TransitionStep g_transitionStep = nullptr;
bool g_transitionRunning = false;
int g_transitionStart = 0;
// Milliseconds of one phase; the two strips effects run for two phases.
int g_transitionDuration = 1500;
// Both frames are found by name in the texture manager and can vanish with the device, so
// TransitionTargetAlive has to be asked before they are used.
cTexture* g_transitionFrom = nullptr;
cTexture* g_transitionTo = nullptr;
// The radius dissolved so far, from which the next step carries on.
int g_dissolveRadius = 0;

namespace {

constexpr int kFlipEffect = 17;
constexpr int kSpinEffect = 16;
constexpr int kDissolveEffect = 13;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;

// Effect n stands at index n - 1. The effect numbers above and the ranges in
// ChooseTransitionEffect depend on this order.
const TransitionStep kEffects[kTransitionCount] = {
    TransitionFade,          TransitionWipeDown,         TransitionWipeUp,
    TransitionWipeRight,     TransitionWipeLeft,         TransitionSplitVertical,
    TransitionSplitHorizontal, TransitionCombHorizontal, TransitionCombVertical,
    TransitionStripsHorizontal, TransitionStripsVertical, TransitionIris,
    TransitionDissolve,      TransitionBlindsHorizontal, TransitionBlindsVertical,
    TransitionSpin,          TransitionFlip3D,
};

// A draw from [low, high] that is not the last effect: stepping up, or down at the top.
int DrawAvoiding(int low, int high, int last) {
  // The range needs at least two values. After 5 in the range 2 to 11, draws of 5 and 6 both give
  // 6; after 11 a draw of 11 gives 10.
  int r = RandomInRange(low, high);
  if (r == last) r = r + 1 <= high ? r + 1 : r - 1;
  return r;
}

}  // namespace

int ChooseTransitionEffect(int group, int last) {
  switch (group) {
    case kTransitionRandom: {
      // Draws of 17 to 23 give the flip, which may follow itself; only a draw of 17 right after one gives 16.
      int r = RandomInRange(1, 23);
      // The raw draw is compared, before it is cut to 17: after effect 17 a draw of 20 differs
      // from it and gives the flip again, while after effect 16 a draw of 16 moves on to 17.
      if (r == last) return r == kFlipEffect ? kSpinEffect : r + 1;
      return r > kFlipEffect ? kFlipEffect : r;
    }
    case kTransitionScan: return DrawAvoiding(2, 11, last);
    case kTransitionZoom: return DrawAvoiding(12, 16, last);
    case kTransitionFadeGroup: return 1;
    default: return kFlipEffect;
  }
}

namespace {

// The frame of one effect step: t milliseconds since the start and s = t / duration.
struct sStep {
  // In a two-phase effect t runs to twice the duration and s to 2; with one phase s stays below 1.
  int t;
  int duration;
  float s;
  int w;
  int h;
};

// Whether the effect draws this frame. Its time up, or its old frame gone with the device, ends it.
bool BeginStep(int phases, sStep* step) {
  if (!g_transitionRunning) return false;
  step->t = int(PlatformClock() - g_transitionStart);
  if (step->t < 0) step->t = 0;
  step->duration = g_transitionDuration > 0 ? g_transitionDuration : 1;
  // With a duration of 1500, two phases end at 3000 ms. The ending step draws nothing, which
  // leaves the new image standing alone.
  if (step->t >= step->duration * phases || !TransitionTargetAlive(&g_transitionFrom, kOldFrameTarget) ||
      !g_graphics || !g_graphics->device) {
    EndTransition();
    return false;
  }
  step->s = float(step->t) / float(step->duration);
  step->w = g_clientWidth;
  step->h = g_clientHeight;
  return true;
}

// The effects draw in client pixels whatever 2-D transform the image is drawn under, mostly with alpha
// blending off; both are put back afterwards.
class cEffectStates {
 public:
  // Needs the graphics object and its device, so an effect makes this after BeginStep has returned
  // true. The transform is saved before the identity replaces it.
  explicit cEffectStates(bool blend) : saved_(g_graphics->transform2D), savedOn_(g_graphics->transform2DOn) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_graphics->SetTransform2D(identity);
    if (!blend) g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  ~cEffectStates() {
    // Blending is switched on whatever it was before: drawing outside the effects counts on it.
    g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    g_graphics->transform2D = saved_;
    g_graphics->transform2DOn = savedOn_;
  }
  cEffectStates(const cEffectStates&) = delete;
  cEffectStates& operator=(const cEffectStates&) = delete;

 private:
  D3DXMATRIX saved_;
  bool savedOn_;
};

// The part r of the old frame at the same place, opaque.
void DrawOld(int left, int top, int right, int bottom) {
  // Near the end of an effect parts shrink to nothing, and these are skipped.
  if (right <= left || bottom <= top) return;
  const RECT r{left, top, right, bottom};
  g_graphics->DrawTextureRegionInRect(g_transitionFrom, r, r, kOpaqueWhite);
}

// The callers pass rectangles of equal size, so the part slides without being stretched.
void DrawOldMoved(const RECT& source, const RECT& destination) {
  if (source.right <= source.left || source.bottom <= source.top) return;
  g_graphics->DrawTextureRegionInRect(g_transitionFrom, source, destination, kOpaqueWhite);
}

void DrawWholeOld(const sStep& step) {
  g_graphics->DrawTexture(g_transitionFrom, 0.0f, 0.0f, float(step.w), float(step.h), kOpaqueWhite);
}

// Rows of 20 pixels (or columns, across) from 0 to extent: full ones, then the rest as one more of the next
// index. Calls draw(index, start, end).
template <typename Draw>
void ForEachBand(int extent, int size, Draw draw) {
  // An extent of 768 in bands of 20 gives 38 full ones, index 0 to 37, and a last one of index 38
  // from 760 to 768.
  const int count = extent / size;
  for (int i = 0; i < count; ++i) draw(i, i * size, i * size + size);
  if (count * size < extent) draw(count, count * size, extent);
}

// Draws into the old frame's own texture with blending off; false when it cannot be made the target.
class cIntoOldFrame {
 public:
  cIntoOldFrame() : set_(g_graphics->SetRenderTarget(g_transitionFrom)) {}
  // Runs at the end of the scope. The texture cannot be drawn from while it is the target, so the
  // effects close the scope before they draw the old frame.
  ~cIntoOldFrame() { g_graphics->SetRenderTarget(nullptr); }
  cIntoOldFrame(const cIntoOldFrame&) = delete;
  cIntoOldFrame& operator=(const cIntoOldFrame&) = delete;
  bool IsSet() const { return set_; }

 private:
  bool set_;
};

}  // namespace

// The captured frames are kept, and the next capture reuses them if they still fit.
void EndTransition() {
  g_transitionRunning = false;
  g_transitionStep = nullptr;
}

void FillTransitionTable() {
  TransitionTable.assign(kEffects, kEffects + kTransitionCount);
}

// Called while the old image is still the one drawn, since its frame is captured here.
// CaptureNewImage follows once the image has changed and starts the clock; from then on the step
// runs in each frame.
void BeginImageTransition() {
  const int w = g_clientWidth, h = g_clientHeight;
  if (g_currentClientRect.right - g_currentClientRect.left != w ||
      g_currentClientRect.bottom - g_currentClientRect.top != h) {
    // The window is being resized: the image changes without a transition.
    EndTransition();
    return;
  }
  // The same variable holds the off setting and the last effect, so this return also keeps the
  // setting from being overwritten.
  if (g_transitionEffect == kTransitionsOff) return;
  g_transitionRunning = false;
  PrepareTransition(ChooseTransitionEffect(g_transitionGroup, g_transitionEffect), -1);
}

void PrepareTransition(int effect, int variant) {
  // A number out of range leaves the previous choice as it was.
  if (effect < 1 || effect > kTransitionCount) return;
  g_transitionEffect = effect;
  g_transitionStep = kEffects[effect - 1];
  if (effect == kDissolveEffect) {
    g_dissolveRadius = 0;
    if (g_graphics) g_graphics->SetPointSize(2.0f, 1.0f, 2.0f);
  } else if (effect == kSpinEffect) {
    g_transitionSubKind = variant >= 0 ? variant : RandomInRange(0, 1);
  } else if (effect == kFlipEffect) {
    if (variant < 0) {
      variant = RandomInRange(0, 11);
      // A repeat moves one up, and 11 moves down to 10, so two drawn flips in a row differ.
      if (variant == g_lastFlipSubKind) variant = variant == 11 ? 10 : variant + 1;
    }
    g_transitionSubKind = variant;
    g_lastFlipSubKind = variant;
    WriteFlipBackFace(variant);
    if (variant >= 4) return;  // these variants never show the old frame
  }
  // Without an old frame there is nothing to blend from: the cleared step makes CaptureNewImage
  // show the new image at once.
  if (!CaptureDocumentFrame(&g_transitionFrom, kOldFrameTarget)) g_transitionStep = nullptr;
}

void CaptureNewImage() {
  if (!g_transitionStep) {
    g_transitionRunning = false;
    return;
  }
  if (g_transitionStep == TransitionFlip3D) {
    // The result is not needed here: TransitionFlip3D checks the frame at every step and ends the
    // flip if it is gone.
    CaptureDocumentFrame(&g_transitionTo, kNewFrameTarget);
    const int variant = g_transitionSubKind;
    // A quarter turn takes 600 ms, a half turn 1000 and a whole turn 1500.
    g_transitionDuration = variant >= 10 ? 600 : variant <= 3 ? 1000 : 1500;
  } else {
    g_transitionDuration = 1500;
  }
  g_transitionRunning = true;
  // Read last, so the time spent on the capture does not count towards the effect.
  g_transitionStart = int(PlatformClock());
}

void TransitionFade() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(true);
  // Falls from 255 to 1: at 750 of 1500 ms it is 255 - 127 = 128. t stays below the duration, so
  // it does not go under zero.
  const DWORD alpha = DWORD(255 - step.t * 255 / step.duration);
  g_graphics->DrawTexture(g_transitionFrom, 0.0f, 0.0f, float(step.w), float(step.h), (alpha << 24) | 0xFFFFFF);
}

void TransitionWipeDown() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  // The old frame keeps its place and its upper edge moves down: at s = 0.25 and height 768, rows
  // from 192 on are still old.
  DrawOld(0, int(step.s * float(step.h)), step.w, step.h);
}

void TransitionWipeUp() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  DrawOld(0, 0, step.w, step.h - int(step.s * float(step.h)));
}

void TransitionWipeRight() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  DrawOld(int(step.s * float(step.w)), 0, step.w, step.h);
}

void TransitionWipeLeft() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  DrawOld(0, 0, step.w - int(step.s * float(step.w)), step.h);
}

void TransitionSplitVertical() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  // The halves slide apart. At height 768 and s = 0.5, c is 384 and k 192: rows 192 to 384 are
  // drawn at 0 to 192, and rows 384 to 576 at 576 to 768.
  const int c = step.h / 2, k = int(step.s * float(c));
  DrawOldMoved(RECT{0, k, step.w, c}, RECT{0, 0, step.w, c - k});
  DrawOldMoved(RECT{0, c, step.w, step.h - k}, RECT{0, c + k, step.w, step.h});
}

void TransitionSplitHorizontal() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  const int c = step.w / 2, k = int(step.s * float(c));
  DrawOldMoved(RECT{k, 0, c, step.h}, RECT{0, 0, c - k, step.h});
  DrawOldMoved(RECT{c, 0, step.w - k, step.h}, RECT{c + k, 0, step.w, step.h});
}

void TransitionCombHorizontal() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  const int l = int(step.s * float(step.w));
  ForEachBand(step.h, 20, [&](int i, int top, int bottom) {
    // Even rows are uncovered from the left and odd ones from the right, so the teeth pull apart.
    if (i % 2 == 0) {
      DrawOld(l, top, step.w, bottom);
    } else {
      DrawOld(0, top, step.w - l, bottom);
    }
  });
}

void TransitionCombVertical() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  const int v = int(step.s * float(step.h));
  ForEachBand(step.w, 20, [&](int i, int left, int right) {
    if (i % 2 == 0) {
      DrawOld(left, v, right, step.h);
    } else {
      DrawOld(left, 0, right, step.h - v);
    }
  });
}

void TransitionStripsHorizontal() {
  sStep step;
  if (!BeginStep(2, &step)) return;
  cEffectStates states(false);
  // First the even rows retreat to the right while the odd ones stay whole; then the odd ones
  // retreat to the left. At 2250 ms of a 1500 ms phase, m is half the width.
  if (step.t < step.duration) {
    const int l = int(step.s * float(step.w));
    ForEachBand(step.h, 20, [&](int i, int top, int bottom) { DrawOld(i % 2 == 0 ? l : 0, top, step.w, bottom); });
  } else {
    const int m = int(float(step.t - step.duration) / float(step.duration) * float(step.w));
    ForEachBand(step.h, 20, [&](int i, int top, int bottom) {
      if (i % 2 == 1) DrawOld(0, top, step.w - m, bottom);
    });
  }
}

void TransitionStripsVertical() {
  sStep step;
  if (!BeginStep(2, &step)) return;
  const int n = step.w / 20;
  // A client narrower than 20 pixels has no column, and the division below would be by zero.
  if (n <= 0) {
    EndTransition();
    return;
  }
  cEffectStates states(false);
  const int cw = step.w / n;
  const bool phase1 = step.t < step.duration;
  const int v = phase1 ? int(step.s * float(step.h))
                       : int(float(step.t - step.duration) / float(step.duration) * float(step.h));
  for (int i = 0; i <= n; ++i) {
    // At width 1024 there are 51 columns of 20 pixels, and index 51 takes the remaining 4. When
    // the division leaves no rest, that last column is empty and the loop stops.
    const int left = i * cw, right = i < n ? left + cw : step.w;
    if (left >= right) break;
    const bool odd = i % 2 == 1;
    if (phase1) {
      DrawOld(left, odd ? 0 : v, right, step.h);
    } else if (odd) {
      DrawOld(left, 0, right, step.h - v);
    }
  }
}

void TransitionIris() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  // Runs from 0 to 0.5, so the opening reaches the edges as the time ends: at width 1024 and half
  // time it extends 256 pixels to each side of the centre.
  const float x = float(step.t) / float(2 * step.duration);
  const int cx = step.w / 2, cy = step.h / 2;
  {
    cIntoOldFrame into;
    if (into.IsSet()) {
      // Colour 0 with blending off writes zero alpha, which cuts the opening into the captured
      // frame itself.
      g_graphics->FillRectLines(cx - int(float(step.w) * x), cy - int(float(step.h) * x),
                                cx + int(float(step.w) * x), cy + int(float(step.h) * x), 0);
    }
  }
  // Blending is needed from here on: the cleared pixels let the new image through.
  g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawWholeOld(step);
}

void TransitionDissolve() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  const int cx = step.w / 2, cy = step.h / 2;
  // Distance from the centre to the far corner, so the last circle covers the whole client: 512
  // and 384 give 640 at 1024 x 768.
  const float reach = std::sqrt(float(step.w - cx) * float(step.w - cx) + float(cy) * float(cy));
  const int radius = int(reach * step.s);
  {
    cIntoOldFrame into;
    if (into.IsSet()) {
      g_graphics->SetPointSize(2.0f, 1.0f, 2.0f);
      // Just the circles added since the last step are drawn, because earlier ones remain in the
      // texture. PrepareTransition resets the radius along with each new capture.
      for (int r = g_dissolveRadius; r < radius; ++r) g_graphics->DrawCirclePoints(r, cx, cy);
    }
  }
  g_dissolveRadius = radius;
  g_graphics->device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawWholeOld(step);
}

void TransitionBlindsHorizontal() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  // Each band closes from both sides towards its middle: at s = 0.5, k is 5 and size 10, so the
  // band at 40 shows 45 to 55. The last band may be shorter, hence the limit to the client's edge.
  const int k = int(step.s * 10.0f), size = 20 - 2 * k;
  ForEachBand(step.h, 20, [&](int, int top, int) {
    const int from = top + k;
    DrawOld(0, from, step.w, std::min(from + size, step.h));
  });
}

void TransitionBlindsVertical() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  const int k = int(step.s * 10.0f), size = 20 - 2 * k;
  ForEachBand(step.w, 20, [&](int, int left, int) {
    const int from = left + k;
    DrawOld(from, 0, std::min(from + size, step.w), step.h);
  });
}

void TransitionSpin() {
  sStep step;
  if (!BeginStep(1, &step)) return;
  cEffectStates states(false);
  // The frame shrinks to the centre: at width 1024 and s = 0.5 it spans 256 to 768.
  const int dx = int(float(step.w) * step.s / 2.0f), dy = int(float(step.h) * step.s / 2.0f);
  // One full turn over the duration, its direction taken from the sub-kind.
  const float turn = step.s * 2.0f * float(M_PI) * (g_transitionSubKind == 0 ? 1.0f : -1.0f);
  const D3DXVECTOR2 centre(float(step.w / 2), float(step.h / 2));
  D3DXMATRIX spin;
  D3DXMatrixTransformation2D(&spin, nullptr, 0.0f, nullptr, &centre, turn, nullptr);
  // Replaces the identity that cEffectStates set; its destructor puts the image's own transform
  // back.
  g_graphics->SetTransform2D(spin);
  g_graphics->DrawTexture(g_transitionFrom, float(dx), float(dy), float(step.w - dx), float(step.h - dy),
                          kOpaqueWhite);
}
