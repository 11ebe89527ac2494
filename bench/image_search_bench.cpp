// The content-based image search over a folder of 1,000 JPEGs, against decoding the same files alone, which is
// the search's floor: the counter ratio_to_decoding says how much the walk, the list file, the histograms, the
// progress box and the opening of the matches add. The search ends with a fade in from black that runs for a
// fixed 600 ms by the clock whatever the search did; it is timed alone in the same run (fade_ms) and taken off
// the search's time for that ratio. ratio_with_fade keeps it in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/image_search.h"
#include "browser/screen_capture.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "tools/fixture_file.h"
#include "tools/plain_window.h"

namespace {

constexpr UINT kWidth = 320, kHeight = 240;
constexpr int kFiles = 1000;

struct Setup {
  HWND window = nullptr;
  cGraphics graphics;
  cTextureManager manager;
  tools::FixtureDir dir;
  std::string folder;
  std::string index;
  std::vector<std::string> paths;
  bool ready = false;

  Setup() {
    window = tools::MakePlainWindow("ZelmoraSearchBench", 640, 480);
    g_mainWindow = window;
    g_graphics = &graphics;
    g_textureManager = &manager;
    if (!window || !graphics.CreateDevice(window, 0, 0, &manager)) return;
    g_clientRect = RECT{0, 0, 640, 480};
    g_currentClientRect = g_clientRect;
    g_clientWidth = 640;
    g_clientHeight = 480;
    std::snprintf(g_programFolder, sizeof g_programFolder, "%s/", dir.Path("").c_str());
    std::snprintf(g_skinFolder, sizeof g_skinFolder, "%sgui/", g_programFolder);
    g_skinFolderLength = int(std::strlen(g_skinFolder));
    folder = dir.Path("photos");
    std::filesystem::create_directories(folder);
    // Ten different pictures, each a hundred times: one in ten is alike the index picture.
    for (int kind = 0; kind < 10; ++kind) {
      const std::string first = folder + "/kind" + std::to_string(kind) + "_000.jpg";
      const auto picture = [kind](UINT x, UINT y) {
        const uint32_t r = (x * 255 / kWidth + kind * 40) & 0xFF;
        return 0xFF000000u | r << 16 | (y * 255 / kHeight) << 8 | ((x + y + kind * 25) & 0xFF);
      };
      if (!bench::WriteJpeg(graphics.device, first, kWidth, kHeight, picture)) return;
      paths.push_back(first);
      for (int i = 1; i < kFiles / 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/kind%d_%03d.jpg", kind, i);
        bench::CopyFile(first, folder + name);
        paths.push_back(folder + name);
      }
      if (kind == 0) {
        index = dir.Path("index.jpg");
        bench::CopyFile(first, index);
      }
    }
    ready = true;
  }
  ~Setup() {
    manager.Clear();
    graphics.ReleaseDevice();
    g_graphics = nullptr;
    g_textureManager = nullptr;
    if (window) DestroyWindow(window);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// Every file decoded into one texture the way the search loads its candidates, and nothing more.
double DecodeAll(Setup& setup) {
  const auto start = std::chrono::steady_clock::now();
  cTexture texture;
  for (const std::string& path : setup.paths) {
    texture.LoadFromFile(&setup.graphics, path.c_str(), D3DFMT_A8R8G8B8, false);
    benchmark::DoNotOptimize(texture.width);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeJpegsAlone(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ready) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAll(setup));
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_DecodeJpegsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// The search's closing fade on its own: one frame of the mode function the search hands over to captured, then
// drawn under black fading out for 600 ms, as the search does once it has opened its matches.
double FadeIn() {
  const auto start = std::chrono::steady_clock::now();
  cTexture* capture = CaptureModeFrame("SplashScreen");
  RunScreenFade(capture, PlatformClock(), 600, 0xFF000000, [](long e) { return 255 - int(255 * e / 600); });
  DeleteCapture(capture);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round decodes the files alone, runs the search and times the fade right after, so that the three meet the
// same load on the machine. ratio_to_decoding is the median over the rounds of each round's search, less its
// fade, over its decoding; the other figures are medians too.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_ImageSearch(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ready) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  std::vector<double> decodes, searches, fades, ratios, ratiosWithFade;
  for (auto _ : state) {
    state.PauseTiming();
    const double decode = DecodeAll(setup);
    g_searchImagePath = new char[setup.index.size() + 1];
    std::memcpy(g_searchImagePath, setup.index.c_str(), setup.index.size() + 1);
    SetOptionText(g_lastFindTarget, setup.folder.c_str());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RunImageSearch(true);
    const double search = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    delete[] g_searchImagePath;
    g_searchImagePath = nullptr;
    const double fade = FadeIn();
    state.ResumeTiming();
    decodes.push_back(decode);
    searches.push_back(search);
    fades.push_back(fade);
    ratios.push_back((search - fade) / decode);
    ratiosWithFade.push_back(search / decode);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
  state.counters["decode_ms"] = Median(decodes) * 1000.0;
  state.counters["search_ms"] = Median(searches) * 1000.0;
  state.counters["fade_ms"] = Median(fades) * 1000.0;
  state.counters["ratio_to_decoding"] = Median(ratios);
  state.counters["ratio_with_fade"] = Median(ratiosWithFade);
}
BENCHMARK(BM_ImageSearch)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
