// The message queue: the read position stays at the end once it got there, so late posts wait for the next pass.
#include "engine/message_queue.h"

#include <new>

cMessageQueue::cMessageQueue() : m_read(m_events.end()) {}

cMessageQueue::~cMessageQueue() { Clear(); }

bool cMessageQueue::Post(const sEvent& event) {
  try {
    m_events.push_back(event);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool cMessageQueue::Pop(sEvent& event) {
  if (m_read == m_events.end()) return false;
  event = *m_read;
  m_read = m_events.erase(m_read);
  return true;
}

void cMessageQueue::Clear() {
  m_events.clear();
  m_read = m_events.end();
}

void cMessageQueue::ResetReadPosition() { m_read = m_events.begin(); }
