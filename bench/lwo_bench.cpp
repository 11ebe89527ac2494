// Loading a 500,000-polygon LWO2 file (a textured height field of quads with a UV map and two surfaces)
// against reading the same file into memory.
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

}  // namespace

BENCHMARK(BM_ReadLwoFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLwo)->Unit(benchmark::kMillisecond);
