// Widget containers: children and their registration, the three routing phases, the per-frame step, the drawing
// passes, sliding and dragging, and the posting of widget events.
#include "ui/container.h"

#include <algorithm>
#include <new>

#include "engine/event_receiver.h"
#include "engine/message_queue.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/button_group.h"
#include "ui/combo_box.h"
#include "ui/input_box.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/scroll_bar.h"
#include "ui/slider.h"
#include "ui/tab_bar.h"

namespace {

// These types go into the popups vector instead of widgets, which gives them their own routing
// phases and lets them be drawn above the widgets.
bool IsPopupType(int type) { return type == kUiTypeComboBox || type == kUiTypeMenu; }

bool Holds(const std::vector<cUiWindow*>& list, const cUiWindow* widget) {
  return std::find(list.begin(), list.end(), widget) != list.end();
}

cUiWindow* FindById(const std::vector<cUiWindow*>& list, int id) {
  for (cUiWindow* widget : list)
    if (widget->id == id) return widget;
  return nullptr;
}

}  // namespace

// Moves a widget by the container's origin and back again when it goes out of scope.
class cUiContainer::cPlaced {
 public:
  // Children keep their rectangles relative to the container, while mouse points and drawing use
  // the container's outer coordinates. The widget must outlive this guard, because the destructor
  // calls Offset on it.
  cPlaced(cUiContainer* container, cUiWindow* widget)
      : widget_(widget), dx_(container->rect.left), dy_(container->rect.top) {
    widget_->Offset(dx_, dy_);
  }
  // Undoes the shift with the amounts saved at construction, so the widget returns to its own
  // place even if the container's rectangle changed in between.
  ~cPlaced() { widget_->Offset(-dx_, -dy_); }
  cPlaced(const cPlaced&) = delete;
  cPlaced& operator=(const cPlaced&) = delete;

 private:
  cUiWindow* widget_;
  int dx_, dy_;
};

// An event is dropped unless its kind shares a bit with the widget's eventMask and the container
// has a queue, which Register gives it.
void PostWidgetEvent(int kind, cUiWindow* widget, cUiContainer* container, int id, int param1, int param2) {
  if (!widget || !container || !(kind & widget->eventMask) || !container->messageQueue) return;
  container->messageQueue->Post(sEvent{container->containerId, id, kind, param1, param2, timeGetTime()});
}

// Returns null for an unknown type or a failed allocation. The new widget belongs to no container
// until AddChild takes it, so until then the caller must free it.
cUiWindow* CreateUiWidget(int type, int id) {
  cUiWindow* widget = nullptr;
  switch (type) {
    case kUiTypeWindow:
      widget = new (std::nothrow) cUiWindow;
      if (widget) widget->id = id;
      return widget;
    case kUiTypeButton:
      return CreateUiButton(id);
    case kUiTypeSlider:
      return CreateUiSlider(id);
    case kUiTypeScrollBar:
      widget = new (std::nothrow) cUiScrollBar;
      if (widget) widget->id = id;
      return widget;
    case kUiTypeListBox:
      return CreateUiListBox(id);
    case kUiTypeTabBar:
      return CreateUiTabBar(id);
    case kUiTypeComboBox:
      return CreateUiComboBox(id);
    case kUiTypeButtonGroup: {
      cUiButtonGroup* group = CreateUiButtonGroup();
      if (group) group->id = id;
      return group;
    }
    case kUiTypeInputBox:
      return CreateUiInputBox(id);
    case kUiTypeMenu:
      return CreateUiMenu(id);
    default:
      return nullptr;
  }
}

void ArmDoubleClickFilter() {
  g_doubleClickFilterArmed = true;
  g_doubleClickFilterTime = timeGetTime();
}

// Gives an empty rectangle when there is no panel or no such child. Otherwise the panel's origin
// is added to the child's relative place: with the panel at left 200, a button spanning 10 to 42
// becomes 210 to 242.
RECT GetFavoriteButtonScreenRect() {
  RECT result{};
  if (!g_imagePanel) return result;
  cUiWindow* button = g_imagePanel->FindAnyChild(784);
  if (!button) return result;
  result = button->rect;
  result.left += g_imagePanel->rect.left;
  result.right += g_imagePanel->rect.left;
  result.top += g_imagePanel->rect.top;
  result.bottom += g_imagePanel->rect.top;
  return result;
}

cUiContainer::cUiContainer() {
  kind = kReceiverGui;
  order = kOrderMiddle;
  const RECT none{};
  background.SetRect(&none);
}

