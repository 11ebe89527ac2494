// GIF reader: frames, palettes, transparency, interlace and damaged or hostile files.
#include "codecs/gif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/fixture_file.h"
#include "tools/gif_writer.h"

namespace {

using tools::BuildGif;
using tools::GifFileLayout;
using tools::GifFrameLayout;

// Deterministic index data: the same arguments give the same bytes, so an expected image can be
// built again and a failure repeats. Each value is below colours, which must therefore be 1 to 256
// and must fit the code size of the frame that uses it. The unsigned state wraps modulo 2^32 by
// design.
std::vector<uint8_t> Pattern(int width, int height, int colours, uint32_t seed = 1) {
  std::vector<uint8_t> p(size_t(width) * height);
  uint32_t s = seed;
  for (size_t i = 0; i < p.size(); ++i) {
    // Runs of repeats mixed with noise exercise both short and long strings.
    s = s * 1103515245u + 12345u;
    // Bits 16 and 17 choose the branch and the bits from 20 up give the noise value, so the choice
    // does not fix the value. Other pixels follow runs of five: 0 0 0 0 0 1 1 1 1 1 and so on.
    p[i] = (s >> 16) % 4 == 0 ? uint8_t((s >> 20) % colours) : uint8_t((i / 5) % colours);
  }
  return p;
}

// R, G, B triples that differ in all three channels, so swapped channels show up. Entry 5 is 15,
// 250, 0x5F, which the loader reports as 0xFF0FFA5F; the red byte wraps from entry 86 on. Callers
// pass powers of two, the table sizes GIF can declare.
std::vector<uint8_t> Ramp(int entries) {
  std::vector<uint8_t> palette;
  for (int i = 0; i < entries; ++i) palette.insert(palette.end(), {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i ^ 0x5A)});
  return palette;
}

// The pixels use indices below colours, but the code size is left at the layout's default; a test
// that wants short codes sets lzw.minCodeSize itself.
GifFrameLayout Frame(int left, int top, int width, int height, int colours = 256, uint32_t seed = 1) {
  GifFrameLayout f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.pixels = Pattern(width, height, colours, seed);
  return f;
}

// A logical screen with a global table of paletteEntries entries (none for 0) and the frames.
GifFileLayout Screen(int width, int height, int paletteEntries, std::vector<GifFrameLayout> frames) {
  GifFileLayout s;
  s.width = width;
  s.height = height;
  // With 0 entries globalPalette stays empty, which the palette test expects to load as
  // hasGlobalTable false.
  if (paletteEntries) s.globalPalette = Ramp(paletteEntries);
  s.frames = std::move(frames);
  return s;
}

// Copies the pixels into a vector so that a mismatch compares by value and in full. The frame must
// still belong to the loaded image; a frame without width or height gives an empty vector.
std::vector<uint8_t> FramePixels(const sGifFrame* f) {
  return std::vector<uint8_t>(f->pixels, f->pixels + size_t(f->width) * f->height);
}

class GifTest : public ::testing::Test {
 protected:
  // Every call writes the same file name and loads into the same image_, so a second Load in a
  // test also checks that the former image is replaced. The path is used within one full
  // expression, which keeps a temporary string alive until LoadGif returns.
  bool Load(const std::vector<uint8_t>& bytes) { return LoadGif(dir_.Write("image.gif", bytes).c_str(), &image_); }
  tools::FixtureDir dir_;
  sGifImage image_;
};

