// Fuzz target for the TIFF reader: each input is written to a file and loaded as the texture code does.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "codecs/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zelmora_tiff_fuzz_" + std::to_string(getpid()) + ".tif";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  sTiffImage image{};
  image.entryCount = 0;
  image.entries = nullptr;
  InitTiff(&image);
  image.littleEndian = true;
  image.result = false;
  if (LoadTiff(path.c_str(), &image)) {
    // Touch every pixel so that uninitialised rows would show.
    uint32_t sum = 0;
    for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) sum += image.raster[i];
    if (sum == 0x12345678u) std::fputc(0, stderr);
  }
  FreeTiff(&image);
  delete[] image.entries;
  return 0;
}