// The container leaves both registries before its children go, so no message is routed into it
// while it is being taken apart. DeleteChildren spares the edit menu, which is therefore freed
// exactly once here, whether or not it was also a child.
cUiContainer::~cUiContainer() {
  RemoveActiveWidget(&background, this);
  RemoveEventReceiver(this);
  DeleteChildren();
  delete editMenu;
  editMenu = nullptr;
}

bool cUiContainer::Register(int id, int receiverOrder) {
  messageQueue = g_messageQueue;
  containerId = id;
  order = eReceiverOrder(receiverOrder);
  return AddEventReceiver(this);
}

// homeRect is the place to which a finished slide returns. The background is a widget like the
// children, so its rectangle starts at 0,0: a place of 100,50,400,250 gives it 0,0,300,200.
void cUiContainer::SetRect(const RECT* place) {
  if (!place) return;
  rect = homeRect = *place;
  const RECT inside{0, 0, place->right - place->left, place->bottom - place->top};
  background.SetRect(&inside);
}

// From here on the container owns the widget and deletes it in RemoveChild or DeleteChildren.
// Adding one it already holds succeeds without a second entry, which would otherwise lead to a
// double delete.
bool cUiContainer::AddChild(cUiWindow* widget) {
  if (!widget) return false;
  if (HasChild(widget)) return true;
  (IsPopupType(widget->type) ? popups : widgets).push_back(widget);
  if (widget->HasFocus() || widget->IsDefault()) AddActiveWidget(widget, this);
  return true;
}

// Deletes the widget as well as taking it out, so the caller's pointer is dead after a true
// result. The registry and the focus pointer let go of it first. On false the widget was not held
// and is not deleted.
bool cUiContainer::RemoveChild(cUiWindow* widget) {
  if (!widget) return false;
  RemoveActiveWidget(widget, this);
  if (focusedInputBox == widget) focusedInputBox = nullptr;
  auto held = std::find(widgets.begin(), widgets.end(), widget);
  if (held != widgets.end()) {
    widgets.erase(held);
  } else {
    held = std::find(popups.begin(), popups.end(), widget);
    if (held == popups.end()) return false;
    popups.erase(held);
  }
  // Without this the destructor would delete the edit menu a second time.
  if (widget == editMenu) editMenu = nullptr;
  delete widget;
  return true;
}

void cUiContainer::DeleteChildren() {
  // Emptied before deleting, so that nothing reached from a destructor finds a widget half gone.
  std::vector<cUiWindow*> all;
  all.swap(widgets);
  all.insert(all.end(), popups.begin(), popups.end());
  popups.clear();
  focusedInputBox = nullptr;
  for (cUiWindow* widget : all) {
    RemoveActiveWidget(widget, this);
    if (widget != editMenu) delete widget;
  }
}

bool cUiContainer::HasChild(cUiWindow* widget) { return Holds(widgets, widget) || Holds(popups, widget); }

cUiWindow* cUiContainer::FindChild(int widgetId) { return FindById(widgets, widgetId); }
cUiWindow* cUiContainer::FindPopup(int widgetId) { return FindById(popups, widgetId); }

// When a widget and a popup share an id, the widget wins.
cUiWindow* cUiContainer::FindAnyChild(int widgetId) {
  if (cUiWindow* widget = FindChild(widgetId)) return widget;
  return FindPopup(widgetId);
}

// The type is checked because static_cast would turn any widget into a button. Only the first
// widget with the id is looked at, so if that one is of another type the result is null.
cUiButton* cUiContainer::FindButton(int widgetId) {
  cUiWindow* widget = FindChild(widgetId);
  return widget && widget->type == kUiTypeButton ? static_cast<cUiButton*>(widget) : nullptr;
}

cUiSlider* cUiContainer::FindSlider(int widgetId) {
  cUiWindow* widget = FindChild(widgetId);
  return widget && widget->type == kUiTypeSlider ? static_cast<cUiSlider*>(widget) : nullptr;
}

void cUiContainer::OffsetChildren(int dx, int dy) {
  for (cUiWindow* widget : widgets) widget->Offset(dx, dy);
  for (cUiWindow* widget : popups) widget->Offset(dx, dy);
}

void cUiContainer::EnableTooltips(bool on) {
  for (cUiWindow* widget : widgets) widget->tooltipsEnabled = on;
  for (cUiWindow* widget : popups) widget->tooltipsEnabled = on;
}

bool cUiContainer::HitTest(const cUiWindow* widget, int x, int y) {
  return !IsWidgetNotification() && widget->Contains(x, y);
}

