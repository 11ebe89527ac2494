// Icon and TIFF files for the texture tests.
#include "engine/tests/image_files.h"

namespace {

// Builds icon, cursor and TIFF files in memory byte by byte, with multi-byte numbers
// little-endian. For an icon, a bitmap is assembled first (header, palette, colour rows, mask
// rows) and then wrapped behind a 22-byte directory; for a TIFF, the offsets are worked out first
// and the sections must then be written in that same order. The icon's pixels and mask are indexed
// without a check, so each needs width times height values.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeIcon(uint16_t type, int width, int height, int bitsPerPixel,
                              const std::vector<uint32_t>& pixels, const std::vector<uint8_t>& mask,
                              const std::vector<uint32_t>& table) {
  // Rows are padded to whole 32-bit words: 2 pixels of 24 bits give (48 + 31) / 32 * 4 = 8 bytes.
  const size_t colourRow = (size_t(width) * bitsPerPixel + 31) / 32 * 4;
  const size_t maskRow = (size_t(width) + 31) / 32 * 4;
  std::vector<uint8_t> bitmap;
  Put32(bitmap, 40);
  Put32(bitmap, uint32_t(width));
  // The height field counts colour rows and mask rows together, so a 2-row icon stores 4.
  Put32(bitmap, uint32_t(height * 2));
  Put16(bitmap, 1);
  Put16(bitmap, uint32_t(bitsPerPixel));
  for (int i = 0; i < 6; ++i) Put32(bitmap, 0);
  if (bitsPerPixel <= 8) {
    // A short table is filled up with zeros, because the rows must start after 2^bits entries.
    for (size_t i = 0; i < (size_t(1) << bitsPerPixel); ++i) Put32(bitmap, i < table.size() ? table[i] : 0);
  }
  for (int y = height - 1; y >= 0; --y) {  // bottom-up
    std::vector<uint8_t> row(colourRow, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * width + x];
      if (bitsPerPixel >= 24) {
        const size_t at = size_t(x) * (bitsPerPixel / 8);
        row[at] = uint8_t(p);
        row[at + 1] = uint8_t(p >> 8);
        row[at + 2] = uint8_t(p >> 16);
        if (bitsPerPixel == 32) row[at + 3] = uint8_t(p >> 24);
      } else {
        const size_t bit = size_t(x) * bitsPerPixel;
        // The leftmost pixel takes the highest bits: at 1 bit, x = 10 lands in byte 1 with a shift
        // of 8 - 1 - 2 = 5.
        row[bit / 8] |= uint8_t(p << (8 - bitsPerPixel - bit % 8));
      }
    }
    bitmap.insert(bitmap.end(), row.begin(), row.end());
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < width; ++x) {
      if (mask[size_t(y) * width + x]) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }
    bitmap.insert(bitmap.end(), row.begin(), row.end());
  }
  return MakeIconOf(type, uint8_t(width), uint8_t(height), uint16_t(bitsPerPixel), bitmap);
}

std::vector<uint8_t> MakeIconOf(uint16_t type, uint8_t width, uint8_t height, uint16_t bitsPerPixel,
                                const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, type);
  Put16(out, 1);
  out.push_back(width);
  out.push_back(height);
  out.push_back(0);
  out.push_back(0);
  // In a cursor entry these two fields are the hotspot instead of planes and bit depth.
  Put16(out, type == 2 ? 0 : 1);
  Put16(out, type == 2 ? 0 : bitsPerPixel);
  Put32(out, uint32_t(data.size()));
  // The data starts after the 6-byte file header and one 16-byte entry.
  Put32(out, 22);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> MakeTiff(int width, int height, const std::vector<uint32_t>& pixels) {
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const uint32_t entries = 10;
  // 8 + 2 + 120 + 4 = 134; the three bit depths take 6 bytes there, so the pixels start at 140.
  const uint32_t bitsAt = 8 + 2 + entries * 12 + 4;
  const uint32_t dataAt = bitsAt + 6;
  const uint32_t dataBytes = uint32_t(width * height * 3);
  const Entry table[entries] = {{256, 3, 1, uint32_t(width)}, {257, 3, 1, uint32_t(height)}, {258, 3, 3, bitsAt},
                                {259, 3, 1, 1},               {262, 3, 1, 2},                {273, 4, 1, dataAt},
                                {277, 3, 1, 3},               {278, 3, 1, uint32_t(height)}, {279, 4, 1, dataBytes},
                                {284, 3, 1, 1}};
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  Put32(out, 8);
  Put16(out, entries);
  for (const Entry& e : table) {
    Put16(out, e.tag);
    Put16(out, e.type);
    Put32(out, e.count);
    // A single 16-bit value sits in the first half of the value field; three of them do not fit,
    // so that entry holds an offset.
    if (e.type == 3 && e.count == 1) {
      Put16(out, e.value);
      Put16(out, 0);
    } else {
      Put32(out, e.value);
    }
  }
  Put32(out, 0);
  for (int i = 0; i < 3; ++i) Put16(out, 8);
  for (uint32_t p : pixels) {
    out.push_back(uint8_t(p >> 16));
    out.push_back(uint8_t(p >> 8));
    out.push_back(uint8_t(p));
  }
  return out;
}
