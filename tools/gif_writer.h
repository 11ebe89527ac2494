// A small GIF writer (LZW encoder, blocks, extensions) for test fixtures, fuzz seeds and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct GifLzwOptions {
  int minCodeSize = 8;
  int leadingClears = 1;     // clear codes before the first data code
  size_t clearAfter = 0;     // emit a clear code after this many pixels (0: only when the table is full)
  bool endCode = true;       // close the stream with the end code
};

// The LZW code stream of pixels (each below 1 << minCodeSize), packed least significant bit first.
// bitCount, when given, receives the stream's length in bits before padding.
inline std::vector<uint8_t> EncodeGifLzw(const uint8_t* pixels, size_t count, const GifLzwOptions& options,
                                         size_t* bitCount = nullptr) {
  const int clear = 1 << options.minCodeSize;
  const int end = clear + 1;
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int accBits = 0;
  int width = options.minCodeSize + 1;
  auto emit = [&](int code) {
    acc |= uint32_t(code) << accBits;
    accBits += width;
    while (accBits >= 8) {
      out.push_back(uint8_t(acc));
      acc >>= 8;
      accBits -= 8;
    }
  };

  // Dictionary as an open-addressed hash of (prefix, byte) -> code, emptied by bumping a generation.
  constexpr size_t kSlots = 1 << 14;
  std::vector<uint32_t> keys(kSlots), gens(kSlots, 0);
  std::vector<uint16_t> codes(kSlots);
  uint32_t generation = 1;
  int encoderNext = clear + 2;  // next entry the encoder adds
  int decoderNext = clear + 2;  // next entry the decoder adds, one code behind
  bool firstAfterClear = true;
  auto slotOf = [&](uint32_t key) {
    size_t s = (key * 2654435761u) & (kSlots - 1);
    while (gens[s] == generation && keys[s] != key) s = (s + 1) & (kSlots - 1);
    return s;
  };
  auto emitData = [&](int code) {
    emit(code);
    if (firstAfterClear) {
      firstAfterClear = false;
      return;
    }
    if (decoderNext < 4096) {
      ++decoderNext;
      if (decoderNext >= (1 << width) && width < 12) ++width;
    }
  };
  auto emitClear = [&]() {
    emit(clear);
    ++generation;
    encoderNext = clear + 2;
    decoderNext = clear + 2;
    width = options.minCodeSize + 1;
    firstAfterClear = true;
  };

  for (int i = 0; i < options.leadingClears; ++i) emitClear();
  if (count > 0) {
    int prefix = pixels[0];
    size_t sinceClear = 1;
    for (size_t i = 1; i < count; ++i) {
      const uint8_t c = pixels[i];
      if (options.clearAfter && sinceClear == options.clearAfter) {
        emitData(prefix);
        emitClear();
        prefix = c;
        sinceClear = 1;
        continue;
      }
      ++sinceClear;
      const uint32_t key = uint32_t(prefix) << 8 | c;
      const size_t slot = slotOf(key);
      if (gens[slot] == generation) {
        prefix = codes[slot];
        continue;
      }
      emitData(prefix);
      if (encoderNext < 4096) {
        gens[slot] = generation;
        keys[slot] = key;
        codes[slot] = uint16_t(encoderNext++);
      } else {
        emitClear();
      }
      prefix = c;
    }
    emitData(prefix);
  }
  if (options.endCode) emit(end);
  if (bitCount) *bitCount = out.size() * 8 + size_t(accBits);
  if (accBits > 0) out.push_back(uint8_t(acc));
  return out;
}

