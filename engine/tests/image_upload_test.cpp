// Uploads of the system's own decoded images: pixel rules per format, icon masks, damaged files, and the GIF
// animation stepped by a controllable clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codecs/gif.h"
#include "codecs/png.h"
#include "engine/tests/graphics_fixture.h"
#include "engine/tests/image_files.h"
#include "tools/gif_writer.h"
#include "tools/pcx_writer.h"
#include "tools/wbmp_writer.h"

namespace {

// A 4 x 4 screen: frame 0 fills it with index 1; later frames are 2 x 2 patches with disposal 2.
std::vector<uint8_t> AnimatedGif(int delayCs, const std::string& version = "89a") {
  tools::GifFileLayout layout;
  layout.version = version;
  layout.width = 4;
  layout.height = 4;
  // Indices 0 to 3 are black, red, green and blue, so a pixel's colour names the frame that drew
  // it.
  layout.globalPalette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  tools::GifFrameLayout full;
  full.width = full.height = 4;
  full.pixels.assign(16, 1);
  full.control = true;
  full.delayCs = delayCs;
  full.lzw.minCodeSize = 2;
  // The patches start as copies, so they keep the control block, delay and code size of the full
  // frame.
  tools::GifFrameLayout green = full;
  green.width = green.height = 2;
  green.pixels.assign(4, 2);
  green.disposal = 2;
  tools::GifFrameLayout blue = green;
  // Blue covers columns and rows 2 to 3 and green 0 to 1, so neither patch hides what happened to
  // the other.
  blue.left = blue.top = 2;
  blue.pixels.assign(4, 3);
  layout.frames = {full, green, blue};
  return tools::BuildGif(layout);
}

// The animation clock is shared by every image and starts with the first animated one seen: step some other
// animation now, so that the clock reads the present time whatever ran before.
void SyncGifClock(cGraphics* graphics, const std::string& path) {
  cTexture other;
  ASSERT_TRUE(other.LoadFromFile(graphics, path.c_str(), D3DFMT_UNKNOWN, false));
  g_currentImage = &other;
  // This call makes sure the clock is running; the jump of 100000 ms then exceeds the 150 ms a
  // frame with delay 5 waits, so the second call must step and take over the present time.
  AdvanceGifAnimation();
  PlatformAdvanceFakeTime(100000);
  AdvanceGifAnimation();
  ASSERT_NE(other.gifImage->currentFrame, 0u);
  // The global must not point at the local texture once this function returns. Callers therefore
  // have to set their own image again afterwards.
  g_currentImage = nullptr;
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

}  // namespace

TEST_F(GraphicsTest, UploadsWriteEachFormatsPixels) {
  // GIF: transparency keeps the background; palette colours come opaque.
  tools::GifFileLayout gif;
  gif.width = 3;
  gif.height = 1;
  gif.globalPalette = {10, 20, 30, 40, 50, 60};
  tools::GifFrameLayout frame;
  frame.width = 3;
  // The middle pixel uses entry 1, {40, 50, 60}, which is 0x28323C; the outer two use the
  // transparent index.
  frame.pixels = {0, 1, 0};
  frame.control = true;
  frame.transparent = 0;
  frame.lzw.minCodeSize = 2;
  gif.frames = {frame};
  cTexture gifTexture;
  ASSERT_TRUE(gifTexture.LoadFromFile(graphics_, Write("t.gif", tools::BuildGif(gif)).c_str(), D3DFMT_UNKNOWN, 0));
  std::vector<uint32_t> p = TexturePixels(&gifTexture);
  EXPECT_EQ(p[0], gifTexture.gifImage->backgroundColor);
  EXPECT_EQ(p[1], 0xFF28323Cu);

  // PCX: 8-bit indices through the trailing palette, and 24-bit planes.
  tools::PcxLayout pcx;
  // The right edge is inclusive, so 2 means three pixels; the fourth byte of the line is padding
  // and must not become a pixel.
  pcx.xmax = 2;
  pcx.bytesPerLine = 4;
  pcx.scanLines = {0, 1, 2, 0};
  pcx.trailing.assign(768, 0);
  // Entry 1 becomes 10 20 30 in hex, and the next line makes entry 2 pure red, so swapped channels
  // would show.
  for (int i = 0; i < 3; ++i) pcx.trailing[3 + i] = uint8_t(0x10 * (i + 1));
  pcx.trailing[6] = 0xFF;
  cTexture pcxTexture;
  ASSERT_TRUE(pcxTexture.LoadFromFile(graphics_, Write("t.pcx", tools::BuildPcx(pcx)).c_str(), D3DFMT_UNKNOWN, 0));
  p = TexturePixels(&pcxTexture);
  EXPECT_EQ(p[0], 0xFF000000u);
  EXPECT_EQ(p[1], 0xFF102030u);
  EXPECT_EQ(p[2], 0xFFFF0000u);
  tools::PcxLayout rgb;
  rgb.xmax = 1;
  rgb.planes = 3;
  rgb.bytesPerLine = 2;
  rgb.scanLines = {0x11, 0x12, 0x21, 0x22, 0x31, 0x32};  // R plane, G plane, B plane
  cTexture rgbTexture;
  ASSERT_TRUE(rgbTexture.LoadFromFile(graphics_, Write("rgb.pcx", tools::BuildPcx(rgb)).c_str(), D3DFMT_UNKNOWN, 0));
  p = TexturePixels(&rgbTexture);
  // Pixel 0 takes the first byte of each plane, 0x11, 0x21 and 0x31, and pixel 1 the second.
  EXPECT_EQ(p[0], 0xFF112131u);
  EXPECT_EQ(p[1], 0xFF122232u);

  // PCX packed indices of 1, 2 and 4 bits, most significant bits first: 1 bit is black and white, 2 and 4
  // bits take the header's colour map.
  for (int bits : {1, 2, 4}) {
    SCOPED_TRACE(bits);
    tools::PcxLayout packed;
    packed.bitsPerPlane = bits;
    packed.xmax = 7;
    // Eight pixels need 1, 2 or 4 bytes; the 1-bit line gets a second byte because PCX lines have
    // an even length.
    packed.bytesPerLine = bits == 4 ? 4 : 2;
    // No two entries share a component value within a channel, so a wrong index or a swapped
    // channel changes the result.
    for (int i = 0; i < 16; ++i) packed.colourMap.insert(packed.colourMap.end(), {uint8_t(0x10 + i), uint8_t(0x40 + i), uint8_t(0x80 + i)});
    const int values = 1 << bits;
    packed.scanLines.assign(size_t(packed.bytesPerLine), 0);
    for (int x = 0; x < 8; ++x) {
      // The step of 3 mixes the order of the indices: at 2 bits they run 1, 0, 3, 2 and repeat.
      // Pixel 1 then starts at bit 2 and is shifted left by 8 - 2 - 2 = 4.
      const int index = (x * 3 + 1) % values, bit = x * bits;
      packed.scanLines[size_t(bit / 8)] |= uint8_t(index << (8 - bits - bit % 8));
    }
    cTexture packedTexture;
    ASSERT_TRUE(packedTexture.LoadFromFile(graphics_, Write("packed.pcx", tools::BuildPcx(packed)).c_str(),
                                           D3DFMT_UNKNOWN, 0));
    p = TexturePixels(&packedTexture);
    ASSERT_EQ(p.size(), 8u);
    for (int x = 0; x < 8; ++x) {
      const uint32_t index = uint32_t((x * 3 + 1) % values);
      // At 1 bit the map's first two entries, 0x104080 and 0x114181, are present but must be
      // ignored.
      const uint32_t want = bits == 1 ? (index ? 0xFFFFFFFFu : 0xFF000000u)
                                      : 0xFF000000u | (0x10 + index) << 16 | (0x40 + index) << 8 | (0x80 + index);
      EXPECT_EQ(p[size_t(x)], want) << x;
    }
  }

  // GIF: an index at or past the entries of the frame's palette is transparent black.
  tools::GifFileLayout shortPalette;
  shortPalette.width = 4;
  shortPalette.height = 1;
  tools::GifFrameLayout indices;
  indices.width = 4;
  indices.localPalette = {10, 20, 30, 40, 50, 60};  // two entries
  indices.pixels = {0, 1, 2, 3};
  // A code size of 2 can encode indices 0 to 3, so 2 and 3 reach the decoder although the palette
  // stops at 1.
  indices.lzw.minCodeSize = 2;
  shortPalette.frames = {indices};
  cTexture shortTexture;
  ASSERT_TRUE(shortTexture.LoadFromFile(graphics_, Write("short.gif", tools::BuildGif(shortPalette)).c_str(),
                                        D3DFMT_UNKNOWN, 0));
  p = TexturePixels(&shortTexture);
  EXPECT_EQ(p, (std::vector<uint32_t>{0xFF0A141Eu, 0xFF28323Cu, 0, 0}));

  // WBMP: 1 is white, 0 black.
  cTexture wbmp;
  // Ten pixels spill into a second byte, so the last one, at bit 1 of that byte from the top,
  // checks that reading goes on past the first.
  ASSERT_TRUE(wbmp.LoadFromFile(graphics_, Write("t.wbmp", tools::BuildWbmp(10, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}))
                                               .c_str(),
                                D3DFMT_UNKNOWN, 0));
  p = TexturePixels(&wbmp);
  EXPECT_EQ(p[0], 0xFFFFFFFFu);
  EXPECT_EQ(p[1], 0xFF000000u);
  EXPECT_EQ(p[9], 0xFFFFFFFFu);
}

