// Decoding of DXT1/3/5 blocks into A8R8G8B8 pixels, for drivers without S3TC.
#pragma once

#include <cstdint>

#include "platform/d3d9.h"

namespace zd3d {

// `blocks` holds ((width + 3) / 4) x ((height + 3) / 4) blocks; `bgra` receives width x height pixels.
void DecodeDxt(D3DFORMAT format, const uint8_t* blocks, UINT width, UINT height, uint8_t* bgra);

}  // namespace zd3d
