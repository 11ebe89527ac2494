// Uploads of the system's own decoded images into 32-bit texture pixels, record deletion, and GIF animation.
#include <algorithm>
#include <string>
#include <type_traits>

#include "codecs/gif.h"
#include "codecs/ico.h"
#include "codecs/pcx.h"
#include "codecs/tiff.h"
#include "codecs/wbmp.h"
#include "engine/graphics.h"
#include "engine/texture.h"

namespace {

// The pitch counts bytes and may exceed four times the width, so the offset is added to the byte
// pointer before the cast to pixels.
inline DWORD* Row(BYTE* bits, int pitch, UINT y) {
  return reinterpret_cast<DWORD*>(bits + static_cast<size_t>(y) * static_cast<size_t>(pitch));
}

// Packs alpha, red, green and blue from the top byte down, as both upload formats expect: 0x12,
// 0x34, 0x56 give 0xFF123456.
inline DWORD Opaque(BYTE r, BYTE g, BYTE b) { return 0xFF000000u | DWORD(r) << 16 | DWORD(g) << 8 | b; }

// Index x of a row of packed indices, most significant bits first; bits is 1, 2, 4 or 8.
inline UINT PackedIndex(const BYTE* row, UINT x, UINT bits) {
  const UINT bit = x * bits;
  // With 4 bits, index 2 starts at bit 8 and is shifted down by 4, the high half of byte 1; index
  // 3 starts at bit 12 and is shifted by 0, the low half.
  const UINT shift = 8 - bits - (bit & 7);
  return (row[bit >> 3] >> shift) & ((1u << bits) - 1);
}

bool IsPackedDepth(UINT bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

void FillCanvas(BYTE* bits, int pitch, UINT width, UINT height, DWORD colour) {
  for (UINT y = 0; y < height; ++y) std::fill_n(Row(bits, pitch, y), width, colour);
}

// The frame's pixels at its place on the logical screen; the parts outside the screen are dropped.
void DrawGifFrame(const sGifImage& gif, const sGifFrame& frame, BYTE* bits, int pitch) {
  if (!frame.pixels) return;
  // A frame at left 90 and 20 wide on a screen of 100 stops at 100, so ten columns are drawn. A
  // frame that starts beyond the edge gives an empty loop.
  const UINT right = std::min<UINT>(gif.width, UINT(frame.left) + frame.width);
  const UINT bottom = std::min<UINT>(gif.height, UINT(frame.top) + frame.height);
  for (UINT y = frame.top; y < bottom; ++y) {
    // Source rows are stepped by the full frame width, not the clipped one, so a frame cut off at
    // the right still lines up.
    const BYTE* source = frame.pixels + size_t(y - frame.top) * frame.width;
    DWORD* target = Row(bits, pitch, y);
    for (UINT x = frame.left; x < right; ++x) {
      const BYTE index = source[x - frame.left];
      // A transparent pixel leaves the canvas as it was, which lets earlier frames show through.
      if (frame.hasTransparency && index == frame.transparentIndex) continue;
      // An index without a palette entry becomes fully transparent black instead of a read past
      // the palette.
      if (index >= frame.paletteCount || !frame.palette) {
        target[x] = 0;
      } else {
        const BYTE* entry = frame.palette + index * 3;
        target[x] = Opaque(entry[0], entry[1], entry[2]);
      }
    }
  }
}

// Clips as DrawGifFrame does, but fills the whole rectangle, including pixels the frame itself had
// left transparent.
void ClearGifRect(const sGifImage& gif, const sGifFrame& frame, BYTE* bits, int pitch) {
  const UINT right = std::min<UINT>(gif.width, UINT(frame.left) + frame.width);
  const UINT bottom = std::min<UINT>(gif.height, UINT(frame.top) + frame.height);
  for (UINT y = frame.top; y < bottom; ++y) {
    DWORD* target = Row(bits, pitch, y);
    for (UINT x = frame.left; x < right; ++x) target[x] = gif.backgroundColor;
  }
}

// Shared by every image; set when the first animated texture is seen.
DWORD g_lastGifFrameTime = 0;
// A separate flag, because 0 is a valid reading of the millisecond clock and cannot mean "not
// started".
bool g_gifClockStarted = false;

}  // namespace

// On success the texture is left locked and the caller must unlock it after writing. The old
// deviceTexture pointer is overwritten without a release, which is why Upload calls Empty first.
bool cTexture::CreateUploadTexture(UINT w, UINT h, BYTE** bits, int* pitch) {
  IDirect3DDevice9* device = graphics ? graphics->device : nullptr;
  if (!device || w == 0 || h == 0) return false;
  if (SUCCEEDED(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &deviceTexture, nullptr)) &&
      deviceTexture) {
    format = D3DFMT_A8R8G8B8;
  } else if (SUCCEEDED(device->CreateTexture(w, h, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &deviceTexture,
                                             nullptr)) &&
             deviceTexture) {
    // The colour bytes sit in the same places as in the format with alpha, so the write functions
    // work unchanged; only the alpha byte loses its effect.
    format = D3DFMT_X8R8G8B8;
  } else {
    deviceTexture = nullptr;
    return false;
  }
  void* locked = nullptr;
  if (!Lock(0, &locked, pitch) || !locked) {
    // A texture that cannot be written is no use to anyone: the load fails.
    deviceTexture->Release();
    deviceTexture = nullptr;
    return false;
  }
  width = w;
  height = h;
  *bits = static_cast<BYTE*>(locked);
  return true;
}