TEST_F(GraphicsTest, IconMaskClearsAlphaAndRowsReadFromTheirOwnStart) {
  // 32-bit colour with alpha 255 everywhere; the mask bit of the top-left pixel is set.
  const std::vector<uint32_t> colours = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  cTexture icon;
  // The file stores mask rows bottom-up like the colour rows. A mask read without the flip would
  // clear p[2] instead of p[0].
  ASSERT_TRUE(icon.LoadFromFile(graphics_, Write("m.ico", MakeIcon(1, 2, 2, 32, colours, {1, 0, 0, 0})).c_str(),
                                D3DFMT_UNKNOWN, 0));
  std::vector<uint32_t> p = TexturePixels(&icon);
  // Just the alpha byte goes to 0; the colour under the mask stays.
  EXPECT_EQ(p[0], 0x00102030u);
  EXPECT_EQ(p[1], 0xFF405060u);
  EXPECT_EQ(p[2], 0xFF708090u);
  EXPECT_EQ(p[3], 0xFFA0B0C0u);

  // 24-bit colour: opaque, each pixel from its own three bytes, rows 8 bytes apart (6 padded to 8).
  cTexture deep;
  ASSERT_TRUE(deep.LoadFromFile(graphics_, Write("d.ico", MakeIcon(1, 2, 2, 24, colours, {0, 0, 0, 0})).c_str(),
                                D3DFMT_UNKNOWN, 0));
  // MakeIcon drops the top byte of each colour at 24 bits, so the alpha of 255 expected here has
  // to come from the loader.
  EXPECT_EQ(TexturePixels(&deep), (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}));

  // A PNG entry: R, G, B, A bytes become ARGB pixels, alpha kept.
  const BYTE bgra[] = {0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF, 0x90, 0x80, 0x70, 0x00};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 3;
  header.biHeight = 1;
  header.biBitCount = 32;
  const std::string pngPath = PathOf("entry.png");
  ASSERT_TRUE(SavePng(pngPath.c_str(), &header, bgra, 12));
  std::vector<uint8_t> png;
  if (std::FILE* f = std::fopen(pngPath.c_str(), "rb")) {
    // The character is held in an int so that a 0xFF byte in the stream is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) png.push_back(uint8_t(c));
    std::fclose(f);
  }
  ASSERT_FALSE(png.empty());
  cTexture pngIcon;
  // The entry gives no size, so the 3 x 1 pixels expected below can only come from the PNG stream
  // itself.
  ASSERT_TRUE(pngIcon.LoadFromFile(graphics_, Write("p.ico", MakeIconOf(1, 0, 0, 32, png)).c_str(), D3DFMT_UNKNOWN, 0));
  EXPECT_EQ(TexturePixels(&pngIcon), (std::vector<uint32_t>{0x80102030, 0xFF405060, 0x00708090}));

  // 1-bit, 16 wide: colour rows of 2 bytes padded to 4.
  std::vector<uint32_t> indices(32, 0);
  // The two rows get different patterns, so a row read from the wrong start, such as 2 bytes on
  // instead of 4, gives wrong pixels.
  for (int x = 0; x < 16; x += 2) indices[size_t(x)] = 1;  // row 0: 1010...
  for (int x = 8; x < 16; ++x) indices[16 + size_t(x)] = 1;  // row 1: 0..0 1..1
  cTexture mono;
  ASSERT_TRUE(mono.LoadFromFile(
      graphics_, Write("m.cur", MakeIcon(2, 16, 2, 1, indices, std::vector<uint8_t>(32, 0), {0, 0x302010})).c_str(),
      D3DFMT_UNKNOWN, 0));
  p = TexturePixels(&mono);
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(p[i], indices[i] ? 0xFF302010u : 0xFF000000u) << i;
}