// The type field alone picks the cast, so it must match the widget's real class. The widget stays
// shifted for the whole handler call, which lets handlers compare it with the message's mouse
// point directly.
bool cUiContainer::HandleWidget(cUiWindow* widget, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!widget) return false;
  cPlaced placed(this, widget);
  switch (widget->type) {
    case kUiTypeWindow:
      return HandleWindow(widget, msg, wParam, lParam);
    case kUiTypeButton:
      return HandleButton(static_cast<cUiButton*>(widget), msg, wParam, lParam);
    case kUiTypeSlider:
      return HandleSlider(static_cast<cUiSlider*>(widget), msg, wParam, lParam);
    case kUiTypeScrollBar:
      return HandleScrollBar(static_cast<cUiScrollBar*>(widget), msg, wParam, lParam);
    case kUiTypeListBox:
      return HandleListBox(static_cast<cUiListBox*>(widget), msg, wParam, lParam);
    case kUiTypeTabBar:
      return HandleTabBar(static_cast<cUiTabBar*>(widget), msg, wParam, lParam);
    case kUiTypeComboBox:
      return HandleComboBox(static_cast<cUiComboBox*>(widget), msg, wParam, lParam);
    case kUiTypeButtonGroup:
      return HandleButtonGroup(static_cast<cUiButtonGroup*>(widget), msg, wParam, lParam);
    case kUiTypeInputBox:
      return HandleInputBox(static_cast<cUiInputBox*>(widget), msg, wParam, lParam);
    case kUiTypeMenu:
      return HandleMenu(static_cast<cUiMenu*>(widget), msg, wParam, lParam);
    default:
      return false;
  }
}

bool cUiContainer::OnWidgetMessage(cGuiWidget* widget, HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Every widget the registry holds for a container was put there by the container, as a cUiWindow.
  return HandleWidget(static_cast<cUiWindow*>(widget), msg, wParam, lParam);
}

bool cUiContainer::HandleWindow(cUiWindow* window, UINT, WPARAM, LPARAM lParam) {
  if (!window->IsVisible() || !window->IsEnabled()) return false;
  return HitTest(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// Walks from the last popup to the first, the reverse of the drawing order, so the one on top
// hears the message first. The walk goes on after one has handled it, so that others of the type
// can react too.
bool cUiContainer::RoutePopups(int popupType, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!visible || !enabled || popups.empty()) return false;
  bool handled = false;
  // A popup's handler may take another popup away; the walk re-reads the vector at every step.
  for (size_t i = popups.size(); i-- > 0;) {
    // With three popups, if the handler at index 2 removes two of them, index 1 no longer exists
    // and is skipped, and the walk goes on at index 0.
    if (i >= popups.size()) continue;
    cUiWindow* popup = popups[i];
    if (popup->type == popupType && HandleWidget(popup, msg, wParam, lParam)) handled = true;
  }
  return handled;
}

bool cUiContainer::RouteToMenus(UINT msg, WPARAM wParam, LPARAM lParam) {
  return RoutePopups(kUiTypeMenu, msg, wParam, lParam);
}

bool cUiContainer::RouteToComboBoxes(UINT msg, WPARAM wParam, LPARAM lParam) {
  return RoutePopups(kUiTypeComboBox, msg, wParam, lParam);
}

bool cUiContainer::RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!visible || !enabled) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // Comes before the bounds test so that the focused input box also hears of a press outside the
  // container.
  if (msg == WM_LBUTTONDOWN && focusedInputBox && HandleWidget(focusedInputBox, msg, wParam, lParam)) return true;
  if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) return false;

  bool handled = false;
  // While the container is being dragged its widgets hear nothing, so passing over a button cannot
  // interrupt the drag. Otherwise the walk runs backwards, giving the widget drawn last the first
  // chance.
  if (!dragging) {
    for (size_t i = widgets.size(); i-- > 0;) {
      if (i >= widgets.size()) continue;
      cUiWindow* widget = widgets[i];
      // Plain windows are passed over, so they neither block a widget beneath them nor stop a drag
      // from starting on them.
      if (widget->type == kUiTypeWindow) continue;
      const bool took = HandleWidget(widget, msg, wParam, lParam);
      if (widget->type == kUiTypeInputBox && widget->HasFocus() && widget != focusedInputBox && HasChild(widget)) {
        // The input box that had the focus hears of the click too, and gives up its focus and selection.
        if (focusedInputBox) HandleWidget(focusedInputBox, msg, wParam, lParam);
        focusedInputBox = static_cast<cUiInputBox*>(widget);
      }
      if (took) {
        // The handler may have removed the widget, and the registry must not be given a deleted
        // one.
        if (HasChild(widget)) AddActiveWidget(widget, this);
        handled = true;
        break;
      }
    }
  }
  if (!handled) {
    // Keys and wheel turns that no widget took are left for other receivers. Other messages inside
    // the rectangle count as taken even on bare surface, so clicks do not fall through to what
    // lies behind.
    if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_MOUSEWHEEL) return false;
    if (draggable && msg == WM_LBUTTONDOWN) {
      lastDragX = x;
      lastDragY = y;
      dragging = true;
    }
    AddActiveWidget(&background, this);
  }
  // A release elsewhere never reaches the container: a move without the button ends the drag as well.
  if (msg == WM_LBUTTONUP || (msg == WM_MOUSEMOVE && !(wParam & MK_LBUTTON))) dragging = false;
  if (msg == WM_MOUSEMOVE && dragging && draggable) {
    // The size is saved first because only left and top are moved and limited; right and bottom
    // are rebuilt from it. With limits 0 to 800 and a width of 300, a left of 600 would end at
    // 900, so it becomes 500. A container wider than the limits keeps to the right one, which is
    // tested last.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    rect.left += x - lastDragX;
    rect.top += y - lastDragY;
    if (rect.left < dragLimits.left) rect.left = dragLimits.left;
    if (rect.left + width > dragLimits.right) rect.left = dragLimits.right - width;
    if (rect.top < dragLimits.top) rect.top = dragLimits.top;
    if (rect.top + height > dragLimits.bottom) rect.top = dragLimits.bottom - height;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    // The point is updated even when a limit held the container back, so it moves again as soon as
    // the pointer turns round.
    lastDragX = x;
    lastDragY = y;
  }
  return true;
}