// The common path of the loaders: read decodes the file into a new record, CreateUploadTexture
// makes and locks a texture of its size, write fills the pixels, and drop deletes the record. The
// previous image is emptied first, so a failed load does not bring it back.
template <typename Record, typename Read, typename Write>
bool cTexture::Upload(cGraphics* target, const char* requestedPath, Read read, void (*drop)(Record*), Write write) {
  const std::string source = requestedPath ? requestedPath : "";  // emptying may delete the caller's string
  const char* path = source.c_str();
  Empty();
  if (!requestedPath || !target) return false;
  graphics = target;
  Record* record = new Record{};
  BYTE* bits = nullptr;
  int pitch = 0;
  // The order matters: the record's width and height mean something only after read has succeeded.
  // Success also sets the texture's own width and height, which the write functions use as loop
  // bounds.
  if (!read(record, path) || !CreateUploadTexture(record->width, record->height, &bits, &pitch)) {
    drop(record);
    Empty();
    return false;
  }
  write(*record, bits, pitch);
  Unlock();
  // Decided at compile time, since gifImage cannot take a pointer to the other record types. A GIF
  // record now belongs to the texture and must not be dropped here.
  if constexpr (std::is_same_v<Record, sGifImage>) {
    gifImage = record;  // the later frames of an animation come from it
  } else {
    drop(record);
  }
  lastUseTime = timeGetTime();
  return true;
}

bool cTexture::LoadGif(cGraphics* target, const char* path) {
  // A file without frames counts as a failure, because the write step below dereferences a frame.
  auto read = [](sGifImage* gif, const char* file) { return ::LoadGif(file, gif) && !gif->frames.empty(); };
  auto write = [this](const sGifImage& gif, BYTE* bits, int pitch) {
    // The first frame may cover only part of the screen or have transparent pixels, so the
    // background goes down first.
    FillCanvas(bits, pitch, width, height, gif.backgroundColor);
    DrawGifFrame(gif, *gif.frames[gif.currentFrame < gif.frames.size() ? gif.currentFrame : 0], bits, pitch);
  };
  return Upload<sGifImage>(target, path, read, DeleteGifImage, write);
}

