// What the event and command handlers share: a widget looked up by id in a container (its normal widgets
// first, then its pop-ups) and used only with the type it must have, the feedback message, and the signed
// halves of a pointer position packed into one event parameter.
#pragma once

#include <cstdint>
#include <string>

#include "ui/container.h"
#include "ui/widget_types.h"

class cUiButton;
class cUiListBox;
class cUiMenu;
class cUiSlider;

// The widget of that id and type code in the container; null without the container, the widget or the type.
cUiWindow* FindWidgetOfType(cUiContainer* container, int id, int type);
// The same, cast to its class; the class must be complete where this is used.
template <typename Widget>
Widget* FindWidget(cUiContainer* container, int id, int type) {
  return static_cast<Widget*>(FindWidgetOfType(container, id, type));
}
cUiButton* FindButtonWidget(cUiContainer* container, int id);
cUiMenu* FindMenuWidget(cUiContainer* container, int id);
cUiListBox* FindListBoxWidget(cUiContainer* container, int id);
cUiSlider* FindSliderWidget(cUiContainer* container, int id);

// The text into the feedback window, which is shown and starts its fade-out time now.
void ShowFeedback(const char* text);

// The x (low half) and y (high half) of a packed client position, each a signed 16-bit value.
inline int PackedX(int packed) { return int16_t(uint16_t(unsigned(packed) & 0xFFFFu)); }
inline int PackedY(int packed) { return int16_t(uint16_t(unsigned(packed) >> 16)); }


// Whether control is one of the library page's cells.
bool IsLibraryCell(int control);

// The path of the image list's current entry; "" without an image list or a current entry.
std::string CurrentImagePath();
