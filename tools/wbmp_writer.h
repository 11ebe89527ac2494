// A small WBMP writer (multi-byte integers and packed rows) for test fixtures, fuzz seeds and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

inline void AppendWbmpInt(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n > 1) out.push_back(uint8_t(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

// bits: height rows of width values, 0 black and 1 white; rows are packed most significant bit first.
inline std::vector<uint8_t> BuildWbmp(uint32_t width, uint32_t height, const std::vector<uint8_t>& bits,
                                      uint32_t type = 0) {
  std::vector<uint8_t> out;
  AppendWbmpInt(out, type);
  AppendWbmpInt(out, 0);
  AppendWbmpInt(out, width);
  AppendWbmpInt(out, height);
  const uint32_t rowBytes = (width + 7) / 8;
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (uint32_t x = 0; x < width; ++x)
      if (bits[size_t(y) * width + x]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace tools
