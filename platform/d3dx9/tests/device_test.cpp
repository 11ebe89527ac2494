// D3DX on the real OpenGL device: file textures, text and sprites drawn and read back, screenshots saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/test_hooks.h"
#include "platform/d3dx9.h"
#include "platform/d3d9/tests/hidden_device.h"
#include "tools/fixture_file.h"

namespace {

// Draws through a hidden window's device and checks the pixels that come back. The fixture gives
// each test a cleared black target, an open scene and a sprite, and on the way out checks that no
// device reference is left. Tests draw between the sprite's Begin and End, read the back buffer
// with Pixels and count coloured pixels with Lit. They must release their own fonts, textures and
// surfaces, or the count in TearDown is not zero.
constexpr UINT kWidth = 160, kHeight = 64;

class D3DXOnDevice : public testing::Test {
 protected:
  void SetUp() override {
    hidden_ = std::make_unique<HiddenDevice>(kWidth, kHeight);
    device_ = hidden_->device;
    ASSERT_NE(device_, nullptr);
    ASSERT_EQ(D3DXCreateSprite(device_, &sprite_), D3D_OK);
    // Black has no colour bits, so a pixel that Lit counts was drawn after this clear.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    // The sprite holds a device reference and has to go before the device's count is checked.
    if (sprite_) sprite_->Release();
    if (device_) {
      device_->EndScene();
      EXPECT_EQ(device_->Release(), 0u);  // every D3DX object gave its references back
      // The device was released just above, so the holder must not keep the pointer when it is
      // reset.
      hidden_->device = nullptr;
    }
    hidden_.reset();
  }
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    // EXPECT is used because the ASSERT macros return without a value and so do not fit a function
    // that returns one.
    EXPECT_TRUE(D3D9TestReadBackBuffer(device_, &pixels, &w, &h));
    return pixels;
  }
  // Right and bottom edges are exclusive and alpha is ignored. The rectangle must lie inside the
  // target, since nothing is clipped here.
  static int Lit(const std::vector<uint32_t>& pixels, const RECT& r) {
    int lit = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        if (pixels[size_t(y) * kWidth + x] & 0x00FFFFFF) ++lit;
    return lit;
  }
  tools::FixtureDir dir_;
  std::unique_ptr<HiddenDevice> hidden_;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
};

TEST_F(D3DXOnDevice, ChineseTextDrawsInsideItsRectangle) {
  D3DXFONT_DESCA desc{};
  desc.Height = 14;
  desc.MipLevels = D3DX_DEFAULT;
  desc.CharSet = 1;
  desc.Quality = 4;
  std::strcpy(desc.FaceName, "宋体");
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontIndirectA(device_, &desc, &font), D3D_OK);
  RECT rect = {20, 20, 140, 44};
  ASSERT_EQ(sprite_->Begin(0), D3D_OK);
  // Starts as TRUE, so the check for FALSE passes only if the device reports the state that Begin
  // set.
  DWORD lighting = TRUE;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(FALSE));
  EXPECT_GT(font->DrawTextA(sprite_, "抱歉！保存图像失败", -1, &rect, DT_CENTER | DT_VCENTER, 0xFFFFFFFF), 0);
  ASSERT_EQ(sprite_->End(), D3D_OK);
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(TRUE));
  const std::vector<uint32_t> pixels = Pixels();
  // The threshold only asks for a fair amount of ink, as glyph shapes depend on the font. The next
  // two checks cover the rows above 20 and from 44 down, not the columns beside the text.
  EXPECT_GT(Lit(pixels, rect), 80);
  EXPECT_EQ(Lit(pixels, {0, 0, LONG(kWidth), 20}), 0);
  EXPECT_EQ(Lit(pixels, {0, 44, LONG(kWidth), LONG(kHeight)}), 0);
  font->Release();
}

TEST_F(D3DXOnDevice, FileTextureDrawsAndTheScreenshotHoldsIt) {
  // A 100 x 50 PPM of one colour: a 128 x 64 texture reporting 100 x 50.
  const std::string in = dir_.Path("device.ppm");
  {
    std::ofstream file(in, std::ios::binary);
    file << "P6\n100 50\n255\n";
    for (int i = 0; i < 100 * 50; ++i) file.write("\xC0\x40\x20", 3);
  }
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device_, in.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 64u);
  EXPECT_EQ(info.Width, 100u);
  EXPECT_EQ(info.Height, 50u);
  ASSERT_EQ(sprite_->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  const RECT part = {0, 0, 40, 30};
  const D3DXVECTOR3 at(10, 10, 0);
  sprite_->Draw(texture, &part, nullptr, &at, 0xFFFFFFFF);
  ASSERT_EQ(sprite_->End(), D3D_OK);
  const std::vector<uint32_t> pixels = Pixels();
  EXPECT_EQ(pixels[20 * kWidth + 20] & 0xFFFFFF, 0xC04020u);
  EXPECT_EQ(pixels[5 * kWidth + 5] & 0xFFFFFF, 0u);
  // A 40 x 30 part drawn at (10, 10) fills columns 10 to 49 and rows 10 to 39. A half-covered or
  // missing edge row would bring the count below 1200.
  EXPECT_EQ(Lit(pixels, {10, 10, 50, 40}), 40 * 30);

  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  const std::string out = dir_.Path("shot.bmp");
  ASSERT_EQ(D3DXSaveSurfaceToFileA(out.c_str(), D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
  back->Release();
  std::ifstream shot(out, std::ios::binary);
  std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(shot)), std::istreambuf_iterator<char>());
  // 14 bytes of file header and 40 of info header, then four bytes a pixel: 54 + 160 * 64 * 4 =
  // 41014.
  ASSERT_EQ(bmp.size(), 54u + kWidth * kHeight * 4);
  auto at_pixel = [&](UINT x, UINT y) {  // bottom-up rows, B G R A
    // Pixel (20, 20) lies in stored row 63 - 20 = 43, so it starts at byte 54 + (43 * 160 + 20) *
    // 4 = 27654.
    const uint8_t* p = &bmp[54 + ((kHeight - 1 - y) * kWidth + x) * 4];
    return uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
  };
  EXPECT_EQ(at_pixel(20, 20), 0xFFC04020u);  // opaque although the back buffer is X8R8G8B8
  EXPECT_EQ(at_pixel(5, 5), 0xFF000000u);
  texture->Release();
  std::remove(in.c_str());
  std::remove(out.c_str());
}

}  // namespace
