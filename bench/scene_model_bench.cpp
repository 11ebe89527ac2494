// Loading 1,000,000-triangle binary STL and PLY files against reading the same files into memory, and the
// frame that draws the loaded model against one draw call of the same triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/scene/byte_reader.h"
#include "models/scene/model.h"
#include "models/scene/model/ply.h"
#include "models/scene/model/stl.h"
#include "platform/win32.h"
#include "tools/fixture_file.h"
#include "tools/scene_model_writers.h"

namespace {

// Writes one height field of a million triangles as binary STL and as binary PLY, then times
// loading each against merely reading its bytes. A second pair draws the loaded STL model, once
// through its own Draw and once as a single call over the same vertices. The loaders work on
// whichever model g_sceneModel points to, so each benchmark sets it before loading. TheSetup
// writes the files and creates the device once, on first use.
constexpr int kColumns = 1000, kRows = 500;  // cells; two triangles each
constexpr int kTriangles = 2 * kColumns * kRows;

// Stays within -20 and 20, and is 0 along the column x = 0.
float Height(int x, int y) { return std::sin(x * 0.05f) * std::cos(y * 0.07f) * 20.0f; }

// The files, a window with a device, and a render context for the whole run.
struct Setup {
  tools::FixtureDir dir;
  std::string stl, ply;
  HWND window = nullptr;
  cGraphics graphics;
  cTextureManager textures;
  // Takes the addresses of graphics and textures, so it is declared after them and must not
  // outlive them.
  sRenderContext context{&graphics, &textures};
  bool ready = false;

  Setup() {
    std::vector<float> xyz;
    // One more point than cells each way: 1001 x 501 = 501,501 points, stored row by row.
    for (int y = 0; y <= kRows; ++y)
      for (int x = 0; x <= kColumns; ++x) xyz.insert(xyz.end(), {float(x), float(y), Height(x, y)});
    std::vector<int32_t> triangles;
    std::vector<tools::StlFacet> facets;
    triangles.reserve(3 * size_t(kTriangles));
    facets.reserve(kTriangles);
    const int w = kColumns + 1;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        // Point numbers of the cell's corners, going round it. In the first cell a = 0, b = 1, c =
        // 1002 and d = 1001, so the triangles are 0, 1, 1002 and 0, 1002, 1001. They share the
        // diagonal from a to c and have the same winding.
        const int a = y * w + x, b = a + 1, c = a + w + 1, d = a + w;
        const int cell[2][3] = {{a, b, c}, {a, c, d}};
        for (const auto& t : cell) {
          triangles.insert(triangles.end(), {t[0], t[1], t[2]});
          // Every facet carries the normal (0, 0, 1), whatever its slope.
          tools::StlFacet f{{0, 0, 1}, {}};
          for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) f.corners[k][i] = xyz[3 * size_t(t[k]) + size_t(i)];
          facets.push_back(f);
        }
      }
    }
    // A binary STL is an 84-byte header and count plus 50 bytes per facet, here 50,000,084 bytes.
    stl = dir.Write("mesh.stl", tools::BuildBinaryStl(facets, "bench"));
    ply = dir.Write("mesh.ply", tools::BuildBinaryPly(xyz, triangles));

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = PlatformInstance();
    wc.lpszClassName = "ZelmoraSceneModelBench";
    // The class has to be registered before CreateWindowExA can find it under the same name.
    RegisterClassExA(&wc);
    window = CreateWindowExA(0, "ZelmoraSceneModelBench", "bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                             PlatformInstance(), nullptr);
    g_graphics = &graphics;
    // Only the drawing benchmarks check ready. The files are written by now and the context is set
    // either way, so the loading benchmarks run without asking for a device.
    ready = window && graphics.CreateDevice(window, 0, 0, &textures);
    g_renderContext = &context;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void ReadFile(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    sFileBytes bytes;
    if (!ReadFileBytes(path.c_str(), &bytes)) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(bytes.data.get());
    // SetBytesProcessed replaces the total, so each round adds its size to the previous value.
    state.SetBytesProcessed(state.bytes_processed() + int64_t(bytes.size));
  }
}

// Loader is the model class under test. A new one is built and destroyed in every round, so no
// round starts with the previous one's data, and its construction and destruction count as loading
// time.
template <typename Loader>
void LoadModel(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Loader model;
    g_sceneModel = &model;
    // The triangle count is checked too, so a load that stops early is not reported as a fast one.
    if (!LoadSceneModel(path.c_str()) || model.triangleTotal != kTriangles) state.SkipWithError("cannot load");
    // The model is local to the round, so the global pointer must be cleared before it goes out of
    // scope.
    g_sceneModel = nullptr;
  }
}

void BM_ReadStlFile(benchmark::State& state) { ReadFile(state, TheSetup().stl); }
void BM_LoadStl(benchmark::State& state) { LoadModel<MODEL::cModelSTL>(state, TheSetup().stl); }
void BM_ReadPlyFile(benchmark::State& state) { ReadFile(state, TheSetup().ply); }
void BM_LoadPly(benchmark::State& state) { LoadModel<MODEL::cModelPLY>(state, TheSetup().ply); }

// The STL model loaded as the open document for a drawing benchmark; false (the benchmark skipped) without.
bool LoadForDrawing(benchmark::State& state, MODEL::cModelSTL* model) {
  // The caller owns the model and must keep it alive while g_sceneModel points to it, then clear
  // the pointer after drawing.
  Setup& setup = TheSetup();
  g_sceneModel = model;
  if (setup.ready && LoadSceneModel(setup.stl.c_str())) return true;
  state.SkipWithError("no device or model");
  return false;
}

void BM_DrawStlFrame(benchmark::State& state) {
  Setup& setup = TheSetup();
  MODEL::cModelSTL model;
  if (!LoadForDrawing(state, &model)) return;
  for (auto _ : state) {
    if (!setup.graphics.BeginFrame(0)) continue;
    model.Draw();
    setup.graphics.EndFrame();
  }
  g_sceneModel = nullptr;
}

// The same triangles in one array and one draw call.
void BM_DrawOneCallFrame(benchmark::State& state) {
  Setup& setup = TheSetup();
  MODEL::cModelSTL model;
  if (!LoadForDrawing(state, &model)) return;
  std::vector<SCENE::sVertex> all;
  // Joins the vertices of the root's meshes before the timing starts. They are used as a plain
  // triangle list, three vertices to a triangle with no indices.
  for (int i = 0; i < model.root->meshCount; ++i)
    all.insert(all.end(), model.root->meshes[i]->vertices,
               model.root->meshes[i]->vertices + model.root->meshes[i]->vertexCount);
  for (auto _ : state) {
    if (!setup.graphics.BeginFrame(0)) continue;
    // The vertex format must describe SCENE::sVertex exactly, because the stride passed below is
    // the size of that struct.
    setup.graphics.device->SetFVF(SCENE::kVertexFvf);
    // The count is in triangles, not vertices. The array is passed from ordinary memory, with no
    // vertex buffer, so all of it is handed over again each frame.
    setup.graphics.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(all.size() / 3), all.data(),
                                           sizeof(SCENE::sVertex));
    setup.graphics.EndFrame();
  }
  g_sceneModel = nullptr;
}

}  // namespace

// Each read is registered just before the load of the same file, so the floor stands above the
// result it belongs to.
BENCHMARK(BM_ReadStlFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlyFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawStlFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOneCallFrame)->Unit(benchmark::kMillisecond);
