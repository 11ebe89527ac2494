// Tests of the TIFF reader on files made by our own writer and on hand-built fax bit sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/tests/tiff_writer.h"
#include "codecs/tiff.h"
#include "tools/fixture_file.h"

using tiff_fixture::cBitWriter;
using tiff_fixture::sPicture;
using tiff_fixture::sTag;

namespace {

// A copy of the outcome that outlives the sTiffImage. Size and raster stay zero and empty when
// loading failed, so check ok before indexing the raster.
struct sLoaded {
  bool ok = false;
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> raster;
};

// Loads bytes through a file the way the texture code does: a fresh record, then LoadTiff.
sLoaded Load(const std::vector<uint8_t>& bytes) {
  // One folder serves all calls of the test run; the file inside is rewritten for each case.
  static const tools::FixtureDir dir;
  const std::string path = dir.Write("case.tif", bytes);
  sTiffImage image{};
  image.entryCount = 0;
  image.entries = nullptr;
  InitTiff(&image);
  // Set to true for big-endian files as well, so it says nothing about the byte order of the file
  // being loaded.
  image.littleEndian = true;
  image.result = false;
  sLoaded loaded;
  loaded.ok = LoadTiff(path.c_str(), &image);
  if (loaded.ok) {
    loaded.width = image.width;
    loaded.height = image.height;
    // The pixels are copied before FreeTiff below releases the record. The cast makes the product
    // 64-bit on 64-bit targets.
    loaded.raster.assign(image.raster, image.raster + size_t(image.width) * image.height);
    // After a successful load the strip buffers must already be gone; only the raster is handed
    // on.
    EXPECT_EQ(image.strips, nullptr);
  } else {
    // A failed load must not leave a partly built raster in the record.
    EXPECT_EQ(image.raster, nullptr);
  }
  FreeTiff(&image);
  // The second call is deliberate: FreeTiff must leave a record that can be freed again.
  FreeTiff(&image);
  // The entries array is deleted here, so FreeTiff must leave the pointer either null or still
  // valid.
  delete[] image.entries;
  std::remove(path.c_str());
  return loaded;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// A deterministic spread of sample values.
std::vector<uint32_t> Samples(size_t count, uint32_t limit, uint32_t seed) {
  // A linear congruential generator on wrapping 32-bit arithmetic. The same seed gives the same
  // values on each run. The low 8 bits are dropped because they repeat with short periods. limit
  // is exclusive and must not be 0.
  std::vector<uint32_t> v(count);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto& s : v) {
    x = x * 1103515245u + 12345;
    s = (x >> 8) % limit;
  }
  return v;
}

// Builds a picture with random samples in the full range of its depth; callers adjust the
// remaining fields through With. spp counts extra samples too, so the sample array already has
// room for alpha.
sPicture Image(uint32_t w, uint32_t h, uint16_t bits, uint16_t spp, int photometric, uint32_t seed = 1) {
  sPicture s;
  s.width = w;
  s.height = h;
  s.bits = bits;
  s.spp = spp;
  s.photometric = photometric;
  // Shifting a 32-bit value by 32 is undefined, so that depth gets a fixed limit. For 12 bits the
  // limit is 4096, giving samples of 0 to 4095.
  uint32_t limit = bits >= 32 ? 0xFFFFFFFFu : (1u << bits);
  s.samples = Samples(size_t(w) * h * spp, limit, seed);
  return s;
}

// Returns entries reds, then the greens, then the blues, the layout in which Expected looks
// colours up.
std::vector<uint16_t> Colormap(uint32_t entries, bool sixteen, uint32_t seed) {
  std::vector<uint32_t> v = Samples(entries * 3, sixteen ? 65536 : 256, seed);
  // The fixed first entry also guarantees a value above 255 in a 16-bit map whatever the seed,
  // which is how Expected tells the two kinds of map apart.
  v[0] = sixteen ? 0x8000 : 255;  // 0x8000 is taken by its high byte; 255 in an 8-bit map stays full intensity
  return std::vector<uint16_t>(v.begin(), v.end());
}

// The raster pixel the reader must give for source pixel (x, y), from the format's rules.
uint32_t Expected(const sPicture& s, uint32_t x, uint32_t y) {
  // Samples are held pixel by pixel even for pictures written in separate planes, so one index
  // works for both layouts.
  auto sample = [&](uint32_t c) { return s.samples[(size_t(y) * s.width + x) * s.spp + c]; };
  const unsigned bits = s.bits;
  // Shallow samples are stretched to 0..255 and deep ones keep their top 8 bits: 4-bit 10 gives 10
  // * 255 / 15 = 170, 12-bit 0xABC gives 0xAB.
  auto to8 = [bits](uint32_t v) -> uint32_t {
    if (bits == 8) return v;
    if (bits < 8) return v * 255 / ((1u << bits) - 1);
    return v >> (bits - 8);
  };
  // Extra samples are not colour channels: 4 samples with one extra leave 3.
  unsigned channels = s.spp - unsigned(s.extraSamples.size());
  int photometric = s.photometric;
  // Without a photometric tag the channel count decides: one channel is min-is-white under the fax
  // compressions 2 to 4 and min-is-black otherwise, and more channels are taken as RGB.
  if (photometric < 0) photometric = channels == 1 ? ((s.compression >= 2 && s.compression <= 4) ? 0 : 1) : 2;
  // Only a single extra sample can be alpha: 1 is associated, 2 unassociated, 0 unspecified.
  int alpha = s.extraSamples.size() == 1 ? s.extraSamples[0] : 0;
  switch (photometric) {
    case 0:
    case 1: {
      uint32_t v = sample(0), g;
      if (bits <= 8) {
        uint32_t range = (1u << bits) - 1;
        // Inversion happens before scaling: 4-bit min-is-white 3 gives (15 - 3) * 255 / 15 = 204.
        g = photometric == 0 ? (range - v) * 255 / range : v * 255 / range;
      } else {
        g = photometric == 0 ? 255 - (v >> 8) : v >> 8;
      }
      return Argb(255, g, g, g);
    }
    case 3: {
      uint32_t n = uint32_t(s.colormap.size() / 3), i = sample(0);
      // An index past the map is drawn as opaque black, not refused.
      if (i >= n) return Argb(255, 0, 0, 0);
      bool wide = false;
      // A single value above 255 anywhere makes the whole map 16-bit; otherwise the values are
      // used as 8-bit intensities.
      for (uint16_t c : s.colormap) wide = wide || c > 255;
      auto c8 = [wide](uint32_t c) { return wide ? c >> 8 : c & 0xFF; };
      return Argb(255, c8(s.colormap[i]), c8(s.colormap[n + i]), c8(s.colormap[2 * n + i]));
    }
    case 2: {
      uint32_t r = to8(sample(0)), g = to8(sample(1)), b = to8(sample(2));
      // Associated colours are already multiplied by alpha, so they pass through unchanged.
      if (bits == 8 && alpha == 1) return Argb(sample(3), r, g, b);
      if (bits == 8 && alpha == 2) {
        uint32_t a = sample(3);
        // Unassociated colours are multiplied here, rounding down: red 200 with alpha 128 gives
        // 25600 / 255 = 100.
        return Argb(a, r * a / 255, g * a / 255, b * a / 255);
      }
      // Reached with no alpha, an unspecified extra sample or a depth other than 8; alpha is
      // ignored and the pixel is opaque.
      return Argb(255, r, g, b);
    }
    case 5: {
      // Contiguous 16-bit CMYK is computed at full precision; the divisor is 65535 * 256. Other
      // layouts cut each sample to 8 bits first, and the two can differ by rounding: with C and K
      // both 0x7F00 this branch gives 65 and the one below gives 64.
      if (bits == 16 && s.planar == 1) {
        uint64_t k = 65535 - sample(3);
        auto ch = [k](uint32_t v) { return uint32_t((65535 - v) * k / 16776960); };
        return Argb(255, ch(sample(0)), ch(sample(1)), ch(sample(2)));
      }
      uint32_t k = 255 - to8(sample(3));
      // Ink is inverted and then darkened by K: C 55 with K 155 gives 200 * 100 / 255 = 78.
      auto ch = [k, &to8](uint32_t v) { return (255 - to8(v)) * k / 255; };
      return Argb(255, ch(sample(0)), ch(sample(1)), ch(sample(2)));
    }
    default: return 0;
  }
}

void ExpectRaster(const sPicture& s, const sLoaded& got) {
  // These are assertions because the loop below indexes the raster by the picture's size.
  ASSERT_TRUE(got.ok);
  ASSERT_EQ(got.width, s.width);
  ASSERT_EQ(got.height, s.height);
  // Of the orientation only the vertical direction is honoured. Columns are not mirrored, and 5 to
  // 8 do not exchange width and height, so the raster keeps the picture's own size.
  bool bottomUp = s.orientation == 3 || s.orientation == 4 || s.orientation == 7 || s.orientation == 8;
  int mismatches = 0;
  for (uint32_t y = 0; y < s.height; ++y) {
    uint32_t row = bottomUp ? s.height - 1 - y : y;
    for (uint32_t x = 0; x < s.width; ++x) {
      uint32_t want = Expected(s, x, y), have = got.raster[size_t(row) * s.width + x];
      // Counts each wrong pixel but reports only the first three, so that one broken layout does
      // not flood the log.
      if (want != have && ++mismatches <= 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): want " << std::hex << want << " got " << have;
      }
    }
  }
}

