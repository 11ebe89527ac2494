// GIF 87a/89a reader: screen descriptor, colour tables, graphic control extensions and LZW image data.
#include "codecs/gif.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The consumer's texture is the logical screen at four bytes a pixel.
constexpr uint64_t kGifScreenLimit = 0x10000000;
// Frames are only bounded by the screen one by one; a few bytes of file can declare hundreds of screen-sized
// frames, so their pixels together are capped too.
constexpr uint64_t kGifFramesLimit = 0x40000000;

constexpr int kLzwMaxCodes = 4096;
constexpr int kLzwStackSize = 8192;
// End of the image's data, as opposed to -1 for damaged or missing data.
constexpr int kGifEndOfData = -2;

// Process-wide decoder state: one GIF is decoded at a time.
struct sGifDecoder {
  int initialCodeSize;
  int codeSize;
  int clearCode;
  int endCode;
  int nextFree;
  int codeLimit;
  int firstCode;
  int previousCode;
  bool fresh;
  UINT prefix[kLzwMaxCodes];
  BYTE suffix[kLzwMaxCodes];
  // A chain walk fills at most kLzwStackSize entries; one more goes in before it and one after.
  BYTE stack[kLzwStackSize + 2];
  int stackTop;

  // The unread bytes of the last sub-block (at most two), the next sub-block, and slack so a code is
  // gathered from three whole bytes.
  BYTE buffer[260 + 4];
  int currentBit;
  int lastBit;
  int lastCount;
  bool done;
  bool endOfFile;  // the file ended inside the image's data
};

sGifDecoder g_gifDecoder;

// Reads one length byte and up to limit bytes of the sub-block; the rest of a longer one is skipped.
// Returns the length byte, or -1 at the end of the file or on a short read.
int ReadGifSubBlock(int limit, BYTE* buffer, FILE* file) {
  int length = std::getc(file);
  if (length == EOF) return -1;
  if (length > 0) {
    size_t wanted = size_t(length < limit ? length : limit);
    if (std::fread(buffer, 1, wanted, file) != wanted) return -1;
    for (int i = limit; i < length; ++i)
      if (std::getc(file) == EOF) break;
  }
  return length;
}

// Skips sub-blocks up to and including the zero-length terminator; false when the file ends first.
bool SkipGifSubBlocks(FILE* file) {
  BYTE block[256];
  for (;;) {
    int length = std::getc(file);
    if (length == EOF) return false;
    if (length == 0) return true;
    if (std::fread(block, 1, size_t(length), file) != size_t(length)) return false;
  }
}

bool ReadGifExtension(sGifImage* image, FILE* file, int label) {
  if (label == 0xF9) {
    BYTE block[256] = {};
    if (ReadGifSubBlock(256, block, file) <= 0) return false;
    image->disposal = BYTE((block[0] >> 2) & 7);
    image->delay = (UINT(block[1]) + 256u * block[2]) * 10u;
    if (block[0] & 1) {
      image->hasTransparency = true;
      image->transparentIndex = block[3];
    }
  }
  SkipGifSubBlocks(file);
  return true;
}

// Moves the unread bytes to the front and appends the next sub-block; at the terminator sets the done flag.
void FillGifBits(FILE* file) {
  sGifDecoder& d = g_gifDecoder;
  const int keepFrom = d.currentBit >> 3;
  const int keep = d.lastCount > keepFrom ? d.lastCount - keepFrom : 0;
  std::memmove(d.buffer, d.buffer + keepFrom, size_t(keep));
  int length = ReadGifSubBlock(255, d.buffer + keep, file);
  if (length < 0) d.endOfFile = true;
  if (length <= 0) {
    d.done = true;
    length = 0;
  }
  d.currentBit -= keepFrom * 8;
  d.lastCount = keep + length;
  d.lastBit = d.lastCount * 8;
}

// The next n-bit code, least significant bit first, or -1 when the data has run out. A code may span
// sub-blocks of any length, down to one byte.
inline int ReadGifCode(int n, FILE* file) {
  sGifDecoder& d = g_gifDecoder;
  while (d.currentBit + n > d.lastBit) {
    if (d.done) return -1;
    FillGifBits(file);
  }
  const int bit = d.currentBit;
  const BYTE* p = d.buffer + (bit >> 3);
  const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  d.currentBit = bit + n;
  return int((bits >> (bit & 7)) & ((1u << n) - 1));
}

