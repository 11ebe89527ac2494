// Icon and cursor reader: the choice among entries, bitmap entries turned top-down with their mask and
// colour table in place, PNG entries, and damaged files refused without leaks.
#include "codecs/ico.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/tests/ico_fixture.h"
#include "codecs/tests/png_fixture.h"

namespace {

using namespace ico_fixture;
using Bytes = std::vector<uint8_t>;

// Runs LoadIco on files put together in memory. Bitmap and Png make directory entries, MakeIcon
// joins them into a file, and LoadFromBytes writes that to a temporary path, loads it and removes
// it. Expected pixels come from the fixture's byte formulas or from loading a second, equivalent
// file. A successful load leaves a buffer in image.data that the test releases with delete[],
// unless it loads into the same record again.
bool LoadFromBytes(const Bytes& bytes, sIcoImage* image) {
  const std::string path = png_fixture::TempPath("load.ico");
  png_fixture::WriteBytes(path, bytes);
  bool ok = LoadIco(path.c_str(), image);
  std::remove(path.c_str());
  return ok;
}

// The directory fields and the DIB header are filled from the same numbers, so they agree until a
// test changes one of them.
sEntryLayout Bitmap(uint8_t width, uint8_t height, uint16_t bitCount, uint32_t colorsUsed = 0) {
  return {width, height, bitCount, MakeDib({width, height, bitCount, colorsUsed})};
}

// An RGBA PNG whose pixel (x, y) is (x, y, x ^ y, 255 - x).
Bytes PngStream(uint32_t width, uint32_t height) {
  // Coordinates are cut to a byte, so no two pixels are equal up to 256 x 256, the largest size
  // encoded here.
  png_fixture::sPngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (uint32_t y = 0; y < height; ++y) {
    Bytes row;
    for (uint32_t x = 0; x < width; ++x) {
      row.insert(row.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - x)});
    }
    layout.rows.push_back(row);
  }
  return png_fixture::EncodePng(layout);
}

// The directory says 0 x 0, so the real size stands only in the PNG stream.
sEntryLayout Png(uint32_t width, uint32_t height) { return {0, 0, 32, PngStream(width, height)}; }

// The entry with everything behind its header 0: read as directory entries, those bytes are all passed over.
sEntryLayout Blank(sEntryLayout entry) {
  // The 40 header bytes must stay, since the entry is still loaded as a bitmap. With a directory
  // of one entry they are also what a second entry would be read from: for 8 x 8 x 32 that gives a
  // width byte of 40 but a bit count field of 0, which does not outrank 32.
  std::fill(entry.data.begin() + 40, entry.data.end(), 0);
  return entry;
}

TEST(LoadIco, ChoosesOneEntry) {
  const sEntryLayout png256 = Png(256, 256);
  struct {
    const char* name;
    uint16_t type;
    std::vector<sEntryLayout> entries;
    int count;
    UINT width, height, bits;
    bool isPng;
  } cases[] = {
      {"deepest, then widest", 1, {Bitmap(16, 16, 4), Bitmap(32, 32, 32), Bitmap(48, 48, 32)}, -1, 48, 48, 32, false},
      {"equal bits and width keep the first", 1, {Bitmap(32, 32, 32), Bitmap(32, 24, 32)}, -1, 32, 32, 32, false},
      {"bits before width", 1, {Bitmap(32, 32, 32), Bitmap(64, 64, 8)}, -1, 32, 32, 32, false},
      {"a first 256 x 256 PNG gives way", 1, {png256, Bitmap(32, 32, 8)}, -1, 32, 32, 8, false},
      {"a lone 256 x 256 PNG", 1, {png256}, -1, 256, 256, 32, true},
      {"a later 256 x 256 entry is passed over", 1, {Bitmap(16, 16, 8), png256}, -1, 16, 16, 8, false},
      {"a cursor takes its first entry", 2, {Bitmap(16, 16, 1), Bitmap(32, 32, 32)}, -1, 16, 16, 1, false},
      {"a count of 0 still reads the first entry", 1, {Bitmap(8, 8, 4), Bitmap(32, 32, 32)}, 0, 8, 8, 4, false},
      {"a count past the end of the file keeps the entries read", 1, {Blank(Bitmap(8, 8, 32))}, 0xFFFF, 8, 8, 32,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sIcoImage image{};
    ASSERT_TRUE(LoadFromBytes(MakeIcon(c.type, c.entries, c.count), &image));
    EXPECT_TRUE(image.loaded);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.bitsPerPixel, c.bits);
    EXPECT_EQ(image.isPng, c.isPng);
    // The record is new in each round, so no later load would free this buffer.
    delete[] image.data;
  }
}

