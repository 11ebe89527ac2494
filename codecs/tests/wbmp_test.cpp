// WBMP reader: row packing for any width, the header integers, short files and hostile sizes.
#include "codecs/wbmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/fixture_file.h"
#include "tools/wbmp_writer.h"

namespace {

// Tests the WBMP reader by building small files in memory, writing them to a fixture directory and
// comparing the loaded record with what went in. Bits makes a repeatable pattern with one byte per
// pixel, which the writer packs and the first test unpacks by hand. Successive loads in a test
// share one image_ record, so the failure cases also show that nothing from an earlier load is
// kept. TearDown frees that record even when an ASSERT ends the test early.
std::vector<uint8_t> Bits(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bits(size_t(width) * height);
  // The pattern starts 1 0 0 0 0 1 and does not follow the byte grid, so a shifted or swapped bit
  // shows up.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t((i * 7 + i / 3) % 5 < 2);
  return bits;
}

class WbmpTest : public ::testing::Test {
 protected:
  // Each call writes the same file name again. The temporary path lives until LoadWbmp returns, so
  // its c_str() stays valid.
  bool Load(const std::vector<uint8_t>& bytes) { return LoadWbmp(&image_, dir_.Write("image.wbmp", bytes).c_str()); }
  void TearDown() override { FreeWbmp(&image_); }
  tools::FixtureDir dir_;
  sWbmpImage image_;
};

TEST_F(WbmpTest, DecodesRowsOfAnyWidth) {
  struct Case {
    uint32_t width, height;
  } cases[] = {{1, 1}, {7, 3}, {8, 2}, {9, 4}, {10, 2}, {15, 1}, {16, 5}, {17, 3}, {200, 3}, {333, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const std::vector<uint8_t> bits = Bits(c.width, c.height);
    const std::vector<uint8_t> file = tools::BuildWbmp(c.width, c.height, bits);
    // The loops below index the pixels, so a failed load has to end the test here.
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(image_.loaded);
    EXPECT_EQ(image_.width, c.width);
    EXPECT_EQ(image_.height, c.height);
    ASSERT_EQ(image_.rowBytes, (c.width + 7) / 8);
    ASSERT_EQ(image_.byteSize, image_.rowBytes * c.height);
    ASSERT_EQ(image_.paletteCount, 2u);
    EXPECT_EQ(std::vector<uint8_t>(image_.palette, image_.palette + 8), std::vector<uint8_t>({0, 0, 0, 0, 255, 255, 255, 0}));
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        // The leftmost pixel is the top bit: x = 9 reads byte 1 of the row, shifted right by 6.
        const int bit = image_.pixels[y * image_.rowBytes + x / 8] >> (7 - x % 8) & 1;
        ASSERT_EQ(bit, bits[y * c.width + x]) << x << ", " << y;
      }
  }
  // 10 x 2: one header byte per integer and two rows of two bytes.
  EXPECT_EQ(tools::BuildWbmp(10, 2, Bits(10, 2)).size(), 8u);
}

TEST_F(WbmpTest, ReadsMultiByteIntegers) {
  struct Case {
    std::vector<uint8_t> bytes;
    UINT value;
  } cases[] = {{{0x00}, 0}, {{0x7F}, 127}, {{0x81, 0x48}, 200}, {{0x81, 0x80, 0x00}, 16384}, {{0x85}, 5}, {{}, 0}};
  // Each byte adds seven bits and its top bit says that another follows: 0x81 0x48 is 1 * 128 + 72
  // = 200. If the file ends early, the bits read so far are the result, so a lone 0x85 gives 5.
  for (const Case& c : cases) {
    std::FILE* f = std::fopen(dir_.Write("int", c.bytes).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadWbmpInt(f), c.value);
    std::fclose(f);
  }
}

TEST_F(WbmpTest, ShortFilesAndBadHeaders) {
  // Bytes after the last row are ignored.
  std::vector<uint8_t> trailing = tools::BuildWbmp(12, 3, std::vector<uint8_t>(36, 1));
  trailing.push_back(0x55);
  ASSERT_TRUE(Load(trailing));
  EXPECT_EQ(std::vector<uint8_t>(image_.pixels, image_.pixels + 6), std::vector<uint8_t>({0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0}));

  std::vector<uint8_t> cut = tools::BuildWbmp(12, 3, std::vector<uint8_t>(36, 1));
  // Rows of 12 pixels take two bytes, so the last row keeps only one.
  cut.resize(cut.size() - 1);
  // 18 bytes declaring 7 x 268,320,659 pixels: within the size limit, but refused before the rows are allocated.
  std::vector<uint8_t> tall;
  tools::AppendWbmpInt(tall, 0);
  tools::AppendWbmpInt(tall, 0);
  tools::AppendWbmpInt(tall, 7);
  tools::AppendWbmpInt(tall, 268320659);
  while (tall.size() < 18) tall.push_back(0xAA);
  std::vector<uint8_t> hostile;  // 1 pixel wide, 2^31 rows: 2 GB of rows though only 256 MB of bits
  tools::AppendWbmpInt(hostile, 0);
  tools::AppendWbmpInt(hostile, 0);
  tools::AppendWbmpInt(hostile, 1);
  tools::AppendWbmpInt(hostile, 1u << 31);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    UINT keptWidth, keptHeight;  // the sizes a failure after the header's checks leaves in the record
  } cases[] = {
      {"type 1", tools::BuildWbmp(4, 4, Bits(4, 4), 1), 0, 0},
      {"width 0", tools::BuildWbmp(0, 4, {}), 0, 0},
      {"height 0", tools::BuildWbmp(4, 0, {}), 0, 0},
      {"empty file", {}, 0, 0},
      {"rows over the size limit", hostile, 1, 1u << 31},
      {"last row one byte short", cut, 12, 3},
      {"rows far past the end of the file", tall, 7, 268320659},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    EXPECT_FALSE(image_.loaded) << c.name;
    EXPECT_EQ(image_.pixels, nullptr) << c.name;
    EXPECT_EQ(image_.palette, nullptr) << c.name;
    EXPECT_EQ(image_.byteSize, 0u) << c.name;
    EXPECT_EQ(image_.width, c.keptWidth) << c.name;
    EXPECT_EQ(image_.height, c.keptHeight) << c.name;
    EXPECT_EQ(image_.rowBytes, (c.keptWidth + 7) / 8) << c.name;
    // The count follows the kept width, so it is 2 after a late failure although the palette
    // pointer is null.
    EXPECT_EQ(image_.paletteCount, c.keptWidth ? 2u : 0u) << c.name;
  }
  EXPECT_FALSE(LoadWbmp(&image_, nullptr));
  // Adding a suffix to a file just written gives a path in an existing directory where no such
  // file exists.
  EXPECT_FALSE(LoadWbmp(&image_, (dir_.Write("x", {}) + "-missing").c_str()));
}

}  // namespace