TEST_F(GraphicsTest, UploadsFallBackToX8R8G8B8AndFailWithoutEither) {
  const std::string path = Write("fallback.tif", MakeTiff(2, 1, {0x102030, 0x405060}));
  D3D9TestRefuseTextureFormats(D3DFMT_A8R8G8B8);
  cTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(graphics_, path.c_str(), D3DFMT_UNKNOWN, 0));
  EXPECT_EQ(texture.format, D3DFMT_X8R8G8B8);
  const std::vector<uint32_t> p = TexturePixels(&texture);
  ASSERT_EQ(p.size(), 2u);
  // The top byte of an X8R8G8B8 pixel carries no meaning, so only the colour bits are compared.
  EXPECT_EQ(p[0] & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(p[1] & 0xFFFFFF, 0x405060u);

  // The same file loaded a moment ago, so a failure now comes from the refused formats and not
  // from the data.
  D3D9TestRefuseTextureFormats(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8);
  cTexture none;
  EXPECT_FALSE(none.LoadFromFile(graphics_, path.c_str(), D3DFMT_UNKNOWN, 0));
  EXPECT_EQ(none.deviceTexture, nullptr);
  EXPECT_EQ(none.width, 0u);
  // The refusal outlasts a single load, so it is replaced here to let later textures be created
  // again.
  D3D9TestRefuseTextureFormats(D3DFMT_UNKNOWN);
}

