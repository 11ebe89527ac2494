// The timer task driven by the platform's fake clock, across the 32-bit wrap of the millisecond counter.
#include "engine/timer_task.h"

#include <gtest/gtest.h>

#include "platform/win32/time.h"

namespace {

int g_firings = 0;
void CountFiring() { ++g_firings; }
void SlowCallback() {
  ++g_firings;
  PlatformAdvanceFakeTime(300);
}

class TimerTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { g_firings = 0; }
  void TearDown() override { PlatformUseFakeTime(false); }

  // Runs a frame every step ms for total ms; returns the times (from start) of the firings.
  std::vector<DWORD> RunFrames(cTimerTask& task, DWORD step, DWORD total) {
    std::vector<DWORD> firings;
    for (DWORD elapsed = 0; elapsed < total; elapsed += step) {
      int before = g_firings;
      task.OnFrame();
      if (g_firings != before) firings.push_back(elapsed);
      PlatformAdvanceFakeTime(step);
    }
    return firings;
  }
};

TEST_F(TimerTaskTest, FiresAtTheFirstPassAtOrAfterItsDueTime) {
  struct Case {
    DWORD start;
    DWORD period;
    DWORD step;
    std::vector<DWORD> firings;
  };
  const Case cases[] = {
      // 5000 ms at 16 ms frames: due at 5000, fires at 5008; the next counts from there (10016).
      {1000, 5000, 16, {5008, 10016}},
      {0xFFFFF000u, 5000, 16, {5008, 10016}},  // the counter wraps at 4096 ms
      {0xFFFFFFF0u, 100, 10, {100, 200, 300}},
      {0, 0, 10, {0, 10, 20, 30}},  // period 0: every pass
  };
  for (const Case& c : cases) {
    PlatformUseFakeTime(true, c.start);
    cTimerTask task;
    task.callback = CountFiring;
    task.period = c.period;
    task.last = timeGetTime();
    task.enabled = true;
    DWORD total = c.firings.back() + c.step;
    EXPECT_EQ(RunFrames(task, c.step, total), c.firings) << "start " << c.start << " period " << c.period;
  }
}

TEST_F(TimerTaskTest, OneShotAndDisabledAndSlowCallbacks) {
  PlatformUseFakeTime(true, 0xFFFFFF00u);
  cTimerTask task;
  EXPECT_EQ(task.kind, kReceiverPlain);
  EXPECT_EQ(task.order, kOrderMiddle);
  EXPECT_FALSE(task.enabled);
  EXPECT_FALSE(task.oneShot);
  task.callback = CountFiring;
  task.period = 50;
  task.last = timeGetTime();
  EXPECT_TRUE(RunFrames(task, 10, 200).empty());  // never enabled

  task.last = timeGetTime();
  task.enabled = true;
  task.oneShot = true;
  EXPECT_EQ(RunFrames(task, 10, 300), (std::vector<DWORD>{50}));
  EXPECT_FALSE(task.enabled);

  // A callback that takes 300 ms: last is the time read before it ran, so the next firing is not delayed.
  task.oneShot = false;
  task.enabled = true;
  task.callback = SlowCallback;
  task.period = 1000;
  task.last = timeGetTime();
  PlatformAdvanceFakeTime(1000);
  task.OnFrame();
  EXPECT_EQ(g_firings, 2);
  PlatformAdvanceFakeTime(699);  // 999 ms after the last firing began
  task.OnFrame();
  EXPECT_EQ(g_firings, 2);
  PlatformAdvanceFakeTime(1);
  task.OnFrame();
  EXPECT_EQ(g_firings, 3);
}

}  // namespace