struct sCase {
  std::string name;
  sPicture picture;
};

// Takes the picture by value and returns the changed copy, so a case fits into one expression and
// the base picture stays as it was.
sPicture With(sPicture s, const std::function<void(sPicture&)>& change) {
  change(s);
  return s;
}

// Each entry goes through WriteTiff, Load and ExpectRaster, so a new case needs no expected pixels
// of its own as long as Expected knows its rules. Odd sizes are chosen so that rows end inside a
// byte and strips and tiles end early.
std::vector<sCase> RasterCases() {
  std::vector<sCase> c;
  auto palette = [](uint16_t bits, uint32_t entries, bool sixteen, uint32_t w) {
    sPicture s = Image(w, 5, bits, 1, 3, bits);
    s.colormap = Colormap(entries, sixteen, bits + 7);
    // Image draws from the whole range of the depth, so the indices are drawn again below the
    // entry count; 16-bit indices would otherwise mostly miss a map of 300 entries.
    s.samples = Samples(size_t(w) * 5, entries, bits);
    return s;
  };
  c.push_back({"bilevel min-is-white", Image(13, 5, 1, 1, 0)});
  // Compression 32773 is PackBits and 5 is LZW. A 13-pixel bilevel row takes 2 bytes and leaves 3
  // bits unused.
  c.push_back({"bilevel min-is-black, big-endian PackBits", With(Image(13, 5, 1, 1, 1), [](sPicture& s) {
                 s.bigEndian = true;
                 s.compression = 32773;
               })});
  c.push_back({"grey 2", Image(7, 3, 2, 1, 1)});
  c.push_back({"grey 4 min-is-white LZW", With(Image(9, 4, 4, 1, 0), [](sPicture& s) { s.compression = 5; })});
  // Five rows in strips of two leave a last strip with a single row.
  c.push_back({"grey 8 in strips of 2 rows", With(Image(9, 5, 8, 1, 1), [](sPicture& s) { s.rowsPerStrip = 2; })});
  c.push_back({"grey 16 big-endian", With(Image(6, 4, 16, 1, 1), [](sPicture& s) { s.bigEndian = true; })});
  c.push_back({"grey 16 min-is-white little-endian", Image(6, 4, 16, 1, 0)});
  c.push_back({"grey 8 with alpha, contiguous", With(Image(5, 3, 8, 2, 1), [](sPicture& s) { s.extraSamples = {2}; })});
  // The alpha of a grey picture has to be stepped over: the expected pixel is opaque and uses the
  // first sample alone.
  c.push_back({"grey with an extra sample in separate planes",
               With(Image(5, 6, 8, 2, 1), [](sPicture& s) {
                 // Six rows in strips of four give two strips for each plane, so strips of the
                 // second plane must not be drawn as further rows.
                 s.planar = 2;
                 s.extraSamples = {0};
                 s.rowsPerStrip = 4;
               })});
  c.push_back({"palette 1", palette(1, 2, false, 11)});
  c.push_back({"palette 2, 16-bit map", palette(2, 4, true, 9)});
  // Seven 4-bit indices fill three and a half bytes; the spare half byte must not shift the next
  // row.
  c.push_back({"palette 4, odd width", palette(4, 16, false, 7)});
  c.push_back({"palette 4, 16-bit map, big-endian",
               With(palette(4, 16, true, 7), [](sPicture& s) { s.bigEndian = true; })});
  c.push_back({"palette 8", palette(8, 256, false, 6)});
  c.push_back({"palette 8, 16-bit map, LZW", With(palette(8, 256, true, 6), [](sPicture& s) { s.compression = 5; })});
  c.push_back({"palette 16 with a 16-bit map", With(palette(16, 300, true, 6), [](sPicture& s) { s.bigEndian = true; })});
  c.push_back({"palette 8 index past the map", With(palette(8, 256, false, 6), [](sPicture& s) {
                 // The map shrinks to 10 entries while the samples still range up to 255. Setting
                 // the first sample to 200 makes sure that at least one index misses.
                 s.colormap = Colormap(10, false, 3);
                 s.samples[0] = 200;
               })});
  c.push_back({"rgb 8", Image(7, 5, 8, 3, 2)});
  c.push_back({"rgb 8 big-endian LZW strips", With(Image(31, 9, 8, 3, 2), [](sPicture& s) {
                 s.bigEndian = true;
                 s.compression = 5;
                 s.rowsPerStrip = 4;
               })});
  // 64 x 64 x 3 is 12,288 bytes of varied data, enough to take the LZW table through its longer
  // codes.
  c.push_back({"rgb 8 LZW old bit order", With(Image(64, 64, 8, 3, 2), [](sPicture& s) {
                 s.compression = 5;
                 s.lzwOldOrder = true;
               })});
  c.push_back({"rgb 8 LZW past every code width", With(Image(64, 64, 8, 3, 2), [](sPicture& s) { s.compression = 5; })});
  c.push_back({"rgb 8 PackBits", With(Image(20, 6, 8, 3, 2), [](sPicture& s) {
                 s.compression = 32773;
                 // Random samples seldom repeat, so 30 equal bytes give PackBits a run to code
                 // beside the literals.
                 for (size_t i = 0; i < 30; ++i) s.samples[i] = 77;
               })});
  c.push_back({"rgb 16 big-endian", With(Image(5, 4, 16, 3, 2), [](sPicture& s) { s.bigEndian = true; })});
  c.push_back({"rgb 2", Image(7, 3, 2, 3, 2)});
  c.push_back({"rgb 2 with a fourth sample", With(Image(7, 3, 2, 4, 2), [](sPicture& s) { s.extraSamples = {0}; })});
  c.push_back({"rgb 4, odd width", Image(5, 3, 4, 3, 2)});
  c.push_back({"rgb 12", Image(5, 3, 12, 3, 2)});
  c.push_back({"rgba associated 8", With(Image(6, 3, 8, 4, 2), [](sPicture& s) { s.extraSamples = {1}; })});
  c.push_back({"rgba unassociated 8", With(Image(6, 3, 8, 4, 2), [](sPicture& s) { s.extraSamples = {2}; })});
  // At 16 bits the alpha sample is not applied, unlike the 8-bit case above.
  c.push_back({"rgba 16 drawn opaque", With(Image(6, 3, 16, 4, 2), [](sPicture& s) { s.extraSamples = {2}; })});
  c.push_back({"cmyk 8", With(Image(6, 3, 8, 4, 5), [](sPicture& s) { s.inkSet = 1; })});
  c.push_back({"cmyk 16 big-endian", With(Image(6, 3, 16, 4, 5), [](sPicture& s) { s.bigEndian = true; })});
  c.push_back({"separate rgb 8", With(Image(7, 5, 8, 3, 2), [](sPicture& s) {
                 s.planar = 2;
                 s.rowsPerStrip = 2;
               })});
  c.push_back({"separate rgba unassociated 8 PackBits", With(Image(7, 5, 8, 4, 2), [](sPicture& s) {
                 s.planar = 2;
                 s.extraSamples = {2};
                 s.compression = 32773;
               })});
  c.push_back({"separate rgba associated 8", With(Image(7, 5, 8, 4, 2), [](sPicture& s) {
                 s.planar = 2;
                 s.extraSamples = {1};
               })});
  c.push_back({"separate rgb 16 big-endian", With(Image(7, 5, 16, 3, 2), [](sPicture& s) {
                 s.planar = 2;
                 s.bigEndian = true;
               })});
  c.push_back({"separate rgb 4", With(Image(7, 5, 4, 3, 2), [](sPicture& s) { s.planar = 2; })});
  c.push_back({"separate cmyk 8 applies K", With(Image(7, 5, 8, 4, 5), [](sPicture& s) {
                 s.planar = 2;
                 s.rowsPerStrip = 3;
               })});
  c.push_back({"separate cmyk 16", With(Image(7, 5, 16, 4, 5), [](sPicture& s) { s.planar = 2; })});
  c.push_back({"separate cmyk 4", With(Image(7, 5, 4, 4, 5), [](sPicture& s) { s.planar = 2; })});
  // 37 x 21 needs three by two tiles; the last column of tiles shows 5 pixels across and the last
  // row of tiles 5 lines.
  c.push_back({"tiles rgb 8, clipped right and bottom", With(Image(37, 21, 8, 3, 2), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 16;
               })});
  c.push_back({"tiles rgb 8 LZW big-endian", With(Image(40, 33, 8, 3, 2), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 32;
                 s.compression = 5;
                 s.bigEndian = true;
               })});
  // The second tile shows only 3 of its 16 pixels, so clipping has to work on bits rather than
  // whole bytes.
  c.push_back({"tiles bilevel, width not a byte multiple", With(Image(19, 20, 1, 1, 0), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 16;
               })});
  c.push_back({"tiles palette 4, clipped", With(palette(4, 16, false, 21), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 16;
               })});
  // Flipping must work across tiles: of 18 rows the lower tiles hold 2, and these land at the top
  // of the raster.
  c.push_back({"tiles grey 16 big-endian bottom-up", With(Image(20, 18, 16, 1, 1), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 16;
                 s.bigEndian = true;
                 s.orientation = 4;
               })});
  c.push_back({"separate tiles rgba unassociated", With(Image(21, 17, 8, 4, 2), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 16;
                 s.planar = 2;
                 s.extraSamples = {2};
               })});
  c.push_back({"separate tiles cmyk", With(Image(21, 17, 8, 4, 5), [](sPicture& s) {
                 s.tileWidth = 16;
                 s.tileLength = 16;
                 s.planar = 2;
                 s.orientation = 3;
               })});
  // 9 lies outside the defined values 1 to 8 and must be drawn top-down like 1.
  for (int o : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    c.push_back({"orientation " + std::to_string(o), With(Image(5, 7, 8, 3, 2), [o](sPicture& s) {
                   s.orientation = o;
                   // Seven rows in strips of 3, 3 and 1: when the picture is flipped, the short
                   // last strip becomes the first raster row.
                   s.rowsPerStrip = 3;
                 })});
  }
  c.push_back({"no rows-per-strip tag", Image(4, 6, 8, 1, 1)});
  // Tag 278 is rows per strip and type 4 is LONG. A value of 0 must neither divide by zero nor
  // yield an empty picture.
  c.push_back({"rows per strip 0 read as one strip", With(Image(4, 6, 8, 1, 1), [](sPicture& s) {
                 s.tags.push_back(sTag{278, 4, {0}});
               })});
  c.push_back({"no photometric tag, one channel", Image(4, 3, 8, 1, -1)});
  c.push_back({"no photometric tag, three channels", Image(4, 3, 8, 3, -1)});
  c.push_back({"photometric tag of type LONG read by its first short", With(Image(4, 3, 8, 3, 2), [](sPicture& s) {
                 s.tags.push_back(sTag{262, 3, {2}});
                 s.tags.push_back(sTag{256, 3, {4}});
               })});
  return c;
}

