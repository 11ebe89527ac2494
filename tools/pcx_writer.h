// A small PCX writer (header, run-length encoding, trailing palette) for test fixtures, fuzz seeds and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// Runs of up to 63 equal bytes; a single byte with both top bits set goes out as a run of one.
inline std::vector<uint8_t> EncodePcxRle(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < data.size();) {
    size_t n = 1;
    while (i + n < data.size() && n < 63 && data[i + n] == data[i]) ++n;
    if (n > 1 || (data[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | n));
    out.push_back(data[i]);
    i += n;
  }
  return out;
}

struct PcxLayout {
  int manufacturer = 10;
  int version = 5;
  int encoding = 1;
  int bitsPerPlane = 8;
  int planes = 1;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int bytesPerLine = 2;
  int paletteInfo = 1;
  std::vector<uint8_t> colourMap;   // up to 48 bytes of the header's 16-entry map
  std::vector<uint8_t> scanLines;   // decoded bytes: height x planes x bytesPerLine
  std::vector<uint8_t> body;        // when not empty, written in place of the encoded scan lines
  std::vector<uint8_t> trailing;    // when not empty, written after a signal byte at the end
  int signal = 12;
};

inline std::vector<uint8_t> BuildPcx(const PcxLayout& s) {
  std::vector<uint8_t> out(128, 0);
  auto word = [&](size_t at, int v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  out[0] = uint8_t(s.manufacturer);
  out[1] = uint8_t(s.version);
  out[2] = uint8_t(s.encoding);
  out[3] = uint8_t(s.bitsPerPlane);
  word(4, s.xmin);
  word(6, s.ymin);
  word(8, s.xmax);
  word(10, s.ymax);
  for (size_t i = 0; i < s.colourMap.size() && i < 48; ++i) out[16 + i] = s.colourMap[i];
  out[65] = uint8_t(s.planes);
  word(66, s.bytesPerLine);
  word(68, s.paletteInfo);
  const std::vector<uint8_t> body = s.body.empty() ? EncodePcxRle(s.scanLines) : s.body;
  out.insert(out.end(), body.begin(), body.end());
  if (!s.trailing.empty()) {
    out.push_back(uint8_t(s.signal));
    out.insert(out.end(), s.trailing.begin(), s.trailing.end());
  }
  return out;
}

}  // namespace tools
