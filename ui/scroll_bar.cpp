// Scroll bars: range and clamping, arrow and thumb layout, immediate and smooth scrolling, part fades, drawing,
// the container's scroll-bar handler and the per-frame repeats.
#include "ui/scroll_bar.h"

#include <cstdint>
#include <cstdlib>

#include "engine/texture.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/container.h"

namespace {

// All four edges count as inside, unlike Win32's PtInRect, which leaves out the right and bottom
// ones. Two parts that share an edge therefore both contain a point on it, and the order of the
// tests decides which part gets it.
bool InRect(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

cUiScrollBar::cUiScrollBar() { type = kUiTypeScrollBar; }

cUiScrollBar::~cUiScrollBar() { ReleaseSkins(); }

bool cUiScrollBar::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                          const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // Creating the bar again would otherwise leave the old part images held. The arrows are laid out
  // after the base call because they are cut from the bar's rectangle. The thumb's rectangle is
  // not computed here; setting the range, page or rectangle does that.
  ReleaseSkins();
  const bool created =
      cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn);
  LayoutArrows();
  return created;
}

void cUiScrollBar::ReleaseSkins() {
  ReleaseHandle(firstArrow.image);
  ReleaseHandle(secondArrow.image);
  ReleaseHandle(thumbImage);
}

bool cUiScrollBar::Draw() { return DrawBar(true); }
bool cUiScrollBar::DrawWithoutTooltip() { return DrawBar(false); }

// The arrow and thumb rectangles are stored in the same coordinates as the bar's own, not relative
// to it, so moving the bar means deriving both again.
void cUiScrollBar::Offset(int dx, int dy) {
  cUiWindow::Offset(dx, dy);
  LayoutArrows();
  ComputeThumbRect(&thumbRect);
}

void cUiScrollBar::SetRect(const RECT* place) {
  // A null rectangle keeps the current place but still lays out the parts, which brings them up to
  // date after a change of orientation or arrows.
  if (place) rect = *place;
  LayoutArrows();
  ComputeThumbRect(&thumbRect);
}

void cUiScrollBar::StopPartFades() { thumbFading = firstArrowFading = secondArrowFading = false; }

void cUiScrollBar::ResetPartStates() {
  const int state = IsEnabled() ? kUiStateNormal : kUiStateDisabled;
  firstArrow.state = secondArrow.state = thumbState = state;
  StopPartFades();
}

void cUiScrollBar::SetVisible(bool on) {
  cUiWindow::SetVisible(on);
  // A bar hidden while a part was hovered or pressed must not come back lit, so the parts restart
  // from their resting state when it is shown.
  if (IsVisible()) ResetPartStates();
}

void cUiScrollBar::SetEnabled(bool on) {
  cUiWindow::SetEnabled(on);
  ResetPartStates();
}

void cUiScrollBar::Update(DWORD now) {
  if (!thumbFading && !firstArrowFading && !secondArrowFading) return;
  // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps to zero.
  const DWORD elapsed = now - fadeStartTime;
  if (elapsed > kUiStateFadeMs) {
    // With the flags cleared, PartColor goes back to the table entry for the part's state, which
    // is the colour the fade was heading for.
    StopPartFades();
    return;
  }
  sColor current;
  LerpColor(current, fadeFrom, fadeTo, float(elapsed) / float(kUiStateFadeMs));
  fadeColor = ConvertColorToD3DColor(current);
}

// The position is the start of the visible page, so its highest value is the maximum less the
// page: with a range of 0 to 100 and a page of 30, a request for 90 gives 70. A page that covers
// the range leaves just the minimum.
int cUiScrollBar::Clamp(int value) const {
  if (value < minimum) value = minimum;
  if (maximum - minimum <= page) return minimum;
  if (value > maximum - page) value = maximum - page;
  return value;
}

void cUiScrollBar::SetRange(int newMaximum) {
  minimum = 0;
  // A maximum of at least 1 keeps the range from being empty. An empty list thus has a range of 1,
  // which a page of 1 already covers, so its thumb is hidden.
  maximum = newMaximum > 0 ? newMaximum : 1;
  position = Clamp(position);
  ComputeThumbRect(&thumbRect);
}

void cUiScrollBar::SetPosition(int newPosition) {
  const int clamped = Clamp(newPosition);
  if (clamped == position) return;
  position = clamped;
  ComputeThumbRect(&thumbRect);
}

void cUiScrollBar::SetPageSize(int newPage) {
  // A page of no units would make the smooth scroll's rate infinite; it shows at least one.
  page = newPage > 0 ? newPage : 1;
  position = Clamp(position);
  ComputeThumbRect(&thumbRect);
}

