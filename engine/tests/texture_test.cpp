// Textures: every image extension loads into a texture of the right size and format, the reader is chosen by
// extension, D3DX sizes and retries, render targets, locking, and failures that leave the texture empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "engine/tests/image_files.h"
#include "platform/d3dx9.h"
#include "tools/gif_writer.h"
#include "tools/pcx_writer.h"
#include "tools/wbmp_writer.h"

namespace {

// Puts small images on disk, loads them through cTexture and compares the size, format and surface
// with what went in. Gradient gives pixels whose colour tells their position, and SmallGif and
// SmallPcx build whole encoded files. The GraphicsTest cases work through the fixture's graphics_
// and path helpers, while the last test needs no device and checks only the name. Where a test
// reuses one texture, each load or creation must first drop what the texture held.
std::vector<uint32_t> Gradient(UINT width, UINT height) {
  std::vector<uint32_t> p(size_t(width) * height);
  for (UINT y = 0; y < height; ++y) {
    // Red rises by 40 per column and green by 60 per row, so x may reach 6 and y 4 before a value
    // outgrows its byte. Pixel (1, 1) is 0xFF283C80.
    for (UINT x = 0; x < width; ++x) p[size_t(y) * width + x] = 0xFF000000u | (x * 40) << 16 | (y * 60) << 8 | 0x80;
  }
  return p;
}

// The palette holds red and green, and all 15 pixels (5 * 3) use index 1, green. GIF allows no LZW
// minimum code size below 2, even for two colours.
std::vector<uint8_t> SmallGif() {
  tools::GifFileLayout layout;
  layout.width = 5;
  layout.height = 3;
  layout.globalPalette = {255, 0, 0, 0, 255, 0};
  tools::GifFrameLayout frame;
  frame.width = 5;
  frame.height = 3;
  frame.pixels.assign(15, 1);
  frame.lzw.minCodeSize = 2;
  layout.frames.push_back(frame);
  return tools::BuildGif(layout);
}

// PCX bounds are inclusive, so xmax 4 and ymax 2 mean 5 by 3 pixels. A line takes 6 bytes, not 5,
// because PCX lines have an even length; three lines give the 18 bytes.
std::vector<uint8_t> SmallPcx() {
  tools::PcxLayout layout;
  layout.xmax = 4;
  layout.ymax = 2;
  layout.bytesPerLine = 6;
  layout.scanLines.assign(18, 1);
  // A palette of 256 entries at 3 bytes each; offset 3 starts entry 1, the index that every pixel
  // uses.
  layout.trailing.assign(768, 0);
  layout.trailing[3] = 0x11;
  return tools::BuildPcx(layout);
}

}  // namespace

TEST_F(GraphicsTest, EveryImageExtensionLoadsWithItsSizeAndFormat) {
  const std::vector<uint32_t> pixels = Gradient(5, 3);
  struct D3dxCase {
    const char* name;
    D3DXIMAGE_FILEFORMAT format;
  } d3dx[] = {{"a.bmp", D3DXIFF_BMP}, {"a.dds", D3DXIFF_DDS}, {"a.dib", D3DXIFF_DIB}, {"a.hdr", D3DXIFF_HDR},
              {"a.jpg", D3DXIFF_JPG}, {"a.jpeg", D3DXIFF_JPG}, {"a.pfm", D3DXIFF_PFM}, {"a.png", D3DXIFF_PNG},
              {"a.ppm", D3DXIFF_PPM}, {"a.tga", D3DXIFF_TGA}};
  for (const D3dxCase& c : d3dx) {
    const std::string path = SaveImage(c.name, 5, 3, pixels, c.format);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), D3D_OK) << c.name;
    cTexture texture;
    ASSERT_TRUE(texture.LoadFromFile(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false)) << c.name;
    EXPECT_EQ(texture.width, 5u) << c.name;
    EXPECT_EQ(texture.height, 3u) << c.name;
    // The texture reports the file's own format, as D3DX reads it from the image, not the A8R8G8B8
    // that the load asked for.
    EXPECT_EQ(texture.format, info.Format) << c.name;
    EXPECT_STREQ(texture.fileName, path.c_str());
    EXPECT_EQ(texture.gifImage, nullptr);
  }

  struct OwnCase {
    std::string name;
    std::vector<uint8_t> bytes;
    UINT width, height;
  } own[] = {
      {"a.gif", SmallGif(), 5, 3},
      {"a.ico", MakeIcon(1, 5, 3, 32, pixels, std::vector<uint8_t>(15, 0)), 5, 3},
      {"a.cur", MakeIcon(2, 5, 3, 24, pixels, std::vector<uint8_t>(15, 0)), 5, 3},
      {"a.pcx", SmallPcx(), 5, 3},
      {"a.tif", MakeTiff(5, 3, pixels), 5, 3},
      {"a.tiff", MakeTiff(5, 3, pixels), 5, 3},
      {"a.wbmp", tools::BuildWbmp(5, 3, std::vector<uint8_t>(15, 1)), 5, 3},
  };
  for (const OwnCase& c : own) {
    const std::string path = Write(c.name, c.bytes);
    cTexture texture;
    // The flag asks for power-of-two sizes; a reader that obeyed it would make an 8 by 4 surface
    // and fail the check on desc.Width below.
    ASSERT_TRUE(texture.LoadFromFile(graphics_, path.c_str(), D3DFMT_UNKNOWN, true)) << c.name;
    EXPECT_EQ(texture.width, c.width) << c.name;
    EXPECT_EQ(texture.height, c.height) << c.name;
    EXPECT_EQ(texture.format, D3DFMT_A8R8G8B8) << c.name;
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture.deviceTexture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.width) << c.name;  // own readers ignore the power-of-two flag
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture.gifImage != nullptr, c.name == "a.gif");
  }
}

