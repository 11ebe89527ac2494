// Loading a 1,000,000-triangle OBJ file (positions, texture coordinates and normals on every corner) in MB
// of text per second, against reading the same file into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/mesh/obj.h"
#include "models/scene/byte_reader.h"
#include "tools/fixture_file.h"

namespace {

constexpr int kColumns = 1000, kRows = 500;  // cells; two triangles each

struct Setup {
  tools::FixtureDir dir;
  std::string path;
  size_t bytes = 0;
  cGraphics graphics;
  cTextureManager textures;

  Setup() {
    std::string text;
    text.reserve(size_t(80) << 20);
    char line[256];
    for (int y = 0; y <= kRows; ++y) {
      for (int x = 0; x <= kColumns; ++x) {
        std::snprintf(line, sizeof line, "v %d %.4f %d\nvt %.5f %.5f\nvn 0 1 0\n", x,
                      std::sin(x * 0.05) * std::cos(y * 0.07) * 20, y, double(x) / kColumns, double(y) / kRows);
        text += line;
      }
    }
    const int w = kColumns + 1;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const int a = y * w + x + 1, b = a + 1, c = a + w + 1, d = a + w;
        std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b,
                      b, b, c, c, c, a, a, a, c, c, c, d, d, d);
        text += line;
      }
    }
    bytes = text.size();
    path = dir.Write("mesh.obj", std::vector<uint8_t>(text.begin(), text.end()));
    g_graphics = &graphics;
    g_textureManager = &textures;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_ReadObjFile(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    sFileBytes file;
    if (!ReadFileBytes(setup.path.c_str(), &file)) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(file.data.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes));
}

void BM_LoadObj(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    cModelOBJ model;
    g_frameModel = &model;
    if (!LoadZelmoraModel(setup.path.c_str()) || model.faceTotal != 2u * kColumns * kRows) {
      state.SkipWithError("cannot load");
    }
    g_frameModel = nullptr;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes));
}

}  // namespace

BENCHMARK(BM_ReadObjFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObj)->Unit(benchmark::kMillisecond);