void cUiScrollBar::ScrollBy(int delta) {
  // Moves of one or two units jump even when smooth scrolling is on.
  if (smoothScrolling && std::abs(delta) > 2) {
    // A running glide keeps its start and start time and just gets a new target. Its speed is
    // fixed per unit, so extending it in the same direction causes no jump: going from 0 to 20 and
    // then to 40 passes through the same positions at the same times.
    if (smoothRunning)
      smoothTarget = Clamp(smoothTarget + delta);
    else
      ScrollSmoothlyTo(position + delta);
    return;
  }
  // An immediate step during a glide first lands on the glide's target, so the step counts from
  // where the bar was heading, not from a point halfway.
  if (smoothRunning) {
    smoothRunning = false;
    position = Clamp(smoothTarget);
  }
  position = Clamp(position + delta);
  ComputeThumbRect(&thumbRect);
}

void cUiScrollBar::ScrollSmoothlyTo(int target) {
  if (target == position) return;
  smoothStart = position;
  smoothTarget = Clamp(target);
  // Milliseconds per unit: a page of 10 gives 32, so a glide over 20 units takes 640 ms.
  smoothRate = float(kScrollPageMs) / float(page > 0 ? page : 1);
  smoothStartTime = timeGetTime();
  smoothRunning = true;
}

// Moves the position as little as needed to show the row of `step` units that starts at `value`. A
// row before the page becomes its first. A row after it becomes its last: with step 10, page 50
// and position 0, value 60 gives 60 + 10 - 50 = 20, and the page then covers 20 to 70.
void cUiScrollBar::ScrollIntoView(int value) {
  if (value < 0) value = 0;
  if (value > maximum) value = maximum;
  if (position > value)
    position = Clamp(value);
  else if (position + page <= value)
    position = Clamp(value + step - page);
  ComputeThumbRect(&thumbRect);
}

// Called from drawing, so a glide moves on as frames are drawn. The position is worked out from
// the start and the elapsed time, not added up, so uneven frames do not change the speed.
void cUiScrollBar::AdvanceSmoothScroll(DWORD now) {
  if (!smoothRunning) return;
  const int distance = smoothTarget - smoothStart;
  const DWORD duration = DWORD(smoothRate * float(std::abs(distance)));
  const DWORD elapsed = now - smoothStartTime;
  int next;
  // A glide of no distance has a duration of 0 and takes the other branch, which avoids a division
  // by zero. That branch also sets the exact target, free of rounding.
  if (elapsed < duration) {
    next = smoothStart + int(float(elapsed) / float(duration) * float(distance));
  } else {
    smoothRunning = false;
    next = smoothTarget;
  }
  position = Clamp(next);
  ComputeThumbRect(&thumbRect);
  if (scrollCallback) scrollCallback();
}

// The thumb's share of the track is the page's share of the range. With a track of 200, a range of
// 100 and a page of 25 it is 50 long and has 150 free; position 30 puts it 30 * 150 / 75 = 60 past
// the track's start. The products are 64-bit so that large ranges do not overflow.
void cUiScrollBar::ThumbRectAt(int at, RECT* out) {
  const int range = maximum - minimum;
  if (range <= page) {
    thumbShown = false;
    return;
  }
  const int trackStart = TrackStart();
  const int track = TrackEnd() - trackStart;
  int length = int(int64_t(page) * track / range);
  if (length < kScrollMinThumb) length = kScrollMinThumb;
  const int free = track - length;
  // The offset is scaled over the free space left after the minimum length is applied, so the last
  // position still puts the thumb flush with the track's end. The divisor is positive because a
  // range within the page has already returned.
  const int offset = int(int64_t(at - minimum) * free / (range - page));
  const int start = trackStart + offset;
  if (Vertical())
    *out = RECT{rect.left, start, rect.right, start + length};
  else
    *out = RECT{start, rect.top, start + length, rect.bottom};
  thumbShown = true;
}

void cUiScrollBar::ComputeThumbRect(RECT* out) {
  if (out) ThumbRectAt(position, out);
}

void cUiScrollBar::GetThumbRect(RECT* out) {
  if (!out) return;
  *out = thumbRect;
  // Hit tests and paging need the place where the thumb will stop; against the moving thumb, a
  // held track press would page past the pointer.
  if (smoothRunning) ThumbRectAt(smoothTarget, out);
}