bool cTexture::LoadIco(cGraphics* target, const char* path) {
  auto read = [](sIcoImage* ico, const char* file) { return ::LoadIco(file, ico) && ico->data; };
  auto write = [this](const sIcoImage& ico, BYTE* bits, int pitch) {
    // These pixels are stored as red, green, blue, alpha and are reordered for the texture. They
    // bring their own alpha, so the mask is not applied.
    if (ico.isPng) {
      for (UINT y = 0; y < height; ++y) {
        const BYTE* source = ico.data + size_t(y) * width * 4;
        DWORD* row = Row(bits, pitch, y);
        for (UINT x = 0; x < width; ++x, source += 4) {
          row[x] = DWORD(source[3]) << 24 | DWORD(source[0]) << 16 | DWORD(source[1]) << 8 | source[2];
        }
      }
      return;
    }
    const UINT depth = ico.bitsPerPixel;
    // The colour table runs up to the colour rows; an index past it reads as black.
    const UINT tableEntries =
        ico.colorTable && ico.colorBits > ico.colorTable ? UINT((ico.colorBits - ico.colorTable) / 4) : 0;
    for (UINT y = 0; y < height; ++y) {
      const BYTE* source = ico.colorBits + size_t(y) * ico.colorRowBytes;
      DWORD* row = Row(bits, pitch, y);
      if (depth == 24 || depth == 32) {
        const UINT step = depth / 8;
        for (UINT x = 0; x < width; ++x) {
          const BYTE* p = source + size_t(x) * step;
          // Only 32-bit pixels have a fourth byte to use as alpha; 24-bit ones start opaque and
          // can be cut out by the mask below.
          const BYTE alpha = depth == 32 ? p[3] : 0xFF;
          row[x] = DWORD(alpha) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
        }
      } else if (IsPackedDepth(depth)) {
        for (UINT x = 0; x < width; ++x) {
          const UINT index = PackedIndex(source, x, depth);
          // Table entries are four bytes, blue first. A table of 64 bytes has 16 entries, so index
          // 15 is the last one looked up.
          const BYTE* entry = ico.colorTable + index * 4;
          row[x] = index < tableEntries ? Opaque(entry[2], entry[1], entry[0]) : 0xFF000000u;
        }
      }
    }
    if (!ico.andMask) return;
    for (UINT y = 0; y < height; ++y) {
      // The mask is read bottom row first, unlike the colour rows: at height 32, row 0 of the
      // texture uses mask row 31.
      const BYTE* mask = ico.andMask + size_t(height - 1 - y) * ico.maskRowBytes;
      DWORD* row = Row(bits, pitch, y);
      for (UINT x = 0; x < width; ++x) {
        // A set mask bit clears the alpha and keeps the colour. The leftmost pixel is the highest
        // bit: x = 10 is byte 1 shifted down by 5.
        if ((mask[x / 8] >> (7 - x % 8)) & 1) row[x] &= 0x00FFFFFFu;
      }
    }
  };
  return Upload<sIcoImage>(target, path, read, DeleteIcoImage, write);
}

bool cTexture::LoadPcx(cGraphics* target, const char* path) {
  auto read = [](sPcxImage* pcx, const char* file) { return ::LoadPcx(file, pcx) && pcx->pixels; };
  auto write = [this](const sPcxImage& pcx, BYTE* bits, int pitch) {
    const UINT depth = pcx.bitsPerPixel;
    const UINT lineBytes = pcx.scanLineBytes;
    // Rows are limited to what was decoded: 1000 bytes at 100 per line give at most ten. A line
    // size of 0 gives no rows and avoids the division.
    const UINT rows = lineBytes ? std::min<UINT>(height, pcx.byteSize / lineBytes) : 0;
    for (UINT y = 0; y < rows; ++y) {
      const BYTE* source = pcx.pixels + size_t(y) * lineBytes;
      DWORD* row = Row(bits, pitch, y);
      if (IsPackedDepth(depth)) {
        // Scan lines shorter than the width (a header's own bytes per line) leave the rest black.
        const UINT columns = std::min<UINT>(width, UINT(uint64_t(lineBytes) * 8 / depth));
        for (UINT x = 0; x < width; ++x) {
          // Columns past the end of the line get the index colorCount, which fails the range test
          // below and so comes out black. Ten bytes at 4 bits hold 20 columns.
          const UINT index = x < columns ? PackedIndex(source, x, depth) : pcx.colorCount;
          const BYTE* entry = pcx.palette ? pcx.palette + index * 3 : nullptr;
          row[x] = entry && index < pcx.colorCount ? Opaque(entry[0], entry[1], entry[2]) : 0xFF000000u;
        }
      } else if (depth == 24 || depth == 32) {
        const UINT step = depth / 8;
        // Only whole pixels count: a line of 100 bytes at 3 bytes each gives 33 columns, and the
        // rest are black.
        const UINT columns = std::min<UINT>(width, lineBytes / step);
        for (UINT x = 0; x < width; ++x) {
          const BYTE* p = source + size_t(x) * step;
          row[x] = x < columns ? Opaque(p[2], p[1], p[0]) : 0xFF000000u;
        }
      }
    }
  };
  return Upload<sPcxImage>(target, path, read, DeletePcxImage, write);
}

bool cTexture::LoadTiff(cGraphics* target, const char* path) {
  auto read = [](sTiffImage* tiff, const char* file) {
    tiff->entryCount = 0;
    tiff->entries = nullptr;
    InitTiff(tiff);
    tiff->littleEndian = true;
    tiff->result = false;
    return ::LoadTiff(file, tiff) && tiff->raster;
  };
  auto write = [this](const sTiffImage& tiff, BYTE* bits, int pitch) {
    // The raster is copied unchanged, so it must already hold the texture's pixel layout. Going
    // row by row skips the padding that the pitch may add.
    for (UINT y = 0; y < height; ++y) std::copy_n(tiff.raster + size_t(y) * width, width, Row(bits, pitch, y));
  };
  return Upload<sTiffImage>(target, path, read, DeleteTiffImage, write);
}

