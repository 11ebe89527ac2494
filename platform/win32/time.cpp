// Wall-clock time, the performance counter and the platform's clock() and rand().
#include "platform/win32/time.h"

#include <time.h>

namespace {

// Supplies the layer's timer, sleep, performance counter and random numbers from the monotonic
// clock and one shared state record. With the fake clock on, timeGetTime, Sleep and PlatformClock
// work on fake_now, while the performance counter goes on reading real time. The random generator
// keeps its state in the same record.
struct TimeState {
  bool fake = false;
  DWORD fake_now = 0;
  uint32_t rand_state = 1;
};

TimeState& State() {
  static TimeState state;
  return state;
}

uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// The process's start, taken at static initialisation so clock() counts from there.
const uint64_t g_processStartMs = MonotonicMs();

}  // namespace

DWORD WINAPI timeGetTime() {
  if (State().fake) return State().fake_now;
  return DWORD(MonotonicMs());
}

void WINAPI Sleep(DWORD milliseconds) {
  if (State().fake) {
    State().fake_now += milliseconds;
    return;
  }
  timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = long(milliseconds % 1000) * 1000000L;
  // When a signal interrupts it, nanosleep writes the time left into ts, so the loop sleeps only
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

long PlatformClock() {
  if (State().fake) return long(State().fake_now - DWORD(g_processStartMs));
  return long(MonotonicMs() - g_processStartMs);
}

int PlatformRand() {
  TimeState& s = State();
  // From seed 1 the state becomes 2745024, whose bits 16 to 30 give 41.
  s.rand_state = s.rand_state * 214013u + 2531011u;
  return int((s.rand_state >> 16) & 0x7FFF);
}

void PlatformSeedRand(unsigned int seed) { State().rand_state = seed; }

void PlatformUseFakeTime(bool on, DWORD start_ms) {
  State().fake = on;
  State().fake_now = start_ms;
}

void PlatformAdvanceFakeTime(DWORD milliseconds) { State().fake_now += milliseconds; }

bool PlatformFakeTimeOn() { return State().fake; }
