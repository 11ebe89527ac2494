// The reference count shared by textures; only the texture manager changes it, under the count's own lock.
#pragma once

#include "platform/win32.h"

class cReferenceCounter {
 public:
  cReferenceCounter();
  virtual ~cReferenceCounter();
  cReferenceCounter(const cReferenceCounter&) = delete;
  cReferenceCounter& operator=(const cReferenceCounter&) = delete;

  void ChangeCount(int delta);

  int referenceCount = 1;
  CRITICAL_SECTION countLock{};
};
