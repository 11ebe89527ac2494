// D3DXGetImageInfoFromFileA and D3DXCreateTextureFromFileExA: a decoded file, resized and uploaded to a texture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/d3dx9/image.h"

namespace zd3dx {

// Reads an image file, decodes it and fits the pixels into the single level of a new Direct3D
// texture. The texture entry point decodes the header first and picks the texture's size and
// format from it. MakeTexture then creates and locks the texture and passes its memory to a
// callback, either the direct JPEG decoder or ResampleInto. ResampleInto copies, picks nearest
// pixels, or runs a horizontal and then a vertical pass with weights from MakeTaps. No state is
// kept between calls, and the caller's outputs are written only on success.
UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}

namespace {

// Weights of the source samples that make up each destination sample along one axis. Shrinking, every source
// pixel contributes by how much of it the destination pixel covers; enlarging, neighbours blend linearly.
struct Taps {
  // Slot k of destination sample i holds the weight of source pixel first[i] + k, and its slots
  // begin at i * max_count.
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // `max_count` slots per destination sample, from first[i]
  int max_count = 0;
};

Taps MakeTaps(UINT source, UINT dest) {
  Taps taps;
  const double scale = double(source) / dest;
  // A span of `scale` pixels that starts part-way through a pixel can touch ceil(scale) + 1 of
  // them, so this leaves one slot spare.
  taps.max_count = int(std::ceil(scale)) + 2;
  taps.first.resize(dest);
  taps.count.resize(dest);
  taps.weights.assign(size_t(dest) * taps.max_count, 0.0f);
  for (UINT i = 0; i < dest; ++i) {
    float* w = &taps.weights[size_t(i) * taps.max_count];
    int lo, hi;
    if (scale > 1.0) {
      // Shrinking 5 pixels to 2 gives scale 2.5. Sample 0 covers 0 to 2.5 and weighs pixels 0, 1,
      // 2 by 0.4, 0.4, 0.2; sample 1 covers 2.5 to 5 and weighs pixels 2, 3, 4 by 0.2, 0.4, 0.4.
      const double begin = i * scale, end = (i + 1) * scale;
      lo = int(std::floor(begin));
      // The ceil minus one leaves out a pixel that merely touches the span's end, and the clamp
      // stops rounding in `end` from naming a pixel past the last.
      hi = std::min(int(std::ceil(end)) - 1, int(source) - 1);
      hi = std::min(hi, lo + taps.max_count - 1);
      for (int k = lo; k <= hi; ++k) w[k - lo] = float((std::min(end, k + 1.0) - std::max(begin, double(k))) / scale);
    } else {
      // Pixel centres are lined up, not edges. Enlarging 2 pixels to 4 puts the centres at -0.25,
      // 0.25, 0.75 and 1.25; the outer two are clamped to 0 and 1, and sample 1 blends 0.75 of
      // pixel 0 with 0.25 of pixel 1. An axis whose size is unchanged also comes here and gets
      // weight 1 on its own pixel.
      const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source - 1));
      lo = int(std::floor(centre));
      hi = std::min(lo + 1, int(source) - 1);
      w[0] = float(1.0 - (centre - lo));
      if (hi > lo) w[1] = float(centre - lo);
    }
    taps.first[i] = lo;
    taps.count[i] = hi - lo + 1;
  }
  return taps;
}

// The limits matter because Blend packs the results by shifting: a sum a little over 255 would
// otherwise spill into the next channel.
uint32_t Clamp8(float v) { return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v + 0.5f); }

// One destination sample: the weighted sum of the source pixels `pixel(k)` its taps name, per channel.
template <class PixelAt>
uint32_t Blend(const Taps& taps, UINT i, PixelAt pixel) {
  float c[4] = {0, 0, 0, 0};
  const float* w = &taps.weights[size_t(i) * taps.max_count];
  for (int k = 0; k < taps.count[i]; ++k) {
    const uint32_t p = pixel(taps.first[i] + k);
    for (int ch = 0; ch < 4; ++ch) c[ch] += w[k] * float((p >> (8 * ch)) & 0xFF);
  }
  return Clamp8(c[0]) | Clamp8(c[1]) << 8 | Clamp8(c[2]) << 16 | Clamp8(c[3]) << 24;
}

}  // namespace

