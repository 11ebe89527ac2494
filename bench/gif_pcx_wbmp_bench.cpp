// Decode times of the GIF, PCX and WBMP readers, each beside the time to read the same file and touch its raster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/gif.h"
#include "codecs/pcx.h"
#include "codecs/wbmp.h"
#include "tools/fixture_file.h"
#include "tools/gif_writer.h"
#include "tools/pcx_writer.h"
#include "tools/wbmp_writer.h"

namespace {

// Something like a photograph reduced to a palette: smooth gradients with a little noise.
std::vector<uint8_t> Scene(int width, int height, int colours, uint32_t seed) {
  std::vector<uint8_t> p(size_t(width) * height);
  uint32_t s = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A linear congruential step; unsigned overflow wraps, so a given seed yields the same
      // picture on every run.
      s = s * 1103515245u + 12345u;
      // The base value rises by one every 16 columns and every 24 rows. Noise of 0 to 2 is added
      // only where the top four bits of s are zero, about one pixel in sixteen. With seed 1, pixel
      // (32, 48) gets 2 + 2 + 1 = 5 before noise, and the modulo then keeps it below the number of
      // colours.
      int v = (x / 16 + y / 24 + int(seed)) + ((s >> 28) == 0 ? int(s >> 16) % 3 : 0);
      p[size_t(y) * width + x] = uint8_t(v % colours);
    }
  return p;
}

// Writes the input files once and pairs each path with the size in bytes of its decoded raster.
// Floor needs both, so a new fixture needs a path and a raster size.
struct sFixtures {
  tools::FixtureDir dir;
  std::string gifLarge, gifAnimated, pcx24, pcx8, wbmp;
  size_t rasterGifLarge = 0, rasterGifAnimated = 0, rasterPcx24 = 0, rasterPcx8 = 0, rasterWbmp = 0;

  sFixtures() {
    std::vector<uint8_t> palette;
    // 256 entries of three bytes. The casts wrap: entry 255 has 255 * 7 = 1785, which is stored as
    // 249.
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});

    tools::GifFileLayout large;
    large.width = 4000;
    large.height = 3000;
    large.globalPalette = palette;
    tools::GifFrameLayout frame;
    frame.width = 4000;
    frame.height = 3000;
    frame.pixels = Scene(4000, 3000, 256, 1);
    large.frames = {frame};
    gifLarge = dir.Write("large.gif", tools::BuildGif(large));
    // One byte per pixel, a palette index: 12,000,000 bytes.
    rasterGifLarge = 4000u * 3000u;

    tools::GifFileLayout animated;
    animated.width = 480;
    animated.height = 360;
    animated.globalPalette = palette;
    for (int i = 0; i < 100; ++i) {
      tools::GifFrameLayout f;
      f.width = 480;
      f.height = 360;
      f.control = true;
      f.delayCs = 4;
      // The frame number is the seed, so the gradient moves on by one value per frame and no two
      // neighbouring frames are alike.
      f.pixels = Scene(480, 360, 256, uint32_t(i));
      animated.frames.push_back(f);
    }
    gifAnimated = dir.Write("animated.gif", tools::BuildGif(animated));
    // The raster counts every frame at full size: 172,800 pixels times 100 is 17,280,000 bytes.
    rasterGifAnimated = size_t(480) * 360 * 100;

    tools::PcxLayout rgb;
    rgb.planes = 3;
    // PCX limits are inclusive, so 3999 and 2999 give 4000 x 3000 pixels.
    rgb.xmax = 3999;
    rgb.ymax = 2999;
    rgb.bytesPerLine = 4000;
    // A scan line holds its three planes one after the other, 4000 bytes each, hence a scene
    // 12,000 bytes wide.
    rgb.scanLines = Scene(4000 * 3, 3000, 256, 3);
    pcx24 = dir.Write("rgb.pcx", tools::BuildPcx(rgb));
    rasterPcx24 = rgb.scanLines.size();

    // Copied for the dimensions and bytesPerLine, which stay the same with one plane; the planes
    // and scan lines are then replaced.
    tools::PcxLayout indexed = rgb;
    indexed.planes = 1;
    indexed.scanLines = Scene(4000, 3000, 256, 4);
    // 768 bytes make 256 three-byte palette entries. The cast wraps at 256, so the values 0 to 255
    // run through three times.
    for (int i = 0; i < 768; ++i) indexed.trailing.push_back(uint8_t(i));
    pcx8 = dir.Write("indexed.pcx", tools::BuildPcx(indexed));
    rasterPcx8 = indexed.scanLines.size();

    // Two colours give a 0 or 1 per element, still one byte for each pixel.
    std::vector<uint8_t> bits = Scene(4000, 3000, 2, 5);
    wbmp = dir.Write("large.wbmp", tools::BuildWbmp(4000, 3000, bits));
    // WBMP packs eight pixels to a byte, so a row of 4000 takes 500 bytes.
    rasterWbmp = size_t(500) * 3000;
  }
};

