// The receiver registry: ordered insertion, the per-frame walk, and input routing to widget containers and to the
// active-widget list. Receivers called from a walk may add or remove receivers and active widgets.
#include "engine/event_receiver.h"

#include <algorithm>

#include "engine/gui_container.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"

// Keeps the list of event receivers and passes frames, window messages and drawing to them under
// one lock. GUI messages go to open menus, then combo boxes, then normal container routing, and
// what nobody takes is offered to the active widgets. Those are a second list, which handlers can
// change during a call, so the walks over it use a copy and check each entry again before using
// it. A shared flag tells handlers whether they receive a real message or only a notice.
bool cEventReceiver::MsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
bool cEventReceiver::OnLostDevice() { return true; }
bool cEventReceiver::OnResetDevice() { return true; }
void cEventReceiver::OnFrame() {}

std::vector<cEventReceiver*> g_eventReceivers;
CRITICAL_SECTION g_eventReceiverLock;
std::vector<sActiveWidget> g_activeWidgets;
// Nothing here arms the filter; DispatchGuiMessage tests it and disarms it when it swallows a
// click.
bool g_doubleClickFilterArmed = false;
DWORD g_doubleClickFilterTime = 0;

namespace {

// Ties the critical section to static lifetime. The order of static construction between source
// files is not fixed, so static constructors elsewhere must not rely on the registry.
struct sLockLifetime {
  sLockLifetime() { InitializeCriticalSection(&g_eventReceiverLock); }
  ~sLockLifetime() { DeleteCriticalSection(&g_eventReceiverLock); }
} s_lockLifetime;

// Holds the lock for a scope. A critical section may be entered again by the thread that owns it,
// so a receiver called from a walk can register or remove others without deadlock.
class cRegistryLock {
 public:
  cRegistryLock() { EnterCriticalSection(&g_eventReceiverLock); }
  ~cRegistryLock() { LeaveCriticalSection(&g_eventReceiverLock); }
  cRegistryLock(const cRegistryLock&) = delete;
  cRegistryLock& operator=(const cRegistryLock&) = delete;
};

// True during Notify and false during Forward; both restore the previous value, so nested calls
// keep the outer state.
bool s_notifying = false;

// The kind is tested first, so a container not marked kReceiverGui takes no part in GUI routing or
// drawing.
cGuiContainer* AsContainer(cEventReceiver* receiver) {
  if (!receiver || receiver->kind != kReceiverGui) return nullptr;
  return dynamic_cast<cGuiContainer*>(receiver);
}

// Compares addresses only and never looks into the receiver, so it can be asked about one that has
// been deleted.
bool IsRegistered(const cEventReceiver* receiver) {
  return std::find(g_eventReceivers.begin(), g_eventReceivers.end(), receiver) != g_eventReceivers.end();
}

// The containers, last registered first. Callers check each is still registered before calling it: one called
// earlier in the walk may have removed (and deleted) another.
std::vector<cGuiContainer*> ContainersLastFirst() {
  // Collected into a copy because a handler that registers or removes a receiver would invalidate
  // iterators into the registry.
  std::vector<cGuiContainer*> containers;
  // Drawing follows registry order, so the last container is painted over the others and gets
  // input first.
  for (auto it = g_eventReceivers.rbegin(); it != g_eventReceivers.rend(); ++it)
    if (cGuiContainer* container = AsContainer(*it)) containers.push_back(container);
  return containers;
}

enum class eRouting { kEveryContainer, kFirstThatTakesIt };

// With kEveryContainer, the containers after a taker are still asked; the result is true if at
// least one took the message.
template <class Route>
bool RouteToContainers(eRouting routing, Route route) {
  bool handled = false;
  for (cGuiContainer* container : ContainersLastFirst()) {
    if (!IsRegistered(container)) continue;
    if (route(container)) {
      handled = true;
      if (routing == eRouting::kFirstThatTakesIt) break;
    }
  }
  return handled;
}

// An entry is the pair, as the widget alone may be null: AddActiveWidget demands only a container.
bool SameEntry(const sActiveWidget& a, const sActiveWidget& b) {
  return a.widget == b.widget && a.container == b.container;
}

bool IsActive(const sActiveWidget& entry) {
  return std::any_of(g_activeWidgets.begin(), g_activeWidgets.end(),
                     [&](const sActiveWidget& e) { return SameEntry(e, entry); });
}

// Calls into the widget, so the entry must be known to be still active. An entry without a widget
// never stays.
bool StaysActive(const sActiveWidget& entry) {
  return entry.widget && (entry.widget->HasFocus() || entry.widget->IsDefault());
}

bool IsAwayMessage(UINT msg) { return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_MOUSELEAVE; }

// Tells the entry about a message that happened away from it: no parameters, and marked as such.
bool Notify(const sActiveWidget& entry, HWND hwnd, UINT msg) {
  bool saved = s_notifying;
  s_notifying = true;
  bool result = entry.container->OnWidgetMessage(entry.widget, hwnd, msg, 0, 0);
  s_notifying = saved;
  return result;
}

bool Forward(const sActiveWidget& entry, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool saved = s_notifying;
  // A forwarded message carries its real parameters, so the flag is cleared even when this runs
  // inside a notice.
  s_notifying = false;
  bool result = entry.container->OnWidgetMessage(entry.widget, hwnd, msg, wParam, lParam);
  s_notifying = saved;
  return result;
}

void NotifyAndDropUnlessKept(const sActiveWidget& entry, HWND hwnd, UINT msg) {
  Notify(entry, hwnd, msg);
  // The handler may have removed the entry and deleted its widget, so IsActive must come before
  // StaysActive, which dereferences it.
  if (IsActive(entry) && !StaysActive(entry)) RemoveActiveWidget(entry.widget, entry.container);
}

// After an open menu or combo box took the message: every active widget hears of it; hovered ones leave.
void NotifyEveryActiveWidget(HWND hwnd, UINT msg) {
  // Handlers add and remove entries while this runs; entries added meanwhile are not told.
  const std::vector<sActiveWidget> entries = g_activeWidgets;
  for (const sActiveWidget& entry : entries)
    if (IsActive(entry)) NotifyAndDropUnlessKept(entry, hwnd, msg);
}

// After a container took the message, its newest entry being what took it: focused and default widgets of that
// container hear it, the rest hear of it and leave unless focused or default.
void UpdateActiveWidgetsAfterRouting(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_activeWidgets.empty()) return;
  // Relies on the taker having been added last. It already handled the message, so it is left out
  // of the copy below.
  const cGuiContainer* taker = g_activeWidgets.back().container;
  const std::vector<sActiveWidget> entries(g_activeWidgets.begin(), g_activeWidgets.end() - 1);
  for (const sActiveWidget& entry : entries) {
    if (!IsActive(entry)) continue;
    if (entry.container != taker) {
      // Other containers hear only of moves, presses and leaves, never of keys.
      if (IsAwayMessage(msg)) NotifyAndDropUnlessKept(entry, hwnd, msg);
    } else if (entry.widget && entry.widget->HasFocus()) {
      // A press landed on another widget, so the focused one gets only a notice; other messages,
      // such as moves, reach it with their real parameters.
      if (msg == WM_LBUTTONDOWN)
        Notify(entry, hwnd, msg);
      else
        Forward(entry, hwnd, msg, wParam, lParam);
    } else if (entry.widget && entry.widget->IsDefault()) {
      if (msg == WM_KEYDOWN) Forward(entry, hwnd, msg, wParam, lParam);
    } else if (IsAwayMessage(msg)) {
      Notify(entry, hwnd, msg);
      // The entry goes even if its handler has just gained focus, unlike in
      // NotifyAndDropUnlessKept.
      RemoveActiveWidget(entry.widget, entry.container);
    }
  }
}

