// Loading a folder's window of ten 12-megapixel JPEGs into textures: time and memory per texture.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "tools/fixture_file.h"

namespace {

constexpr UINT kWidth = 4000, kHeight = 3000;  // 12 megapixels
constexpr int kWindow = 10;

long ResidentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One window, device and folder of JPEGs for the whole run.
struct Setup {
  HWND window = nullptr;
  cGraphics graphics;
  tools::FixtureDir dir;
  std::vector<std::string> paths;
  bool ready = false;

  Setup() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = PlatformInstance();
    wc.lpszClassName = "ZelmoraTextureBench";
    RegisterClassExA(&wc);
    window = CreateWindowExA(0, "ZelmoraTextureBench", "bench", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                             PlatformInstance(), nullptr);
    g_graphics = &graphics;
    if (!window || !graphics.CreateDevice(window, 0, 0, nullptr)) return;
    IDirect3DTexture9* source = nullptr;
    if (FAILED(graphics.device->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source,
                                              nullptr))) {
      return;
    }
    D3DLOCKED_RECT locked{};
    source->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < kHeight; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
      for (UINT x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
    }
    source->UnlockRect(0);
    const std::string first = dir.Write("photo0.jpg", {});
    const bool saved = SUCCEEDED(D3DXSaveTextureToFileA(first.c_str(), D3DXIFF_JPG, source, nullptr));
    source->Release();
    if (!saved) return;
    paths.push_back(first);
    for (int i = 1; i < kWindow; ++i) {
      const std::string path = dir.Write("photo" + std::to_string(i) + ".jpg", {});
      std::filesystem::copy_file(first, path, std::filesystem::copy_options::overwrite_existing);
      paths.push_back(path);
    }
    ready = true;
  }
  ~Setup() {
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