TEST(TiffReader, DecodesEveryLayoutAndPhotometric) {
  for (const sCase& c : RasterCases()) {
    SCOPED_TRACE(c.name);
    ExpectRaster(c.picture, Load(tiff_fixture::WriteTiff(c.picture)));
  }
}

TEST(TiffReader, BothByteOrdersGiveTheSameRaster) {
  // At 8 bits the byte order affects only the directory and tag values; at 16 bits the samples are
  // swapped too.
  for (uint16_t bits : {8, 16}) {
    sPicture little = Image(9, 7, bits, 3, 2, 5);
    little.compression = 5;
    sPicture big = little;
    big.bigEndian = true;
    sLoaded a = Load(tiff_fixture::WriteTiff(little)), b = Load(tiff_fixture::WriteTiff(big));
    // Without this, two failed loads would compare equal as empty rasters.
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.raster, b.raster);
  }
}

// Rewrites the count and value field of a tag's entry in a little-endian file.
void PatchEntry(std::vector<uint8_t>& f, uint16_t tag, uint32_t count, uint32_t value) {
  // Bytes are promoted to int before shifting; only the top one needs the cast, since shifting it
  // by 24 could reach the sign bit.
  auto u32 = [&](size_t at) { return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (uint32_t(f[at + 3]) << 24); };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  // The header holds the directory offset at byte 4. The directory is a 2-byte count followed by
  // 12-byte entries, each made of tag (2), type (2), count (4) and value or offset (4), hence the
  // writes at +4 and +8.
  size_t dir = u32(4);
  uint16_t n = uint16_t(f[dir] | (f[dir + 1] << 8));
  for (uint16_t e = 0; e < n; ++e) {
    size_t at = dir + 2 + size_t(e) * 12;
    if ((f[at] | (f[at + 1] << 8)) == tag) {
      put32(at + 4, count);
      put32(at + 8, value);
      return;
    }
  }
  // A missing tag must be reported, or the case would go on to test an undamaged file.
  ADD_FAILURE() << "no tag " << tag;
}

