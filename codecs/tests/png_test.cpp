// PNG reader and writer: expansion of every colour type to RGBA, refusal of damaged and oversized
// streams, and writer output read back by libpng.
#include "codecs/png.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/tests/png_fixture.h"

namespace {

using png_fixture::EncodePng;
using png_fixture::sPngLayout;
using png_fixture::TempPath;
using png_fixture::WriteBytes;
using Bytes = std::vector<uint8_t>;

// Decodes bytes through a file, the way the icon reader hands LoadPng an open file; skip bytes of
// something else come first and the file is positioned behind them.
bool LoadFromBytes(const Bytes& bytes, sPngImage* image, size_t skip = 0) {
  // Each call reuses this one path, so the file is removed again before the result is returned.
  const std::string path = TempPath("load.png");
  WriteBytes(path, bytes);
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fseek(file, long(skip), SEEK_SET);
  bool ok = LoadPng(image, file);
  // The file stays the caller's: it is closed here whether LoadPng accepted the stream or not.
  std::fclose(file);
  std::remove(path.c_str());
  return ok;
}

// Fills the fields that each case needs. Palette, tRNS, interlacing and headerOnly keep their
// defaults, and callers set them on the returned layout.
sPngLayout Layout(uint32_t width, uint32_t height, int colorType, int bitDepth, std::vector<Bytes> rows) {
  sPngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colorType = colorType;
  layout.bitDepth = bitDepth;
  layout.rows = std::move(rows);
  return layout;
}

struct sDecodeCase {
  const char* name;
  sPngLayout layout;
  Bytes rgba;  // expected R, G, B, A of every pixel, rows top-down
};

std::vector<sDecodeCase> DecodeCases() {
  // Four 2-bit indices share a byte, highest bits first: 0x1B is 00 01 10 11.
  sPngLayout palette = Layout(4, 2, PNG_COLOR_TYPE_PALETTE, 2, {{0x1B}, {0xE4}});  // indices 0 1 2 3 / 3 2 1 0
  palette.palette = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
  // Shorter than the palette on purpose: entries 2 and 3 have no tRNS value and must come out with
  // alpha 255.
  palette.paletteAlpha = {0, 128};
  sPngLayout greyKey = Layout(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 200}});
  // The pixel that matches the key keeps its grey of 200 and only gets alpha 0.
  greyKey.transparent = {200};
  sPngLayout rgbKey = Layout(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}});
  rgbKey.transparent = {4, 5, 6};
  sPngLayout interlaced = Layout(3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
  Bytes interlacedRgba;
  for (uint8_t y = 0; y < 3; ++y) {
    Bytes row;
    for (uint8_t x = 0; x < 3; ++x) {
      // Distinct for each row, column and channel, and at most 2 * 64 + 2 * 16 + 3 = 163, so a
      // pixel put in the wrong place by de-interlacing shows up.
      for (uint8_t c = 0; c < 4; ++c) row.push_back(uint8_t(y * 64 + x * 16 + c));
    }
    interlaced.rows.push_back(row);
    // 8-bit RGBA needs no expansion, so the expected bytes are the rows themselves in plain
    // top-down order.
    interlacedRgba.insert(interlacedRgba.end(), row.begin(), row.end());
  }
  interlaced.interlaced = true;

  // Small depths scale to the full range: 4-bit 0x8 becomes 8 * 255 / 15 = 0x88, and the 1-bit row
  // 0xA0 (101) reads white, black, white. 16-bit samples give their first byte, so 0x12 0x34
  // becomes 0x12.
  return {
      {"palette with tRNS", palette,
       {10, 11, 12, 0, 20, 21, 22, 128, 30, 31, 32, 255, 40, 41, 42, 255,
        40, 41, 42, 255, 30, 31, 32, 255, 20, 21, 22, 128, 10, 11, 12, 0}},
      {"1-bit grey", Layout(3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}),
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"4-bit grey", Layout(2, 1, PNG_COLOR_TYPE_GRAY, 4, {{0x8F}}), {0x88, 0x88, 0x88, 255, 255, 255, 255, 255}},
      {"8-bit grey", Layout(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 200}}), {7, 7, 7, 255, 200, 200, 200, 255}},
      {"grey with tRNS", greyKey, {7, 7, 7, 255, 200, 200, 200, 0}},
      {"RGB with tRNS", rgbKey, {1, 2, 3, 255, 4, 5, 6, 0}},
      {"grey with alpha", Layout(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{10, 20, 30, 40}}),
       {10, 10, 10, 20, 30, 30, 30, 40}},
      {"16-bit grey with alpha", Layout(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0x11, 0x22, 0x33, 0x44}}),
       {0x11, 0x11, 0x11, 0x33}},
      {"RGB", Layout(2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
      {"16-bit RGB keeps the high bytes",
       Layout(2, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xEE, 0x00, 0x11, 0x80, 0x00}}),
       {0x12, 0x56, 0x9A, 255, 0xFF, 0x00, 0x80, 255}},
      {"16-bit RGBA", Layout(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{1, 2, 3, 4, 5, 6, 7, 8}}), {1, 3, 5, 7}},
      {"interlaced RGBA", interlaced, interlacedRgba},
  };
}

