// PCX reader: every plane layout and palette source, run-length edge cases and hostile headers.
#include "codecs/pcx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_file.h"
#include "tools/pcx_writer.h"

namespace {

using tools::BuildPcx;
using tools::PcxLayout;

// Describes images as PcxLayout records, has BuildPcx turn them into files and compares what
// LoadPcx returns with bytes worked out here. Image fills a layout with repeatable scan lines from
// Bytes; Interleaved, Ramp and SystemPalette supply expected pixels and palettes. Load in the
// fixture writes the same file name and fills the same image_ every time, so successive loads in a
// test also cover the reuse of a record.
std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on every run. Bytes 0 to 39 and
    // 120 to 159 are the seed itself, but the state advances through them as well.
    s = s * 1664525u + 1013904223u;
    // Long runs now and then, so that runs cross scan lines.
    v[i] = (i / 40) % 3 == 0 ? uint8_t(seed) : uint8_t(s >> 24);
  }
  return v;
}

// The window starts at (3, 7) and its ends are inclusive, so a width of 13 gives xmax 15, and a
// reader that took xmax for the width would fail. bytesPerLine counts one plane and may exceed
// what the width needs; the padding gets pattern bytes too.
PcxLayout Image(int width, int height, int bits, int planes, int bytesPerLine, uint32_t seed = 1) {
  PcxLayout s;
  s.bitsPerPlane = bits;
  s.planes = planes;
  s.xmin = 3;
  s.ymin = 7;
  s.xmax = 3 + width - 1;
  s.ymax = 7 + height - 1;
  s.bytesPerLine = bytesPerLine;
  s.scanLines = Bytes(size_t(height) * planes * bytesPerLine, seed);
  for (int i = 0; i < 48; ++i) s.colourMap.push_back(uint8_t(i * 5 + 1));
  return s;
}

// What the reader holds for 8-bit planes of three or four: B, G, R at a step of planes bytes.
std::vector<uint8_t> Interleaved(const PcxLayout& s, int width) {
  // Starts from a copy because not every byte is replaced: the fourth byte of a 32-bit pixel and
  // the bytes behind the last pixel keep what the scan line held there.
  std::vector<uint8_t> out = s.scanLines;
  const size_t line = size_t(s.planes) * s.bytesPerLine;
  for (size_t y = 0; y * line < out.size(); ++y) {
    const uint8_t* in = s.scanLines.data() + y * line;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = out.data() + y * line + size_t(x) * s.planes;
      // The planes are stored red, green, blue. With 6 bytes per line and three planes, pixel 1
      // takes bytes 13, 7 and 1 of the line and puts them at 3, 4 and 5.
      p[0] = in[2 * s.bytesPerLine + x];
      p[1] = in[s.bytesPerLine + x];
      p[2] = in[x];
    }
  }
  return out;
}

// Each grey value is written three times: 4 entries at a step of 85 give 0, 85, 170 and 255.
std::vector<uint8_t> Ramp(int entries, int step) {
  std::vector<uint8_t> p;
  for (int i = 0; i < entries; ++i) p.insert(p.end(), 3, uint8_t(i * step));
  return p;
}

// Asks the screen at run time, so the expected colours follow the machine the test runs on. At
// most 256 entries fit the array.
std::vector<uint8_t> SystemPalette(int entries) {
  PALETTEENTRY e[256];
  GetSystemPaletteEntries(GetDC(nullptr), 0, UINT(entries), e);
  std::vector<uint8_t> p;
  for (int i = 0; i < entries; ++i) p.insert(p.end(), {e[i].peRed, e[i].peGreen, e[i].peBlue});
  return p;
}

class PcxTest : public ::testing::Test {
 protected:
  bool Load(const std::vector<uint8_t>& bytes) { return LoadPcx(dir_.Write("image.pcx", bytes).c_str(), &image_); }
  // Also runs when an ASSERT ends a test early, so the tests need no FreePcx of their own.
  void TearDown() override { FreePcx(&image_); }
  tools::FixtureDir dir_;
  sPcxImage image_;
};

