// Present's interval: with D3DPRESENT_INTERVAL_DEFAULT or _ONE a present waits for the display's next refresh,
// so a program never draws faster than the screen shows. Where the GL driver does not wait on its swap (software
// renderers, virtual displays), the device sleeps out the rest of the refresh period itself.
#include <time.h>

#include "platform/d3d9/device.h"
#include "platform/win32/time.h"

namespace zd3d {

namespace {

uint64_t SystemNowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void SystemSleepNs(uint64_t ns) {
  timespec ts;
  ts.tv_sec = time_t(ns / 1000000000u);
  ts.tv_nsec = long(ns % 1000000000u);
  while (nanosleep(&ts, &ts) != 0) {
  }
}

PacingClock g_testClock{nullptr, nullptr};

}  // namespace

void SetPacingClock(const PacingClock* clock) { g_testClock = clock ? *clock : PacingClock{nullptr, nullptr}; }

uint64_t RefreshPeriodNs() {
  SDL_DisplayMode mode;
  int hz = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
  if (hz <= 0) hz = 60;
  return 1000000000u / uint64_t(hz);
}

void Device::KeepPresentInterval() {
  const UINT interval = params_.PresentationInterval;
  if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE) return;
  // Time stands still under the platform's test clock unless a test moves it: waiting on the wall clock would
  // only slow the test down.
  const bool test_clock = g_testClock.now_ns && g_testClock.sleep_ns;
  if (!test_clock && PlatformFakeTimeOn()) return;
  uint64_t (*now_ns)() = test_clock ? g_testClock.now_ns : SystemNowNs;
  uint64_t now = now_ns();
  if (presented_before_) {
    const uint64_t period = RefreshPeriodNs();
    const uint64_t elapsed = now - last_present_ns_;
    if (elapsed < period) {
      (test_clock ? g_testClock.sleep_ns : SystemSleepNs)(period - elapsed);
      now = now_ns();
    }
  }
  last_present_ns_ = now;
  presented_before_ = true;
}

}  // namespace zd3d
