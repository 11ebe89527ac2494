// TIFF decode throughput against the cost of reading the file and touching its raster once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codecs/tests/tiff_writer.h"
#include "codecs/tiff.h"

namespace {

struct sBenchFile {
  std::string path;
  uint32_t width, height;
};

// A photograph-like RGB picture: smooth gradients with a little texture.
tiff_fixture::sPicture Photo(uint32_t w, uint32_t h) {
  tiff_fixture::sPicture s;
  s.width = w;
  s.height = h;
  s.bits = 8;
  s.spp = 3;
  s.photometric = 2;
  s.compression = 5;
  s.rowsPerStrip = 16;
  s.samples.resize(size_t(w) * h * 3);
  uint32_t noise = 1;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      noise = noise * 1103515245u + 12345;
      uint32_t n = (noise >> 28) & 3;
      size_t i = (size_t(y) * w + x) * 3;
      s.samples[i] = (x * 255 / w + n) & 0xFF;
      s.samples[i + 1] = (y * 255 / h + n) & 0xFF;
      s.samples[i + 2] = ((x + y) / 16 + n) & 0xFF;
    }
  }
  return s;
}

// A scanned page: lines of text-like black blocks on white.
tiff_fixture::sPicture Page(uint32_t w, uint32_t h) {
  tiff_fixture::sPicture s;
  s.width = w;
  s.height = h;
  s.bits = 1;
  s.spp = 1;
  s.photometric = 0;
  s.compression = 32773;
  s.rowsPerStrip = 64;
  s.samples.resize(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    bool textLine = (y % 60) < 40 && y > 200 && y < h - 200;
    for (uint32_t x = 0; x < w; ++x) {
      bool glyph = textLine && x > 300 && x < w - 300 && ((x / 7 + y / 5) % 5 < 2) && ((x / 40) % 6 != 5);
      s.samples[size_t(y) * w + x] = glyph ? 1 : 0;
    }
  }
  return s;
}

const sBenchFile& File(int which) {
  static const std::vector<sBenchFile> files = [] {
    // Every file buffer and raster is fresh memory, as when a viewer opens one file: left to itself the
    // allocator raises its threshold as blocks are freed, so whether a raster's pages must be faulted
    // in would depend on what ran before, and the floor would swing by a factor of several.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    std::vector<sBenchFile> out;
    auto write = [&out](const char* name, const tiff_fixture::sPicture& s) {
      std::string path = std::string("/tmp/zelmora_bench_") + name + ".tif";
      tiff_fixture::WriteFile(path, tiff_fixture::WriteTiff(s));
      out.push_back({path, s.width, s.height});
    };
    write("lzw_rgb", Photo(4000, 3000));
    write("packbits_page", Page(5000, 7000));
    tiff_fixture::sPicture tiled = Photo(4000, 3000);
    tiled.tileWidth = 256;
    tiled.tileLength = 256;
    write("lzw_tiles", tiled);
    // One row a strip, as writers that aim at strips of about 8 KB store a picture this wide.
    tiff_fixture::sPicture rows = Photo(4000, 3000);
    rows.rowsPerStrip = 1;
    write("lzw_rows", rows);
    return out;
  }();
  return files[size_t(which)];
}

void Decode(benchmark::State& state) {
  const sBenchFile& f = File(int(state.range(0)));
  for (auto _ : state) {
    sTiffImage image{};
    InitTiff(&image);
    image.littleEndian = true;
    if (!LoadTiff(f.path.c_str(), &image)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.raster);
    FreeTiff(&image);
    delete[] image.entries;
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(f.width) * f.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: read the whole file and write every raster pixel once.
void ReadAndTouch(benchmark::State& state) {
  const sBenchFile& f = File(int(state.range(0)));
  for (auto _ : state) {
    FILE* file = std::fopen(f.path.c_str(), "rb");
    size_t length = GetFileLength(file);
    std::unique_ptr<uint8_t[]> data(new uint8_t[length]);
    size_t got = std::fread(data.get(), 1, length, file);
    std::fclose(file);
    uint32_t sum = 0;
    for (size_t i = 0; i < got; ++i) sum += data[i];
    size_t pixels = size_t(f.width) * f.height;
    std::unique_ptr<uint32_t[]> raster(new uint32_t[pixels]);
    for (size_t i = 0; i < pixels; ++i) raster[i] = sum;
    benchmark::DoNotOptimize(raster.get());
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(f.width) * f.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// 0: LZW RGB 4000x3000 in strips of 16 rows, 1: PackBits bilevel 5000x7000, 2: LZW RGB 4000x3000 in 256x256
// tiles, 3: LZW RGB 4000x3000 in strips of one row.
BENCHMARK(Decode)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndTouch)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