// Nobody took the message: focused and default widgets may; hovered ones hear of it and leave.
bool OfferToActiveWidgets(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const std::vector<sActiveWidget> entries = g_activeWidgets;
  for (const sActiveWidget& entry : entries) {
    if (!IsActive(entry)) continue;
    if (StaysActive(entry)) {
      // Every kept widget is offered the message, even after one has taken it.
      if (Forward(entry, hwnd, msg, wParam, lParam)) handled = true;
    } else if (IsAwayMessage(msg)) {
      Notify(entry, hwnd, msg);
      RemoveActiveWidget(entry.widget, entry.container);
    }
  }
  return handled;
}

}  // namespace

// Front receivers go to the start, so the newest comes first; middle ones go before the first back
// receiver, and back ones to the end. Adding a middle receiver to front, middle, back puts it at
// index 2. Null and duplicates are refused.
bool AddEventReceiver(cEventReceiver* receiver) {
  cRegistryLock lock;
  if (!receiver) return false;
  // The size stands for no back receiver found, and is also the right insertion point in that
  // case.
  size_t firstBack = g_eventReceivers.size();
  for (size_t i = 0; i < g_eventReceivers.size(); ++i) {
    if (g_eventReceivers[i] == receiver) return false;
    if (firstBack == g_eventReceivers.size() && g_eventReceivers[i]->order == kOrderBack) firstBack = i;
  }
  switch (receiver->order) {
    case kOrderFront:
      g_eventReceivers.insert(g_eventReceivers.begin(), receiver);
      break;
    case kOrderMiddle:
      g_eventReceivers.insert(g_eventReceivers.begin() + ptrdiff_t(firstBack), receiver);
      break;
    default:
      g_eventReceivers.push_back(receiver);
      break;
  }
  return true;
}

