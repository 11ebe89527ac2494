// Loading 1,000,000-triangle OBJ files against their floor, timed in the same run: reading the whole file into
// fresh memory plus writing the loader's output (3 vertices of 32 bytes per triangle) once into fresh memory.
// Two files of a 1000 x 500 cell grid: a mesh editor's plain "v x y z" / "f a b c" (about 37 MB), and one with
// a texture coordinate and a normal on every corner.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/mesh/obj.h"
#include "models/scene/byte_reader.h"
#include "tools/fixture_file.h"

namespace {

constexpr int kColumns = 1000, kRows = 500;  // cells; two triangles each
constexpr size_t kTriangles = size_t(2) * kColumns * kRows;

std::string GridText(bool fullCorners) {
  std::string text;
  text.reserve(size_t(80) << 20);
  char line[256];
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x <= kColumns; ++x) {
      const double height = std::sin(x * 0.05) * std::cos(y * 0.07) * 20;
      if (fullCorners) {
        std::snprintf(line, sizeof line, "v %d %.4f %d\nvt %.5f %.5f\nvn 0 1 0\n", x, height, y,
                      double(x) / kColumns, double(y) / kRows);
      } else {
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x * 0.013 - 6.5, height, y * -0.017 + 4.25);
      }
      text += line;
    }
  }
  const int w = kColumns + 1;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const int a = y * w + x + 1, b = a + 1, c = a + w + 1, d = a + w;
      if (fullCorners) {
        std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b,
                      b, b, c, c, c, a, a, a, c, c, c, d, d, d);
      } else {
        std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, b, c, a, c, d);
      }
      text += line;
    }
  }
  return text;
}

struct Setup {
  tools::FixtureDir dir;
  std::string path[2];
  size_t bytes[2] = {};
  cGraphics graphics;
  cTextureManager textures;

  Setup() {
    for (int full = 0; full < 2; ++full) {
      const std::string text = GridText(full != 0);
      bytes[full] = text.size();
      path[full] = dir.Write(full ? "corners.obj" : "plain.obj", std::vector<uint8_t>(text.begin(), text.end()));
    }
    g_graphics = &graphics;
    g_textureManager = &textures;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_ObjFloor(benchmark::State& state) {
  Setup& setup = TheSetup();
  const int full = int(state.range(0));
  for (auto _ : state) {
    sFileBytes file;
    if (!ReadFileBytes(setup.path[full].c_str(), &file)) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(file.data.get());
    std::unique_ptr<SCENE::sVertex[]> vertices(new SCENE::sVertex[kTriangles * 3]);
    for (size_t i = 0; i < kTriangles * 3; ++i) vertices[i] = {float(i), 1, 2, 0, 1, 0, 0.5f, 0.5f};
    benchmark::DoNotOptimize(vertices.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes[full]));
}

void BM_LoadObj(benchmark::State& state) {
  Setup& setup = TheSetup();
  const int full = int(state.range(0));
  for (auto _ : state) {
    cModelOBJ model;
    g_frameModel = &model;
    if (!LoadZelmoraModel(setup.path[full].c_str()) || model.faceTotal != kTriangles) {
      state.SkipWithError("cannot load");
    }
    g_frameModel = nullptr;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes[full]));
}

}  // namespace

// Argument 0: the plain file; 1: the file with full corners.
BENCHMARK(BM_ObjFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObj)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