TEST(TiffReader, RefusesFilesItCannotDecode) {
  auto bytes = [](sPicture s) { return tiff_fixture::WriteTiff(s); };
  // The small valid picture that most cases damage in one place each, so that a refusal points at
  // that one rule.
  sPicture grey = Image(4, 4, 8, 1, 1);
  std::vector<uint8_t> good = bytes(grey);
  uint32_t dir = good[4] | (good[5] << 8) | (good[6] << 16) | (uint32_t(good[7]) << 24);
  std::vector<uint8_t> badVersion = good, dirOutside = good, emptyDir = good, entriesPastEnd = good;
  badVersion[2] = 43;
  // Sets the low 16 bits of the directory offset to 0xFFF0, that is 65,520 or more, far behind the
  // end of this small file.
  dirOutside[4] = 0xF0;
  dirOutside[5] = 0xFF;
  emptyDir[dir] = emptyDir[dir + 1] = 0;
  // Keeps the count and three entries, while the count still announces the full directory.
  entriesPastEnd.resize(dir + 2 + 12 * 3);
  std::vector<uint8_t> colormapOutside;
  colormapOutside = bytes(With(Image(4, 4, 8, 1, 3), [](sPicture& s) { s.colormap = Colormap(256, true, 1); }));
  // 768 is three times 256 values of 2 bytes. Offset plus size, 0xFFFFFF00 + 0x600, wraps to 0x500
  // in 32 bits, so a bounds check done in 32 bits would accept it.
  PatchEntry(colormapOutside, 320, 768, 0xFFFFFF00u);
  std::vector<uint8_t> offsetsOutside = bytes(With(grey, [](sPicture& s) { s.rowsPerStrip = 1; }));
  // The array begins inside the file, 8 bytes before its end, and runs out of it; checking the
  // start alone is not enough.
  PatchEntry(offsetsOutside, 273, 4, uint32_t(offsetsOutside.size() - 8));
  std::vector<uint8_t> bitsOutside = bytes(Image(4, 4, 8, 3, 2));
  PatchEntry(bitsOutside, 258, 3, 0xFFFFFFF0u);
  std::vector<uint8_t> extraOutside = bytes(With(Image(4, 4, 8, 4, 2), [](sPicture& s) { s.extraSamples = {2}; }));
  // Only the first of the three 2-byte values still lies in the file.
  PatchEntry(extraOutside, 338, 3, uint32_t(extraOutside.size() - 2));
  // The table pairs a name with a complete file; tags pushed by hand replace or add directory
  // values that the writer would not produce itself.
  struct sBad {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty file", {}},
      {"nine bytes", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"version other than 42", badVersion},
      {"directory outside the file", dirOutside},
      {"empty directory", emptyDir},
      {"directory entries past the end", entriesPastEnd},
      {"width 0", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{256, 4, {0}}); }))},
      {"raster over the size limit", bytes(With(grey, [](sPicture& s) {
         // 40000 x 40000 pixels of 4 bytes are 6,400,000,000 bytes, more than 32 bits can hold.
         s.tags.push_back(sTag{256, 4, {40000}});
         s.tags.push_back(sTag{257, 4, {40000}});
       }))},
      {"no strip offsets", bytes(With(grey, [](sPicture& s) { s.dropTags = {273}; }))},
      {"no strip byte counts", bytes(With(grey, [](sPicture& s) { s.dropTags = {279}; }))},
      {"no width", bytes(With(grey, [](sPicture& s) { s.dropTags = {256}; }))},
      {"photometric 4", bytes(Image(4, 4, 1, 1, 4))},
      {"YCbCr", bytes(Image(4, 4, 8, 3, 6))},
      {"grey 12", bytes(Image(4, 4, 12, 1, 1))},
      {"cmyk 4 contiguous", bytes(Image(4, 4, 4, 4, 5))},
      {"cmyk with another ink set", bytes(With(Image(4, 4, 8, 4, 5), [](sPicture& s) { s.inkSet = 2; }))},
      {"grey 4 with alpha, contiguous", bytes(With(Image(4, 4, 4, 2, 1), [](sPicture& s) { s.extraSamples = {2}; }))},
      {"rgb with one sample", bytes(Image(4, 4, 8, 1, 2))},
      {"two channels without a photometric tag", bytes(Image(4, 4, 8, 2, -1))},
      {"bits per sample 0", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{258, 3, {0}}); }))},
      {"samples per pixel 0", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{277, 3, {0}}); }))},
      {"more extra samples than samples", bytes(With(Image(4, 4, 8, 1, 2), [](sPicture& s) {
         // Two extra samples out of one would make the channel count negative, which wraps to a
         // huge number when unsigned.
         s.tags.push_back(sTag{338, 3, {0, 0}});
       }))},
      {"tile width without tile length", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{322, 4, {16}}); }))},
      {"tile length without tile width", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{323, 4, {16}}); }))},
      {"tile buffer over the size limit", bytes(With(grey, [](sPicture& s) {
         // 0x10000 x 0x10000 is 2^32, which is 0 in 32 bits. The picture itself is only 4 x 4, so
         // the tile size has to be checked on its own.
         s.tags.push_back(sTag{322, 4, {0x10000}});
         s.tags.push_back(sTag{323, 4, {0x10000}});
       }))},
      {"unsupported compression", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{259, 3, {7}}); }))},
      {"fax data of 8-bit samples", bytes(With(grey, [](sPicture& s) { s.tags.push_back(sTag{259, 3, {4}}); }))},
      {"strip offsets array outside the file", offsetsOutside},
      {"bits-per-sample array outside the file", bitsOutside},
      {"extra-samples array outside the file", extraOutside},
      {"colour map outside the file", colormapOutside},
  };
  for (const sBad& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.file).ok);
  }
  // The control: the undamaged file loads, so the refusals above come from the damage.
  EXPECT_TRUE(Load(good).ok);
}