int cUiScrollBar::TrackStart() const {
  const int arrow = arrowsShown ? (Vertical() ? arrowHeight : arrowWidth) : 0;
  return (Vertical() ? rect.top : rect.left) + arrow;
}

int cUiScrollBar::TrackEnd() const {
  const int arrow = arrowsShown ? (Vertical() ? arrowHeight : arrowWidth) : 0;
  return (Vertical() ? rect.bottom : rect.right) - arrow;
}

void cUiScrollBar::LayoutArrows() {
  if (!arrowsShown) {
    arrowWidth = arrowHeight = 0;
    firstArrow.rect = secondArrow.rect = RECT{};
    return;
  }
  // The arrows are squares as wide as the bar is thick: a vertical bar 16 wide gets 16 by 16
  // arrows, and the track loses 16 at both ends.
  const int side = Vertical() ? Width() : Height();
  arrowWidth = arrowHeight = side;
  if (Vertical()) {
    firstArrow.rect = RECT{rect.left, rect.top, rect.right, rect.top + side};
    secondArrow.rect = RECT{rect.left, rect.bottom - side, rect.right, rect.bottom};
  } else {
    firstArrow.rect = RECT{rect.left, rect.top, rect.left + side, rect.bottom};
    secondArrow.rect = RECT{rect.right - side, rect.top, rect.right, rect.bottom};
  }
}

void cUiScrollBar::SetPartState(int& partState, bool& partFading, eUiPartState newState) {
  // The handler sets states on each mouse message, so an unchanged state must return here or the
  // fade would keep restarting.
  if (partState == newState) return;
  const D3DCOLOR from = PartColor(partState, false), to = PartColor(newState, false);
  SetColorFromD3DColor(fadeFrom, from);
  SetColorFromD3DColor(fadeTo, to);
  fadeColor = from;  // until the next frame's step
  fadeStartTime = timeGetTime();
  partState = newState;
  // The three parts share one set of fade colours and one start time, so one part fades at a time
  // and another that was fading jumps to its final colour. `partFading` refers to one of the flags
  // cleared here, so it has to be set afterwards.
  StopPartFades();
  partFading = true;
}

void cUiScrollBar::SetUpArrowState(eUiPartState state) { SetPartState(firstArrow.state, firstArrowFading, state); }
void cUiScrollBar::SetDownArrowState(eUiPartState state) {
  SetPartState(secondArrow.state, secondArrowFading, state);
}
void cUiScrollBar::SetThumbState(eUiPartState state) { SetPartState(thumbState, thumbFading, state); }

// Replaces the whole table: the hover, pressed and disabled colours become these fixed values
// whatever `normal` is.
void cUiScrollBar::SetPartColors(D3DCOLOR normal) {
  partColors[kUiStateNormal] = normal;
  partColors[kUiStateHover] = 0xC0FFFFAA;
  partColors[kUiStatePressed] = 0x80C0C0C0;
  partColors[kUiStateDisabled] = 0x80EFEFEF;
}

D3DCOLOR cUiScrollBar::PartColor(int partState, bool partFading) const {
  if (partFading) return fadeColor;
  // An unknown state falls back to normal, which keeps the index inside the four-entry table.
  if (partState < kUiStateNormal || partState > kUiStateDisabled) partState = kUiStateNormal;
  return partColors[partState];
}

void cUiScrollBar::SetThumbSkin(const char* file) {
  ReleaseHandle(thumbImage);
  thumbImage = LoadSkinFile(file);
  // The whole image is the source. If no texture is found, the old source rectangle stays, but
  // DrawBar then skips the thumb.
  if (cTexture* t = GetTexture(thumbImage)) thumbSourceRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
}

bool cUiScrollBar::DrawBar(bool withTooltip) {
  if (!graphics) return false;
  if (!IsVisible()) return true;
  // The base draws without its tooltip so that the tooltip can come last, on top of the arrows and
  // thumb.
  cUiWindow::DrawWithoutTooltip();
  if (arrowsShown) {
    const bool fades[2] = {firstArrowFading, secondArrowFading};
    const sUiScrollArrow* arrows[2] = {&firstArrow, &secondArrow};
    for (int i = 0; i < 2; ++i) {
      if (cTexture* t = GetTexture(arrows[i]->image))
        DrawNinePatch(arrows[i]->sourceRect, arrows[i]->rect, true, t, PartColor(arrows[i]->state, fades[i]),
                      marginLeft, marginTop, marginRight, marginBottom, false, false);
    }
  }
  if (thumbShown) {
    // The glide moves before the thumb is drawn, so the thumb appears at this frame's position.
    AdvanceSmoothScroll(timeGetTime());
    if (cTexture* t = GetTexture(thumbImage))
      DrawNinePatch(thumbSourceRect, thumbRect, ninePatch, t, PartColor(thumbState, thumbFading), marginLeft,
                    marginTop, marginRight, marginBottom, hollow, tile);
  }
  if (withTooltip) DrawTooltip();
  return true;
}