void ResetGifTable() {
  sGifDecoder& d = g_gifDecoder;
  for (int i = 0; i < d.clearCode; ++i) {
    d.prefix[i] = 0;
    d.suffix[i] = BYTE(i);
  }
  std::memset(d.prefix + d.clearCode, 0, sizeof(d.prefix[0]) * size_t(kLzwMaxCodes - d.clearCode));
  std::memset(d.suffix + d.clearCode, 0, size_t(kLzwMaxCodes - d.clearCode));
  d.codeSize = d.initialCodeSize + 1;
  d.codeLimit = 2 * d.clearCode;
  d.nextFree = d.clearCode + 2;
  d.stackTop = 0;
}

// The first code after a clear: further clear codes are passed over, and an end code there ends the data.
int ReadGifCodeAfterClear(FILE* file) {
  sGifDecoder& d = g_gifDecoder;
  int code;
  do {
    code = ReadGifCode(d.codeSize, file);
  } while (code == d.clearCode);
  if (code < 0) return code;
  if (code == d.endCode) return kGifEndOfData;
  d.firstCode = d.previousCode = code;
  return code;
}

// In start mode prepares the decoder and returns 0; otherwise returns the next pixel value, or a negative
// value at the end of the data or on damaged data.
int DecodeGifLzw(sGifImage*, FILE* file, int codeSize, bool start) {
  sGifDecoder& d = g_gifDecoder;
  if (start) {
    d.initialCodeSize = codeSize < 8 ? codeSize : 8;
    d.clearCode = 1 << d.initialCodeSize;
    d.endCode = d.clearCode + 1;
    ResetGifTable();
    d.currentBit = 0;
    d.lastBit = 0;
    d.lastCount = 0;
    d.done = false;
    d.endOfFile = false;
    std::memset(d.buffer, 0, sizeof(d.buffer));
    d.fresh = true;
    return 0;
  }
  if (d.fresh) {
    d.fresh = false;
    return ReadGifCodeAfterClear(file);
  }
  if (d.stackTop > 0) return d.stack[--d.stackTop];

  int code = ReadGifCode(d.codeSize, file);
  if (code < 0) return code;
  if (code == d.clearCode) {
    ResetGifTable();
    return ReadGifCodeAfterClear(file);
  }
  if (code == d.endCode) return kGifEndOfData;

  // Locals throughout: the byte stores would otherwise make every field be read again.
  const int incoming = code;
  const UINT* prefix = d.prefix;
  const BYTE* suffix = d.suffix;
  BYTE* stack = d.stack;
  const int clear = d.clearCode;
  int top = d.stackTop;
  if (code >= d.nextFree) {
    stack[top++] = BYTE(d.firstCode);
    code = d.previousCode;
  }
  while (code >= clear) {
    if (top >= kLzwStackSize) return -1;
    stack[top++] = suffix[code];
    if (int(prefix[code]) == code) return -1;
    code = int(prefix[code]);
  }
  const int first = suffix[code];
  stack[top++] = BYTE(first);
  d.firstCode = first;
  const int next = d.nextFree;
  if (next < kLzwMaxCodes) {
    d.prefix[next] = UINT(d.previousCode);
    d.suffix[next] = BYTE(first);
    d.nextFree = next + 1;
    if (next + 1 >= d.codeLimit && d.codeLimit < kLzwMaxCodes) {
      d.codeLimit *= 2;
      ++d.codeSize;
    }
  }
  d.previousCode = incoming;
  d.stackTop = top - 1;
  return stack[top - 1];
}

