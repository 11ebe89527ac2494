// A panel of widgets: owns them, draws them pass by pass, routes window messages to them and posts their events
// into the message queue. Widgets keep rectangles relative to the container, which moves each one to client
// coordinates around every draw, hit test and handler call.
#pragma once

#include <vector>

#include "engine/gui_container.h"
#include "platform/win32/types.h"
#include "ui/window.h"

class cMessageQueue;
class cUiButton;
class cUiButtonGroup;
class cUiComboBox;
class cUiInputBox;
class cUiListBox;
class cUiMenu;
class cUiScrollBar;
class cUiSlider;
class cUiTabBar;

class cUiContainer : public cGuiContainer {
 public:
  cUiContainer();
  ~cUiContainer() override;
  cUiContainer(const cUiContainer&) = delete;
  cUiContainer& operator=(const cUiContainer&) = delete;

  void OnFrame() override;
  bool OnWidgetMessage(cGuiWidget* widget, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  bool Register(int id, int receiverOrder);
  void SetRect(const RECT* place);

  bool AddChild(cUiWindow* widget);
  bool RemoveChild(cUiWindow* widget);
  void DeleteChildren();
  bool HasChild(cUiWindow* widget);
  cUiWindow* FindChild(int widgetId);
  cUiWindow* FindPopup(int widgetId);
  cUiWindow* FindAnyChild(int widgetId);
  cUiButton* FindButton(int widgetId);
  cUiSlider* FindSlider(int widgetId);
  void OffsetChildren(int dx, int dy);
  void EnableTooltips(bool on);

  // Routing phases 1 to 3.
  bool RouteToMenus(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool RouteToComboBoxes(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The handler of the widget's type, with the widget moved to client coordinates around it; false for a type
  // without one. The handlers below expect the widget already moved.
  bool HandleWidget(cUiWindow* widget, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleWindow(cUiWindow* window, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleButton(cUiButton* button, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleTabBar(cUiTabBar* tabBar, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleButtonGroup(cUiButtonGroup* group, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleInputBox(cUiInputBox* box, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleMenu(cUiMenu* menu, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleSlider(cUiSlider* slider, UINT msg, WPARAM wParam, LPARAM lParam);
  // Also called by list boxes and combo boxes for their own bars, which are then in place already.
  bool HandleScrollBar(cUiScrollBar* bar, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleListBox(cUiListBox* list, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleComboBox(cUiComboBox* combo, UINT msg, WPARAM wParam, LPARAM lParam);
  void UpdateWidget(cUiWindow* widget);

  bool UpdateSlide() override;
  bool DrawChildren() override;
  bool DrawPopups() override;
  bool DrawTooltips() override;
  bool Render();
  void Slide(POINT end, POINT start, bool out, DWORD durationMs);
  // A new edit menu from the skin folder, hidden, in place of the old one.
  void CreateEditMenu();
  // The edit command of the edit menu's item on the input box it was opened for.
  void RunEditAction(int itemId);

  // Whether a message's point lies in the widget (moved to client coordinates, edges included). Never for a
  // message the registry passes on to tell a widget of input elsewhere: that carries no point of its own.
  static bool HitTest(const cUiWindow* widget, int x, int y);

  cMessageQueue* messageQueue = nullptr;  // set by Register; without it no event is posted
  cUiMenu* editMenu = nullptr;            // owned, also while it sits among the popups
  cUiInputBox* focusedInputBox = nullptr;  // the input box with the keyboard focus
  int containerId = 0;
  RECT rect{};      // client coordinates
  RECT homeRect{};  // where a slide ends
  RECT dragLimits{};
  int lastDragX = 0;
  int lastDragY = 0;
  DWORD slideDuration = 1000;
  DWORD slideStartTime = 0;
  POINT slideEnd{};
  POINT slideStart{};
  bool slideOut = false;
  bool sliding = false;
  bool visible = false;  // hidden containers neither draw, update nor take messages
  bool enabled = true;   // disabled containers still draw
  bool draggable = false;
  bool dragging = false;
  std::vector<cUiWindow*> widgets;  // owned; every kind but combo boxes and menus
  std::vector<cUiWindow*> popups;   // owned; combo boxes and menus
  cUiWindow background;             // spans the container; stands for it on the active-widget list

 private:
  // The widget moved to client coordinates for the lifetime of the guard.
  class cPlaced;
  bool RoutePopups(int popupType, UINT msg, WPARAM wParam, LPARAM lParam);
  bool IsPopupDrawnWithWidgets(cUiWindow* popup);
};

// Posts one event of the widget into the container's queue when the widget's mask lets the kind through.
void PostWidgetEvent(int kind, cUiWindow* widget, cUiContainer* container, int id, int param1, int param2);

// A new widget of the type code with that id, held by no container; null for an unknown code.
cUiWindow* CreateUiWidget(int type, int id);

// The second click of a double click that chose a menu item or list entry is dropped by the registry.
void ArmDoubleClickFilter();

// The client-area rectangle of the image panel's add-to-favourites button; all zero without one.
RECT GetFavoriteButtonScreenRect();

// The image viewer's panel, owned by the application.
extern cUiContainer* g_imagePanel;
