// Opening documents as the viewer does: a 24-megapixel JPEG to its first frame, the next image in a folder of
// 12-megapixel JPEGs, a binary STL of a million triangles to its first frame, and the resident memory after
// walking a folder of 500 images. Every file is generated at run time in a temporary folder.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "engine/graphics.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/model.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "platform/win32/time.h"
#include "tools/fixture_file.h"
#include "tools/plain_window.h"

namespace {

constexpr int kClientWidth = 1024, kClientHeight = 768;

using bench::PeakKb;
using bench::ResidentKb;

// One window and device with the globals an open uses, for the whole run.
struct Viewer {
  HWND window = nullptr;
  cGraphics graphics;
  cTextureManager textures;
  sRenderContext context{&graphics, &textures};
  cModelViewCamera camera;
  cRenderer slab;
  CRITICAL_SECTION lock{};
  tools::FixtureDir dir;
  bool ready = false;

  Viewer() {
    window = tools::MakePlainWindow("ZelmoraDocumentsBench", kClientWidth, kClientHeight);
    if (!window || !graphics.CreateDevice(window, 0, 0, &textures)) return;
    g_graphics = &graphics;
    g_textureManager = &textures;
    g_renderContext = &context;
    g_mainWindow = window;
    g_clientRect = g_currentClientRect = RECT{0, 0, kClientWidth, kClientHeight};
    g_clientWidth = kClientWidth;
    g_clientHeight = kClientHeight;
    g_viewerCamera = &camera;
    slab.graphics = &graphics;
    if (!slab.CreateVertexBuffer(12 * 32, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1)) return;
    g_imageRenderer = &slab;
    InitializeCriticalSection(&lock);
    g_documentLock = &lock;
    g_viewMode = kView3D;
    g_listSource = 0;
    g_thumbnailCount = 5;
    SetupSceneGeometry();
    ready = true;
  }
  ~Viewer() {
    CloseDocument();
    g_documentKind = kDocNone;
    g_documentLock = nullptr;
    DeleteCriticalSection(&lock);
    g_imageRenderer = nullptr;
    g_viewerCamera = nullptr;
    g_renderContext = nullptr;
    textures.Clear();
    graphics.ReleaseDevice();
    g_textureManager = nullptr;
    g_graphics = nullptr;
    g_mainWindow = nullptr;
    if (window) DestroyWindow(window);
  }

  // A JPEG of width x height with a pattern that does not compress to nothing; "" when it cannot be written.
  std::string WriteJpeg(const std::string& name, UINT width, UINT height) {
    const std::string path = dir.Write(name, {});
    return bench::WriteJpeg(graphics.device, path, width, height) ? path : "";
  }

  // count copies of one JPEG in a folder of their own; the paths in name order.
  std::vector<std::string> JpegFolder(const std::string& folder, int count, UINT width, UINT height) {
    std::filesystem::create_directories(dir.Path(folder));
    std::vector<std::string> paths;
    const std::string first = WriteJpeg(folder + "/photo 0000.jpg", width, height);
    if (first.empty()) return paths;
    paths.push_back(first);
    for (int i = 1; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/photo %04d.jpg", i);
      const std::string path = dir.Path(folder + name);
      bench::CopyFile(first, path);
      paths.push_back(path);
    }
    return paths;
  }

  // A binary STL of a grid of triangles over a wavy surface.
  std::string WriteStl(const std::string& name, int triangles) {
    const std::string path = dir.Path(name);
    std::ofstream out(path, std::ios::binary);
    char header[80] = "grid";
    out.write(header, sizeof header);
    const uint32_t count = uint32_t(triangles);
    out.write(reinterpret_cast<const char*>(&count), 4);
    const int side = int(std::sqrt(double(triangles) / 2.0)) + 1;
    auto height = [](float x, float y) { return 0.1f * std::sin(x * 0.05f) * std::cos(y * 0.05f); };
    for (int t = 0; t < triangles; ++t) {
      const int cell = t / 2, cx = cell % side, cy = cell / side;
      const float x0 = float(cx), y0 = float(cy), x1 = x0 + 1, y1 = y0 + 1;
      float facet[12] = {0, 0, 1};
      const float corners[2][9] = {{x0, y0, height(x0, y0), x1, y0, height(x1, y0), x1, y1, height(x1, y1)},
                                   {x0, y0, height(x0, y0), x1, y1, height(x1, y1), x0, y1, height(x0, y1)}};
      std::copy(corners[t % 2], corners[t % 2] + 9, facet + 3);
      out.write(reinterpret_cast<const char*>(facet), sizeof facet);
      const uint16_t attributes = 0;
      out.write(reinterpret_cast<const char*>(&attributes), 2);
    }
    return out ? path : "";
  }

  // The first frame of the open document: its draw callback, and the picture or model itself so that the upload
  // and the geometry are paid for in this frame.
  void DrawFirstFrame() {
    if (!graphics.BeginFrame(0xFF000000)) return;
    if (g_contentDraw) g_contentDraw();
    if (g_currentImage) graphics.DrawTexture(g_currentImage, 0, 0, float(kClientWidth), float(kClientHeight),
                                             0xFFFFFFFF);
    if (g_sceneModel) g_sceneModel->Draw();
    graphics.EndFrame();
  }

