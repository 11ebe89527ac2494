// Sliders: thumb placement, values set at once or by a glide, the thumb's colour fade, drawing and the
// container's slider handler.
#include "ui/slider.h"

#include <cstdlib>
#include <new>

#include "engine/graphics.h"
#include "engine/texture.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/container.h"

// Turns an integer in a range into a thumb position, and mouse points back into values.
// HandleSlider feeds points to SetValueFromPoint, whose SetValue either moves the thumb at once or
// starts a glide; DrawSlider then steps the glide and the colour fade. During a glide, value is
// what the thumb shows while GetValue answers with the target. thumbRect is derived data: after
// writing value, the range, orientation or the thumb's size directly, call LayoutThumb.
cUiSlider::cUiSlider() {
  thumbRect = RECT{};
  gliding = false;
  InitDefaults();
  type = kUiTypeSlider;
}

cUiSlider* CreateUiSlider(int id) {
  cUiSlider* slider = new (std::nothrow) cUiSlider;
  if (slider) slider->id = id;
  return slider;
}

cUiSlider::~cUiSlider() { ReleaseHandle(thumbImage); }

// Sets thumbImage to 0 without passing it to ReleaseHandle, so run this before a thumb skin is
// loaded. The glide and thumbRect are left to the constructor.
void cUiSlider::InitDefaults() {
  orientation = 0;
  maximum = 100;
  minimum = 0;
  value = 0;
  thumbWidth = thumbHeight = 0;
  thumbImage = 0;
  thumbState = kUiStateNormal;
  dragging = false;
  const D3DCOLOR colours[5] = {0xFFE0E0E0, 0xFFFFFF99, 0xFF909090, 0xFFFFFFFF, 0x80FFFFCC};
  for (int i = 0; i < 5; ++i) thumbColors[i] = colours[i];
  SetMargins(2, 2, 2, 2);
}

bool cUiSlider::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                       const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // SetThumbSkin has to come after Create, since a thumb image loaded earlier is released here.
  ReleaseHandle(thumbImage);
  return cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn);
}

bool cUiSlider::Draw() { return DrawSlider(true); }
bool cUiSlider::DrawWithoutTooltip() { return DrawSlider(false); }

void cUiSlider::Offset(int dx, int dy) {
  cUiWindow::Offset(dx, dy);
  thumbRect = RECT{thumbRect.left + dx, thumbRect.top + dy, thumbRect.right + dx, thumbRect.bottom + dy};
  LayoutThumb();
}

void cUiSlider::SetRect(const RECT* place) {
  if (place) rect = *place;
  cUiWindow::PlaceTooltip(0, 0);
  LayoutThumb();
}

void cUiSlider::Update(DWORD now) { StepFade(now, kUiStateFadeMs); }

// The maximum is tested last and so wins when the range is reversed: with minimum 10 and maximum
// 5, 7 becomes 10 and then 5.
int cUiSlider::Clamp(int v) const {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
  return v;
}

// Spreads the free track, its length less the thumb's, over the range. A horizontal track from 10
// to 230 with a 20 pixel thumb and values 0 to 100 has 2 pixels a unit, so value 50 puts the left
// edge at 110. Across the track the thumb is centred.
void cUiSlider::LayoutThumb() {
  const float r = float(Span());
  if (Vertical()) {
    thumbRect.top = rect.top + int(float(rect.bottom - rect.top - thumbHeight) / r * float(value - minimum));
    thumbRect.left = rect.left + (rect.right - rect.left) / 2 - thumbWidth / 2;
  } else {
    thumbRect.left = rect.left + int(float(rect.right - rect.left - thumbWidth) / r * float(value - minimum));
    thumbRect.top = rect.top + (rect.bottom - rect.top) / 2 - thumbHeight / 2;
  }
  thumbRect.right = thumbRect.left + thumbWidth;
  thumbRect.bottom = thumbRect.top + thumbHeight;
}

int cUiSlider::GetValue() const { return gliding ? glideTarget : value; }

void cUiSlider::SetValue(int v) {
  if (v == value) return;
  v = Clamp(v);
  if (dragging || std::abs(v - value) <= kSliderSmallJump) {
    gliding = false;
    value = v;
    LayoutThumb();
    return;
  }
  // A running glide gets a new target but keeps its start value and time. At 5 ms a unit, a glide
  // from 0 to 50 redirected to 80 lasts 400 ms from its original start instead of 250.
  if (gliding)
    glideTarget = v;
  else
    AnimateToValue(v);
}

