// The handlers of the event kinds that the pump hands on: one per kind, each switching on the event's container
// id and then on its control id.
#pragma once

struct sEvent;

void OnButtonPressed(sEvent* event);    // kUiEventPressed
void OnItemDoubleClick(sEvent* event);  // kUiEventDoubleClick
void OnContextMenu(sEvent* event);      // kUiEventRightButton
void OnListKey(sEvent* event);          // kUiEventListKey
void OnValueChanged(sEvent* event);     // kUiEventValueChanged
void OnMenuCommand(sEvent* event);      // kUiEventSelected