// Returns whether the bar took the message. The arrows are tried first, then a drag in progress,
// then the thumb and the track; hovering over a part also counts as taking it.
bool cUiContainer::HandleScrollBar(cUiScrollBar* bar, UINT msg, WPARAM, LPARAM lParam) {
  if (!bar->IsVisible() || !bar->IsEnabled()) return false;
  // A message the registry passes on from elsewhere has no point of its own: it lies on no part.
  const bool away = IsWidgetNotification();
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const int along = bar->Vertical() ? y : x;
  const DWORD now = timeGetTime();
  const bool press = msg == WM_LBUTTONDOWN;

  bool arrowTook = false;
  if (bar->arrowsShown) {
    struct sArrowCase {
      sUiScrollArrow& arrow;
      void (cUiScrollBar::*setState)(eUiPartState);
      int direction;
      int mode;
    } arrows[2] = {{bar->firstArrow, &cUiScrollBar::SetUpArrowState, -1, kScrollRepeatFirstWaiting},
                   {bar->secondArrow, &cUiScrollBar::SetDownArrowState, 1, kScrollRepeatSecondWaiting}};
    for (sArrowCase& a : arrows) {
      if (away || !InRect(a.arrow.rect, x, y)) {
        (bar->*a.setState)(kUiStateNormal);
        continue;
      }
      arrowTook = true;
      if (!press) {
        (bar->*a.setState)(kUiStateHover);
        continue;
      }
      (bar->*a.setState)(kUiStatePressed);
      // The first step happens at once and without a glide; StepScrollBar makes the later ones
      // while the button is held.
      bar->SetPosition(bar->position + a.direction * bar->step);
      PostWidgetEvent(kUiEventValueChanged, bar, this, bar->id, bar->EventValue(), 0);
      // The repeat timer starts when the mode changes, so another press in the same mode does not
      // restart the wait.
      if (bar->repeatMode != a.mode) {
        bar->repeatMode = a.mode;
        bar->repeatTime = now;
      }
    }
  }
  // A release ends the repeats wherever the pointer is, even off the arrow that started them.
  if (msg == WM_LBUTTONUP) bar->repeatMode = kScrollRepeatNone;

  RECT thumb;
  bar->GetThumbRect(&thumb);
  bool took = arrowTook;
  if (bar->dragging) {
    if (msg == WM_LBUTTONUP) {
      bar->dragging = false;
      bar->SetThumbState(kUiStateHover);
    } else if (msg == WM_MOUSEMOVE && !away) {
      // The reverse of ThumbRectAt: pointer travel over the free track becomes position over the
      // range less the page. With the track starting at 16, 150 free, a span of 75 and a grab
      // offset of 10, a pointer at 86 gives (86 - 10 - 16) * 75 / 150 = 30. Dragging past an end
      // is caught by SetPosition's clamp.
      const int length = bar->Vertical() ? thumb.bottom - thumb.top : thumb.right - thumb.left;
      const int free = bar->TrackEnd() - bar->TrackStart() - length;
      int span = bar->maximum - bar->page - bar->minimum;
      if (span <= 0) span = 1;
      // A thumb that fills the track has nowhere to go: the drag holds the minimum.
      const int next = free > 0 ? bar->minimum + int(double(along - bar->grabOffset - bar->TrackStart()) * span / free)
                                : bar->minimum;
      bar->SetPosition(next);
      PostWidgetEvent(kUiEventValueChanged, bar, this, bar->id, bar->EventValue(), 0);
      took = true;
    }
    return took;
  }
  const bool inThumb = bar->thumbShown && !away && InRect(thumb, x, y);
  const bool inTrack = !away && InRect(bar->rect, x, y) && along >= bar->TrackStart() && along <= bar->TrackEnd();
  // An arrow and the track share an edge, and testing the arrow first gives a point on that edge
  // to the arrow.
  if (arrowTook) {
    bar->SetThumbState(kUiStateNormal);
  } else if (inThumb) {
    if (press) {
      bar->dragging = true;
      bar->SetThumbState(kUiStatePressed);
      // Remembering where the thumb was grabbed keeps it from jumping its start to the pointer
      // when the drag begins.
      bar->grabOffset = along - (bar->Vertical() ? thumb.top : thumb.left);
    } else {
      bar->SetThumbState(kUiStateHover);
    }
    took = true;
  } else if (inTrack) {
    if (press) {
      if (bar->thumbShown) {
        const int thumbStart = bar->Vertical() ? thumb.top : thumb.left;
        const int thumbEnd = bar->Vertical() ? thumb.bottom : thumb.right;
        // Paging moves by a page less one step, so one row stays in view as a link: page 50 and
        // step 10 move by 40.
        if (along >= bar->TrackStart() && along < thumbStart)
          bar->ScrollBy(bar->step - bar->page);
        else if (along >= thumbEnd && along < bar->TrackEnd())
          bar->ScrollBy(bar->page - bar->step);
      }
      if (bar->repeatMode != kScrollRepeatPaging) {
        bar->repeatMode = kScrollRepeatPaging;
        bar->pagingPoint = POINT{x, y};
        bar->repeatTime = now;
      }
      PostWidgetEvent(kUiEventValueChanged, bar, this, bar->id, bar->EventValue(), 0);
    }
    bar->SetThumbState(kUiStateNormal);
    took = true;
  } else {
    bar->SetThumbState(kUiStateNormal);
  }
  return took;
}

