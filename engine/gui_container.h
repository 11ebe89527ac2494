// What the receiver registry needs of widgets and widget containers. The widget toolkit (cUiWindow,
// cUiContainer) implements these, so the registry routes to containers without knowing the toolkit.
#pragma once

#include "engine/event_receiver.h"

class cGuiWidget {
 public:
  virtual ~cGuiWidget() = default;
  virtual bool HasFocus() const = 0;
  virtual bool IsDefault() const = 0;
};

class cGuiContainer : public cEventReceiver {
 public:
  cGuiContainer() {
    kind = kReceiverGui;
    order = kOrderMiddle;
  }

  // Hands a message to one of the container's widgets by its type.
  virtual bool OnWidgetMessage(cGuiWidget* widget, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  // The three routing phases; each returns whether the message was handled.
  virtual bool RouteToMenus(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool RouteToComboBoxes(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  // The drawing passes of RenderGuiContainers.
  virtual bool UpdateSlide() = 0;
  virtual bool DrawChildren() = 0;
  virtual bool DrawPopups() = 0;
  virtual bool DrawTooltips() = 0;
};