TEST(LoadIco, BitmapEntriesComeOutTopDown) {
  struct {
    uint8_t width, height;
    uint16_t bits;
    uint32_t colorsUsed;
    // Literals, independent of the arithmetic in MakeDib. 33 pixels of 1 bit fill 5 bytes, padded
    // to 8; 3 pixels of 24 bits fill 9, padded to 12. A table entry takes 4 bytes, so 16 colours
    // used give 64 where the full 8-bit table gives 1024.
    UINT colorRowBytes, maskRowBytes, tableBytes;
  } cases[] = {
      {16, 16, 1, 0, 4, 4, 8},    {33, 3, 1, 0, 8, 8, 8},     {5, 3, 4, 0, 4, 4, 64},
      {7, 5, 8, 0, 8, 4, 1024},   {7, 4, 8, 16, 8, 4, 64},    {3, 5, 24, 0, 12, 4, 0},
      {4, 4, 32, 0, 16, 4, 0},    {1, 1, 32, 0, 4, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.width) << "x" << int(c.height) << "x" << c.bits);
    const sEntryLayout entry = Bitmap(c.width, c.height, c.bits, c.colorsUsed);
    sIcoImage image{};
    ASSERT_TRUE(LoadFromBytes(MakeIcon(1, {entry}), &image));
    EXPECT_FALSE(image.isPng);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.bitsPerPixel, c.bits);
    EXPECT_EQ(image.colorRowBytes, c.colorRowBytes);
    EXPECT_EQ(image.maskRowBytes, c.maskRowBytes);
    // Has to stop the test on a mismatch, because the loops below index the buffer by the expected
    // sizes.
    ASSERT_EQ(image.dataSize, entry.data.size());
    EXPECT_EQ(image.colorTable, image.data + 40);
    EXPECT_EQ(image.colorBits, image.colorTable + c.tableBytes);
    // Header, table, colour rows and mask lie in one buffer without gaps. For 7 x 5 x 8 the table
    // starts at 40, the colour rows at 1064 and the mask at 1104, and the data ends at 1124.
    EXPECT_EQ(image.andMask, image.colorBits + c.height * c.colorRowBytes);
    // The header is kept byte for byte, so its height field still holds the doubled value, 32 for
    // an image 16 high.
    EXPECT_EQ(Bytes(image.data, image.data + 40), Bytes(entry.data.begin(), entry.data.begin() + 40));
    for (UINT i = 0; i < c.tableBytes; ++i) ASSERT_EQ(image.colorTable[i], TableByte(int(i))) << i;
    for (int y = 0; y < c.height; ++y) {
      for (UINT i = 0; i < c.colorRowBytes; ++i) {
        ASSERT_EQ(image.colorBits[y * c.colorRowBytes + i], ColorByte(y, int(i))) << "colour row " << y;
      }
      for (UINT i = 0; i < c.maskRowBytes; ++i) {
        // MaskByte counts rows in file order, so the mask is expected to stay bottom-up while the
        // colour rows are flipped. Colour row y therefore belongs to mask row height - 1 - y.
        ASSERT_EQ(image.andMask[y * c.maskRowBytes + i], MaskByte(y, int(i))) << "mask row " << y;
      }
    }
    delete[] image.data;
  }
}

TEST(LoadIco, PngEntriesDecodeToRgba) {
  sIcoImage image{};
  // This load fills colorBits, andMask and colorTable, so the null checks below also show that a
  // PNG load clears what a bitmap left behind.
  ASSERT_TRUE(LoadFromBytes(MakeIcon(1, {Bitmap(8, 8, 8)}), &image));
  // The PNG's own size counts, whatever it is; the record's earlier bitmap is freed.
  for (auto [width, height] : std::initializer_list<std::pair<UINT, UINT>>{{256, 256}, {20, 10}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    ASSERT_TRUE(LoadFromBytes(MakeIcon(1, {Png(width, height)}), &image));
    EXPECT_TRUE(image.isPng);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.bitsPerPixel, 32u);
    ASSERT_EQ(image.dataSize, width * height * 4);
    EXPECT_EQ(image.colorBits, nullptr);
    EXPECT_EQ(image.andMask, nullptr);
    EXPECT_EQ(image.colorTable, nullptr);
    EXPECT_EQ(image.colorRowBytes, 0u);
    // A sample is enough: for 20 x 10 it visits rows 0, 3, 6, 9 and columns 0, 5, 10, 15.
    for (UINT y = 0; y < height; y += 3) {
      for (UINT x = 0; x < width; x += 5) {
        // Rows follow each other without padding: pixel (5, 3) of an image 20 wide is at (3 * 20 +
        // 5) * 4 = 260.
        const BYTE* p = image.data + (y * width + x) * 4;
        ASSERT_EQ(Bytes(p, p + 4), (Bytes{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - x)}));
      }
    }
  }
  // Only the buffer of the last load is left to free.
  delete[] image.data;
}