TEST_F(PcxTest, DecodesEveryLayoutWithItsPalette) {
  struct Case {
    const char* name;
    PcxLayout layout;
    int width;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
  };
  std::vector<Case> cases;
  auto plain = [&](const char* name, PcxLayout s, int width, std::vector<uint8_t> palette) {
    // For layouts whose scan lines the reader keeps as stored. The copy must be made before the
    // layout is moved into the case.
    std::vector<uint8_t> pixels = s.scanLines;
    cases.push_back({name, std::move(s), width, std::move(pixels), std::move(palette)});
  };
  {
    PcxLayout s = Image(13, 5, 1, 1, 2);
    plain("1 bit: black and white whatever the map", s, 13, {0, 0, 0, 255, 255, 255});
  }
  {
    PcxLayout s = Image(7, 4, 2, 1, 2);
    s.paletteInfo = 2;
    plain("2 bits, grey ramp", s, 7, Ramp(4, 85));
  }
  {
    PcxLayout s = Image(9, 3, 8, 1, 10);
    s.paletteInfo = 2;
    plain("8 bits, grey ramp", s, 9, Ramp(256, 1));
  }
  {
    PcxLayout s = Image(6, 6, 4, 1, 4);
    plain("4 bits, header map", s, 6, std::vector<uint8_t>(s.colourMap.begin(), s.colourMap.end()));
  }
  {
    PcxLayout s = Image(6, 6, 2, 1, 2);
    // Two bits reach only 4 colours, so 12 of the 48 map bytes are expected; three 1-bit planes
    // below reach 8 colours and 24 bytes.
    plain("2 bits, header map", s, 6, std::vector<uint8_t>(s.colourMap.begin(), s.colourMap.begin() + 12));
  }
  {
    PcxLayout s = Image(6, 6, 4, 1, 4);
    // Same layout as the header map case; the version alone must turn the reader away from the
    // map.
    s.version = 3;
    plain("4 bits, version 3: system palette", s, 6, SystemPalette(16));
  }
  {
    PcxLayout s = Image(17, 4, 1, 4, 4);
    plain("four 1-bit planes kept one after another", s, 17,
          std::vector<uint8_t>(s.colourMap.begin(), s.colourMap.end()));
  }
  {
    PcxLayout s = Image(17, 4, 1, 3, 4);
    plain("three 1-bit planes", s, 17, std::vector<uint8_t>(s.colourMap.begin(), s.colourMap.begin() + 24));
  }
  {
    PcxLayout s = Image(11, 9, 8, 1, 12);
    s.trailing = Bytes(768, 77);
    plain("8 bits, trailing palette", s, 11, s.trailing);
  }
  {
    // Two planes of 4 bits make 8 bits per pixel, so the 256-colour palette behind the pixels
    // applies, not the header map.
    PcxLayout s = Image(11, 9, 4, 2, 6);
    s.trailing = Bytes(768, 78);
    plain("two 4-bit planes, trailing palette", s, 11, s.trailing);
  }
  {
    PcxLayout s = Image(11, 9, 8, 1, 12);
    s.trailing = Bytes(768, 79);
    // The 768 palette bytes are present, but without the right signal value they must be ignored.
    // The load still succeeds, with 256 black entries.
    s.signal = 11;
    plain("8 bits, no signal byte: black palette", s, 11, std::vector<uint8_t>(768, 0));
  }
  {
    PcxLayout s = Image(11, 9, 8, 1, 12);
    s.version = 3;
    plain("8 bits, version 3", s, 11, SystemPalette(256));
  }
  for (int planes = 3; planes <= 4; ++planes) {
    PcxLayout s = Image(5, 7, 8, planes, 6, uint32_t(planes));
    std::vector<uint8_t> pixels = Interleaved(s, 5);
    cases.push_back({planes == 3 ? "24 bits" : "32 bits", s, 5, pixels, {}});
  }
  {
    PcxLayout s = Image(4, 2, 16, 1, 8);
    plain("16 bits: no palette", s, 4, {});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(BuildPcx(c.layout)));
    EXPECT_TRUE(image_.loaded);
    EXPECT_EQ(image_.width, UINT(c.width));
    EXPECT_EQ(image_.height, UINT(c.layout.ymax - c.layout.ymin + 1));
    EXPECT_EQ(image_.bitsPerPixel, UINT(c.layout.bitsPerPlane * c.layout.planes));
    EXPECT_EQ(image_.scanLineBytes, UINT(c.layout.planes * c.layout.bytesPerLine));
    ASSERT_EQ(image_.byteSize, c.pixels.size());
    EXPECT_EQ(std::vector<uint8_t>(image_.pixels, image_.pixels + image_.byteSize), c.pixels);
    // Where no palette is expected this demands a colour count of 0, and the branch below a null
    // pointer.
    ASSERT_EQ(image_.colorCount * 3, c.palette.size());
    if (!c.palette.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(image_.palette, image_.palette + c.palette.size()), c.palette);
    } else {
      EXPECT_EQ(image_.palette, nullptr);
    }
  }
}

