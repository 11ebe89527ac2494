// Test support: icon and cursor files with bitmap entries of known contents and PNG entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ico_fixture {

struct sDibLayout {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t colorsUsed = 0;  // 0: the full table of 1, 4 and 8-bit bitmaps
};

// A bitmap entry: a 40-byte header (height doubled, one plane), the colour table, the colour rows and the
// AND-mask rows, both stored bottom-up. Row bytes come from ColorByte, MaskByte and TableByte.
std::vector<uint8_t> MakeDib(const sDibLayout& layout);

// Byte i of colour row y counted from the top of the image.
uint8_t ColorByte(int y, int i);
// Byte i of mask row r in the file's (bottom-up) order.
uint8_t MaskByte(int r, int i);
// Byte i of the colour table.
uint8_t TableByte(int i);

struct sEntryLayout {
  uint8_t width = 0;  // 0 with height 0: a PNG entry
  uint8_t height = 0;
  uint16_t bitCount = 0;
  std::vector<uint8_t> data;
};

// The file: header, directory and every entry's data in order. count < 0 writes the number of entries.
std::vector<uint8_t> MakeIcon(uint16_t type, const std::vector<sEntryLayout>& entries, int count = -1);

// Little-endian stores for tests that damage a file.
void Put16(std::vector<uint8_t>* bytes, size_t offset, uint16_t value);
void Put32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value);
// Where directory entry index starts in a file made by MakeIcon.
inline size_t EntryAt(int index) { return 6 + 16 * size_t(index); }

}  // namespace ico_fixture