namespace {

// Runs f(first_row, end_row) over bands of [0, rows), on several threads when there is enough work to share.
template <class F>
void ForRowBands(UINT rows, uint64_t samples, F f) {
  constexpr uint64_t kSamplesPerThread = uint64_t(1) << 20;
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
  unsigned bands = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  // A 1920 by 1080 pass has 2073600 samples, which gives 1 + 1 = 2 bands. Capping by `rows` keeps
  // every band non-empty, and zero rows give no bands at all.
  bands = unsigned(std::min<uint64_t>({bands, samples / kSamplesPerThread + 1, rows}));
  std::vector<std::thread> threads;
  UINT begin = 0;
  for (unsigned i = 0; i < bands; ++i) {
    // Multiplying before dividing spreads the remainder and makes the last band end exactly at
    // `rows`; the 64-bit product cannot wrap.
    const UINT end = UINT(uint64_t(rows) * (i + 1) / bands);
    bool started = false;
    if (i + 1 < bands) {
      try {
        // The thread gets its own copy of f, but what f captured by reference belongs to the
        // caller, so the joins below must come before the return.
        threads.emplace_back(f, begin, end);
        started = true;
      } catch (const std::system_error&) {
      }
    }
    // The calling thread runs the last band, and also any band for which no thread could be
    // started.
    if (!started) f(begin, end);
    begin = end;
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace

// The target must hold `height` rows of `pitch` bytes, each with room for `width` 32-bit pixels.
// Only those pixels are written, so padding at the end of a row keeps its contents.
void ResampleInto(const Image& image, UINT width, UINT height, DWORD filter, uint8_t* target, size_t pitch) {
  const UINT sw = image.width, sh = image.height;
  auto row = [&](UINT y) { return reinterpret_cast<uint32_t*>(target + size_t(y) * pitch); };
  // The low byte alone selects the filter; flag bits above it do not change the result here.
  const DWORD kind = filter & 0xFF;
  if ((sw == width && sh == height) || kind == D3DX_FILTER_NONE) {  // copied as it stands, the rest transparent black
    for (UINT y = 0; y < height; ++y) {
      // An image 100 wide in a 128 wide target copies 100 pixels per row and clears 28. Rows below
      // the image copy none and are cleared whole.
      const UINT copied = y < sh ? std::min(sw, width) : 0;
      if (copied) std::memcpy(row(y), &image.pixels[size_t(y) * sw], sizeof(uint32_t) * copied);
      std::memset(row(y) + copied, 0, sizeof(uint32_t) * (width - copied));
    }
    return;
  }
  if (kind == D3DX_FILTER_POINT) {
    for (UINT y = 0; y < height; ++y) {
      const size_t sy = size_t((uint64_t(y) * sh + sh / 2 / height) / height);
      uint32_t* out = row(y);
      // Going from 4 columns to 8 reads columns 0, 0, 1, 1, 2, 2, 3, 3. The 64-bit product keeps x
      // * sw from wrapping.
      for (UINT x = 0; x < width; ++x) out[x] = image.pixels[sy * sw + size_t(uint64_t(x) * sw / width)];
    }
    return;
  }
  // Horizontal pass into packed 8-bit rows, then vertical.
  const Taps across = MakeTaps(sw, width), down = MakeTaps(sh, height);
  // The intermediate image already has the target's width but still the source's height, so the
  // vertical pass reads whole columns from it.
  std::vector<uint32_t> middle(size_t(width) * sh);
  // Bands write separate rows, so they need no lock. This call returns only after every band is
  // finished, which the vertical pass depends on because it reads rows across band borders.
  ForRowBands(sh, uint64_t(width) * sh, [&](UINT first, UINT end) {
    for (UINT y = first; y < end; ++y) {
      const uint32_t* src = &image.pixels[size_t(y) * sw];
      for (UINT x = 0; x < width; ++x)
        middle[size_t(y) * width + x] = Blend(across, x, [&](int k) { return src[k]; });
    }
  });
  ForRowBands(height, uint64_t(width) * height, [&](UINT first, UINT end) {
    for (UINT y = first; y < end; ++y) {
      uint32_t* out = row(y);
      for (UINT x = 0; x < width; ++x) out[x] = Blend(down, y, [&](int k) { return middle[size_t(k) * width + x]; });
    }
  });
}

}  // namespace zd3dx

using zd3dx::Image;

namespace {

HRESULT DecodeFile(const char* file, bool info_only, Image* image) {
  std::vector<uint8_t> bytes;
  const HRESULT hr = zd3dx::ReadFileBytes(file, &bytes);
  return FAILED(hr) ? hr : zd3dx::DecodeImage(bytes.data(), bytes.size(), info_only, image);
}

D3DXIMAGE_INFO InfoOf(const Image& image) {
  return {image.width, image.height, 1, image.mip_levels, image.file_format, D3DRTYPE_TEXTURE, image.kind};
}

}  // namespace

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info) {
  if (!file || !info) return D3DERR_INVALIDCALL;
  Image image;
  const HRESULT hr = DecodeFile(file, true, &image);
  // A failed decode leaves the caller's structure as it was.
  if (SUCCEEDED(hr)) *info = InfoOf(image);
  return hr;
}

namespace {

// A one-level texture whose level 0 `fill` writes through LockRect; released again when anything fails.
template <class Fill>
HRESULT MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                    Fill fill, IDirect3DTexture9** texture) {
  IDirect3DTexture9* made = nullptr;
  HRESULT hr = device->CreateTexture(width, height, 1, usage, format, pool, &made, nullptr);
  // A success code without a texture is turned into an error, so the code below can rely on
  // `made`.
  if (FAILED(hr) || !made) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  hr = made->LockRect(0, &locked, nullptr, 0);
  // The callback writes width * 4 bytes per row, so a shorter pitch would make rows overlap or run
  // past the end.
  if (SUCCEEDED(hr) && (!locked.pBits || locked.Pitch < INT(width * 4))) {
    made->UnlockRect(0);
    hr = D3DERR_INVALIDCALL;
  }
  if (SUCCEEDED(hr)) {
    hr = fill(static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch));
    // The texture is unlocked even when the callback failed, and the callback's error takes
    // precedence over one from unlocking.
    const HRESULT unlocked = made->UnlockRect(0);
    if (SUCCEEDED(hr)) hr = unlocked;
  }
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  *texture = made;
  return D3D_OK;
}

}  // namespace

HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR file, UINT width, UINT height,
                                            UINT /*mip_levels: one level is made*/, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD /*mip_filter*/, D3DCOLOR colour_key,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* /*palette*/,
                                            IDirect3DTexture9** texture) {
  if (!device || !file || !texture) return D3DERR_INVALIDCALL;
  // Both formats accepted here take 4 bytes per pixel, which MakeTexture's pitch check and the
  // 32-bit writes rely on.
  if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;

  std::vector<uint8_t> bytes;
  HRESULT hr = zd3dx::ReadFileBytes(file, &bytes);
  if (FAILED(hr)) return hr;
  Image image;
  // Header only: size and file kind are needed to choose a path before any pixels are decoded.
  // `bytes` stays alive because the real decode reads it again.
  hr = zd3dx::DecodeImage(bytes.data(), bytes.size(), true, &image);
  if (FAILED(hr)) return hr;

  auto side = [](UINT asked, UINT own) {
    // A 640 by 480 image becomes 1024 by 512 here, while a side that is already a power of two is
    // kept.
    if (asked == 0 || asked == D3DX_DEFAULT) return zd3dx::NextPowerOfTwo(own);
    if (asked == D3DX_DEFAULT_NONPOW2) return own;
    return asked;
  };
  UINT tw = side(width, image.width), th = side(height, image.height);
  D3DCAPS9 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {  // shrink to what the device takes, as the platform does
    // Each side is limited on its own, so the proportions may change. A reported maximum of 0 is
    // taken as no limit.
    if (caps.MaxTextureWidth && tw > caps.MaxTextureWidth) tw = caps.MaxTextureWidth;
    if (caps.MaxTextureHeight && th > caps.MaxTextureHeight) th = caps.MaxTextureHeight;
  }
  if (!zd3dx::ImageSizeAllowed(tw, th)) return D3DXERR_INVALIDDATA;

  IDirect3DTexture9* made = nullptr;
  // This path has no step that could resize or replace pixels, hence the conditions on size and
  // colour key.
  if (image.kind == D3DXIFF_JPG && tw == image.width && th == image.height && !colour_key) {
    // Photographs at their own size, the image viewer's case: decoded straight into the texture.
    hr = MakeTexture(device, tw, th, usage, format == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : format, pool,
                     [&](uint8_t* bits, size_t pitch) { return zd3dx::DecodeJpegInto(bytes.data(), bytes.size(), bits, pitch); },
                     &made);
  } else {
    hr = zd3dx::DecodeImage(bytes.data(), bytes.size(), false, &image);
    if (FAILED(hr)) return hr;
    // The file's bytes are released before the texture and the resampling buffers are allocated,
    // which lowers peak memory.
    bytes = std::vector<uint8_t>();
    // The key must match all 32 bits, alpha included. It is applied before resizing, since
    // blending would turn edge pixels into colours that no longer equal the key.
    if (colour_key) {
      for (uint32_t& p : image.pixels)
        if (p == colour_key) p = 0;
    }
    const D3DFORMAT target = format != D3DFMT_UNKNOWN ? format : image.has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    hr = MakeTexture(device, tw, th, usage, target, pool, [&](uint8_t* bits, size_t pitch) {
      zd3dx::ResampleInto(image, tw, th, filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter, bits, pitch);
      return D3D_OK;
    }, &made);
    image.pixels = std::vector<uint32_t>();
  }
  if (FAILED(hr)) return hr;
  // The reported size is that of the file's image, not of the texture made from it.
  if (info) *info = InfoOf(image);
  *texture = made;
  return D3D_OK;
}