void cUiContainer::OnFrame() {
  if (!visible || !enabled) return;
  // The same for a release that happened outside the container.
  if (dragging && !(GetKeyState(VK_LBUTTON) & 0x8000)) dragging = false;
  // A widget's step may post events but takes no widget away; the walks re-read the vectors all the same.
  for (size_t i = 0; i < widgets.size(); ++i) UpdateWidget(widgets[i]);
  for (size_t i = 0; i < popups.size(); ++i) UpdateWidget(popups[i]);
}

// Does the work that depends on time or on the mouse button's present state, for which no message
// may arrive. Hidden widgets are not stepped.
void cUiContainer::UpdateWidget(cUiWindow* widget) {
  if (!widget || !widget->IsVisible()) return;
  const DWORD now = timeGetTime();
  switch (widget->type) {
    case kUiTypeButton: {
      auto* button = static_cast<cUiButton*>(widget);
      if (!button->held) break;
      // A release that never reached the button (over another widget, outside the container or the window)
      // still ends the hold.
      if (!(GetKeyState(VK_LBUTTON) & 0x8000)) {
        button->held = 0;
        break;
      }
      // pressTime is not moved on, so once the delay has passed the event is posted at every frame
      // until the release. The unsigned difference stays right when the millisecond clock wraps
      // round to zero.
      if (now - button->pressTime > kButtonRepeatDelayMs)
        PostWidgetEvent(kUiEventPressed, button, this, button->id, 0, 0);
      break;
    }
    case kUiTypeSlider: {
      // A release that never reached a dragging slider (another container took it) still ends the drag.
      auto* slider = static_cast<cUiSlider*>(widget);
      if (slider->dragging && !(GetKeyState(VK_LBUTTON) & 0x8000)) {
        slider->dragging = false;
        slider->SetFocus(false);
        slider->SetThumbState(kUiStateNormal);
      }
      break;
    }
    case kUiTypeScrollBar:
      StepScrollBar(this, static_cast<cUiScrollBar*>(widget), false);
      break;
    case kUiTypeListBox:
      StepScrollBar(this, static_cast<cUiListBox*>(widget)->scrollBar, true);
      break;
    case kUiTypeTabBar:
      static_cast<cUiTabBar*>(widget)->Update(now);
      break;
    case kUiTypeComboBox:
      // The list and its scroll bar belong to the combo box and are not looked up among the
      // children, so they are stepped through their owner.
      if (cUiListBox* list = static_cast<cUiComboBox*>(widget)->dropList) StepScrollBar(this, list->scrollBar, true);
      break;
    default:
      break;
  }
}