// Each case is a layout that is encoded, loaded and compared with the pixels it was made from, so
// the layout itself is the expected result. The cases vary code size, block size, tables,
// positions and row order.
TEST_F(GifTest, DecodesFramesPixelForPixel) {
  struct Case {
    const char* name;
    GifFileLayout layout;
  };
  std::vector<Case> cases;
  {
    GifFileLayout s = Screen(37, 23, 256, {Frame(0, 0, 37, 23)});
    cases.push_back({"global table", s});
  }
  {
    GifFileLayout s = Screen(300, 200, 256, {Frame(0, 0, 300, 200, 256, 7)});
    s.frames[0].pixels.assign(s.frames[0].pixels.size(), 9);  // strings long enough to fill the table
    // Breaks the uniform image at every 97th pixel with the low byte of its position: 0, 97, 194,
    // 35 and so on. In an image of one value a shifted or repeated string would go unnoticed.
    for (size_t i = 0; i < s.frames[0].pixels.size(); i += 97) s.frames[0].pixels[i] = uint8_t(i);
    cases.push_back({"table full, clear on overflow", s});
  }
  {
    GifFileLayout s = Screen(64, 64, 16, {Frame(0, 0, 64, 64, 16)});
    // Four bits cover the 16 indices; the clear code is then 16, the end code 17, and the first
    // codes take five bits.
    s.frames[0].lzw.minCodeSize = 4;
    s.frames[0].lzw.leadingClears = 3;
    s.frames[0].lzw.clearAfter = 500;
    cases.push_back({"leading and mid-stream clear codes", s});
  }
  {
    GifFileLayout s = Screen(20, 9, 4, {Frame(0, 0, 20, 9, 4)});
    s.frames[0].lzw.minCodeSize = 2;
    // With one data byte per sub-block, a code that crosses a byte boundary also crosses a block
    // boundary, so the bit reader must carry its leftover bits over the length bytes.
    s.frames[0].blockSize = 1;
    cases.push_back({"one-byte sub-blocks, 2-bit codes", s});
  }
  {
    // The last frame is the single bottom right pixel: 39 + 1 = 40 and 29 + 1 = 30 touch the
    // screen's edges exactly, which must still be accepted.
    GifFileLayout s = Screen(40, 30, 0, {Frame(5, 6, 10, 12), Frame(0, 0, 40, 30, 256, 3), Frame(39, 29, 1, 1)});
    s.frames[1].localPalette = Ramp(8);
    // Frame filled this one with up to 256 different indices. They are replaced by values 0 to 7,
    // which match the eight-entry table and the 3-bit code size set next.
    s.frames[1].pixels = Pattern(40, 30, 8, 3);
    s.frames[1].lzw.minCodeSize = 3;
    cases.push_back({"several frames, local table, no global table", s});
  }
  // Interlacing stores rows 0, 8, 16..., then 4, 12..., then 2, 6..., then 1, 3.... Height 1 has
  // the first pass alone, height 2 leaves the two middle passes empty, and height 17 gives the
  // first pass a third row.
  for (int h = 1; h <= 17; ++h) {
    GifFileLayout s = Screen(6, h, 256, {Frame(0, 0, 6, h, 256, uint32_t(h))});
    s.frames[0].interlaced = true;
    cases.push_back({"interlaced", s});
  }

  for (const Case& c : cases) {
    // The interlaced cases share one name, so the height tells them apart in a failure message.
    SCOPED_TRACE(std::string(c.name) + " height " + std::to_string(c.layout.height));
    ASSERT_TRUE(Load(BuildGif(c.layout)));
    // Fatal on purpose: the loop below indexes image_.frames by the layout's count. The size
    // checks inside it are fatal for the same reason, as FramePixels reads width x height bytes.
    ASSERT_EQ(image_.frames.size(), c.layout.frames.size());
    EXPECT_EQ(image_.frameCount, c.layout.frames.size());
    EXPECT_EQ(image_.currentFrame, 0u);
    EXPECT_EQ(image_.width, UINT(c.layout.width));
    EXPECT_EQ(image_.height, UINT(c.layout.height));
    for (size_t i = 0; i < c.layout.frames.size(); ++i) {
      const GifFrameLayout& want = c.layout.frames[i];
      const sGifFrame* got = image_.frames[i];
      EXPECT_EQ(got->left, want.left);
      EXPECT_EQ(got->top, want.top);
      ASSERT_EQ(got->width, want.width);
      ASSERT_EQ(got->height, want.height);
      EXPECT_EQ(FramePixels(got), want.pixels) << "frame " << i;
    }
  }
}