void StepScrollBar(cUiContainer* container, cUiScrollBar* bar, bool ofList) {
  if (!container || !bar) return;
  const DWORD now = timeGetTime();
  // A release that never reached the bar (over another widget, outside the container or the window) still ends
  // the drag and the repeats.
  if ((bar->repeatMode != kScrollRepeatNone || bar->dragging) && !(GetKeyState(VK_LBUTTON) & 0x8000)) {
    bar->repeatMode = kScrollRepeatNone;
    if (bar->dragging) {
      bar->dragging = false;
      bar->SetThumbState(kUiStateNormal);
    }
  }
  if (ofList && bar->repeatMode == kScrollRepeatPaging) {
    RECT thumb;
    bar->GetThumbRect(&thumb);
    // The paging point is in client coordinates, so the thumb is shifted by the container's corner
    // before the two are compared: a thumb top of 30 in a container at 50 becomes 80.
    const int dx = container->rect.left, dy = container->rect.top;
    thumb = RECT{thumb.left + dx, thumb.top + dy, thumb.right + dx, thumb.bottom + dy};
    const POINT p = bar->pagingPoint;
    // The thumb used here is the one at the glide's target, so paging ends once that target covers
    // the point, before the drawn thumb arrives.
    if (InRect(thumb, p.x, p.y)) {
      bar->repeatMode = kScrollRepeatNone;
    } else if (now - bar->repeatTime > kScrollPageMs) {
      const bool thumbAfter = bar->Vertical() ? thumb.top > p.y : thumb.left > p.x;
      bar->ScrollBy(thumbAfter ? bar->step - bar->page : bar->page - bar->step);
      bar->repeatTime = now;
    }
    // A list's bar that is paging leaves here, so it skips the fade step and the value event
    // below.
    return;
  }
  bar->Update(now);
  const DWORD since = now - bar->repeatTime;
  switch (bar->repeatMode) {
    case kScrollRepeatFirstWaiting:
    case kScrollRepeatSecondWaiting:
      // The first repeat comes after the long wait, and the mode then switches to the short
      // interval. A held arrow steps at the press, again after 320 ms and then about every 50 ms.
      if (since > kScrollPageMs) {
        const bool first = bar->repeatMode == kScrollRepeatFirstWaiting;
        bar->ScrollBy(first ? -bar->step : bar->step);
        bar->repeatMode = first ? kScrollRepeatFirst : kScrollRepeatSecond;
        bar->repeatTime = now;
      }
      break;
    case kScrollRepeatFirst:
    case kScrollRepeatSecond:
      if (since > kScrollRepeatMs) {
        bar->ScrollBy(bar->repeatMode == kScrollRepeatFirst ? -bar->step : bar->step);
        // The timer restarts from now, so one call makes at most one step, and a slow frame is not
        // followed by a burst of steps to catch up.
        bar->repeatTime = now;
      }
      break;
    default:
      break;
  }
  // The event goes out on each call while a repeat mode is set, even when no step was due, so its
  // receiver can follow a glide between steps.
  if (bar->repeatMode != kScrollRepeatNone)
    PostWidgetEvent(kUiEventValueChanged, bar, container, bar->id, bar->EventValue(), 0);
}
