// Fuzz target for the icon and cursor reader, which reaches the PNG reader through PNG entries.
#include <cstdint>

#include "codecs/ico.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  sIcoImage image{};
  if (LoadIco(path, &image)) {
    // Touch what a consumer reads so that a record pointing outside its data shows up.
    volatile BYTE sink = 0;
    if (image.isPng) {
      for (UINT i = 0; i < image.dataSize; i += 61) sink = sink + image.data[i];
    } else {
      const uint64_t colorEnd = uint64_t(image.height) * image.colorRowBytes;
      const uint64_t maskEnd = uint64_t(image.height) * image.maskRowBytes;
      if (colorEnd) sink = sink + image.colorBits[colorEnd - 1];
      if (maskEnd) sink = sink + image.andMask[maskEnd - 1];
      if (image.colorBits > image.colorTable) sink = sink + image.colorTable[0];
    }
  }
  delete[] image.data;
  return 0;
}