TEST(TiffReader, MissingPathOrFileFails) {
  sTiffImage image{};
  InitTiff(&image);
  image.littleEndian = true;
  EXPECT_FALSE(LoadTiff(nullptr, &image));
  EXPECT_FALSE(LoadTiff("", &image));
  EXPECT_FALSE(LoadTiff("/nonexistent/zelmora/none.tif", &image));
  // The record must still be fit for freeing after several failed loads into it.
  FreeTiff(&image);
}

// Strip data that lies partly or wholly outside the file, or ends early, is clipped and reads as zeros.
TEST(TiffReader, ClipsStripsToTheFile) {
  sPicture s = Image(4, 3, 8, 1, 1);
  s.rowsPerStrip = 1;
  // Raw strips are stored as given. The offsets below count on them following the 8-byte header,
  // at 8, 12 and 16.
  s.rawStrips = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  // Move strip 1 past the end and stretch strip 2's count past the end.
  s.tags.push_back(sTag{273, 4, {8, 0x7FFFFFF0u, 16}});
  // Offset 16 plus this count is 0x80000000, just past the largest signed 32-bit value, so the
  // clipping arithmetic must not be signed 32-bit.
  s.tags.push_back(sTag{279, 4, {4, 4, 0x7FFFFFF0u}});
  sLoaded got = Load(tiff_fixture::WriteTiff(s));
  ASSERT_TRUE(got.ok);
  auto grey = [](uint32_t g) { return Argb(255, g, g, g); };
  std::vector<uint32_t> want = {grey(1), grey(2), grey(3), grey(4), grey(0), grey(0), grey(0), grey(0),
                                grey(9), grey(10), grey(11), grey(12)};
  EXPECT_EQ(got.raster, want);

  // Byte counts of a strip whose data stop short: the rest of the strip is zero.
  sPicture shortStrip = Image(4, 2, 8, 1, 1);
  // The picture needs 8 bytes and gets 3; the missing ones become grey 0, drawn as opaque black.
  shortStrip.rawStrips = {{200, 201, 202}};
  got = Load(tiff_fixture::WriteTiff(shortStrip));
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.raster, (std::vector<uint32_t>{grey(200), grey(201), grey(202), grey(0), grey(0), grey(0),
                                               grey(0), grey(0)}));
}

// A list of more strips than the 16-bit count holds gives its first 65,535 strips, not the count modulo 65,536.
TEST(TiffReader, KeepsTheFirst65535Strips) {
  // Kept modulo 65,536, the counts would become 0 and 4,464.
  for (uint32_t strips : {65536u, 70000u}) {
    sPicture s = Image(1, strips, 8, 1, 1);
    s.rowsPerStrip = 1;
    // Values run from 1 to 251, so none is 0, and the cycle of 251 does not divide 65,536, so rows
    // taken from a strip 65,536 further on would show other greys.
    for (uint32_t y = 0; y < strips; ++y) s.samples[y] = 1 + y % 251;
    sLoaded got = Load(tiff_fixture::WriteTiff(s));
    ASSERT_TRUE(got.ok) << strips;
    ASSERT_EQ(got.raster.size(), strips);
    uint32_t shown = 0;
    // Measures how many leading rows are right, which tells more on failure than a plain
    // comparison.
    while (shown < strips && got.raster[shown] == Argb(255, 1 + shown % 251, 1 + shown % 251, 1 + shown % 251)) {
      ++shown;
    }
    EXPECT_EQ(shown, 65535u) << strips;
    // Rows past the kept strips stay as the raster starts: transparent black.
    EXPECT_TRUE(std::all_of(got.raster.begin() + 65535, got.raster.end(), [](uint32_t p) { return p == 0; }))
        << strips;
  }
}

