// Feeds arbitrary bytes to the GIF reader and reads back every frame through the accessors.
#include <cstddef>
#include <cstdint>

#include "codecs/gif.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  sGifImage image;
  if (LoadGif(path, &image)) {
    volatile DWORD sink = 0;
    for (image.currentFrame = 0; image.currentFrame < image.frameCount; ++image.currentFrame) {
      UINT width = 0, height = 0;
      image.GetFrameSize(width, height);
      const BYTE* pixels = image.GetFramePixels();
      for (UINT i = 0; i < width * height; i += 61) sink = sink + image.GetPaletteColor(pixels[i]);
    }
  }
  return 0;
}
