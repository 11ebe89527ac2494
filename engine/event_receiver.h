// The interface of everything that takes window messages, per-frame calls or device notices, and the registry
// that routes the window procedure's input and the per-frame tick to the registered receivers.
#pragma once

#include <vector>

#include "platform/win32/sync.h"
#include "platform/win32/types.h"

enum eReceiverKind : int32_t {
  kReceiverPlain = 0,
  kReceiverGui = 1,    // widget containers
  kReceiverInput = 2,  // trackballs and cameras
};

// Decides only where AddEventReceiver places the receiver.
enum eReceiverOrder : int32_t {
  kOrderFront = 0,
  kOrderMiddle = 1,
  kOrderBack = 2,
};

class cEventReceiver {
 public:
  virtual ~cEventReceiver() = default;
  virtual bool MsgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual bool OnLostDevice();
  virtual bool OnResetDevice();
  virtual void OnFrame();

  // Every derived constructor sets both.
  eReceiverKind kind = kReceiverPlain;
  eReceiverOrder order = kOrderMiddle;
};

class cGuiWidget;
class cGuiContainer;

// A widget that keeps hearing about input after the message that concerned it, with the container holding it.
struct sActiveWidget {
  cGuiWidget* widget;
  cGuiContainer* container;
};

// Registry order is array order; the registry owns none of these.
extern std::vector<cEventReceiver*> g_eventReceivers;
extern CRITICAL_SECTION g_eventReceiverLock;
extern std::vector<sActiveWidget> g_activeWidgets;  // oldest first
extern bool g_doubleClickFilterArmed;
extern DWORD g_doubleClickFilterTime;

bool AddEventReceiver(cEventReceiver* receiver);
bool RemoveEventReceiver(cEventReceiver* receiver);
void ReserveEventReceivers();
void UpdateEventReceivers();
// Widget containers in three phases (open menus, combo boxes, normal routing), then the active widgets.
bool DispatchGuiMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Every input receiver, in registry order; true when any took the message.
bool DispatchWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Slide step, then widgets, popups and tooltips of every container, each pass over all containers.
bool RenderGuiContainers();

void AddActiveWidget(cGuiWidget* widget, cGuiContainer* container);
void RemoveActiveWidget(cGuiWidget* widget, cGuiContainer* container);

// True while the registry tells an active widget about a message that happened away from it (the message
// then carries wParam and lParam 0). Handlers test it so that such a move never drags a value and such a press
// never counts as a press inside.
bool IsWidgetNotification();