TEST_F(PcxTest, RunLengthEdgeCases) {
  // A run of count 0 stores nothing and takes its value byte; runs may cross scan lines.
  PcxLayout s = Image(4, 2, 8, 1, 4);
  // A byte with its top two bits set carries a count in the other six. C0 99 stores nothing, C5 11
  // stores five bytes and so runs one byte into the second line, C0 22 stores nothing, 33 stands
  // for itself and C2 44 stores two: 5 + 1 + 2 = 8.
  s.body = {0xC0, 0x99, 0xC5, 0x11, 0xC0, 0x22, 0x33, 0xC2, 0x44};
  // The grey ramp needs no palette behind the pixels, so the body can be the end of the data.
  s.paletteInfo = 2;
  ASSERT_TRUE(Load(BuildPcx(s)));
  EXPECT_EQ(std::vector<uint8_t>(image_.pixels, image_.pixels + 8),
            std::vector<uint8_t>({0x11, 0x11, 0x11, 0x11, 0x11, 0x33, 0x44, 0x44}));

  // A file that ends early keeps what was decoded; the rest is 0.
  s.body = {0xC3, 0x55, 0x66};
  ASSERT_TRUE(Load(BuildPcx(s)));
  EXPECT_EQ(std::vector<uint8_t>(image_.pixels, image_.pixels + 8), std::vector<uint8_t>({0x55, 0x55, 0x55, 0x66, 0, 0, 0, 0}));
  s.body = {0x01, 0xC5};  // a run byte without its value
  ASSERT_TRUE(Load(BuildPcx(s)));
  EXPECT_EQ(image_.pixels[0], 0x01);

  // A run longer than the bytes still missing fails.
  s.body = {0xC4, 0x01, 0xFF, 0x02};
  EXPECT_FALSE(Load(BuildPcx(s)));
  s.body = {0xC4, 0x01, 0xC4, 0x02};
  EXPECT_TRUE(Load(BuildPcx(s)));
}

TEST_F(PcxTest, RefusesBadHeaders) {
  const PcxLayout ok = Image(8, 8, 8, 1, 8);
  auto with = [&](auto change) {
    PcxLayout s = ok;
    change(s);
    return BuildPcx(s);
  };
  std::vector<uint8_t> shortHeader = BuildPcx(ok);
  // One byte less than the 128-byte header.
  shortHeader.resize(127);
  // The four-plane case comes to 4 * 16384 * 65536 = 4294967296 bytes, which is 0 in 32-bit
  // arithmetic, so the size must be computed wider or limited earlier. In the last case 17 pixels
  // of 1 bit need 3 bytes and the line has 2.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short header", shortHeader},
      {"manufacturer", with([](PcxLayout& s) { s.manufacturer = 9; })},
      {"encoding", with([](PcxLayout& s) { s.encoding = 0; })},
      {"five planes", with([](PcxLayout& s) { s.planes = 5; })},
      {"zero planes", with([](PcxLayout& s) { s.planes = 0; })},
      {"zero bits", with([](PcxLayout& s) { s.bitsPerPlane = 0; })},
      {"xmax below xmin", with([](PcxLayout& s) { s.xmax = s.xmin - 1; })},
      {"ymax below ymin", with([](PcxLayout& s) { s.ymin = 9; s.ymax = 2; })},
      {"over the size limit", with([](PcxLayout& s) { s.xmin = s.ymin = 0; s.xmax = s.ymax = 65535; s.bytesPerLine = 65535; })},
      // One pixel wide, but four planes of 16384 bytes on 65536 rows: 4 GB of scan lines.
      {"scan lines over the size limit",
       with([](PcxLayout& s) { s.planes = 4; s.xmin = s.xmax = 0; s.ymin = 0; s.ymax = 65535; s.bytesPerLine = 16384; })},
      {"width past bytes per line, 24 bits", with([](PcxLayout& s) { s.planes = 3; s.bytesPerLine = 7; })},
      {"width past bytes per line, 1 bit", with([](PcxLayout& s) { s.bitsPerPlane = 1; s.xmax = s.xmin + 16; s.bytesPerLine = 2; })},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    EXPECT_FALSE(image_.loaded) << c.name;
    EXPECT_EQ(image_.pixels, nullptr) << c.name;
    EXPECT_EQ(image_.palette, nullptr) << c.name;
    EXPECT_EQ(image_.width, 0u) << c.name;
  }
  EXPECT_FALSE(LoadPcx(nullptr, &image_));
  // Write gives the path of a real file; the suffix turns it into a name beside it that was not
  // created.
  EXPECT_FALSE(LoadPcx((dir_.Write("x", {}) + "-missing").c_str(), &image_));
  // The unchanged layout loads, so the refusals above come from the changes, and the record is
  // still usable after them.
  ASSERT_TRUE(Load(BuildPcx(ok)));
}

TEST(PcxSystemPalette, GivesBlueGreenRedAndLeavesTheFourthByte) {
  BYTE buffer[8 * 4];
  // A fill that is neither 0 nor 0xFF makes a write to the fourth byte show up.
  std::fill(std::begin(buffer), std::end(buffer), BYTE(0xEE));
  ReadSystemPalette(buffer, 8);
  const std::vector<uint8_t> rgb = SystemPalette(8);
  for (int i = 0; i < 8; ++i) {
    // The two orders are mirrored: buffer[4], the blue of entry 1, is compared with rgb[5].
    EXPECT_EQ(buffer[i * 4], rgb[i * 3 + 2]);
    EXPECT_EQ(buffer[i * 4 + 1], rgb[i * 3 + 1]);
    EXPECT_EQ(buffer[i * 4 + 2], rgb[i * 3]);
    EXPECT_EQ(buffer[i * 4 + 3], 0xEE);
  }
}

}  // namespace
