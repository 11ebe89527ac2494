// Speed of the viewer's start: from WinMain's first step to the first presented frame of the home screen, in a
// fresh program folder holding the skin folder; the processor time an idle pass costs while the window is
// inactive (wall time per pass and CPU share); and the home screen left alone while active: presents per second
// and processor time of the real main loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/screen_globals.h"
#include "platform/d3d9/test_hooks.h"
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

// Start-up to the first frame with message boxes queued; false, with the benchmark skipped and everything ended,
// when the viewer does not start.
bool StartForIdling(const cProgramFolder& folder, MSG* message, benchmark::State& state) {
  PlatformUseMessageBoxQueue(true);
  if (folder.ok() && StartToFirstFrame(message)) return true;
  EndApplication(message);
  PlatformUseMessageBoxQueue(false);
  state.SkipWithError("the viewer did not start");
  return false;
}

void BM_IdlePassWhileInactive(benchmark::State& state) {
  cProgramFolder folder;
  MSG message{};
  if (!StartForIdling(folder, &message, state)) return;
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

// The main loop over 5 s of wall time with the window active and nothing to do: the home screen as a user who
// leaves the viewer open sees it. Counters: presents per second, the cores busy (processor time of the whole
// process, the renderer's threads included, over wall time) and the processor time per presented frame.
void BM_IdleHomeScreenActive(benchmark::State& state) {
  cProgramFolder folder;
  MSG message{};
  if (!StartForIdling(folder, &message, state)) return;
  double wall = 0.0, cpu = 0.0;
  uint64_t presents = 0;
  for (auto _ : state) {
    const uint64_t firstPresent = D3D9TestPresentCount();
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool running = true;
    while (running && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      g_windowInactive = false;
      running = RunMainLoopPass(&message);
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += CpuSeconds() - cpuStart;
    presents += D3D9TestPresentCount() - firstPresent;
    if (!running) {
      state.SkipWithError("the main loop ended");
      break;
    }
  }
  state.counters["presents_per_s"] = benchmark::Counter(double(presents) / wall);
  state.counters["cores"] = benchmark::Counter(cpu / wall);
  state.counters["cpu_ms_per_frame"] = benchmark::Counter(presents ? cpu * 1000.0 / double(presents) : 0.0);
  EndApplication(&message);
  PlatformUseMessageBoxQueue(false);
}
BENCHMARK(BM_IdleHomeScreenActive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