const sFixtures& Fixtures() {
  static const sFixtures fixtures;
  return fixtures;
}

// The floor any reader stands on: the file's bytes read once and a raster of the decoded size written once.
void Floor(benchmark::State& state, std::string sFixtures::*file, size_t sFixtures::*rasterBytes) {
  // The member pointers pick the file and its raster size. The first call to Fixtures writes all
  // the files, which has to happen before the timed loop.
  const std::string& path = Fixtures().*file;
  const size_t raster = Fixtures().*rasterBytes;
  // Kept across rounds so that its memory is reused, whereas the raster below is allocated anew
  // each round, as a fresh decode would need.
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    buffer.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
    std::vector<uint8_t> pixels(raster);
    // Repeats the file's bytes until the raster is full, and min cuts the last copy short. A
    // raster of 12 bytes and a file of 5 would take copies of 5, 5 and 2. The file must not be
    // empty, or the step would be zero.
    for (size_t i = 0; i < raster; i += buffer.size())
      std::memcpy(pixels.data() + i, buffer.data(), std::min(buffer.size(), raster - i));
    benchmark::DoNotOptimize(pixels.data());
    // Makes the compiler treat the raster as read, so it cannot drop the writes.
    benchmark::ClobberMemory();
  }
}

bool DecodeGif(const std::string& path) {
  sGifImage image;
  const bool ok = LoadGif(path.c_str(), &image);
  benchmark::DoNotOptimize(image.GetFramePixels());
  return ok;
}

bool DecodePcx(const std::string& path) {
  sPcxImage image;
  const bool ok = LoadPcx(path.c_str(), &image);
  benchmark::DoNotOptimize(image.pixels);
  // Freed inside the function, so the release counts towards the decode time and repeated rounds
  // do not pile up rasters.
  FreePcx(&image);
  return ok;
}

bool DecodeWbmp(const std::string& path) {
  sWbmpImage image;
  const bool ok = LoadWbmp(&image, path.c_str());
  benchmark::DoNotOptimize(image.pixels);
  FreeWbmp(&image);
  return ok;
}

// The format is chosen by function pointer, so the three readers share one timing loop. Opening
// and reading the file is part of each decode, as it is in Floor.
void Decode(benchmark::State& state, bool (*decode)(const std::string&), std::string sFixtures::*file) {
  const std::string& path = Fixtures().*file;  // built outside the timed loop
  for (auto _ : state)
    if (!decode(path)) state.SkipWithError("load failed");
}

}  // namespace

// Each Decode is registered next to a Floor with the same label and file, so the two results can
// be compared line by line.
BENCHMARK_CAPTURE(Decode, gif_4000x3000, DecodeGif, &sFixtures::gifLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, gif_4000x3000, &sFixtures::gifLarge, &sFixtures::rasterGifLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, gif_100_frames, DecodeGif, &sFixtures::gifAnimated)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, gif_100_frames, &sFixtures::gifAnimated, &sFixtures::rasterGifAnimated)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pcx_24bit, DecodePcx, &sFixtures::pcx24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, pcx_24bit, &sFixtures::pcx24, &sFixtures::rasterPcx24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pcx_8bit, DecodePcx, &sFixtures::pcx8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, pcx_8bit, &sFixtures::pcx8, &sFixtures::rasterPcx8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, wbmp, DecodeWbmp, &sFixtures::wbmp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Floor, wbmp, &sFixtures::wbmp, &sFixtures::rasterWbmp)->Unit(benchmark::kMillisecond);