TEST(TiffPackBits, ControlBytes) {
  struct {
    std::vector<uint8_t> in;
    // Output size asked for. It wins over the control bytes: in the fourth case 0xFF would repeat
    // 5 twice, but only one place is left.
    size_t wanted;
    std::vector<uint8_t> out;
  } cases[] = {
      {{0x80, 0x00, 7}, 1, {7}},              // -128 produces nothing
      {{0xFD, 9}, 4, {9, 9, 9, 9}},           // -3 repeats 4 times
      {{0x02, 1, 2, 3}, 3, {1, 2, 3}},        // 2 copies 3
      {{0x02, 1, 2, 3, 0xFF, 5}, 4, {1, 2, 3, 5}},
      {{0xFD, 9}, 2, {9, 9}},                 // cut to the bytes wanted
      {{0x05, 1, 2}, 6, {1, 2, 0, 0, 0, 0}},  // a literal is cut to the source
      {{0xFD}, 3, {0, 0, 0}},                 // a repeat without its byte
  };
  for (const auto& c : cases) {
    // Exactly sized, so that a read past the source is caught.
    std::unique_ptr<uint8_t[]> in(new uint8_t[c.in.size()]);
    std::copy(c.in.begin(), c.in.end(), in.get());
    // Zeros at the start stand for the places that a source ending too early never fills.
    std::vector<uint8_t> out(c.wanted, 0);
    // The argument order is wanted size, source, target, source size; TiffDecodeLzw below takes
    // target, source, wanted size, source size.
    TiffDecodePackBits(c.wanted, in.get(), out.data(), c.in.size());
    EXPECT_EQ(out, c.out);
  }
}

TEST(TiffLzw, TruncatedAndBrokenStreamsStopInsideTheirData) {
  std::vector<uint8_t> plain(5000);
  // With only seven symbols strings repeat often, so the table grows long entries.
  std::vector<uint32_t> values = Samples(5000, 7, 3);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(values[i]);
  // Covers both bit orders: false packs codes from the high bit of each byte, true from the low
  // bit.
  for (bool old : {false, true}) {
    std::vector<uint8_t> code = tiff_fixture::LzwEncode(plain, old);
    std::vector<uint8_t> out(plain.size());
    TiffDecodeLzw(out.data(), code.data(), out.size(), code.size());
    EXPECT_EQ(out, plain);
    // Cut in half: the first part still decodes, the rest is zero.
    std::vector<uint8_t> half(code.begin(), code.begin() + long(code.size() / 2));
    // Filled with 0xEE to prove that the decoder itself writes the zeros after the cut.
    std::vector<uint8_t> partial(plain.size(), 0xEE);
    TiffDecodeLzw(partial.data(), half.data(), partial.size(), half.size());
    EXPECT_EQ(std::vector<uint8_t>(partial.begin(), partial.begin() + 100),
              std::vector<uint8_t>(plain.begin(), plain.begin() + 100));
    // Counts up to the first difference. A plain byte of 0 that meets the zero fill also counts as
    // decoded, so this is a lower limit on nothing but the match; all that follows it must be
    // zero.
    size_t decoded = 0;
    while (decoded < plain.size() && partial[decoded] == plain[decoded]) ++decoded;
    EXPECT_GT(decoded, plain.size() / 4);
    EXPECT_LT(decoded, plain.size());
    EXPECT_TRUE(std::all_of(partial.begin() + long(decoded), partial.end(), [](uint8_t b) { return b == 0; }));
  }
  // Codes far past the table, then a self-referencing chain: decoding stops without overrunning.
  cBitWriter w;
  // A clear code and the literal 65 give the stream a valid start; the repeated 511 follows, first
  // in 9 bits and later in 10.
  w.Put(256, 9);
  w.Put(65, 9);
  for (int i = 0; i < 600; ++i) w.Put(511, 9 + (i > 250));
  std::vector<uint8_t> junk = w.Finish();
  std::vector<uint8_t> out(100000, 0);
  TiffDecodeLzw(out.data(), junk.data(), out.size(), junk.size());
  // Only the first byte is fixed by the valid start. The rest of the check is that decoding
  // returns without leaving its buffers.
  EXPECT_EQ(out[0], 65);
  // No data at all: zeros.
  std::vector<uint8_t> none(64, 0xEE);
  // With no source the pointer may be null and must not be read, yet the output still has to be
  // cleared.
  TiffDecodeLzw(none.data(), nullptr, none.size(), 0);
  EXPECT_EQ(none, std::vector<uint8_t>(64, 0));
}

// The decoding rules written out plainly, one code at a time through the stack.
std::vector<uint8_t> PlainLzw(const std::vector<uint8_t>& src, size_t wanted) {
  // A string is stored as the code of its beginning (prefix) plus its last byte (suffix). Walking
  // the prefixes yields the bytes backwards, and the stack turns them round.
  std::vector<uint32_t> prefix(4096, 0);
  std::vector<uint8_t> suffix(4096, 0), stack, out;
  for (int i = 0; i < 256; ++i) suffix[i] = uint8_t(i);
  // Streams begin with the clear code 256 in 9 bits. Packed from the high bit it starts with 0x80;
  // packed from the low bit it gives 0x00 and then a byte with its lowest bit set.
  bool old = src.size() >= 2 && src[0] == 0 && (src[1] & 1);
  size_t bit = 0;
  auto read = [&](int width) -> int {
    // Returns -1 when fewer than width bits remain, so a cut-off last code is dropped instead of
    // padded.
    if (bit + width > src.size() * 8) return -1;
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) {
      int b = old ? (src[bit / 8] >> (bit % 8)) & 1 : (src[bit / 8] >> (7 - bit % 8)) & 1;
      code = old ? code | (b << i) : (code << 1) | b;
    }
    return code;
  };
  int code;
  // Clear codes may come in a row; each is read at 9 bits because the table is still empty.
  while ((code = read(9)) == 256) {
  }
  if (code < 0 || code == 257) return out;
  out.push_back(uint8_t(code));
  // 256 and 257 are clear and end of data, so the first string gets 258. The first code is output
  // as a byte and defines no entry.
  uint32_t first = code, prev = code, next = 258;
  int width = 9;
  while (out.size() < wanted) {
    code = read(width);
    if (code < 0 || code == 257) break;
    if (code == 256) {
      while ((code = read(9)) == 256) {
      }
      if (code < 0 || code == 257) break;
      out.push_back(uint8_t(code));
      first = prev = code;
      // Old entries are not erased; resetting next is enough, as codes from next upward are
      // treated as undefined.
      next = 258;
      width = 9;
      continue;
    }
    uint32_t walk = code;
    stack.clear();
    // The code is not in the table yet, so its string is the previous one plus that string's first
    // byte. After a literal A, code 258 yields A A. The byte is pushed first because it comes out
    // last.
    if (walk >= next) {
      stack.push_back(uint8_t(first));
      walk = prev;
    }
    bool stop = false;
    while (walk >= 256) {
      // Damaged streams can build endless or wild chains; both limits end decoding without output
      // for this code.
      if (stack.size() >= 8192 || walk >= 4096) {
        stop = true;
        break;
      }
      stack.push_back(suffix[walk]);
      // An entry that names itself as its prefix would loop for ever.
      if (prefix[walk] == walk) break;
      walk = prefix[walk];
    }
    if (stop || stack.size() >= 8192) break;
    first = suffix[walk];
    stack.push_back(uint8_t(first));
    // A full table takes no more entries, and decoding goes on with 12-bit codes until the next
    // clear.
    if (next < 4096) {
      prefix[next] = prev;
      suffix[next] = uint8_t(first);
      ++next;
      // The usual order widens the code one entry early, at 511, 1023 and 2047; the old order does
      // so at 512, 1024 and 2048.
      uint32_t late = old ? 1 : 0;
      if (width < 12 && (next == 511 + late || next == 1023 + late || next == 2047 + late)) ++width;
    }
    while (!stack.empty() && out.size() < wanted) {
      out.push_back(stack.back());
      stack.pop_back();
    }
    // The code is remembered as read, even when it lay past the table.
    prev = code;
  }
  return out;
}

