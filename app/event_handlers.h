// The handlers of the event kinds that the pump hands on: one per kind, each switching on the event's container
// id and then on its control id. Also the library pages' item menu and the view flip, a blocking 3D turn from a
// captured picture of the screen before a change to one after it.
#pragma once

struct sEvent;
class cUiMenu;

void OnButtonPressed(sEvent* event);    // kUiEventPressed
void OnItemDoubleClick(sEvent* event);  // kUiEventDoubleClick
void OnContextMenu(sEvent* event);      // kUiEventRightButton
void OnListKey(sEvent* event);          // kUiEventListKey
void OnValueChanged(sEvent* event);     // kUiEventValueChanged
void OnMenuCommand(sEvent* event);      // kUiEventSelected

// A new item menu (id 304) of the library pages, not yet added anywhere; null when it cannot be made.
cUiMenu* BuildItemMenu();
// Renders the current screen into "OffScreenImage"; called before the change.
void CaptureViewTransitionFrom();
// Renders the screen after the change into "OffScreenImage2" and plays the flip to its end before returning.
// The caller sets g_transitionSubKind (variants 0 to 3) and g_transitionDuration first.
void RunViewTransition();