// Decodes the image data into the newest frame. False when the end of the file comes before the frame's
// pixels are all there (the code-size byte included); data that ends early in any other way leaves the
// rest of the frame as it was.
bool DecodeGifFrame(sGifImage* image, FILE* file, bool interlaced) {
  int codeSize = std::getc(file);
  if (codeSize == EOF) return false;
  DecodeGifLzw(image, file, codeSize, true);

  sGifFrame* frame = image->frames.back();
  const UINT width = frame->width;
  const UINT height = frame->height;
  bool full = width == 0 || height == 0;
  if (!full) {
    static const UINT kPassStart[4] = {0, 4, 2, 1};
    static const UINT kPassStep[4] = {8, 8, 4, 2};
    sGifDecoder& d = g_gifDecoder;
    UINT x = 0;
    UINT y = 0;
    int pass = 0;
    BYTE* row = frame->pixels;
    for (;;) {
      int value = DecodeGifLzw(image, file, 0, false);
      if (value < 0) break;
      row[x++] = BYTE(value);
      // The rest of the current string is already on the stack: take it without a call per pixel.
      int top = d.stackTop;
      const BYTE* stack = d.stack;
      while (x < width && top > 0) row[x++] = stack[--top];
      d.stackTop = top;
      if (x < width) continue;
      x = 0;
      if (!interlaced) {
        full = ++y >= height;
      } else {
        y += kPassStep[pass];
        while (y >= height && pass < 4) {
          if (++pass < 4) y = kPassStart[pass];
        }
        full = pass >= 4;
      }
      if (full) break;
      row = frame->pixels + size_t(y) * width;
    }
  }
  // Whatever stopped the decoding, the image's remaining sub-blocks are data, not blocks; the terminator
  // may already be behind the bit reader.
  bool cut = g_gifDecoder.endOfFile;
  if (!g_gifDecoder.done) cut = !SkipGifSubBlocks(file);
  ++image->currentFrame;
  return full || !cut;
}

void DeleteGifFrame(sGifFrame* frame) {
  delete[] frame->palette;
  std::free(frame->pixels);
  delete frame;
}

struct sGifFrameDeleter {
  void operator()(sGifFrame* frame) const { DeleteGifFrame(frame); }
};

struct sFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

void sGifImage::Clear() {
  for (sGifFrame* frame : frames) DeleteGifFrame(frame);
  frames.clear();
  width = height = frameCount = currentFrame = delay = 0;
  backgroundColor = 0xFFFFFFFF;
  transparentIndex = disposal = 0;
  is87a = hasTransparency = hasGlobalTable = loaded = false;
}

const sGifFrame* sGifImage::CurrentFrame() const {
  if (!loaded || currentFrame >= frames.size()) return nullptr;
  return frames[currentFrame];
}

BYTE* sGifImage::GetFramePixels() const {
  const sGifFrame* frame = CurrentFrame();
  return frame ? frame->pixels : nullptr;
}

BYTE sGifImage::GetTransparentIndex() const {
  const sGifFrame* frame = CurrentFrame();
  return frame ? frame->transparentIndex : 0;
}

DWORD sGifImage::GetPaletteColor(BYTE index) const {
  const sGifFrame* frame = CurrentFrame();
  if (!frame || index >= frame->paletteCount) return 0;
  const BYTE* rgb = frame->palette + index * 3;
  return 0xFF000000u | DWORD(rgb[0]) << 16 | DWORD(rgb[1]) << 8 | rgb[2];
}

void sGifImage::GetFramePosition(UINT& left, UINT& top) const {
  const sGifFrame* frame = CurrentFrame();
  left = frame ? frame->left : 0;
  top = frame ? frame->top : 0;
}

void sGifImage::GetFrameSize(UINT& width, UINT& height) const {
  const sGifFrame* frame = CurrentFrame();
  width = frame ? frame->width : 0;
  height = frame ? frame->height : 0;
}

bool sGifImage::HasTransparency() const {
  const sGifFrame* frame = CurrentFrame();
  return frame && frame->hasTransparency;
}

