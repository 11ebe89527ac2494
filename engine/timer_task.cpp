// The timer task: fires at the first pass at or after its due time; the next period counts from that pass.
#include "engine/timer_task.h"

#include "platform/win32/time.h"

cTimerTask::cTimerTask() {
  kind = kReceiverPlain;
  order = kOrderMiddle;
}

void cTimerTask::OnFrame() {
  if (!enabled) return;
  DWORD now = timeGetTime();
  if (DWORD(now - last) < period) return;
  if (callback) callback();
  if (oneShot) enabled = false;
  last = now;
}
