// Feeds arbitrary bytes to the WBMP reader and reads every byte a consumer would.
#include <cstddef>
#include <cstdint>

#include "codecs/wbmp.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  sWbmpImage image;
  if (LoadWbmp(&image, path)) {
    volatile BYTE sink = 0;
    sink = sink + image.pixels[image.byteSize - 1] + image.palette[image.paletteCount * 4 - 1];
  }
  FreeWbmp(&image);
  return 0;
}
