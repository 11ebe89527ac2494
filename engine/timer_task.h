// A callback run at a fixed period from the per-frame walk of the receiver registry.
#pragma once

#include "engine/event_receiver.h"

class cTimerTask : public cEventReceiver {
 public:
  cTimerTask();

  void OnFrame() override;

  // Settings of the holder.
  DWORD last = 0;    // timeGetTime() of the last firing or of the start
  DWORD period = 0;  // milliseconds
  bool enabled = false;
  bool oneShot = false;
  void (*callback)() = nullptr;
};