// Covers the three palette sources: the grey ramp, a local table and a copied global table. The
// accessors answer for the frame that currentFrame selects, and the test moves that index by hand.
TEST_F(GifTest, PalettesBackgroundAndAccessors) {
  GifFileLayout s = Screen(8, 4, 0, {Frame(0, 0, 8, 4, 4), Frame(2, 1, 3, 2, 4)});
  s.version = "87a";
  s.frames[1].localPalette = Ramp(4);
  s.frames[1].lzw.minCodeSize = 2;
  ASSERT_TRUE(Load(BuildGif(s)));
  EXPECT_TRUE(image_.is87a);
  EXPECT_FALSE(image_.hasGlobalTable);
  EXPECT_EQ(image_.backgroundColor, 0xFFFFFFFFu);

  // Without a global table a frame gets the grey ramp of 256 entries.
  EXPECT_EQ(image_.frames[0]->paletteCount, 256);
  EXPECT_EQ(image_.GetPaletteColor(0), 0xFF000000u);
  // Grey level 200 is 0xC8 in all three channels, under an opaque alpha byte.
  EXPECT_EQ(image_.GetPaletteColor(200), 0xFFC8C8C8u);
  EXPECT_EQ(image_.GetFramePixels(), image_.frames[0]->pixels);

  image_.currentFrame = 1;
  EXPECT_EQ(image_.frames[1]->paletteCount, 4);
  // Entry 1 of Ramp: red 3, green 254, blue 1 ^ 0x5A = 0x5B.
  EXPECT_EQ(image_.GetPaletteColor(1), 0xFF03FE5Bu);
  EXPECT_EQ(image_.GetPaletteColor(4), 0u);  // past the local table's entries
  // Start values that match no expected result, so an accessor that leaves its arguments alone
  // fails.
  UINT a = 9, b = 9;
  image_.GetFramePosition(a, b);
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 1u);
  image_.GetFrameSize(a, b);
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 2u);

  // An index the consumer moves past the list answers as if nothing were loaded.
  image_.currentFrame = 2;
  EXPECT_EQ(image_.GetFramePixels(), nullptr);
  EXPECT_EQ(image_.GetPaletteColor(1), 0u);

  // A global table gives the background colour from its index.
  GifFileLayout g = Screen(2, 2, 16, {Frame(0, 0, 2, 2, 16)});
  g.backgroundIndex = 5;
  ASSERT_TRUE(Load(BuildGif(g)));
  EXPECT_TRUE(image_.hasGlobalTable);
  EXPECT_FALSE(image_.is87a);
  EXPECT_EQ(image_.backgroundColor, 0xFF0FFA5Fu);
  // The count is 256 although the file declares 16 entries. That is why index 16 below answers
  // opaque black, while index 4 of the four-entry local table above answered 0.
  EXPECT_EQ(image_.frames[0]->paletteCount, 256);
  EXPECT_EQ(image_.GetPaletteColor(15), 0xFF2DF055u);
  EXPECT_EQ(image_.GetPaletteColor(16), 0xFF000000u);  // beyond the 16 entries the copied table is black
}

