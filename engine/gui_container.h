// The operations of widgets and widget containers that the receiver registry calls; the toolkit implements them.
#pragma once

#include "engine/event_receiver.h"

class cUiWindow {
 public:
  virtual ~cUiWindow() = default;
  virtual bool HasFocus() const = 0;
  virtual bool IsDefault() const = 0;
};

class cUiContainer : public cEventReceiver {
 public:
  cUiContainer() {
    kind = kReceiverGui;
    order = kOrderMiddle;
  }

  // Hands a message to one of the container's widgets by its type.
  virtual bool OnWidgetMessage(cUiWindow* widget, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;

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
