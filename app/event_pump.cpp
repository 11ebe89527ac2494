// The event pump: routing by event kind, the command and viewer-action tables, the file list's focus colour.
#include "app/event_pump.h"

#include "app/event_handlers.h"
#include "app/screen_globals.h"
#include "engine/message_queue.h"
#include "ui/container.h"

namespace {

// Takes queued events one at a time and sends them on by their code. Clicks go through a table
// indexed by container id, and from the image panel through a second one indexed by control id;
// SizeHandlerTables must run before either is filled. Empty slots and ids out of range are
// ignored. Focus changes are handled here, by recolouring the file list.
void OnFileListFocus(const sEvent& event) {
  if (event.control != kFileListId || !g_fileListContainer) return;
  cUiWindow* list = g_fileListContainer->FindChild(kFileListId);
  if (!list || list->type != kUiTypeListBox) return;
  list->SetColor(event.code == kUiEventFocusIn ? 0xE0909090 : 0x80E0E0E0, true);
}

void RouteEvent(sEvent& event) {
  switch (event.code) {
    case kUiEventPressed: OnButtonPressed(&event); break;
    case kUiEventClicked: {
      // Every poster uses one of the twenty container ids; anything else has no entry.
      unsigned index = unsigned(event.id - kFirstContainerId);
      // An id below 0x2000 wraps to a huge unsigned index and fails the size test; 0x2002 gives
      // slot 2.
      if (index < CommandTable.size() && CommandTable[index]) CommandTable[index](&event);
      break;
    }
    case kUiEventDoubleClick: OnItemDoubleClick(&event); break;
    case kUiEventRightButton: OnContextMenu(&event); break;
    case kUiEventListKey: OnListKey(&event); break;
    case kUiEventValueChanged: OnValueChanged(&event); break;
    case kUiEventSelected: OnMenuCommand(&event); break;
    case kUiEventFocusIn:
    case kUiEventFocusOut: OnFileListFocus(event); break;
    default: break;
  }
}

}  // namespace

void SizeHandlerTables() {
  // assign also wipes existing entries, so a later call would drop handlers already filled in.
  CommandTable.assign(kCommandCount, nullptr);
  ViewerActionTable.assign(kViewerActionCount, nullptr);
  TransitionTable.assign(kTransitionCount, nullptr);
}

void PumpEvents() {
  if (!g_messageQueue) return;
  g_messageQueue->ResetReadPosition();
  sEvent event;
  while (g_messageQueue->Pop(event)) RouteEvent(event);
}

void DispatchViewerAction(sEvent* event) {
  if (!event) return;
  unsigned index = unsigned(event->control - kFirstViewerControl);
  if (index < ViewerActionTable.size() && ViewerActionTable[index]) ViewerActionTable[index](event);
}
