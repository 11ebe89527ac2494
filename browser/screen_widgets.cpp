// Widgets of the search dialog, the tool dialogs and the configuration, editor and help screens.
#include "browser/screen_widgets.h"

#include <cstdio>

#include "app/helpers.h"
#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/menu.h"
#include "ui/slider.h"

namespace {

// Adds the widget to the container; deletes it when the container will not take it.
template <typename Widget>
Widget* Adopt(cUiContainer* container, Widget* widget) {
  // A null widget passes straight through. A refused widget is already deleted on return, so
  // callers must go on with the returned pointer and not the one they passed in.
  if (!widget) return nullptr;
  if (!container || !container->AddChild(widget)) {
    delete widget;
    return nullptr;
  }
  return widget;
}

}  // namespace

const char* SkinFile(const char* name) {
  // One static buffer serves every call, so a returned path lasts only until the next call and
  // must be copied if two are needed together.
  static char path[520];
  if (!name) return nullptr;
  return FillSkinPath(name, path);
}

cUiWindow* AddWindow(cUiContainer* container, int id, const RECT& place, const char* skin, const char* overlay,
                     bool ninePatch, cFont* font) {
  cUiWindow* window = CreateUiWidget(kUiTypeWindow, id);
  if (!window) return nullptr;
  char overlayPath[520] = "";
  // The overlay path is copied out first, because SkinFile(skin) in the call below writes over the
  // same static buffer.
  if (overlay) std::snprintf(overlayPath, sizeof overlayPath, "%s", SkinFile(overlay));
  window->Create(g_graphics, font, &place, SkinFile(skin), overlay ? overlayPath : nullptr, ninePatch, false);
  return Adopt(container, window);
}

cUiWindow* AddRule(cUiContainer* container, int id, const RECT& place, const char* skin, D3DCOLOR colour,
                   const char* title, cFont* font, const RECT* textRect) {
  // The font is passed on only with a title; without one, the font and textRect arguments have no
  // effect.
  cUiWindow* rule = AddWindow(container, id, place, skin, nullptr, false, title ? font : nullptr);
  if (!rule) return nullptr;
  rule->SetColor(colour, true);
  if (title) {
    rule->SetText(title);
    rule->textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (textRect) rule->SetTextRect(textRect);
  }
  return rule;
}

cUiWindow* AddLabel(cUiContainer* container, int id, const RECT& place, const char* text, cFont* font,
                    DWORD format, D3DCOLOR textColour) {
  // The null skin passes through SkinFile as null, so the label is created with no skin path, only
  // its text settings.
  cUiWindow* label = AddWindow(container, id, place, nullptr, nullptr, false, font);
  if (!label) return nullptr;
  label->textFormat = int(format);
  label->textColor = textColour;
  if (text) label->SetText(text);
  return label;
}

cUiButton* AddButton(cUiContainer* container, int id, const RECT& place, const char* skin, int margins, cFont* font,
                     const char* text, const sButtonColours& colours) {
  cUiButton* button = CreateUiButton(id);
  if (!button) return nullptr;
  button->Create(g_graphics, font, &place, SkinFile(skin), nullptr, true, false);
  button->SetMargins(margins, margins, margins, margins);
  button->eventMask = kUiEventClicked;
  button->textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // The order of this array fixes which index of stateColors each state uses: 0 normal, 1 hover, 2
  // pressed, 3 disabled, 4 default.
  const D3DCOLOR states[5] = {colours.normal, colours.hover, colours.pressed, colours.disabled, colours.byDefault};
  for (int i = 0; i < 5; ++i) button->stateColors[i] = states[i];
  if (text) button->SetText(text);
  return Adopt(container, button);
}

