// Time as the platform keeps it: the multimedia timer, Sleep, the performance counter, and the C library's
// clock() and rand() with the platform's own semantics (wall-clock milliseconds; the never-seeded generator).
#pragma once

#include "platform/win32/types.h"

DWORD WINAPI timeGetTime();
void WINAPI Sleep(DWORD milliseconds);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The platform's clock(): wall-clock milliseconds since the process started (same epoch as timeGetTime).
// glibc's clock() counts processor time and is not used.
#define PLATFORM_CLOCKS_PER_SEC 1000
long PlatformClock();

// The platform's rand(): RAND_MAX 32767, the same sequence every run (state * 214013 + 2531011).
#define PLATFORM_RAND_MAX 32767
int PlatformRand();
void PlatformSeedRand(unsigned int seed);  // srand(); the system never calls it, tests may

// Test seam: a controllable clock. While on, timeGetTime and PlatformClock read the fake time and Sleep
// advances it instead of sleeping.
void PlatformUseFakeTime(bool on, DWORD start_ms = 0);
void PlatformAdvanceFakeTime(DWORD milliseconds);
bool PlatformFakeTimeOn();
