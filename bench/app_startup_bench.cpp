// Speed of the viewer's start: from WinMain's first step to the first presented frame of the home screen, in a
// fresh program folder holding the skin folder; and the processor time an idle pass costs while the window is
// inactive (wall time per pass and CPU share).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/screen_globals.h"
#include "platform/win32.h"
#include "tools/fixture_file.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A program folder beside the benchmark with the built skin folder in it.
class cProgramFolder {
 public:
  cProgramFolder() {
    std::error_code error;
    // The benchmarks are built into bench/ beside bin/, where the skin folder is painted.
    std::error_code none;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", none);
    std::filesystem::path gui = self.parent_path().parent_path() / "bin" / "gui";
    std::filesystem::create_directory_symlink(gui, dir_.Path("gui"), error);
    ok_ = !error;
    SetModulePathForStartUp(dir_.Path("zelmora").c_str());
  }
  ~cProgramFolder() { SetModulePathForStartUp(nullptr); }
  bool ok() const { return ok_; }

 private:
  tools::FixtureDir dir_;
  bool ok_ = false;
};

// Start-up, then the loop until its first frame pass has presented.
bool StartToFirstFrame(MSG* message) {
  if (StartApplication(PlatformInstance(), SW_SHOWMAXIMIZED) != kStartReady) return false;
  MSG peek{};
  while (PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
    if (!RunMainLoopPass(message)) return false;
  }
  return RunFramePass();
}

// Closes the window and runs the exit sequence; the WM_QUIT that the closing posted is dropped so that the next
// start does not take it.
void EndApplication(MSG* message) {
  if (g_mainWindow) DestroyWindow(g_mainWindow);
  RunExitSequence(message);
  PlatformResetMessageQueue();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  cProgramFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("no program folder");
    return;
  }
  PlatformUseMessageBoxQueue(true);
  for (auto _ : state) {
    MSG message{};
    bool ok = StartToFirstFrame(&message);
    state.PauseTiming();
    EndApplication(&message);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the viewer did not start");
      break;
    }
  }
  PlatformUseMessageBoxQueue(false);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdlePassWhileInactive(benchmark::State& state) {
  cProgramFolder folder;
  PlatformUseMessageBoxQueue(true);
  MSG message{};
  if (!folder.ok() || !StartToFirstFrame(&message)) {
    EndApplication(&message);
    PlatformUseMessageBoxQueue(false);
    state.SkipWithError("the viewer did not start");
    return;
  }
  g_windowInactive = true;
  double cpu = 0.0;
  for (auto _ : state) {
    double before = CpuSeconds();
    RunIdlePass();
    cpu += CpuSeconds() - before;
  }
  g_windowInactive = false;
  // Wall time per pass is the benchmark's time; the CPU share is the processor time over the wall time.
  state.counters["cpu_ms_per_pass"] = benchmark::Counter(cpu * 1000.0 / double(state.iterations()));
  state.counters["cpu_share_percent"] =
      benchmark::Counter(cpu * 100.0 / (double(state.iterations()) * 0.050));
  EndApplication(&message);
  PlatformUseMessageBoxQueue(false);
}
BENCHMARK(BM_IdlePassWhileInactive)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

}  // namespace