TEST_F(GraphicsTest, DamagedFilesLeaveTheTextureEmpty) {
  const std::vector<uint8_t> gif = AnimatedGif(5);
  // Each case breaks at a different point. The GIF's header and screen descriptor take 13 bytes,
  // so a cut at 20 falls inside its 12-byte palette. The TIFF points to a directory at 0x7FFFFFFF
  // in an 8-byte file. The WBMP sizes are 7 bits per byte, giving 33554431 for both width and
  // height with no pixels behind them.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"cut.gif", std::vector<uint8_t>(gif.begin(), gif.begin() + 20)},
               {"empty.ico", {}},
               {"junk.pcx", std::vector<uint8_t>(40, 0x55)},
               {"junk.tif", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
               {"huge.wbmp", {0, 0, 0x8F, 0xFF, 0xFF, 0x7F, 0x8F, 0xFF, 0xFF, 0x7F}},
               {"missing.pcx", {}},
               {"junk.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1}},
               {"junk.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}}};
  for (const Case& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    // The file is written and then removed, so the path has a valid folder but nothing to open.
    if (std::string(c.name) == "missing.pcx") std::remove(path.c_str());
    cTexture texture;
    EXPECT_FALSE(texture.LoadFromFile(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false)) << c.name;
    EXPECT_EQ(texture.deviceTexture, nullptr) << c.name;
    EXPECT_EQ(texture.gifImage, nullptr) << c.name;
    EXPECT_EQ(texture.graphics, nullptr) << c.name;
    EXPECT_EQ(texture.width, 0u) << c.name;
    // The manager must report the same failure as handle 0; the checks after the loop make sure
    // that no entry stayed behind in its maps.
    EXPECT_EQ(manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false), 0) << c.name;
  }
  EXPECT_TRUE(manager_->handleMap.empty());
  EXPECT_TRUE(manager_->nameMap.empty());
}

TEST_F(GraphicsTest, GifAnimationAdvancesByItsDelayAndDisposal) {
  cTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(graphics_, Write("anim.gif", AnimatedGif(5)).c_str(), D3DFMT_UNKNOWN, 0));
  // Kept to show at the end that stepping the animation does not count as a use of the texture.
  const DWORD used = texture.lastUseTime;
  g_currentImage = &texture;
  // Reads the whole texture back on each call, so it sees the frame uploaded last; 4 is the width
  // of the screen.
  auto pixel = [&](int x, int y) { return TexturePixels(&texture)[size_t(y) * 4 + size_t(x)]; };
  ASSERT_EQ(texture.gifImage->currentFrame, 0u);
  EXPECT_EQ(pixel(3, 3), kRed);

  // The large time jump inside does not move this texture, because another image is the current
  // one meanwhile.
  SyncGifClock(graphics_, Write("sync.gif", AnimatedGif(5)));
  g_currentImage = &texture;
  PlatformAdvanceFakeTime(149);
  AdvanceGifAnimation();
  EXPECT_EQ(texture.gifImage->currentFrame, 0u);  // 50 ms delay + 100 not yet passed
  // Exactly 150 ms have now passed, so the step is due when the wait is reached, not after it.
  PlatformAdvanceFakeTime(1);
  AdvanceGifAnimation();
  EXPECT_EQ(texture.gifImage->currentFrame, 1u);
  EXPECT_EQ(pixel(0, 0), kGreen);
  EXPECT_EQ(pixel(3, 3), kRed);  // drawn over frame 0

  // The wait is counted from the previous step, so another full 150 ms are needed.
  PlatformAdvanceFakeTime(150);
  AdvanceGifAnimation();
  EXPECT_EQ(texture.gifImage->currentFrame, 2u);
  // Disposal 2 of the green patch restores only its own rectangle.
  EXPECT_EQ(pixel(0, 0), texture.gifImage->backgroundColor);
  // Neither patch covers this corner, so it still shows the red of frame 0.
  EXPECT_EQ(pixel(3, 0), kRed);
  EXPECT_EQ(pixel(3, 3), kBlue);

  PlatformAdvanceFakeTime(150);
  AdvanceGifAnimation();
  EXPECT_EQ(texture.gifImage->currentFrame, 0u);  // wraps to the first frame
  // Frame 0 covers the whole screen, so nothing of the blue patch may remain.
  EXPECT_EQ(pixel(3, 3), kRed);
  EXPECT_EQ(texture.lastUseTime, used);
  g_currentImage = nullptr;
}

TEST_F(GraphicsTest, GifAnimationWaitsForNonAnimatedImagesAndClears87aFrames) {
  tools::GifFileLayout still;
  still.width = still.height = 1;
  still.globalPalette = {1, 2, 3, 4, 5, 6};
  tools::GifFrameLayout only;
  only.pixels = {1};
  only.lzw.minCodeSize = 2;
  still.frames = {only};
  cTexture one;
  ASSERT_TRUE(one.LoadFromFile(graphics_, Write("one.gif", tools::BuildGif(still)).c_str(), D3DFMT_UNKNOWN, 0));
  g_currentImage = &one;
  // Each jump is far longer than the 100 ms a zero delay waits, so elapsed time cannot be what
  // holds the image on frame 0.
  for (int i = 0; i < 3; ++i) {
    PlatformAdvanceFakeTime(1000);
    AdvanceGifAnimation();
  }
  EXPECT_EQ(one.gifImage->currentFrame, 0u);

  cTexture old;
  ASSERT_TRUE(old.LoadFromFile(graphics_, Write("old.gif", AnimatedGif(0, "87a")).c_str(), D3DFMT_UNKNOWN, 0));
  SyncGifClock(graphics_, Write("sync.gif", AnimatedGif(5)));
  g_currentImage = &old;
  PlatformAdvanceFakeTime(100);  // delay 0: every 100 ms
  AdvanceGifAnimation();
  ASSERT_EQ(old.gifImage->currentFrame, 1u);
  const std::vector<uint32_t> p = TexturePixels(&old);
  EXPECT_EQ(p[0], kGreen);
  // The same corner stayed red after the same step in the 89a file, so the version alone makes the
  // difference.
  EXPECT_EQ(p[15], old.gifImage->backgroundColor);  // GIF87a frames start from a clear screen
  g_currentImage = nullptr;
}
