// Loading a folder's window of ten 12-megapixel JPEGs into textures: time and memory per texture.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "tools/fixture_file.h"
#include "tools/plain_window.h"

namespace {

// Loads ten equally large JPEGs through a fresh cTextureManager per round and reports the time,
// the growth in resident memory per texture and the peak. TheSetup builds the window, the device
// and the pictures on the first call, and the benchmark is skipped if that did not succeed. Only
// the loads are meant to be timed, so the textures are cleared while the clock is paused.
constexpr UINT kWidth = 4000, kHeight = 3000;  // 12 megapixels
constexpr int kWindow = 10;

using bench::PeakKb;
using bench::ResidentKb;

// One window, device and folder of JPEGs for the whole run.
struct Setup {
  HWND window = nullptr;
  cGraphics graphics;
  tools::FixtureDir dir;
  std::vector<std::string> paths;
  bool ready = false;

  Setup() {
    window = tools::MakePlainWindow("ZelmoraTextureBench", 320, 240);
    g_graphics = &graphics;
    // Each early return leaves ready false, which the benchmark turns into a skip with an error.
    if (!window || !graphics.CreateDevice(window, 0, 0, nullptr)) return;
    const std::string first = dir.Write("photo0.jpg", {});
    if (!bench::WriteJpeg(graphics.device, first, kWidth, kHeight)) return;
    paths.push_back(first);
    // Starts at 1 because photo0.jpg is already in the list. The picture is encoded once and
    // copied nine times, so the ten paths differ but their contents do not.
    for (int i = 1; i < kWindow; ++i) {
      const std::string path = dir.Write("photo" + std::to_string(i) + ".jpg", {});
      bench::CopyFile(first, path);
      paths.push_back(path);
    }
    ready = true;
  }
  ~Setup() {
    // The device goes before the window it was created on.
    graphics.ReleaseDevice();
    g_graphics = nullptr;
    if (window) DestroyWindow(window);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// The image viewer's call: format A8R8G8B8, the image's own size.
void BM_LoadJpegWindow(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ready) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  long residentPerTexture = 0, peak = 0;
  for (auto _ : state) {
    cTextureManager manager;
    const long before = ResidentKb();
    for (const std::string& path : setup.paths) {
      benchmark::DoNotOptimize(manager.LoadTexture(&setup.graphics, path.c_str(), D3DFMT_A8R8G8B8, false));
    }
    // Must be read before Clear, while all ten textures are still held. Each round overwrites the
    // figure, so the counter shows the last one. At 4 bytes a pixel, one 4000 x 3000 level alone
    // is 48,000,000 bytes, or 46,875 KB.
    residentPerTexture = (ResidentKb() - before) / kWindow;
    peak = PeakKb();
    state.PauseTiming();
    manager.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWindow);
  state.counters["resident_kb_per_texture"] = double(residentPerTexture);
  state.counters["peak_rss_kb"] = double(peak);
}
BENCHMARK(BM_LoadJpegWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