// The place is worked out from the start time at each call, not moved on from the last one, so the
// speed does not depend on the frame rate and rounding does not add up.
bool cUiContainer::UpdateSlide() {
  if (!sliding) return true;
  const DWORD elapsed = timeGetTime() - slideStartTime;
  // A duration of zero ends here at the first call, so the division below never sees it. The exact
  // homeRect is restored even after a slide out, leaving the hidden container at its proper place
  // for later.
  if (elapsed >= slideDuration) {
    if (slideOut) visible = false;
    rect = homeRect;
    sliding = false;
    return true;
  }
  const float t = float(elapsed) / float(slideDuration);
  const int width = homeRect.right - homeRect.left, height = homeRect.bottom - homeRect.top;
  // The edge that starts at the start point: for a slide in, the left one unless the slide runs to the right;
  // for a slide out, the left one unless it runs to the left.
  const bool leftEdge = slideOut ? !(slideStart.x > slideEnd.x) : slideStart.x >= slideEnd.x;
  RECT place{};
  // Sliding in from x 0 to x 300 with a width of 300, the right edge starts at 0: the container
  // spans -300 to 0, halfway -150 to 150, and at the end 0 to 300.
  if (leftEdge) {
    place.left = slideStart.x;
    place.right = slideStart.x + width;
  } else {
    place.right = slideStart.x;
    place.left = slideStart.x - width;
  }
  place.top = slideStart.y;
  place.bottom = slideStart.y + height;
  const int dx = int(float(slideEnd.x - slideStart.x) * t), dy = int(float(slideEnd.y - slideStart.y) * t);
  place.left += dx;
  place.right += dx;
  place.top += dy;
  place.bottom += dy;
  rect = place;
  return true;
}

// The end point comes before the start point in the arguments. While a slide runs, a new request
// is ignored, except that a slide out asked for during a slide in hides the container at once.
void cUiContainer::Slide(POINT end, POINT start, bool out, DWORD durationMs) {
  if (sliding) {
    if (out && !slideOut) {
      rect = homeRect;
      sliding = false;
      slideOut = true;  // ended as a finished slide-out, so its owners see it closed
      visible = false;
    }
    return;
  }
  slideEnd = end;
  slideStart = start;
  slideDuration = durationMs;
  slideStartTime = timeGetTime();
  slideOut = out;
  sliding = true;
  // Set for a slide out too, since the container must be drawn until UpdateSlide hides it at the
  // end.
  visible = true;
}

bool cUiContainer::IsPopupDrawnWithWidgets(cUiWindow* popup) {
  // A closed combo box lies with the other widgets; an open one, and every menu, above all containers' widgets.
  return popup->type == kUiTypeComboBox && !static_cast<cUiComboBox*>(popup)->IsListShown();
}

// Later children are drawn over earlier ones, and closed combo boxes over the plain widgets.
// Tooltips are left out here so that a later widget cannot cover them.
bool cUiContainer::DrawChildren() {
  if (!visible) return true;
  for (size_t i = 0; i < widgets.size(); ++i) {
    cPlaced placed(this, widgets[i]);
    widgets[i]->DrawWithoutTooltip();
  }
  for (size_t i = 0; i < popups.size(); ++i) {
    if (!IsPopupDrawnWithWidgets(popups[i])) continue;
    cPlaced placed(this, popups[i]);
    popups[i]->DrawWithoutTooltip();
  }
  return true;
}

// Kept apart from DrawChildren so that the widgets of several containers can be drawn before any
// open list or menu.
bool cUiContainer::DrawPopups() {
  if (!visible) return true;
  for (size_t i = 0; i < popups.size(); ++i) {
    if (IsPopupDrawnWithWidgets(popups[i])) continue;
    cPlaced placed(this, popups[i]);
    popups[i]->DrawWithoutTooltip();
  }
  return true;
}

// At most one tooltip is drawn per container: the first one found, with widgets searched before
// popups.
bool cUiContainer::DrawTooltips() {
  if (!visible) return true;
  cUiWindow* shown = nullptr;
  for (cUiWindow* widget : widgets)
    if (!shown && widget->tooltipShown) shown = widget;
  for (cUiWindow* popup : popups)
    if (!shown && popup->tooltipShown) shown = popup;
  if (shown) {
    cPlaced placed(this, shown);
    shown->DrawTooltip();
  }
  return true;
}

// The slide is stepped first so that the passes use this frame's rectangle. If it ends a slide
// out, visible turns false and the passes draw nothing.
bool cUiContainer::Render() {
  if (!visible) return true;
  UpdateSlide();
  DrawChildren();
  DrawPopups();
  DrawTooltips();
  return true;
}