  // Closes the document and drops what the texture cache kept of it, so that the next open reads its files again.
  void Close() {
    CloseDocument();
    g_documentKind = kDocNone;
    textures.Clear();
  }
};

Viewer& TheViewer() {
  static Viewer viewer;
  return viewer;
}

void BM_OpenJpeg24MegapixelsToFirstFrame(benchmark::State& state) {
  Viewer& viewer = TheViewer();
  static const std::string path = viewer.ready ? viewer.JpegFolder("big", 1, 6000, 4000).at(0) : "";
  if (path.empty()) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  for (auto _ : state) {
    if (!OpenImageFile(path.c_str(), true)) {
      state.SkipWithError("the JPEG did not open");
      return;
    }
    viewer.DrawFirstFrame();
    state.PauseTiming();
    state.counters["width"] = double(g_imageWidth);
    state.counters["height"] = double(g_imageHeight);
    viewer.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenJpeg24MegapixelsToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextImage12Megapixels(benchmark::State& state) {
  Viewer& viewer = TheViewer();
  constexpr int kFiles = 16;
  static const std::vector<std::string> paths =
      viewer.ready ? viewer.JpegFolder("twelve", kFiles, 4000, 3000) : std::vector<std::string>{};
  if (paths.size() != size_t(kFiles) || !OpenImageFile(paths[0].c_str(), true)) {
    state.SkipWithError("no device, no JPEG writer or no open");
    return;
  }
  cImageManager* images = g_imageManager;
  images->ReleaseWindow();
  images->LoadWindowAt(0);
  for (auto _ : state) {
    if (images->Current() + 1 >= images->End()) {
      state.PauseTiming();
      images->ReleaseWindow();
      images->LoadWindowAt(0);
      state.ResumeTiming();
    }
    images->Next();
    SetupImageCamera();
    viewer.DrawFirstFrame();
  }
  viewer.Close();
}
BENCHMARK(BM_NextImage12Megapixels)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenStlMillionTrianglesToFirstFrame(benchmark::State& state) {
  Viewer& viewer = TheViewer();
  static const std::string path = viewer.ready ? viewer.WriteStl("grid.stl", 1000000) : "";
  if (path.empty()) {
    state.SkipWithError("no device or the STL could not be written");
    return;
  }
  for (auto _ : state) {
    if (!OpenModelFile(path.c_str(), true)) {
      state.SkipWithError("the STL did not open");
      return;
    }
    viewer.DrawFirstFrame();
    state.PauseTiming();
    state.counters["triangles"] = double(g_modelTriangleCount);
    viewer.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenStlMillionTrianglesToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory before the open, after it and after walking the whole folder one image at a time: the list
// holds the window of textures, not the folder. The texture manager keeps what the list released until it has
// stayed idle past its limit and a purge comes round (every "cachetime" ms, 30000 by default), so the walk runs
// on a clock that moves `pace` ms per image: 2000 ms is a person stepping through the pictures, 50 ms someone
// holding the key down. The last counters are taken after the purge that closing the document runs.
void BM_WalkFolderOf500Images(benchmark::State& state) {
  Viewer& viewer = TheViewer();
  constexpr int kFiles = 500;
  const DWORD pace = DWORD(state.range(0));
  static const std::vector<std::string> paths =
      viewer.ready ? viewer.JpegFolder("walk", kFiles, 1600, 1200) : std::vector<std::string>{};
  if (paths.size() != size_t(kFiles)) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  g_cacheTime = 30000;
  viewer.textures.purgeInterval = DWORD(g_cacheTime);
  long before = 0, opened = 0, walked = 0, closed = 0, held = 0, cached = 0, cachedMost = 0;
  for (auto _ : state) {
    PlatformUseFakeTime(true, 1000000);
    viewer.textures.lastPurgeTime = timeGetTime();
    before = ResidentKb();
    if (!OpenImageFile(paths[0].c_str(), true)) {
      PlatformUseFakeTime(false);
      state.SkipWithError("the folder did not open");
      return;
    }
    cImageManager* images = g_imageManager;
    images->ReleaseWindow();
    images->LoadWindowAt(0);
    opened = ResidentKb();
    cachedMost = 0;
    while (images->Current() + 1 < images->End()) {
      PlatformAdvanceFakeTime(pace);
      images->Next();
      SetupImageCamera();
      viewer.DrawFirstFrame();
      cachedMost = std::max(cachedMost, long(viewer.textures.handleMap.size()));
    }
    walked = ResidentKb();
    held = 0;
    for (const sImageEntry& entry : images->entries) held += entry.textureHandle != 0;
    cached = long(viewer.textures.handleMap.size());
    state.PauseTiming();
    PlatformAdvanceFakeTime(kTextureIdleLimit + 1);
    viewer.Close();
    closed = ResidentKb();
    PlatformUseFakeTime(false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kFiles - 1));
  state.counters["rss_before_kb"] = double(before);
  state.counters["rss_opened_kb"] = double(opened);
  state.counters["rss_walked_kb"] = double(walked);
  state.counters["rss_closed_kb"] = double(closed);
  state.counters["list_textures"] = double(held);
  state.counters["manager_textures"] = double(cached);
  state.counters["manager_textures_most"] = double(cachedMost);
}
BENCHMARK(BM_WalkFolderOf500Images)->Arg(2000)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