TEST_F(GraphicsTest, TheExtensionChoosesTheReader) {
  const std::vector<uint32_t> pixels = Gradient(4, 2);
  const std::string jpg = SaveImage("UPPER.JPG", 4, 2, pixels, D3DXIFF_JPG);
  const std::string tiff = Write("UPPER.TIFF", MakeTiff(4, 2, pixels));
  std::filesystem::create_directories(PathOf("") + "folder.d");
  // The last dot is in the folder name, so the extension becomes "d/png_wit", cut at nine
  // characters. It matches none of the named readers, so D3DX gets the file and goes by its
  // content.
  const std::string folder = PathOf("") + "folder.d/png_without_extension";
  std::filesystem::copy_file(SaveImage("p.png", 4, 2, pixels, D3DXIFF_PNG), folder);
  const std::string pngNamedGif = PathOf("fake.gif");
  std::filesystem::copy_file(SaveImage("q.png", 4, 2, pixels, D3DXIFF_PNG), pngNamedGif,
                             std::filesystem::copy_options::overwrite_existing);
  struct Case {
    std::string path;
    bool loads;
  } cases[] = {{jpg, true},           {tiff, true},         {folder, true},
               {pngNamedGif, false},  // the GIF reader refuses it and D3DX is not tried
               {PathOf("") + "no_point_here", false}, {"", false}};
  for (const Case& c : cases) {
    cTexture texture;
    EXPECT_EQ(texture.LoadFromFile(graphics_, c.path.c_str(), D3DFMT_A8R8G8B8, false), c.loads) << c.path;
    if (!c.loads) {
      EXPECT_EQ(texture.deviceTexture, nullptr);
      EXPECT_EQ(texture.fileName, nullptr);
      EXPECT_EQ(texture.width, 0u);
    }
  }
  cTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(graphics_, tiff.c_str(), D3DFMT_UNKNOWN, false));
  // Index 5 in rows of four is pixel (1, 1), 0xFF283C80. Its red, green and blue all differ, so
  // swapped channels would show.
  EXPECT_EQ(TexturePixels(&texture)[5], pixels[5]);  // the TIFF reader's pixels, unchanged
  // Loading again from its own file name, which the load empties first.
  ASSERT_TRUE(texture.LoadFromFile(graphics_, texture.fileName, D3DFMT_UNKNOWN, false));
  EXPECT_EQ(std::string(texture.fileName), tiff);
  ASSERT_TRUE(texture.LoadWithD3DX(graphics_, jpg.c_str(), D3DFMT_A8R8G8B8, false));
  // LoadWithD3DX empties the texture and sets no name, so the name is given here to make the next
  // call read a path that it deletes itself; that call works on its own copy.
  texture.SetFileName(jpg.c_str());
  ASSERT_TRUE(texture.LoadWithD3DX(graphics_, texture.fileName, D3DFMT_A8R8G8B8, false));
  // A failed load of a loaded texture leaves it empty, whatever made it fail.
  const std::string noPoint = PathOf("") + "no_point_here";
  // The cast gives the three entries one type, const char*, which the list needs. Each pass loads
  // the TIFF first, so that there is something to empty.
  for (const char* path : {noPoint.c_str(), "", static_cast<const char*>(nullptr)}) {
    ASSERT_TRUE(texture.LoadFromFile(graphics_, tiff.c_str(), D3DFMT_UNKNOWN, false));
    EXPECT_FALSE(texture.LoadFromFile(graphics_, path, D3DFMT_A8R8G8B8, false));
    EXPECT_EQ(texture.deviceTexture, nullptr);
    EXPECT_EQ(texture.fileName, nullptr);
    EXPECT_EQ(texture.width, 0u);
  }
  EXPECT_FALSE(texture.LoadFromFile(nullptr, jpg.c_str(), D3DFMT_A8R8G8B8, false));
}

