// Fuzz target for TIFF LZW decompression alone: two bytes give the output length, the rest is the stream.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "codecs/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t wanted = 1 + (size_t(data[0]) << 8 | data[1]) * 3;
  // The stream in a block of its own size, so that a read past its end shows.
  std::unique_ptr<uint8_t[]> source(new uint8_t[size - 2 ? size - 2 : 1]);
  for (size_t i = 2; i < size; ++i) source[i - 2] = data[i];
  std::unique_ptr<uint8_t[]> output(new uint8_t[wanted]);
  TiffDecodeLzw(output.get(), source.get(), wanted, size - 2);
  // Every output byte is written: reading them all shows any that were not.
  uint32_t sum = 0;
  for (size_t i = 0; i < wanted; ++i) sum += output[i];
  if (sum == 0x12345678u) std::fputc(0, stderr);
  return 0;
}