// Transparency and disposal belong to the image that follows the extension, whereas the delay is a
// single value that each later extension overwrites: 5, then 8, then 12 hundredths of a second.
TEST_F(GifTest, ControlExtensionsGoToTheNextFrameAndDelayStaysFileWide) {
  GifFileLayout s = Screen(4, 4, 256, {Frame(0, 0, 4, 4), Frame(1, 1, 2, 2), Frame(0, 0, 4, 4)});
  s.frames[0].control = true;
  s.frames[0].transparent = 7;
  s.frames[0].disposal = 2;
  s.frames[0].delayCs = 5;
  s.frames[1].control = true;
  s.frames[1].disposal = 1;
  s.frames[1].delayCs = 8;
  s.frames[1].transparent = -1;
  // A control extension after the last image still sets the delay; a comment is skipped whole.
  std::vector<uint8_t> tail = {0x21, 0xFE, 3, ';', ',', '!', 0};
  tools::AppendGifControl(tail, 0, 12, -1);
  s.beforeTrailer = tail;
  ASSERT_TRUE(Load(BuildGif(s)));
  ASSERT_EQ(image_.frames.size(), 3u);
  EXPECT_TRUE(image_.frames[0]->hasTransparency);
  EXPECT_EQ(image_.frames[0]->transparentIndex, 7);
  EXPECT_EQ(image_.frames[0]->disposal, 2);
  EXPECT_FALSE(image_.frames[1]->hasTransparency);
  // A stale index can therefore sit beside a cleared flag; hasTransparency has to be checked
  // before the index is used.
  EXPECT_EQ(image_.frames[1]->transparentIndex, 7);  // the index keeps its value
  EXPECT_EQ(image_.frames[1]->disposal, 1);
  // The third frame has no control extension, and the second frame's disposal of 1 must not carry
  // over to it.
  EXPECT_FALSE(image_.frames[2]->hasTransparency);
  EXPECT_EQ(image_.frames[2]->disposal, 0);
  // The last extension's 12 hundredths of a second, in milliseconds.
  EXPECT_EQ(image_.delay, 120u);
  EXPECT_TRUE(image_.HasTransparency());
  EXPECT_EQ(image_.GetTransparentIndex(), 7);
  // Transparency before the first image: the background is that frame's colour, opaque.
  EXPECT_EQ(image_.backgroundColor, image_.GetPaletteColor(7));
}