bool LoadGif(const char* path, sGifImage* image) {
  if (!image) return false;
  image->Clear();
  if (!path || !*path) return false;
  std::unique_ptr<FILE, sFileCloser> file(PlatformOpenFile(path, "rb"));
  if (!file) return false;
  FILE* f = file.get();

  BYTE header[13];
  if (std::fread(header, 1, 6, f) != 6 || std::memcmp(header, "GIF", 3) != 0) return false;
  if (std::memcmp(header + 3, "87a", 3) == 0)
    image->is87a = true;
  else if (std::memcmp(header + 3, "89a", 3) != 0)
    return false;

  if (std::fread(header + 6, 1, 7, f) != 7) return false;
  image->width = UINT(header[6] | header[7] << 8);
  image->height = UINT(header[8] | header[9] << 8);
  const BYTE flags = header[10];
  const BYTE backgroundIndex = header[11];
  if (uint64_t(image->width) * image->height * 4 > kGifScreenLimit) return false;

  // Entries past a short global table stay black.
  BYTE globalTable[768] = {};
  if (flags & 0x80) {
    size_t bytes = size_t(1) << ((flags & 7) + 1);
    bytes *= 3;
    if (std::fread(globalTable, 1, bytes, f) != bytes) return false;
    const BYTE* rgb = globalTable + backgroundIndex * 3;
    image->backgroundColor = 0xFF000000u | DWORD(rgb[0]) << 16 | DWORD(rgb[1]) << 8 | rgb[2];
    image->hasGlobalTable = true;
  } else {
    for (int i = 0; i < 256; ++i) globalTable[i * 3] = globalTable[i * 3 + 1] = globalTable[i * 3 + 2] = BYTE(i);
  }

  // At the trailer, and at the end of a file that its writer left without one once a frame is whole. A file
  // without an image has nothing to show, and the frame accessors need a frame.
  auto finish = [image]() {
    if (image->frameCount == 0) return false;
    image->currentFrame = 0;
    image->loaded = true;
    return true;
  };
  uint64_t framePixels = 0;
  for (;;) {
    int c = std::getc(f);
    if (c == EOF || c == ';') return finish();
    if (c == '!') {
      int label = std::getc(f);
      if (label == EOF) return finish();
      ReadGifExtension(image, f, label);
      continue;
    }
    if (c != ',') continue;

    BYTE desc[9];
    if (std::fread(desc, 1, 9, f) != 9) return finish();
    std::unique_ptr<sGifFrame, sGifFrameDeleter> frame(new (std::nothrow) sGifFrame);
    if (!frame) return false;
    frame->transparentIndex = image->transparentIndex;
    frame->disposal = image->disposal;
    frame->hasTransparency = image->hasTransparency;
    frame->left = WORD(desc[0] | desc[1] << 8);
    frame->top = WORD(desc[2] | desc[3] << 8);
    frame->width = WORD(desc[4] | desc[5] << 8);
    frame->height = WORD(desc[6] | desc[7] << 8);
    const BYTE frameFlags = desc[8];
    if (UINT(frame->left) + frame->width > image->width || UINT(frame->top) + frame->height > image->height)
      return false;

    const size_t pixelBytes = size_t(frame->width) * frame->height;
    framePixels += pixelBytes;
    if (framePixels > kGifFramesLimit) return false;
    // Zeroed pages that the data never reaches are not touched.
    frame->pixels = static_cast<BYTE*>(std::calloc(pixelBytes ? pixelBytes : 1, 1));
    if (!frame->pixels) return false;

    if (frameFlags & 0x80) {
      const int entries = 1 << ((frameFlags & 7) + 1);
      frame->palette = new (std::nothrow) BYTE[size_t(entries) * 3];
      if (!frame->palette) return false;
      if (std::fread(frame->palette, 1, size_t(entries) * 3, f) != size_t(entries) * 3) return finish();
      frame->paletteCount = WORD(entries);
    } else {
      frame->palette = new (std::nothrow) BYTE[768];
      if (!frame->palette) return false;
      std::memcpy(frame->palette, globalTable, 768);
      frame->paletteCount = 256;
    }

    sGifFrame* appended = frame.get();
    image->frames.push_back(appended);
    frame.release();
    if (image->frameCount == 0 && image->hasTransparency && appended->transparentIndex < appended->paletteCount) {
      const BYTE* rgb = appended->palette + appended->transparentIndex * 3;
      image->backgroundColor = 0xFF000000u | DWORD(rgb[0]) << 16 | DWORD(rgb[1]) << 8 | rgb[2];
    }
    if (!DecodeGifFrame(image, f, (frameFlags & 0x40) != 0)) {
      // A frame that the end of the file cuts off is not shown; the whole ones before it are.
      DeleteGifFrame(appended);
      image->frames.pop_back();
      --image->currentFrame;
      return finish();
    }
    ++image->frameCount;
    image->disposal = 0;
    image->hasTransparency = false;
  }
}
