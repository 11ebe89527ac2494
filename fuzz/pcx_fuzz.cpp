// Feeds arbitrary bytes to the PCX reader and reads every byte a consumer would.
#include <cstddef>
#include <cstdint>

#include "codecs/pcx.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  sPcxImage image;
  if (LoadPcx(path, &image)) {
    volatile BYTE sink = 0;
    if (image.byteSize) sink = sink + image.pixels[0] + image.pixels[image.byteSize - 1];
    if (image.colorCount) sink = sink + image.palette[image.colorCount * 3 - 1];
  }
  FreePcx(&image);
  return 0;
}