bool cTexture::LoadWbmp(cGraphics* target, const char* path) {
  auto read = [](sWbmpImage* wbmp, const char* file) { return ::LoadWbmp(wbmp, file) && wbmp->pixels; };
  auto write = [this](const sWbmpImage& wbmp, BYTE* bits, int pitch) {
    // Rows are padded to whole bytes, so a width of 10 takes 2. The width is not 0 here, as
    // CreateUploadTexture refuses that.
    const UINT rowBytes = (width + 7) / 8;
    const UINT rows = std::min<UINT>(height, wbmp.byteSize / rowBytes);
    // Without a palette, bit 0 is black and bit 1 white. A palette with a single entry replaces
    // only the first.
    DWORD colours[2] = {0xFF000000u, 0xFFFFFFFFu};
    for (UINT i = 0; i < 2 && wbmp.palette && i < wbmp.paletteCount; ++i) {
      const BYTE* entry = wbmp.palette + i * 4;
      colours[i] = Opaque(entry[2], entry[1], entry[0]);
    }
    for (UINT y = 0; y < rows; ++y) {
      const BYTE* source = wbmp.pixels + size_t(y) * rowBytes;
      DWORD* row = Row(bits, pitch, y);
      for (UINT x = 0; x < width; ++x) row[x] = colours[(source[x / 8] >> (7 - x % 8)) & 1];
    }
  };
  return Upload<sWbmpImage>(target, path, read, DeleteWbmpImage, write);
}

void DeleteGifImage(sGifImage* image) {
  if (!image) return;
  image->Clear();
  delete image;
}

void DeleteIcoImage(sIcoImage* image) {
  if (!image) return;
  delete[] image->data;
  *image = sIcoImage{};
  delete image;
}

void DeletePcxImage(sPcxImage* image) {
  if (!image) return;
  FreePcx(image);
  delete image;
}

void DeleteTiffImage(sTiffImage* image) {
  if (!image) return;
  FreeTiff(image);
  delete[] image->entries;
  image->entries = nullptr;
  delete image;
}

void DeleteWbmpImage(sWbmpImage* image) {
  if (!image) return;
  FreeWbmp(image);
  delete image;
}

// Steps the image in g_currentImage by at most one frame per call. Frames are drawn over one
// another on the texture, so they have to be taken in order.
void AdvanceGifAnimation() {
  cTexture* texture = g_currentImage;
  if (!texture || !texture->gifImage || !texture->deviceTexture) return;
  sGifImage& gif = *texture->gifImage;
  const UINT frames = static_cast<UINT>(gif.frames.size());
  if (frames <= 1) return;
  const DWORD now = timeGetTime();
  if (!g_gifClockStarted) {
    g_gifClockStarted = true;
    g_lastGifFrameTime = now;
  }
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms. A
  // delay of 50 means a step after 150 ms.
  if (now - g_lastGifFrameTime < gif.delay + 100) return;

  // A frame that cannot be drawn is not stepped past, so the canvas never misses one.
  void* locked = nullptr;
  int pitch = 0;
  if (!texture->Lock(0, &locked, &pitch)) return;
  if (!locked) {
    texture->Unlock();
    return;
  }
  const UINT previous = gif.currentFrame < frames ? gif.currentFrame : frames - 1;
  gif.currentFrame = previous + 1 >= frames ? 0 : previous + 1;
  BYTE* bits = static_cast<BYTE*>(locked);
  const UINT w = std::min(texture->width, gif.width);
  const UINT h = std::min(texture->height, gif.height);
  // The first frame of each round starts on a clean canvas, as does every frame of an 87a image;
  // other frames build on what is already there.
  if (gif.is87a || gif.currentFrame == 0) {
    FillCanvas(bits, pitch, w, h, gif.backgroundColor);
  } else if (gif.frames[previous]->disposal == 2) {
    // Restoring to the background concerns only the area the previous frame covered.
    ClearGifRect(gif, *gif.frames[previous], bits, pitch);
  }
  DrawGifFrame(gif, *gif.frames[gif.currentFrame], bits, pitch);
  texture->Unlock();
  // Counted from now rather than from when the step was due, so a late call does not set off a
  // burst of catching up.
  g_lastGifFrameTime = now;
}