void cUiSlider::AnimateToValue(int v) {
  v = Clamp(v);
  if (v == value) return;
  glideTarget = v;
  glideStartValue = value;
  // For values 0 to 100 this is 5 ms a unit, so a glide of 50 units takes 250 ms. value itself
  // waits for DrawSlider.
  glideRate = kSliderGlideMs / float(Span());
  glideStartTime = timeGetTime();
  gliding = true;
}

void cUiSlider::SetValueFromPoint(int x, int y) {
  const int from = Vertical() ? rect.top : rect.left;
  const int track = Vertical() ? rect.bottom - rect.top : rect.right - rect.left;
  const int thumb = Vertical() ? thumbRect.bottom - thumbRect.top : thumbRect.right - thumbRect.left;
  // Pixels per unit, the inverse of LayoutThumb: at 2 pixels a unit, a point 100 pixels into the
  // track gives minimum + 50. Points off the ends give values out of range, which SetValue clamps.
  const float step = float(track - thumb) / float(Span());
  // A track no longer than its thumb has one place only.
  const int v = step > 0.0f ? minimum + int(float((Vertical() ? y : x) - from) / step) : minimum;
  SetValue(v);
}

void cUiSlider::SetThumbSkin(const char* file) {
  if (!HasTextureManager()) return;
  ReleaseHandle(thumbImage);
  thumbImage = LoadSkinFile(file);
}

void cUiSlider::SetThumbState(eUiPartState newState) {
  if (newState == thumbState) return;
  StartFade(thumbColors[thumbState], thumbColors[newState]);
  thumbState = newState;
}

bool cUiSlider::DrawSlider(bool withTooltip) {
  if (!graphics) return false;
  if (!IsVisible()) return true;
  DrawWindowSkin(this);
  if (gliding) {
    // Unsigned subtraction keeps this right when the millisecond counter wraps round to 0.
    const DWORD elapsed = timeGetTime() - glideStartTime;
    const int distance = glideTarget - glideStartValue;
    const DWORD duration = DWORD(glideRate * float(std::abs(distance)));
    // A target equal to the start gives a duration of 0, which fails this test and so avoids the
    // division.
    if (elapsed < duration) {
      value = glideStartValue + int(float(elapsed) / float(duration) * float(distance));
    } else {
      gliding = false;
      value = glideTarget;
    }
    LayoutThumb();
  }
  cTexture* thumb = GetTexture(thumbImage);
  if (thumb && thumb->deviceTexture) {
    D3DCOLOR colour = thumbColors[thumbState];
    if (fading) {
      // The last step of a fade still shows its colour for that one frame.
      Update(timeGetTime());
      colour = fadeColor;
    }
    graphics->DrawTextureInRect(thumb, thumbRect, colour);
  }
  if (withTooltip) DrawTooltip();
  return true;
}

bool cUiContainer::HandleSlider(cUiSlider* slider, UINT msg, WPARAM, LPARAM lParam) {
  if (!slider->IsVisible() || !slider->IsEnabled()) return false;
  // A message passed on from elsewhere carries no point: it is on no thumb and moves no dragged value.
  const bool away = IsWidgetNotification();
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const int before = slider->GetValue();
  const RECT& t = slider->thumbRect;
  const bool onThumb = !away && x >= t.left && x <= t.right && y >= t.top && y <= t.bottom;
  bool result = onThumb;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (slider->dragging) {
        if (!away) slider->SetValueFromPoint(x, y);
      } else if (onThumb) {
        slider->SetThumbState(kUiStateHover);
        result = true;
      } else {
        if (slider->thumbState == kUiStateHover) slider->SetThumbState(kUiStateNormal);
        result = false;
      }
      break;
    case WM_LBUTTONDOWN:
      if (onThumb) {
        slider->dragging = true;
        slider->SetThumbState(kUiStatePressed);
        slider->SetFocus(true);
        result = true;
      } else if (HitTest(slider, x, y)) {
        slider->SetValueFromPoint(x, y);
        result = true;
      } else {
        result = false;
      }
      break;
    case WM_LBUTTONUP:
      if (slider->dragging) {
        slider->dragging = false;
        slider->SetFocus(false);
        slider->SetThumbState(onThumb ? kUiStateHover : kUiStateNormal);
      }
      break;
    case WM_MOUSELEAVE:
      if (slider->thumbState == kUiStateHover) slider->SetThumbState(kUiStateNormal);
      break;
    default:
      break;
  }
  // value may not have moved yet when a glide has just begun, so gliding counts as a change too.
  if (slider->gliding || slider->value != before)
    PostWidgetEvent(kUiEventValueChanged, slider, this, slider->id, 0, 0);
  return result;
}
