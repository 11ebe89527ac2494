// The event record widgets and shortcuts post, and the queue the application drains once per main-loop pass.
#pragma once

#include <list>

#include "platform/win32/types.h"

struct sEvent {
  int id;       // container message id (0x2000 + n) or a shortcut's command id
  int control;  // widget id, or the item id of a button group
  int code;     // one event-kind bit
  int param1;
  int param2;
  DWORD time;  // timeGetTime() at posting
};
static_assert(sizeof(sEvent) == 24, "six 32-bit fields");

class cMessageQueue {
 public:
  cMessageQueue();
  virtual ~cMessageQueue();
  cMessageQueue(const cMessageQueue&) = delete;
  cMessageQueue& operator=(const cMessageQueue&) = delete;

  // Appends a copy at the back; false (nothing queued) when the copy cannot be made.
  bool Post(const sEvent& event);
  // Takes the event at the read position; false at the end, even when events were appended after it got there.
  bool Pop(sEvent& event);
  void Clear();
  // The pump's reset before its first Pop of a pass.
  void ResetReadPosition();

 private:
  std::list<sEvent> m_events;  // oldest first
  std::list<sEvent>::iterator m_read;
};

// The application's one queue; every container posts its widgets' events to it.
extern cMessageQueue* g_messageQueue;
