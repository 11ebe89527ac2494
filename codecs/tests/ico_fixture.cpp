// Test support: icon and cursor files built byte by byte.
#include "codecs/tests/ico_fixture.h"

namespace ico_fixture {

// Turns layouts into the bytes of bitmap entries and packs entries behind an icon directory. Row
// and table bytes are functions of their position, so a test can recompute the value expected at a
// place instead of keeping a copy. MakeDib builds one entry's data, MakeIcon lays the entries out,
// and Put16 and Put32 overwrite bytes that must already exist.
uint8_t ColorByte(int y, int i) { return uint8_t(y * 29 + i * 7 + 3); }
uint8_t MaskByte(int r, int i) { return uint8_t(0xA0 + r * 5 + i); }
uint8_t TableByte(int i) { return uint8_t(i * 3 + 1); }

void Put16(std::vector<uint8_t>* bytes, size_t offset, uint16_t value) {
  (*bytes)[offset] = uint8_t(value);
  (*bytes)[offset + 1] = uint8_t(value >> 8);
}

void Put32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value) {
  Put16(bytes, offset, uint16_t(value));
  Put16(bytes, offset + 2, uint16_t(value >> 16));
}

std::vector<uint8_t> MakeDib(const sDibLayout& layout) {
  const uint32_t tableEntries =
      layout.colorsUsed ? layout.colorsUsed : (layout.bitCount <= 8 ? 1u << layout.bitCount : 0u);
  // Rows are padded to whole 32-bit words: 33 pixels of 1 bit give (33 + 31) >> 5 = 2 words, 8
  // bytes.
  const int rowBytes = ((layout.width * layout.bitCount + 31) >> 5) * 4;
  const int maskRowBytes = ((layout.width + 31) >> 5) * 4;
  std::vector<uint8_t> out(40);
  Put32(&out, 0, 40);
  Put32(&out, 4, uint32_t(layout.width));
  Put32(&out, 8, uint32_t(layout.height * 2));
  Put16(&out, 12, 1);
  Put16(&out, 14, layout.bitCount);
  Put32(&out, 32, layout.colorsUsed);
  for (uint32_t i = 0; i < tableEntries * 4; ++i) out.push_back(TableByte(int(i)));
  for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
    // The bottom row comes first: with a height of 5, file row 0 gets the pattern of image row 4.
    for (int i = 0; i < rowBytes; ++i) out.push_back(ColorByte(layout.height - 1 - fileRow, i));
  }
  for (int r = 0; r < layout.height; ++r) {
    for (int i = 0; i < maskRowBytes; ++i) out.push_back(MaskByte(r, i));
  }
  return out;
}

std::vector<uint8_t> MakeIcon(uint16_t type, const std::vector<sEntryLayout>& entries, int count) {
  std::vector<uint8_t> out(6 + 16 * entries.size());
  Put16(&out, 2, type);
  Put16(&out, 4, uint16_t(count < 0 ? int(entries.size()) : count));
  for (size_t i = 0; i < entries.size(); ++i) {
    const sEntryLayout& e = entries[i];
    const size_t at = EntryAt(int(i));
    out[at] = e.width;
    out[at + 1] = e.height;
    Put16(&out, at + 4, 1);
    Put16(&out, at + 6, e.bitCount);
    Put32(&out, at + 8, uint32_t(e.data.size()));
    // Taken before the insert, so it is where this entry's data will start: 6 + 32 = 38 for the
    // first of two.
    Put32(&out, at + 12, uint32_t(out.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

}  // namespace ico_fixture
