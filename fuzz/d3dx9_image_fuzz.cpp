// Fuzzes the image-file decoders behind D3DX texture loading, with a resample and a save of what decodes.
#include <cstdint>
#include <vector>

#include "platform/d3dx9/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zd3dx::Image image;
  if (SUCCEEDED(zd3dx::DecodeImage(data, size, false, &image)) && image.width * image.height < 4096 * 64) {
    UINT width = image.width * 2 + 1, height = image.height / 2 + 1;
    std::vector<uint32_t> out(size_t(width) * height);
    zd3dx::ResampleInto(image, width, height, D3DX_FILTER_TRIANGLE, reinterpret_cast<uint8_t*>(out.data()),
                        size_t(width) * 4);
    std::vector<uint8_t> bytes;
    zd3dx::EncodeImage(D3DXIFF_HDR, image.width, image.height, image.pixels, &bytes);
  }
  return 0;
}
