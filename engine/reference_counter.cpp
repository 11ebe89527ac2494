// Reference count with its lock.
#include "engine/reference_counter.h"

// Adds signed deltas to a count under a lock that lives as long as the object, deleting nothing at
// zero.
cReferenceCounter::cReferenceCounter() { InitializeCriticalSection(&countLock); }

cReferenceCounter::~cReferenceCounter() { DeleteCriticalSection(&countLock); }

void cReferenceCounter::ChangeCount(int delta) {
  EnterCriticalSection(&countLock);
  referenceCount += delta;
  LeaveCriticalSection(&countLock);
}
