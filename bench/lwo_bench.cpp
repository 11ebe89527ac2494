// Loading a 500,000-polygon LWO2 file (a textured height field of quads with a UV map and two surfaces)
// against reading the same file into memory; and a fan whose centre point is split once per polygon by a
// discontinuous map and then given a continuous value as often, which must grow with the file, not its square.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "models/scene/byte_reader.h"
#include "models/scene/lwo/lwo.h"
#include "models/scene/model.h"
#include "tools/fixture_file.h"
#include "tools/lwo_writer.h"

namespace {

constexpr int kColumns = 1000, kRows = 500;  // one quad each

struct Setup {
  tools::FixtureDir dir;
  std::string path;
  sRenderContext context{nullptr, nullptr};

  Setup() {
    tools::LwoWriter w;
    w.Tags({"ground", "rock"});
    w.Layer(0, "terrain");
    const int width = kColumns + 1;
    w.Chunk("PNTS");
    for (int y = 0; y <= kRows; ++y)
      for (int x = 0; x <= kColumns; ++x) w.F4s({float(x), std::sin(x * 0.05f) * std::cos(y * 0.07f) * 20, float(y)});
    w.End();
    w.Chunk("POLS").Id("FACE");
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const uint32_t a = uint32_t(y * width + x);
        w.U2(4).VX(a).VX(a + uint32_t(width)).VX(a + uint32_t(width) + 1).VX(a + 1);
      }
    }
    w.End();
    w.Chunk("PTAG").Id("SURF");
    for (uint32_t f = 0; f < uint32_t(kColumns * kRows); ++f) w.VX(f).U2((f / 7) & 1);
    w.End();
    w.Chunk("VMAP").Id("TXUV").U2(2).S0("uv");
    for (int y = 0; y <= kRows; ++y)
      for (int x = 0; x <= kColumns; ++x) w.VX(uint32_t(y * width + x)).F4(float(x) / kColumns).F4(float(y) / kRows);
    w.End();
    w.Chunk("SURF").S0("ground").S0("").Sub("SMAN").F4(1.0f).End().End();
    w.Chunk("SURF").S0("rock").S0("").Sub("SMAN").F4(0.5f).End().End();
    path = dir.Write("terrain.lwo", w.Bytes());
    g_renderContext = &context;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_ReadLwoFile(benchmark::State& state) {
  for (auto _ : state) {
    sFileBytes bytes;
    if (!ReadFileBytes(TheSetup().path.c_str(), &bytes)) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(bytes.data.get());
  }
}

void BM_LoadLwo(benchmark::State& state) {
  const std::string& path = TheSetup().path;
  for (auto _ : state) {
    LWO::cModelLWO model;
    g_sceneModel = &model;
    if (!LoadSceneModel(path.c_str()) || model.triangleTotal != 2u * kColumns * kRows) {
      state.SkipWithError("cannot load");
    }
    g_sceneModel = nullptr;
  }
}

// A fan of n triangles around point 0: a VMAD entry for each splits point 0 once more, then n VMAP entries
// for point 0 each reach all of its copies.
void BM_LoadLwoSplitPoint(benchmark::State& state) {
  const int n = int(state.range(0));
  tools::FixtureDir dir;
  tools::LwoWriter w;
  w.Chunk("PNTS").F4s({0, 0, 0});
  for (int i = 0; i <= n; ++i) w.F4s({std::cos(i * 0.001f), std::sin(i * 0.001f), 0});
  w.End();
  w.Chunk("POLS").Id("FACE");
  for (int i = 0; i < n; ++i) w.U2(3).VX(0).VX(uint32_t(i + 1)).VX(uint32_t(i + 2));
  w.End();
  w.Chunk("VMAP").Id("TXUV").U2(2).S0("uv").VX(0).F4(0).F4(0).End();
  w.Chunk("VMAD").Id("TXUV").U2(2).S0("uv");
  for (int i = 0; i < n; ++i) w.VX(0).VX(uint32_t(i)).F4(float(i) / float(n)).F4(0);
  w.End();
  w.Chunk("VMAP").Id("TXUV").U2(2).S0("uv");
  for (int i = 0; i < n; ++i) w.VX(0).F4(float(i)).F4(1);
  w.End();
  const std::string path = dir.Write("fan.lwo", w.Bytes());
  sRenderContext context{nullptr, nullptr};
  g_renderContext = &context;
  for (auto _ : state) {
    LWO::cModelLWO model;
    g_sceneModel = &model;
    if (!LoadSceneModel(path.c_str()) || model.vertexTotal != unsigned(2 * n + 2)) state.SkipWithError("cannot load");
    g_sceneModel = nullptr;
  }
  g_renderContext = nullptr;
}

}  // namespace

BENCHMARK(BM_LoadLwoSplitPoint)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLwoFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLwo)->Unit(benchmark::kMillisecond);