TEST(LoadIco, EntriesCutShortByTheEndOfTheFileReadZeroForTheRest) {
  const Bytes good = MakeIcon(1, {Bitmap(8, 8, 8)});
  // With a single entry its data runs to the end of the file, so the difference is its start: 1182
  // - 1160 = 22.
  const size_t dib = good.size() - MakeDib({8, 8, 8, 0}).size();
  Bytes longer = good;
  // The directory now claims 1182 bytes where only 1160 follow the offset, so 22 are missing.
  Put32(&longer, EntryAt(0) + 8, uint32_t(good.size()));
  struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"mask cut short", Bytes(good.begin(), good.end() - 1)},
      {"colour rows cut short", Bytes(good.begin(), good.begin() + long(dib + 40 + 1024 + 13))},
      {"size beyond the file", longer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file with the bytes it lacks written as 0.
    Bytes padded = c.file;
    const uint8_t* size = c.file.data() + EntryAt(0) + 8;
    // Extends the file to the end that the directory claims. In the two shortened files the size
    // field still says 1160, which gives 1182 bytes; in the third it gives 22 + 1182 = 1204. The
    // top byte is made unsigned before its shift, since 0x80 or more moved up by 24 does not fit
    // an int.
    padded.resize(dib + (size[0] | size[1] << 8 | size[2] << 16 | uint32_t(size[3]) << 24), 0);
    sIcoImage cut{}, whole{};
    ASSERT_TRUE(LoadFromBytes(c.file, &cut));
    ASSERT_TRUE(LoadFromBytes(padded, &whole));
    ASSERT_EQ(cut.dataSize, whole.dataSize);
    EXPECT_EQ(cut.dataSize, padded.size() - dib);
    EXPECT_EQ(Bytes(cut.data, cut.data + cut.dataSize), Bytes(whole.data, whole.data + whole.dataSize));
    // The two records have separate buffers, so the mask is compared by its offset and not by its
    // address.
    EXPECT_EQ(cut.andMask - cut.data, whole.andMask - whole.data);
    delete[] cut.data;
    delete[] whole.data;
  }
}

TEST(LoadIco, ThirtyTwoBitEntriesWithoutTheirMaskShowEveryPixel) {
  // 13 x 6: mask rows of 4 bytes, colour rows of 52.
  const sEntryLayout full = Bitmap(13, 6, 32);
  const size_t maskBytes = 6 * 4;
  // The reference holds a complete mask of zeros. A mask bit of 0 lets the pixel show, which is
  // what a missing mask must amount to.
  sEntryLayout zeroMask = full;
  std::fill(zeroMask.data.end() - long(maskBytes), zeroMask.data.end(), 0);
  sIcoImage want{};
  ASSERT_TRUE(LoadFromBytes(MakeIcon(1, {zeroMask}), &want));
  // No mask at all, part of the first row, and two whole rows plus one byte of the third.
  for (size_t kept : {size_t(0), size_t(1), size_t(9)}) {
    SCOPED_TRACE(testing::Message() << kept << " mask bytes");
    sEntryLayout entry = full;
    // MakeIcon takes the size field from this shortened data, so here the directory admits that
    // the mask is incomplete: 40 + 312 + 9 = 361 bytes in place of 376.
    entry.data.resize(entry.data.size() - maskBytes + kept);
    sIcoImage image{};
    ASSERT_TRUE(LoadFromBytes(MakeIcon(1, {entry}), &image));
    EXPECT_EQ(image.bitsPerPixel, 32u);
    ASSERT_EQ(image.dataSize, want.dataSize);
    EXPECT_EQ(image.andMask - image.data, want.andMask - want.data);
    EXPECT_EQ(Bytes(image.data, image.andMask), Bytes(want.data, want.andMask));
    // The mask bytes the entry holds stay; the rest are 0.
    Bytes mask(image.andMask, image.data + image.dataSize);
    for (size_t i = 0; i < maskBytes; ++i) {
      ASSERT_EQ(mask[i], i < kept ? MaskByte(int(i / 4), int(i % 4)) : 0) << i;
    }
    delete[] image.data;
  }
  delete[] want.data;
}