// Only takes the receiver off the list; deleting it stays with its owner.
bool RemoveEventReceiver(cEventReceiver* receiver) {
  cRegistryLock lock;
  if (!receiver) return false;
  auto it = std::find(g_eventReceivers.begin(), g_eventReceivers.end(), receiver);
  if (it == g_eventReceivers.end()) return false;
  g_eventReceivers.erase(it);
  return true;
}

void ReserveEventReceivers() {
  cRegistryLock lock;
  if (g_eventReceivers.capacity() < 50) g_eventReceivers.reserve(50);
}

void UpdateEventReceivers() {
  cRegistryLock lock;
  // Walks by index and reads the size again each time, because OnFrame may change the vector. A
  // receiver appended during the walk is called in the same frame.
  for (size_t i = 0; i < g_eventReceivers.size(); ++i) g_eventReceivers[i]->OnFrame();
}

bool DispatchWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  cRegistryLock lock;
  bool handled = false;
  for (size_t i = 0; i < g_eventReceivers.size(); ++i) {
    cEventReceiver* receiver = g_eventReceivers[i];
    if (receiver->kind == kReceiverInput && receiver->MsgProc(hwnd, msg, wParam, lParam)) handled = true;
  }
  return handled;
}

bool DispatchGuiMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  cRegistryLock lock;
  // The second click of a double click that chose a menu item or list entry must not reach what lay beneath.
  if (msg == WM_LBUTTONDBLCLK && g_doubleClickFilterArmed &&
      DWORD(timeGetTime() - g_doubleClickFilterTime) <= DWORD(GetDoubleClickTime() + 100)) {
    // The filter works once. Unsigned subtraction keeps the elapsed time right when the timer
    // wraps to 0; with a double-click time of 500 ms the window is 600 ms.
    g_doubleClickFilterArmed = false;
    return true;
  }

  if (RouteToContainers(eRouting::kEveryContainer,
                        [&](cGuiContainer* c) { return c->RouteToMenus(msg, wParam, lParam); })) {
    // An open menu keeps the message from the later phases, so hovered widgets would otherwise not
    // learn that the mouse moved away.
    if (msg == WM_MOUSEMOVE) NotifyEveryActiveWidget(hwnd, msg);
    return true;
  }

  if (RouteToContainers(eRouting::kEveryContainer,
                        [&](cGuiContainer* c) { return c->RouteToComboBoxes(msg, wParam, lParam); })) {
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) NotifyEveryActiveWidget(hwnd, msg);
    return true;
  }

  if (RouteToContainers(eRouting::kFirstThatTakesIt,
                        [&](cGuiContainer* c) { return c->RouteMessage(msg, wParam, lParam); })) {
    // Runs only after a container took the message, since it treats the newest active entry as the
    // taker.
    UpdateActiveWidgetsAfterRouting(hwnd, msg, wParam, lParam);
    return true;
  }
  return OfferToActiveWidgets(hwnd, msg, wParam, lParam);
}

bool RenderGuiContainers() {
  cRegistryLock lock;
  std::vector<cGuiContainer*> containers;
  for (size_t i = 0; i < g_eventReceivers.size(); ++i) {
    if (cGuiContainer* container = AsContainer(g_eventReceivers[i])) {
      containers.push_back(container);
      // All containers slide before the first is drawn, so every pass sees the same positions.
      container->UpdateSlide();
    }
  }
  bool ok = true;
  // Each pass covers all containers before the next begins, so popups lie above the widgets of
  // every container and tooltips above all popups.
  for (bool (cGuiContainer::*pass)() : {&cGuiContainer::DrawChildren, &cGuiContainer::DrawPopups,
                                       &cGuiContainer::DrawTooltips}) {
    for (cGuiContainer* container : containers) {
      if (IsRegistered(container) && !(container->*pass)()) {
        ok = false;
        // A failure ends only the current pass; the later passes still run, and the function
        // returns false.
        break;
      }
    }
  }
  return ok;
}

void AddActiveWidget(cGuiWidget* widget, cGuiContainer* container) {
  cRegistryLock lock;
  if (!container) return;
  // Adding an entry again moves it to the end, making it the newest, and keeps the list free of
  // duplicates.
  RemoveActiveWidget(widget, container);
  g_activeWidgets.push_back({widget, container});
}

void RemoveActiveWidget(cGuiWidget* widget, cGuiContainer* container) {
  cRegistryLock lock;
  const sActiveWidget entry = {widget, container};
  std::erase_if(g_activeWidgets, [&](const sActiveWidget& e) { return SameEntry(e, entry); });
}

bool IsWidgetNotification() { return s_notifying; }
