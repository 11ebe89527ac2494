// Fuzzes the image-file decoders behind D3DX texture loading, with a resample and a save of what decodes.
#include <cstdint>
#include <vector>

#include "platform/d3dx9/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zd3dx::Image image;
  if (SUCCEEDED(zd3dx::DecodeImage(data, size, false, &image)) && image.width * image.height < 4096 * 64) {
    std::vector<uint32_t> out = zd3dx::Resample(image, image.width * 2 + 1, image.height / 2 + 1, D3DX_FILTER_TRIANGLE);
    std::vector<uint8_t> bytes;
    zd3dx::EncodeImage(D3DXIFF_HDR, image.width, image.height, image.pixels, &bytes);
  }
  return 0;
}
