// Critical sections on std::recursive_mutex.
#include "platform/win32/sync.h"

// Each section owns one heap-allocated recursive mutex from initialisation to deletion. Deleting
// resets the pointer to null, so entering or leaving afterwards does nothing, as with a null
// section.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  section->mutex = new std::recursive_mutex();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  delete section->mutex;
  section->mutex = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (section && section->mutex) section->mutex->lock();
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (section && section->mutex) section->mutex->unlock();
}
