// Image files decoded into plain memory and encoded from it: the common ground of texture loading and saving.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9.h"

namespace zd3dx {

// Pixels are 0xAARRGGBB words, top row first; opaque formats carry alpha 0xFF.
struct Image {
  UINT width = 0;
  UINT height = 0;
  UINT mip_levels = 1;
  D3DFORMAT file_format = D3DFMT_UNKNOWN;  // what the file stores, as D3DXIMAGE_INFO reports it
  D3DXIMAGE_FILEFORMAT kind = D3DXIFF_BMP;
  bool has_alpha = false;
  std::vector<uint32_t> pixels;
};

// Largest side and pixel count a file may claim before anything is allocated.
constexpr UINT kMaxImageSide = 32768;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 27;
// Largest file read into memory.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

// True when width x height is allowed: both sides 1..kMaxImageSide and the product within kMaxImagePixels.
bool ImageSizeAllowed(uint64_t width, uint64_t height);

// Decodes a whole file (or only its header when info_only). D3DXERR_INVALIDDATA for anything damaged,
// truncated, oversized or of an unknown format.
HRESULT DecodeImage(const uint8_t* data, size_t size, bool info_only, Image* out);
// A JPEG decoded straight into rows `pitch` bytes apart, as many as its header gives (checked by the caller).
HRESULT DecodeJpegInto(const uint8_t* data, size_t size, uint8_t* target, size_t pitch);
HRESULT ReadFileBytes(const char* path, std::vector<uint8_t>* bytes);

UINT NextPowerOfTwo(UINT v);

// Resamples to width x height, into rows `pitch` bytes apart, with the D3DX filter word (NONE copies without
// scaling, POINT takes the nearest pixel, anything else filters).
void ResampleInto(const Image& image, UINT width, UINT height, DWORD filter, uint8_t* target, size_t pitch);

// Encodes pixels (0xAARRGGBB, top row first) into a file image of the given format.
HRESULT EncodeImage(D3DXIMAGE_FILEFORMAT format, UINT width, UINT height, const std::vector<uint32_t>& pixels,
                    std::vector<uint8_t>* out);

}  // namespace zd3dx