TEST(TiffLzw, MatchesThePlainRulesOnDamagedStreams) {
  std::vector<uint32_t> values = Samples(20000, 5, 11);
  std::vector<uint8_t> plain(values.begin(), values.end());
  for (uint32_t seed = 0; seed < 60; ++seed) {
    // Even seeds use the usual bit order and odd ones the old; seeds 0 and 1 stay undamaged and
    // cover one order each.
    std::vector<uint8_t> code = tiff_fixture::LzwEncode(plain, seed & 1);
    std::vector<uint32_t> noise = Samples(8, uint32_t(code.size()), seed);
    // Skips the first two bytes, from which the bit order is recognised. The XOR values 1 to 8 are
    // never 0, so each step changes a byte.
    for (size_t i = 0; i < noise.size() && seed > 1; ++i) code[2 + noise[i] % (code.size() - 2)] ^= uint8_t(1 + i);
    std::vector<uint8_t> want = PlainLzw(code, plain.size());
    std::vector<uint8_t> got(plain.size(), 0);
    TiffDecodeLzw(got.data(), code.data(), got.size(), code.size());
    // PlainLzw returns just what it decoded, while TiffDecodeLzw fills up the output, so the
    // remainder is compared as zeros.
    want.resize(plain.size(), 0);
    ASSERT_EQ(got, want) << "seed " << seed;
    if (seed < 2) {
      // On intact streams both decoders must also return the input, which guards against an error
      // shared by the two.
      EXPECT_EQ(got, plain);
    }
  }
}

// Streams of codes written at the widths the table reaches: literals, strings in the table, the code
// being defined, codes past it, clears after the first code or in a row, and tables that fill up; each
// decoded into outputs cut at varied lengths, some in the middle of a string.
TEST(TiffLzw, MatchesThePlainRulesOnArbitraryCodes) {
  for (uint32_t seed = 0; seed < 48; ++seed) {
    const bool old = seed & 1;
    std::vector<uint32_t> r = Samples(30000, 1000, seed + 100);
    size_t k = 0;
    // Walks through the drawn numbers and starts over at the end, so the stream depends on the
    // seed alone.
    auto pick = [&](uint32_t limit) { return r[k++ % r.size()] % limit; };
    cBitWriter w(old);
    uint32_t next = 258;
    int width = 9;
    bool started = false;
    // Streams that begin 0 then odd must be in the old order to be read as such.
    w.Put(256, 9);
    const uint32_t clearEvery = seed % 3 == 0 ? 5000 : 300 + seed * 40;
    for (int i = 0; i < 9000; ++i) {
      uint32_t kind = pick(1000), code;
      // Out of 1000 draws about 5 clear the table, 395 give a literal, 450 a string from the
      // table, 147 the code being defined and 3 a code past it. Literals stand in while the table
      // has no strings.
      if (kind < 5 || (started && pick(clearEvery) == 0)) code = 256;
      else if (kind < 400) code = pick(256);
      else if (kind < 850) code = started && next > 258 ? 258 + pick(next - 258) : pick(256);
      else if (kind < 997) code = next;
      else code = std::min<uint32_t>(next + 1 + pick(40), (1u << width) - 1);
      // 257 would end the stream early, so it is replaced by a literal.
      if (code == 257) code = 65;
      w.Put(code, width);
      if (code == 256) {
        next = 258;
        width = 9;
        started = false;
        continue;
      }
      // As in PlainLzw, the first code after a clear adds no table entry.
      if (!started) {
        started = true;
        continue;
      }
      // Mirrors the table growth of PlainLzw. The two must change together, or codes would be
      // written at another width than they are read.
      if (next < 4096) {
        ++next;
        uint32_t late = old ? 1 : 0;
        if (width < 12 && (next == 511 + late || next == 1023 + late || next == 2047 + late)) ++width;
      }
    }
    std::vector<uint8_t> code = w.Finish();
    // The last length grows with the seed, from 65,536 to 112,395, so the cut falls at different
    // places inside strings.
    for (size_t wanted : {size_t(1), size_t(17), size_t(4099), size_t(65536) + seed * 997}) {
      std::vector<uint8_t> want = PlainLzw(code, wanted);
      want.resize(wanted, 0);
      std::vector<uint8_t> got(wanted, 0xEE);
      TiffDecodeLzw(got.data(), code.data(), got.size(), code.size());
      ASSERT_EQ(got, want) << "seed " << seed << " wanted " << wanted;
    }
  }
}

// Fax fixtures: rows of 'W' and 'B' and the bit sequence that codes them.
struct sFaxCase {
  const char* name;
  uint16_t compression;
  // 1 selects group 3 with tagged 2-D rows; the other cases leave it at 0.
  uint32_t faxOptions;
  int fillOrder;
  uint32_t width;
  std::vector<std::string> rows;
  std::string bits;
  int photometric = 0;  // -1 leaves the tag out
};

// Eleven zeros and a one. The space at the end merely separates the codes in the longer strings.
const char kEol[] = "000000000001 ";

std::vector<uint8_t> Reverse(std::vector<uint8_t> bytes) {
  for (auto& b : bytes) {
    uint8_t r = 0;
    // Mirrors the bits of a byte: bit i moves to 7 - i, so 0x13 becomes 0xC8.
    for (int i = 0; i < 8; ++i) r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
    b = r;
  }
  return bytes;
}

// Wraps the coded bits as the single strip of a bilevel picture. The height is passed apart from
// the case because the hostile cases list no rows.
sLoaded LoadFax(const sFaxCase& c, uint32_t height, const std::vector<uint8_t>& data) {
  sPicture s;
  s.width = c.width;
  s.height = height;
  s.bits = 1;
  s.spp = 1;
  s.photometric = c.photometric;
  s.compression = c.compression;
  s.faxOptions = c.faxOptions;
  s.fillOrder = c.fillOrder;
  s.rawStrips = {data};
  return Load(tiff_fixture::WriteTiff(s));
}

