// Buttons: colour rule and fades, drawing in the skin and text looks, and the container's button handler.
#include "ui/button.h"

#include <new>

#include "engine/font.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/container.h"

// Keeps a button's interaction state, turns it into a colour and posts its events. The container's
// handler takes the input and changes the button through SetState and SetChecked, which start a
// fade; the next draw asks CurrentColor, which steps that fade and returns the steady colour once
// it is over. Being checked outranks the state when the colour is chosen.
cUiButton::cUiButton() { InitDefaults(); }

cUiButton* CreateUiButton(int id) {
  cUiButton* button = new (std::nothrow) cUiButton;
  if (button) button->id = id;
  return button;
}

void cUiButton::InitDefaults() {
  type = kUiTypeButton;
  state = kUiStateNormal;
  held = 0;
  pressTime = 0;
  const D3DCOLOR colours[5] = {0xFFFFFFFF, 0xFFFF9900, 0xFF909090, 0xFFD6D6D6, 0x80FFFFCC};
  for (int i = 0; i < 5; ++i) stateColors[i] = colours[i];
  textLook = toggle = checked = false;
  checkedColor = 0xFFFF0000;
  textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

bool cUiButton::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                       const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  return cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn);
}

D3DCOLOR cUiButton::StateColor(int partState) const {
  if (partState == kUiStateNormal && IsDefault()) return stateColors[4];
  // A value outside the state range gets the normal colour, so the array is not read past its
  // states.
  if (partState < kUiStateNormal || partState > kUiStateDisabled) return stateColors[kUiStateNormal];
  return stateColors[partState];
}

D3DCOLOR cUiButton::CurrentColor() {
  if (fading) {
    Update(timeGetTime());
    // Tested again because the Update above may have ended the fade; then the steady colour below
    // applies.
    if (fading) return fadeColor;
  }
  if (checked) return checkedColor;
  return StateColor(state);
}

void cUiButton::Update(DWORD now) { StepFade(now, kUiStateFadeMs); }

void cUiButton::SetState(eUiPartState newState) {
  // Setting the same state again must not restart a fade, since mouse moves call this over and
  // over.
  if (newState == state) return;
  // The fade needs the old state's colour, so it starts before `state` is overwritten.
  StartFade(StateColor(state), StateColor(newState));
  state = newState;
}

// `after` matters when unchecking: it is the state the button returns to and the colour it fades
// to. Checking leaves `state` as it was.
void cUiButton::SetChecked(bool on, eUiPartState after) {
  if (on == checked) return;
  if (on) {
    StartFade(StateColor(state), checkedColor);
  } else {
    StartFade(checkedColor, StateColor(after));
    state = after;
  }
  checked = on;
}

void cUiButton::UseTextColors() {
  const D3DCOLOR colours[5] = {0xFF000000, 0xFFFF0000, 0xFF900000, 0xFF000000, 0xFFFF6600};
  for (int i = 0; i < 5; ++i) stateColors[i] = colours[i];
  checkedColor = 0xFFFF0000;
}

void cUiButton::SetVisible(bool on) {
  cUiWindow::SetVisible(on);
  // A button shown again starts from its resting state, without a fade, so an old hover or press
  // does not linger. Hiding leaves the state alone.
  if (IsVisible()) state = IsEnabled() ? kUiStateNormal : kUiStateDisabled;
}

void cUiButton::SetEnabled(bool on) {
  cUiWindow::SetEnabled(on);
  state = on ? kUiStateNormal : kUiStateDisabled;
}

bool cUiButton::Draw() {
  if (!graphics) return false;
  if (IsVisible()) DrawButton(true);
  return true;
}

bool cUiButton::DrawWithoutTooltip() {
  if (!graphics) return false;
  if (IsVisible()) DrawButton(false);
  return true;
}

void cUiButton::DrawButton(bool withTooltip) {
  if (textLook) {
    if (!font) return;
    const D3DCOLOR colour = CurrentColor();
    // A text rectangle of four zeros counts as unset, and the caption then uses the whole widget
    // rectangle.
    const RECT& place = (textRect.left | textRect.top | textRect.right | textRect.bottom) ? textRect : rect;
    if (text) font->DrawTextInRect(place, text, DWORD(textFormat), colour);
    if (withTooltip) DrawTooltip();
    return;
  }
  // The colour must be stored before the base class draws, so that this frame has the current step
  // of the fade.
  color1 = CurrentColor();
  if (withTooltip)
    cUiWindow::Draw();
  else
    cUiWindow::DrawWithoutTooltip();
}

bool cUiContainer::HandleButton(cUiButton* button, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!button->IsVisible() || !button->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool inside = HitTest(button, x, y);
  const DWORD now = timeGetTime();
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && button->IsDefault()) {
        PostWidgetEvent(kUiEventClicked, button, this, button->id, 0, 0);
        return true;
      }
      // Keys leave the switch by returning, because their lParam holds no mouse position and
      // `inside` means nothing for them.
      return false;
    case WM_LBUTTONDOWN:
      if (!inside) break;
      // A toggle flips on the press, not on the release.
      if (button->toggle) {
        if (button->checked)
          button->SetChecked(false, kUiStateHover);
        else
          button->SetChecked(true, kUiStatePressed);
        button->pressTime = now;
      } else if (!button->checked) {
        button->SetState(kUiStatePressed);
        button->held = 1;
        button->pressTime = now;
      } else {
        // A plain button that is checked takes the press without a change of state or an event.
        break;
      }
      PostWidgetEvent(kUiEventPressed, button, this, button->id, 0, 0);
      break;
    case WM_LBUTTONUP:
      // Cleared before the hit test, so a release outside the button also ends the hold.
      button->held = 0;
      if (!inside) break;
      if (!button->checked) button->SetState(kUiStateHover);
      PostWidgetEvent(kUiEventClicked, button, this, button->id, 0, 0);
      break;
    case WM_LBUTTONDBLCLK:
      if (!inside) break;
      // Windows sends this message in place of the second press, so a double click flips a toggle
      // once. The release that follows still posts a click.
      button->SetState(kUiStatePressed);
      PostWidgetEvent(kUiEventDoubleClick, button, this, button->id, 0, 0);
      break;
    case WM_RBUTTONDOWN:
      if (inside) PostWidgetEvent(kUiEventRightButton, button, this, button->id, x | (y << 16), 0);
      break;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      if (!inside) {
        if (!button->checked) button->SetState(kUiStateNormal);
        if (button->tooltipsEnabled) button->tooltipShown = false;
      } else if (wParam & MK_LBUTTON) {
        // Dragging onto a toggle with the left button down can check it but not uncheck it, so
        // further moves inside change nothing and post nothing.
        if (button->toggle) {
          if (!button->checked) {
            button->SetChecked(true, kUiStateNormal);
            button->pressTime = now;
            PostWidgetEvent(kUiEventPressed, button, this, button->id, 0, 0);
          }
        } else if (!button->checked && button->state != kUiStatePressed) {
          button->SetState(kUiStatePressed);
          PostWidgetEvent(kUiEventPressed, button, this, button->id, 0, 0);
        }
      } else {
        if (button->tooltipsEnabled && !button->tooltipShown) {
          button->tooltipShown = true;
          button->StartTooltipTimer();
        }
        if (!button->checked) button->SetState(kUiStateHover);
      }
      break;
    default:
      if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST) return false;
      break;
  }
  return inside;
}