// Cuts data into sub-blocks of at most blockSize bytes and adds the zero-length terminator.
inline void AppendGifSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data, size_t blockSize = 255,
                               bool terminator = true) {
  for (size_t i = 0; i < data.size(); i += blockSize) {
    size_t n = data.size() - i < blockSize ? data.size() - i : blockSize;
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  if (terminator) out.push_back(0);
}

struct GifFrameLayout {
  int left = 0, top = 0, width = 1, height = 1;
  std::vector<uint8_t> pixels;        // width x height indices in display order
  std::vector<uint8_t> localPalette;  // R, G, B triples; 2, 4, ... 256 entries, or empty for none
  bool interlaced = false;
  bool control = false;  // precede the image with a graphic control extension
  int disposal = 0;
  int delayCs = 0;       // hundredths of a second
  int transparent = -1;  // transparent index, or -1 for none
  GifLzwOptions lzw;
  std::vector<uint8_t> rawData;  // when not empty, the image data before sub-blocking in place of LZW
  size_t blockSize = 255;
};

struct GifFileLayout {
  std::string version = "89a";
  int width = 1, height = 1;
  std::vector<uint8_t> globalPalette;  // R, G, B triples; empty for none
  int backgroundIndex = 0;
  std::vector<GifFrameLayout> frames;
  std::vector<uint8_t> beforeTrailer;  // raw bytes written after the last frame
  bool trailer = true;
};

inline int GifTableSizeBits(size_t paletteBytes) {
  int bits = 0;
  while ((size_t(2) << bits) * 3 < paletteBytes) ++bits;
  return bits;
}

inline void AppendGifWord(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

inline void AppendGifControl(std::vector<uint8_t>& out, int disposal, int delayCs, int transparent) {
  const uint8_t packed = uint8_t((disposal & 7) << 2 | (transparent >= 0 ? 1 : 0));
  out.insert(out.end(), {0x21, 0xF9, 4, packed});
  AppendGifWord(out, delayCs);
  out.push_back(uint8_t(transparent >= 0 ? transparent : 0));
  out.push_back(0);
}

inline std::vector<uint8_t> BuildGif(const GifFileLayout& layout) {
  const std::string signature = "GIF" + layout.version;
  std::vector<uint8_t> out(signature.begin(), signature.end());
  AppendGifWord(out, layout.width);
  AppendGifWord(out, layout.height);
  uint8_t flags = 0x70;
  std::vector<uint8_t> global = layout.globalPalette;
  if (!global.empty()) {
    const int bits = GifTableSizeBits(global.size());
    global.resize((size_t(2) << bits) * 3, 0);
    flags |= uint8_t(0x80 | bits);
  }
  out.push_back(flags);
  out.push_back(uint8_t(layout.backgroundIndex));
  out.push_back(0);
  out.insert(out.end(), global.begin(), global.end());

  for (const GifFrameLayout& f : layout.frames) {
    if (f.control) AppendGifControl(out, f.disposal, f.delayCs, f.transparent);
    out.push_back(',');
    AppendGifWord(out, f.left);
    AppendGifWord(out, f.top);
    AppendGifWord(out, f.width);
    AppendGifWord(out, f.height);
    std::vector<uint8_t> local = f.localPalette;
    uint8_t packed = f.interlaced ? 0x40 : 0;
    if (!local.empty()) {
      const int bits = GifTableSizeBits(local.size());
      local.resize((size_t(2) << bits) * 3, 0);
      packed |= uint8_t(0x80 | bits);
    }
    out.push_back(packed);
    out.insert(out.end(), local.begin(), local.end());
    out.push_back(uint8_t(f.lzw.minCodeSize));

    std::vector<uint8_t> stored = f.pixels;
    if (f.interlaced) {
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      stored.clear();
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < f.height; y += kStep[pass])
          stored.insert(stored.end(), f.pixels.begin() + long(y) * f.width,
                        f.pixels.begin() + long(y + 1) * f.width);
    }
    std::vector<uint8_t> data = f.rawData.empty() ? EncodeGifLzw(stored.data(), stored.size(), f.lzw) : f.rawData;
    AppendGifSubBlocks(out, data, f.blockSize);
  }
  out.insert(out.end(), layout.beforeTrailer.begin(), layout.beforeTrailer.end());
  if (layout.trailer) out.push_back(';');
  return out;
}

}  // namespace tools
