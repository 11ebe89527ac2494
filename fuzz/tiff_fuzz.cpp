// Fuzz target for the TIFF reader: each input is written to a file and loaded as the texture code does.
#include <cstdint>
#include <cstdio>

#include "codecs/tiff.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  sTiffImage image{};
  image.entryCount = 0;
  image.entries = nullptr;
  InitTiff(&image);
  image.littleEndian = true;
  image.result = false;
  if (LoadTiff(path, &image)) {
    // Touch every pixel so that uninitialised rows would show.
    uint32_t sum = 0;
    for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) sum += image.raster[i];
    if (sum == 0x12345678u) std::fputc(0, stderr);
  }
  FreeTiff(&image);
  delete[] image.entries;
  return 0;
}