cUiSlider* AddSlider(cUiContainer* container, int id, const RECT& place, const char* track, D3DCOLOR tint,
                     int minimum, int maximum, int value) {
  cUiSlider* slider = CreateUiSlider(id);
  if (!slider) return nullptr;
  slider->Create(g_graphics, nullptr, &place, SkinFile(track), nullptr, true, false);
  slider->SetColor(tint, true);
  slider->SetThumbSkin(SkinFile("slider-thumb.png"));
  slider->thumbWidth = 14;
  slider->thumbHeight = 14;
  slider->minimum = minimum;
  slider->maximum = maximum;
  // The value is clamped against the limits set just above, and the thumb is laid out from its
  // size and the value, so these steps must keep their order.
  slider->value = slider->Clamp(value);
  slider->LayoutThumb();
  return Adopt(container, slider);
}

cUiInputBox* AddInputBox(cUiContainer* container, int id, const RECT& place, cFont* font, bool focus) {
  cUiInputBox* box = CreateUiInputBox(id);
  if (!box) return nullptr;
  box->Create(g_graphics, font, &place, SkinFile("inputbox.png"), nullptr, true, false);
  box->SetTextMargins(8, 8, 8, 8);
  box->focusedColor = 0xC0F0F0F0;
  box->unfocusedColor = 0x90F0F0F0;
  box->SetCaretSkin(SkinFile("inputbox-cursor.png"));
  // Focus waits until the container has accepted the box; otherwise focusedInputBox could be left
  // pointing at a deleted widget.
  box = Adopt(container, box);
  if (box && focus) {
    box->SetFocus(true);
    container->focusedInputBox = box;
  }
  return box;
}

cUiWindow* FindWidget(cUiContainer* container, int id, int type) {
  if (!container) return nullptr;
  // Children are searched before pop-ups. A child with the right id but another type ends the
  // search with null, even if a pop-up with that id would match.
  cUiWindow* widget = container->FindChild(id);
  if (!widget) widget = container->FindPopup(id);
  return widget && widget->type == type ? widget : nullptr;
}

int SliderValue(cUiContainer* container, int id) {
  // The type test in FindWidget is what makes this cast valid. A missing slider reads as 0, which
  // a caller cannot tell from a slider standing at 0.
  auto* slider = static_cast<cUiSlider*>(FindWidget(container, id, kUiTypeSlider));
  return slider ? slider->GetValue() : 0;
}

RECT CentredRect(int width, int height) {
  const int cx = g_clientWidth / 2 + int(g_clientRect.left);
  const int cy = g_clientHeight / 2 + int(g_clientRect.top);
  // In a client area of 800 by 600 at the origin, a 300 by 200 box gets left 250, top 200, right
  // 550 and bottom 400. A box larger than the client area starts outside it, as nothing is
  // clipped.
  const int left = cx - width / 2;
  const int top = cy - height / 2;
  return RECT{left, top, left + width, top + height};
}

void SetOverlaySkin(cUiWindow* widget, const char* name) {
  if (!widget || !g_textureManager) return;
  const int handle = g_textureManager->LoadTexture(g_graphics, SkinFile(name), kSkinFormat, false);
  // When loading fails, the widget keeps the overlay it had.
  if (!handle) return;
  // The new texture is in place before the previous one is released, so the widget does not refer
  // to a released handle. The overlay rectangle is then set to the full size of the new texture.
  const int previous = widget->SetOverlayTexture(handle);
  if (previous) g_textureManager->Release(previous);
  if (cTexture* t = g_textureManager->GetTexture(handle)) widget->overlayRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
}

cUiMenu* StyleEditMenu(cUiContainer* dialog) {
  // The dialog must not be null, as it is used unchecked; a null result means that it has no edit
  // menu to style.
  dialog->CreateEditMenu();
  cUiMenu* menu = dialog->editMenu;
  if (!menu) return nullptr;
  menu->SetMargins(15, 15, 15, 15);
  menu->SetDefaultPadding();
  menu->outerLeft = 0;
  menu->outerTop = 0;
  menu->outerRight = 5;
  menu->outerBottom = 5;
  menu->highlightMargin = 8;
  // The rectangle is updated last, once the margins, padding and outer offsets are all set.
  menu->UpdateRect();
  return menu;
}