TEST(LoadPng, ExpandsEveryColourTypeToRgba) {
  for (const sDecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    Bytes stream = EncodePng(c.layout);
    // An empty stream means that libpng refused the fixture, which is a fault of the case and not
    // of LoadPng.
    ASSERT_FALSE(stream.empty());
    sPngImage image{};
    ASSERT_TRUE(LoadFromBytes(stream, &image));
    EXPECT_EQ(image.width, c.layout.width);
    EXPECT_EQ(image.height, c.layout.height);
    EXPECT_EQ(image.bitsPerPixel, 32u);
    // Stops the test on a wrong size before the pixel buffer is read by that size.
    ASSERT_EQ(image.byteSize, c.rgba.size());
    EXPECT_EQ(Bytes(image.pixels, image.pixels + image.byteSize), c.rgba);
    FreePng(&image);
    // FreePng has to reset the record as well as release the pixels.
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0u);
  }
}

TEST(LoadPng, ReadsFromTheFilesPositionAndReplacesEarlierPixels) {
  // Five bytes of foreign data, matching the skip of 5 passed below; LoadPng must start at the
  // file position instead of rewinding.
  Bytes file = {'I', 'C', 'O', 'N', '!'};
  Bytes stream = EncodePng(Layout(1, 1, PNG_COLOR_TYPE_RGB, 8, {{9, 8, 7}}));
  file.insert(file.end(), stream.begin(), stream.end());
  sPngImage image{};
  ASSERT_TRUE(LoadFromBytes(stream, &image));
  ASSERT_TRUE(LoadFromBytes(file, &image, 5));  // the first pixels are freed, not leaked
  EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), (Bytes{9, 8, 7, 255}));
  FreePng(&image);
}