TEST(LoadIco, RefusesDamagedFiles) {
  const Bytes good = MakeIcon(1, {Bitmap(8, 8, 8)});
  const size_t entry = EntryAt(0);
  const size_t dib = good.size() - MakeDib({8, 8, 8, 0}).size();
  // Copies the good file and applies one change, so a case differs from a loadable file only in
  // what its name says.
  auto with = [&](auto change) {
    Bytes bytes = good;
    change(&bytes);
    return bytes;
  };
  Bytes pngBody = PngStream(16, 16);
  // A PNG ends in a 12-byte IEND chunk, so cutting 30 bytes also removes part of what stands
  // before it. The directory size matches the shortened stream, which leaves the damage to be
  // found while decoding.
  Bytes truncatedPng = MakeIcon(1, {{0, 0, 32, Bytes(pngBody.begin(), pngBody.end() - 30)}});
  png_fixture::sPngLayout huge;
  huge.width = 40000;
  huge.height = 30000;
  huge.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // No rows are needed for a picture that would decode to 40000 * 30000 * 4 = 4800000000 bytes,
  // more than 32 bits can count.
  huge.headerOnly = true;
  Bytes hugePng = MakeIcon(1, {{0, 0, 32, png_fixture::EncodePng(huge)}});
  const Bytes dib32 = MakeDib({8, 8, 32, 0});

  // The count of 0xFFFF fails here although a blanked entry loads with it. The colour table is
  // read as directory entries too, and its bytes 14 and 15 (43 and 46) give the fifth of them a
  // bit count field of 0x2E2B, far above the real 8.
  struct {
    const char* name;
    Bytes file;
    // What the flag must say after the refusal: true where the entry was recognised as a PNG and
    // failed later.
    bool isPng;
  } cases[] = {
      {"empty", {}, false},
      {"short header", Bytes(good.begin(), good.begin() + 5), false},
      {"reserved word set", with([](Bytes* b) { Put16(b, 0, 1); }), false},
      {"type 0", with([](Bytes* b) { Put16(b, 2, 0); }), false},
      {"type 3", with([](Bytes* b) { Put16(b, 2, 3); }), false},
      {"no directory entry", Bytes(good.begin(), good.begin() + 6 + 15), false},
      {"count beyond the file", with([](Bytes* b) { Put16(b, 4, 0xFFFF); }), false},
      {"offset beyond the file", with([&](Bytes* b) { Put32(b, entry + 12, uint32_t(good.size())); }), false},
      {"offset 0xFFFFFFFF", with([&](Bytes* b) { Put32(b, entry + 12, 0xFFFFFFFFu); }), false},
      {"size over 0x10000000", with([&](Bytes* b) { Put32(b, entry + 8, 0x10000001u); }), false},
      {"size below a header", with([&](Bytes* b) { Put32(b, entry + 8, 39); }), false},
      {"header size 12", with([&](Bytes* b) { Put32(b, dib, 12); }), false},
      {"header size past the data", with([&](Bytes* b) { Put32(b, dib, 0xFFFFFFF0u); }), false},
      {"colour table past the data", with([&](Bytes* b) { Put32(b, dib + 32, 0xFFFF); }), false},
      {"rows past the data", with([&](Bytes* b) { (*b)[entry + 1] = 200; }), false},
      {"bitmap narrower than the entry", with([&](Bytes* b) { Put32(b, dib + 4, 2); }), false},
      {"negative bitmap width", with([&](Bytes* b) { Put32(b, dib + 4, uint32_t(-8)); }), false},
      {"no planes", with([&](Bytes* b) { Put16(b, dib + 12, 0); }), false},
      {"8-bit entry without its mask", with([&](Bytes* b) { Put32(b, entry + 8, 40 + 1024 + 64); }), false},
      {"32-bit entry with colour rows cut off", MakeIcon(1, {{8, 8, 32, Bytes(dib32.begin(), dib32.begin() + 40 + 255)}}),
       false},
      {"a 16 x 16 PNG stored as a 16 x 16 bitmap", MakeIcon(1, {{16, 16, 32, pngBody}}), false},
      {"truncated PNG", truncatedPng, true},
      {"PNG of 40000 x 30000", hugePng, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sIcoImage image{};
    EXPECT_FALSE(LoadFromBytes(c.file, &image));
    EXPECT_FALSE(image.loaded);
    EXPECT_EQ(image.isPng, c.isPng);
    // A refused file leaves nothing to free, which is why this loop has no delete[].
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.dataSize, 0u);
  }

  sIcoImage image{};
  EXPECT_FALSE(LoadIco(nullptr, &image));
  EXPECT_FALSE(LoadIco(png_fixture::TempPath("missing.ico").c_str(), &image));
}

}  // namespace