void ExpectRows(const sLoaded& got, const std::vector<std::string>& rows) {
  ASSERT_TRUE(got.ok);
  for (size_t y = 0; y < rows.size(); ++y) {
    std::string have;
    for (uint32_t x = 0; x < got.width; ++x) {
      uint32_t p = got.raster[y * got.width + x];
      // Accepts only opaque white and opaque black; a pixel that was never drawn is 0 and shows as
      // a question mark.
      have += p == 0xFFFFFFFFu ? 'W' : p == 0xFF000000u ? 'B' : '?';
    }
    EXPECT_EQ(have, rows[y]) << "row " << y;
  }
}

TEST(TiffFax, DecodesKnownRows) {
  const std::string eol = kEol;
  // Six end-of-line codes in a row close a group 3 page.
  const std::string rtc = eol + eol + eol + eol + eol + eol;
  // In the 1-D cases 1000 11 1000 reads white 3, black 2, white 3, and 00110101 000101 reads white
  // 0, black 8, as rows start with a white run. The make-up case adds white 64 + 6 = 70 and black
  // 128 + 2 = 130. In group 4 a lone 1 repeats the row above, the first row being measured against
  // an all-white one.
  sFaxCase cases[] = {
      {"group 4, all white", 4, 0, 0, 16, {std::string(16, 'W'), std::string(16, 'W'), std::string(16, 'W')},
       "1 1 1 " + eol + eol},
      {"group 3 1-D rows after EOLs", 3, 0, 0, 8, {"WWWBBWWW", "BBBBBBBB", "WBWBWBWB"},
       eol + "1000 11 1000 " + eol + "00110101 000101 " + eol + "000111 010 000111 010 000111 010 000111 010 " + rtc},
      {"group 3 1-D, fill order 2", 3, 0, 2, 8, {"WWWBBWWW", "BBBBBBBB", "WBWBWBWB"},
       eol + "1000 11 1000 " + eol + "00110101 000101 " + eol + "000111 010 000111 010 000111 010 000111 010 " + rtc},
      {"group 3 1-D row cut short by an EOL", 3, 0, 0, 8, {"WWWWWWWW", "BBBBBBBB"},
       eol + "1000 " + eol + "00110101 000101 " + rtc},
      {"group 3 1-D resumes at the EOL after a row of an invalid code", 3, 0, 0, 8,
       {"WWWWWWWW", "WWWWWWWW", "BBBBBBBB"}, eol + "1000 " + eol + "000000000010 " + eol + "00110101 000101 " + rtc},
      {"group 3 without a photometric tag is min-is-white", 3, 0, 0, 8, {"WWWBBWWW", "BBBBBBBB"},
       eol + "1000 11 1000 " + eol + "00110101 000101 " + rtc, -1},
      {"group 3 1-D, make-up codes", 3, 0, 0, 200, {std::string(70, 'W') + std::string(130, 'B')},
       eol + "11011 1110 " + "000011001000 11 " + rtc},
      {"group 3 2-D, tagged rows", 3, 1, 0, 8, {"WWWBBWWW", "WWWBBWWW", "BBBBBBBB"},
       eol + "1 1000 11 1000 " + eol + "0 1 1 1 " + eol + "0 0000010 0000011 " + rtc},
      {"group 4 with pass, horizontal and vertical modes", 4, 0, 0, 8,
       {"WBWWWWWW", "WWWWBBWW", "WWWWBBWW", "BBBBBBBB", "WWWWWWWW"},
       "001 000111 010 1 " "0001 001 0111 11 1 " "1 1 1 " "001 00110101 000101 " "001 10011 0000110111 " + eol + eol},
      {"modified Huffman rows on byte boundaries", 2, 0, 0, 8, {"WWWBBWWW", "BBBBBBBB"},
       "1000 11 1000 000000 " "00110101 000101 00"},
  };
  for (const sFaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    cBitWriter w;
    w.Put(c.bits);
    std::vector<uint8_t> data = w.Finish();
    // Fill order 2 stores the first bit of the code in the lowest bit of each byte, so the
    // finished bytes are mirrored.
    if (c.fillOrder == 2) data = Reverse(data);
    ExpectRows(LoadFax(c, uint32_t(c.rows.size()), data), c.rows);
  }
}

// Crafted fax rows that would write past the run arrays or move backwards end the row instead.
TEST(TiffFax, HostileRowsStayInBounds) {
  const std::string eol = kEol;
  std::string pairs;  // white 0, black 1, over and over: two runs per pixel
  // 64 pairs exceed what a 32-pixel row can use, in pixels as well as in runs.
  for (int i = 0; i < 64; ++i) pairs += "00110101 010 ";
  std::string left;  // vertical left 3 at every position
  for (int i = 0; i < 200; ++i) left += "0000010 ";
  std::string passes;
  for (int i = 0; i < 200; ++i) passes += "0001 ";
  // The rows are left empty, as the damaged input has no fixed picture here.
  sFaxCase cases[] = {
      {"1-D pairs of runs", 3, 0, 0, 32, {}, eol + pairs + eol},
      {"group 4 stepping left", 4, 0, 0, 32, {}, left},
      {"group 4 passes", 4, 0, 0, 32, {}, passes + left},
      {"tagged 2-D stepping left", 3, 1, 0, 32, {}, eol + "0 " + left},
      {"fill bits only", 3, 0, 0, 32, {}, std::string(200, '0')},
      {"one bit", 4, 0, 0, 32, {}, "1"},
  };
  for (const sFaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    cBitWriter w;
    w.Put(c.bits);
    sLoaded got = LoadFax(c, 4, w.Finish());
    // Damaged fax data do not make the load fail; the rows are merely cut short.
    ASSERT_TRUE(got.ok);
    // 0 is allowed too, for pixels that no row reached.
    for (uint32_t p : got.raster) EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF000000u || p == 0);
  }
  // The pairs row stops when its runs fill up: the pixels it reached are black, the rest white.
  cBitWriter w;
  w.Put(eol + pairs + eol);
  sLoaded got = LoadFax(sFaxCase{"", 3, 0, 0, 32, {}, ""}, 1, w.Finish());
  // 16 pairs are 32 runs, as many as the row has pixels; they cover 16 black pixels, and the other
  // half of the row becomes white.
  ExpectRows(got, {std::string(16, 'B') + std::string(16, 'W')});
}

}  // namespace