// D3DX rounds 100 by 50 up to a 128 by 64 surface when powers of two are asked for, while width
// and height come from the image info and stay 100 and 50.
TEST_F(GraphicsTest, DirectXLoadsReportTheImageSizeNotTheTextureSize) {
  const std::string path = SaveImage("wide.png", 100, 50, std::vector<uint32_t>(5000, 0xFF102030), D3DXIFF_PNG);
  cTexture texture;
  texture.addressU = D3DTADDRESS_CLAMP;
  ASSERT_TRUE(texture.LoadFromFile(graphics_, path.c_str(), D3DFMT_A8R8G8B8, true));
  EXPECT_EQ(texture.width, 100u);
  EXPECT_EQ(texture.height, 50u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture.deviceTexture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 64u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(texture.addressU, D3DTADDRESS_CLAMP);  // loads leave the sampler settings alone
  EXPECT_EQ(texture.lastUseTime, timeGetTime());

  // A format the device cannot make is retried in the file's own format.
  ASSERT_TRUE(texture.LoadWithD3DX(graphics_, path.c_str(), D3DFMT_D16, false));
  EXPECT_EQ(texture.width, 100u);
  // With D3DFMT_UNKNOWN there is no second try, and the texture from the load above is already
  // released when the file turns out to be missing.
  EXPECT_FALSE(texture.LoadWithD3DX(graphics_, (PathOf("") + "missing.png").c_str(), D3DFMT_UNKNOWN, false));
  EXPECT_EQ(texture.deviceTexture, nullptr);
}

TEST_F(GraphicsTest, RenderTargetsLockAndDraw) {
  cTexture target;
  ASSERT_TRUE(target.CreateRenderTarget(graphics_, 20, 10, D3DPOOL_DEFAULT));
  EXPECT_EQ(target.width, 20u);
  EXPECT_EQ(target.height, 10u);
  EXPECT_EQ(target.format, D3DFMT_A8R8G8B8);
  // The old target is released before the null graphics is refused, so the failed call leaves
  // nothing behind.
  EXPECT_FALSE(target.CreateRenderTarget(nullptr, 20, 10, D3DPOOL_DEFAULT));
  EXPECT_EQ(target.deviceTexture, nullptr);

  cTexture* texture = MakeTexture(2, 1, {0xFF112233, 0xFF445566});
  void* bits = nullptr;
  int pitch = 0;
  ASSERT_TRUE(texture->Lock(D3DLOCK_READONLY, &bits, &pitch));
  // Two pixels of four bytes make 8; the driver may pad a row, so the pitch can be larger.
  EXPECT_GE(pitch, 8);
  EXPECT_EQ(static_cast<uint32_t*>(bits)[1], 0xFF445566u);
  EXPECT_TRUE(texture->Unlock());
  EXPECT_TRUE(texture->Lock(0, nullptr, nullptr));
  EXPECT_TRUE(texture->Unlock());

  const RECT where = {0, 0, 2, 1};
  // Right and bottom are exclusive: this picks only the second texel, 0xFF445566, which the second
  // draw puts at x 10, hence the check on p[10].
  const RECT source = {1, 0, 2, 1};
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  EXPECT_TRUE(texture->Draw(&where, nullptr, 0xFFFFFFFF));
  const RECT second = {10, 0, 11, 1};
  EXPECT_TRUE(texture->Draw(&second, &source, 0xFFFFFFFF));
  EXPECT_FALSE(texture->Draw(nullptr, nullptr, 0xFFFFFFFF));
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  EXPECT_TRUE(ColourNear(p[0], 0xFF112233, 1));
  EXPECT_TRUE(ColourNear(p[10], 0xFF445566, 1));

  cTexture empty;
  EXPECT_FALSE(empty.Lock(0, &bits, &pitch));
  EXPECT_FALSE(empty.Unlock());
  EXPECT_FALSE(empty.Draw(&where, nullptr, 0xFFFFFFFF));
}

TEST(TextureName, IsCopiedAndCut) {
  cTexture texture;
  const std::string longName(600, 'n');
  texture.SetFileName(longName.c_str());
  EXPECT_EQ(std::string(texture.fileName), longName.substr(0, 520));
  texture.SetFileName(nullptr);
  EXPECT_EQ(texture.fileName, nullptr);
}