TEST_F(GifTest, DamagedImageDataKeepsWhatWasDecoded) {
  // Data that stops half-way: the rows decoded so far stay, the rest is 0, and the next frame is read.
  GifFileLayout s = Screen(16, 16, 256, {Frame(0, 0, 16, 16), Frame(0, 0, 16, 16, 256, 9)});
  // 128 pixels are the first eight of the sixteen rows.
  std::vector<uint8_t> half(s.frames[0].pixels.begin(), s.frames[0].pixels.begin() + 128);
  s.frames[0].rawData = tools::EncodeGifLzw(half.data(), half.size(), s.frames[0].lzw);
  ASSERT_TRUE(Load(BuildGif(s)));
  ASSERT_EQ(image_.frames.size(), 2u);
  std::vector<uint8_t> want = half;
  want.resize(256, 0);
  EXPECT_EQ(FramePixels(image_.frames[0]), want);
  EXPECT_EQ(FramePixels(image_.frames[1]), s.frames[1].pixels);

  // A circular table entry (code 258 made from itself) ends the frame; its remaining sub-blocks are skipped.
  GifFileLayout c = Screen(4, 4, 4, {Frame(0, 0, 4, 4, 4), Frame(0, 0, 4, 4, 4, 5)});
  // Code size 2 makes 4 the clear code, 5 the end code and 6 the first free entry. Read from the
  // lowest bit in threes, 0xCC 0x71 gives 4, 1, 7, 0. Storing entry 7 moves the next free code to
  // 8, so the last four bits are read as one code, 7.
  c.frames[0].lzw.minCodeSize = 2;
  // Codes clear 4, 1, 7 (past the next free code), 0 (stores entry 7 with itself as prefix), then 7 in 4 bits.
  // The trailer and image bytes after it are the frame's remaining data sub-blocks.
  c.frames[0].rawData = {0xCC, 0x71, ';', ',', ';'};
  // Splits the data into CC 71, then ';' ',', then ';'. The loader must step over the last two
  // blocks by their length bytes to reach the second frame.
  c.frames[0].blockSize = 2;
  ASSERT_TRUE(Load(BuildGif(c)));
  ASSERT_EQ(image_.frames.size(), 2u);
  // Code 1 writes one pixel, code 7 the previous string plus its first byte (1, 1), and code 0 a
  // single 0. The next 7 refers to itself and writes nothing, so the other twelve pixels stay 0.
  EXPECT_EQ(FramePixels(image_.frames[0]), std::vector<uint8_t>({1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(FramePixels(image_.frames[1]), c.frames[1].pixels);
}

TEST_F(GifTest, ImageDataAfterTheLastPixelIsNotReadAsBlocks) {
  GifFileLayout s = Screen(5, 5, 256, {Frame(0, 0, 5, 5), Frame(0, 0, 5, 5, 256, 4)});
  // The frame is full before its data ends; the extra sub-blocks hold trailer, image and extension bytes.
  s.frames[0].lzw.endCode = false;
  s.frames[0].rawData = tools::EncodeGifLzw(s.frames[0].pixels.data(), 25, s.frames[0].lzw);
  s.frames[0].rawData.insert(s.frames[0].rawData.end(), {';', ',', '!', 0xF9, ';'});
  // Five extra bytes cannot fit in one block of four, so at least one more length byte follows the
  // block in which they begin.
  s.frames[0].blockSize = 4;
  ASSERT_TRUE(Load(BuildGif(s)));
  ASSERT_EQ(image_.frames.size(), 2u);
  EXPECT_EQ(FramePixels(image_.frames[0]), s.frames[0].pixels);
  EXPECT_EQ(FramePixels(image_.frames[1]), s.frames[1].pixels);

  // The end code on the last bit of a sub-block: the terminator is not taken for the trailer's length.
  bool found = false;
  // Looks for a width whose code stream fills its last byte exactly. The seed changes with n, so
  // the stream's length varies in more than the pixel count. The search stops at the first hit.
  for (int n = 1; n < 64 && !found; ++n) {
    GifFileLayout e = Screen(n, 1, 256, {Frame(0, 0, n, 1, 256, uint32_t(n)), Frame(0, 0, n, 1, 256, 2)});
    size_t bits = 0;
    e.frames[0].rawData = tools::EncodeGifLzw(e.frames[0].pixels.data(), size_t(n), e.frames[0].lzw, &bits);
    if (bits % 8 != 0) continue;
    found = true;
    ASSERT_TRUE(Load(BuildGif(e))) << n;
    ASSERT_EQ(image_.frames.size(), 2u);
    EXPECT_EQ(FramePixels(image_.frames[1]), e.frames[1].pixels);
    // The same stream again, now followed directly by the trailer instead of another image.
    e.frames.pop_back();
    ASSERT_TRUE(Load(BuildGif(e))) << n;
  }
  // Without a hit the loop would have checked nothing and still passed.
  EXPECT_TRUE(found);
}

// A frame of width 0 has no pixels to decode, yet its data must be read past and the frame kept in
// the list, so that later frames keep their index.
TEST_F(GifTest, EmptyFramesConsumeTheirData) {
  GifFileLayout s = Screen(3, 3, 256, {Frame(1, 1, 0, 2), Frame(0, 0, 3, 3)});
  s.frames[0].rawData = {0x00, 0x01, ';', ','};
  ASSERT_TRUE(Load(BuildGif(s)));
  ASSERT_EQ(image_.frames.size(), 2u);
  EXPECT_EQ(image_.frames[0]->width, 0);
  EXPECT_EQ(FramePixels(image_.frames[1]), s.frames[1].pixels);
}

TEST_F(GifTest, FilesEndingWithoutTheTrailerKeepTheirWholeFrames) {
  GifFileLayout s = Screen(16, 16, 256, {Frame(0, 0, 16, 16), Frame(2, 3, 12, 10, 256, 5)});
  s.frames[0].control = true;
  s.frames[0].transparent = 4;
  s.frames[1].interlaced = true;
  s.frames[1].localPalette = Ramp(256);
  s.trailer = false;
  const std::vector<uint8_t> whole = BuildGif(s);
  GifFileLayout first = s;
  first.frames.pop_back();
  // Works as an offset because first also lacks the trailer: its length is where the second
  // frame's descriptor begins in whole.
  const size_t secondStarts = BuildGif(first).size();
  auto ended = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)); };
  auto plus = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> bytes = whole;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  // The last frame's pixels are all there but its end code and terminator are not.
  GifFileLayout open = first;
  open.frames[0].lzw.endCode = false;
  std::vector<uint8_t> unterminated = BuildGif(open);
  // With no end code and no trailer, the byte removed here is the zero-length block that closes
  // the image data.
  unterminated.pop_back();

  // frames is how many leading frames must survive. The cut control extension carries index 7, so
  // the check for index 4 after each load also shows that a partial extension changes nothing.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t frames;
  } cases[] = {
      {"no trailer", whole, 2},
      {"an extension introducer", plus({'!'}), 2},
      {"a control extension cut short", plus({0x21, 0xF9, 4, 0x09, 7}), 2},
      {"an image descriptor cut short", plus({',', 0, 0, 0}), 2},
      {"the second frame's local table cut short", ended(secondStarts + 10 + 100), 1},
      {"the second frame's data cut off", ended(secondStarts + 10 + 768 + 1 + 20), 1},
      {"the last pixels without end code or terminator", unterminated, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.bytes));
    EXPECT_TRUE(image_.loaded);
    EXPECT_EQ(image_.currentFrame, 0u);
    EXPECT_EQ(image_.frameCount, c.frames);
    ASSERT_EQ(image_.frames.size(), c.frames);
    for (size_t i = 0; i < c.frames; ++i) EXPECT_EQ(FramePixels(image_.frames[i]), s.frames[i].pixels) << i;
    EXPECT_EQ(image_.GetFramePixels(), image_.frames[0]->pixels);
    EXPECT_TRUE(image_.HasTransparency());
    EXPECT_EQ(image_.GetTransparentIndex(), 4);
  }

  // Before a frame is whole there is nothing to show.
  GifFileLayout lone = Screen(16, 16, 256, {Frame(0, 0, 16, 16)});
  lone.trailer = false;
  const std::vector<uint8_t> single = BuildGif(lone);
  // 6 signature bytes and 7 of screen descriptor, a 256-entry table of 768 bytes, a 10-byte image
  // descriptor and the code size byte: 792.
  const size_t dataStarts = 13 + 768 + 10 + 1;
  GifFileLayout control = Screen(4, 4, 4, {});
  control.beforeTrailer = {0x21, 0xFE, 1, 'x', 0};
  tools::AppendGifControl(control.beforeTrailer, 0, 10, 1);
  control.trailer = false;
  // Dropping three bytes takes the terminator and the last two bytes that the final block's length
  // promised. Above, losing just the end code and the terminator was accepted, because the blocks
  // themselves were complete.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> refused = {
      {"cut inside the only frame's data", std::vector<uint8_t>(single.begin(), single.begin() + long(dataStarts + 60))},
      {"cut in the only frame's last sub-block", std::vector<uint8_t>(single.begin(), single.end() - 3)},
      {"extensions and no image", BuildGif(control)},
  };
  // On the first pass image_ still holds the last image accepted above, so the null pixels show
  // that a failed load also drops what was there.
  for (const auto& [name, bytes] : refused) {
    EXPECT_FALSE(Load(bytes)) << name;
    EXPECT_FALSE(image_.loaded) << name;
    EXPECT_EQ(image_.GetFramePixels(), nullptr) << name;
  }
}