TEST(LoadPng, RefusesDamagedAndOversizedStreams) {
  // A row of 8 RGB pixels takes 24 bytes.
  Bytes good = EncodePng(Layout(8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<Bytes>(8, Bytes(24, 0x5A))));
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes badCrc = good;
  // Counted from the end, IEND takes 12 bytes and the CRC of IDAT 4, so this byte is among the
  // last four data bytes of IDAT and the chunk no longer matches its CRC.
  badCrc[good.size() - 20] ^= 0xFF;  // inside IDAT
  Bytes notPng = good;
  notPng[1] = 'Q';

  // A stream of signature and IHDR alone lets a case claim huge dimensions without building the
  // rows for them.
  auto header = [](uint32_t width, uint32_t height) {
    sPngLayout layout = Layout(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
    layout.headerOnly = true;
    return EncodePng(layout);
  };
  // One pixel more than 0x10000000 bytes of RGBA, with all its data: only the size limit refuses it.
  sPngLayout overLimit = Layout(8193, 8192, PNG_COLOR_TYPE_GRAY, 1, std::vector<Bytes>(8192, Bytes(1025, 0)));

  // In bytes of RGBA, 40000 x 30000 needs 4,800,000,000, which wraps to 505,032,704 in 32 bits,
  // and 65536 x 65536 needs 2^34, which wraps to 0. 8193 x 8192 needs 268,468,224, which is 32,768
  // above 0x10000000; its 1-bit rows take 1025 bytes, as 8193 pixels do not fit in 1024.
  struct {
    const char* name;
    Bytes stream;
  } cases[] = {
      {"empty", {}},
      {"not a PNG", notPng},
      {"truncated", truncated},
      {"damaged IDAT", badCrc},
      {"40000 x 30000 wraps 32 bits", header(40000, 30000)},
      {"65536 x 65536 wraps to 0", header(65536, 65536)},
      {"just over the limit", EncodePng(overLimit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sPngImage image{};
    EXPECT_FALSE(LoadFromBytes(c.stream, &image));
    // A refused stream must leave the record empty, which is why no FreePng follows.
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.byteSize, 0u);
  }
}

// The other fields stay zero, biSize and biCompression included, so SavePng has to work from
// width, height and bit count.
BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount) {
  BITMAPINFOHEADER header{};
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = bitCount;
  return header;
}

TEST(SavePng, RowsReadBackEqualTheInput) {
  struct {
    const char* name;
    WORD bitCount;
    LONG width, height;
    int padding;  // stride beyond the row's own bytes
    bool clearAlpha;
  } cases[] = {
      {"RGB", 24, 5, 3, 0, false},
      {"RGB with a stride", 24, 5, 4, 9, false},
      {"RGBA with a stride", 32, 3, 4, 8, false},
      {"RGBA with alpha 0 kept", 32, 2, 2, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int bytesPerPixel = c.bitCount / 8;
    // Not rounded up to four bytes: 5 RGB pixels without padding give a stride of 15, so SavePng
    // must step by the stride it is given.
    const int stride = c.width * bytesPerPixel + c.padding;
    // Pixel bytes reach at most 3 * 50 + 14 * 3 + 1 = 193, below 0xEE, so a padding byte that
    // slips into the output is noticed.
    Bytes pixels(size_t(stride) * c.height, 0xEE);
    for (int y = 0; y < c.height; ++y) {
      for (int i = 0; i < c.width * bytesPerPixel; ++i) {
        const bool alpha = bytesPerPixel == 4 && i % 4 == 3;
        // Zero alpha must be stored as zero and not be turned into opaque.
        pixels[y * stride + i] = (alpha && c.clearAlpha) ? 0 : uint8_t(y * 50 + i * 3 + 1);
      }
    }
    const std::string path = TempPath("save.png");
    const BITMAPINFOHEADER header = Header(c.width, c.height, c.bitCount);
    ASSERT_TRUE(SavePng(path.c_str(), &header, pixels.data(), stride));

    png_fixture::sStoredPng stored;
    ASSERT_TRUE(png_fixture::DecodePngFile(path, &stored));
    std::remove(path.c_str());
    EXPECT_EQ(stored.width, uint32_t(c.width));
    EXPECT_EQ(stored.height, uint32_t(c.height));
    EXPECT_EQ(stored.bitDepth, 8);
    EXPECT_EQ(stored.colorType, c.bitCount == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(stored.rows.size(), size_t(c.height));
    for (int y = 0; y < c.height; ++y) {
      // Row y of the buffer is compared with row y of the file: SavePng keeps the buffer's order,
      // top row first, although biHeight is positive.
      Bytes expected(pixels.begin() + y * stride, pixels.begin() + y * stride + c.width * bytesPerPixel);
      // The buffer holds B, G, R while PNG stores R, G, B, so the outer two bytes of each pixel
      // trade places and alpha stays.
      for (size_t i = 0; i < expected.size(); i += bytesPerPixel) std::swap(expected[i], expected[i + 2]);
      EXPECT_EQ(stored.rows[y], expected) << "row " << y;
    }
  }
}

TEST(SavePng, RefusesWhatItCannotWrite) {
  const uint8_t pixels[64] = {};
  const BITMAPINFOHEADER rgb = Header(2, 2, 24);
  const BITMAPINFOHEADER sixteen = Header(2, 2, 16);
  const BITMAPINFOHEADER empty = Header(0, 2, 24);
  const std::string path = TempPath("refused.png");
  const std::string missingFolder = TempPath("no-such-folder/out.png");
  struct {
    const char* name;
    const char* path;
    const BITMAPINFOHEADER* header;
    const void* pixels;
    // Tells refusals made before the file is opened from the one that comes later: width 0 is
    // expected to leave a file behind.
    bool fileCreated;
  } cases[] = {
      {"16 bits", path.c_str(), &sixteen, pixels, false},
      {"no header", path.c_str(), nullptr, pixels, false},
      {"no pixels", path.c_str(), &rgb, nullptr, false},
      {"missing folder", missingFolder.c_str(), &rgb, pixels, false},
      {"width 0", path.c_str(), &empty, pixels, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case may have left, so that the stat below judges this case alone.
    std::remove(path.c_str());
    EXPECT_FALSE(SavePng(c.path, c.header, c.pixels, 8));
    struct stat st;
    EXPECT_EQ(stat(c.path, &st) == 0, c.fileCreated);
  }
  std::remove(path.c_str());
}

}  // namespace
