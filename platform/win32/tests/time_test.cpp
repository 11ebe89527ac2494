// The platform's clock and random generator, as the system's animation and effects rely on them.
#include <gtest/gtest.h>

#include "platform/win32.h"

TEST(PlatformRand, FirstValuesAreThePlatformSequence) {
  PlatformSeedRand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(PlatformRand(), value);
  PlatformSeedRand(1);
}

TEST(PlatformTime, ClockAdvancesInWallTimeAcrossSleep) {
  long c0 = PlatformClock();
  DWORD t0 = timeGetTime();
  Sleep(60);
  long c1 = PlatformClock();
  DWORD t1 = timeGetTime();
  EXPECT_GE(c1 - c0, 55);
  EXPECT_LT(c1 - c0, 20000);  // milliseconds, not processor microseconds, however loaded the machine
  EXPECT_GE(DWORD(t1 - t0), 55u);
}

TEST(PlatformTime, FakeTimeDrivesTimerAndSleep) {
  PlatformUseFakeTime(true, 0xFFFFFFF0u);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  Sleep(0x20);
  EXPECT_EQ(timeGetTime(), 0x10u);  // wraps like the real counter
  PlatformAdvanceFakeTime(5);
  EXPECT_EQ(timeGetTime(), 0x15u);
  PlatformUseFakeTime(false);
  EXPECT_FALSE(PlatformFakeTimeOn());
}

TEST(CriticalSection, IsRecursive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
  EnterCriticalSection(nullptr);  // a null section is ignored
}