// The unchanged file is loaded first; each refusal can then be put down to the one change its case
// makes.
TEST_F(GifTest, RefusesBadFiles) {
  GifFileLayout ok = Screen(4, 4, 4, {Frame(0, 0, 4, 4, 4)});
  const std::vector<uint8_t> good = BuildGif(ok);
  ASSERT_TRUE(Load(good));

  auto with = [&](auto change) {
    GifFileLayout s = ok;
    change(s);
    return BuildGif(s);
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
  std::vector<uint8_t> cutLocal = with([](GifFileLayout& s) { s.frames[0].localPalette = Ramp(256); });
  // Keeps 700 of the local table's 768 bytes, behind 13 bytes of header, the 12-byte global table
  // and the 10-byte descriptor.
  cutLocal.resize(13 + 12 + 10 + 700);
  // The limits are missed narrowly: left 1 + width 4 and top 3 + height 2 both make 5 on a screen
  // of 4, and 8193 is one above the largest square screen accepted. That case empties its frame,
  // so the screen alone is too large.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"not GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}},
      {"version 88a", with([](GifFileLayout& s) { s.version = "88a"; })},
      {"no image", with([](GifFileLayout& s) { s.frames.clear(); })},
      {"frame right of the screen", with([](GifFileLayout& s) { s.frames[0].left = 1; })},
      {"frame below the screen", with([](GifFileLayout& s) { s.frames[0] = Frame(0, 3, 4, 2, 4); })},
      {"screen over the size limit", with([](GifFileLayout& s) { s.width = s.height = 8193; s.frames[0].width = 0; })},
      {"short screen descriptor", cut(10)},
      {"short global table", cut(15)},
      {"short image descriptor", cut(13 + 12 + 5)},
      {"no code size", cut(13 + 12 + 10)},
      {"short local table", cutLocal},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    EXPECT_FALSE(image_.loaded) << c.name;
    EXPECT_EQ(image_.GetFramePixels(), nullptr) << c.name;
  }
  EXPECT_FALSE(LoadGif(nullptr, &image_));
  EXPECT_FALSE(LoadGif("", &image_));
  // The append names a file that was not written, in a directory that does exist.
  EXPECT_FALSE(LoadGif(dir_.Write("x", {}).append("-missing").c_str(), &image_));
}

TEST_F(GifTest, ScreenSizedFramesAreCappedTogether) {
  // Each frame fits the 8192 x 8192 screen, but seventeen of them would hold more than 1 GB of pixels.
  GifFileLayout s = Screen(8192, 8192, 2, {});
  for (int i = 0; i < 17; ++i) {
    GifFrameLayout f;
    f.width = f.height = 8192;
    f.lzw.minCodeSize = 2;
    // The low three bits hold 4 and the next three hold 5, so a one-byte stream stands for
    // 67,108,864 pixels. The file stays tiny while its declared frames add up.
    f.rawData = {0x04 | 0x28};  // clear, end
    s.frames.push_back(f);
  }
  EXPECT_FALSE(Load(BuildGif(s)));
  // Sixteen frames of 64 MB make exactly 1 GB, so the cap itself is still allowed.
  s.frames.resize(16);
  EXPECT_TRUE(Load(BuildGif(s)));
  EXPECT_EQ(image_.frames.size(), 16u);
}

// A record that was not loaded yet must answer every accessor with null, 0 or false. After that, a
// smaller reload and Clear must leave nothing of the former image behind.
TEST_F(GifTest, ReloadingAndClearingStartAfresh) {
  EXPECT_EQ(image_.GetFramePixels(), nullptr);
  EXPECT_EQ(image_.GetTransparentIndex(), 0);
  EXPECT_FALSE(image_.HasTransparency());
  UINT a = 5, b = 5;
  image_.GetFrameSize(a, b);
  EXPECT_EQ(a + b, 0u);

  GifFileLayout s = Screen(9, 9, 0, {Frame(0, 0, 9, 9), Frame(0, 0, 9, 9, 256, 2)});
  s.frames[0].control = true;
  s.frames[0].transparent = 3;
  ASSERT_TRUE(Load(BuildGif(s)));
  s.frames.pop_back();
  // The second file has one frame and no control extension, so a leftover frame or transparency
  // flag could come from the first load alone.
  s.frames[0].control = false;
  ASSERT_TRUE(Load(BuildGif(s)));
  EXPECT_EQ(image_.frames.size(), 1u);
  EXPECT_FALSE(image_.HasTransparency());
  EXPECT_EQ(FramePixels(image_.frames[0]), s.frames[0].pixels);
  image_.Clear();
  EXPECT_TRUE(image_.frames.empty());
  EXPECT_FALSE(image_.loaded);
  EXPECT_EQ(image_.backgroundColor, 0xFFFFFFFFu);
}

}  // namespace
