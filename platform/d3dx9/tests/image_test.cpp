// Image files in and out: files written here by small independent writers load to the same pixels, what D3DX
// writes reads back through independent readers, the size rules hold, and damaged files fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
// stb_image is the independent Radiance reader here; the library has its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/d3dx9.h"
#include "platform/d3dx9/tests/fake_device.h"
#include "tools/fixture_file.h"

namespace {

// Checks image loading and saving against file code that shares nothing with the D3DX side, so a
// mistake there can't cancel itself out. For loading, builder functions turn one colour pattern
// into file bytes, Load reads them through D3DX into a texture, and the texture's pixels are
// compared with the pattern. For saving, a texture filled by hand is written by D3DX and parsed
// back by small readers. The damage test cuts or alters the same builders' output. Several
// builders spell the 5 x 3 size out as header text or rely on it for row padding, so these
// constants can't change alone.
constexpr UINT kW = 5, kH = 3;

// The channels have different steps and offsets, so swapped channels, flipped rows or mirrored
// columns show up. Pixel (0, 0) is 0x050A1403 and (4, 2) is 0xCDAAA07B; within 5 x 3 no channel
// passes 255, so none spills into its neighbour.
uint32_t Pattern(UINT x, UINT y) {
  return (uint32_t(x * 50 + 5) << 24) | (uint32_t(x * 40 + 10) << 16) | (uint32_t(y * 70 + 20) << 8) |
         uint32_t((x + y) * 20 + 3);
}
uint8_t A(uint32_t p) { return uint8_t(p >> 24); }
uint8_t R(uint32_t p) { return uint8_t(p >> 16); }
uint8_t G(uint32_t p) { return uint8_t(p >> 8); }
uint8_t B(uint32_t p) { return uint8_t(p); }

using Bytes = std::vector<uint8_t>;
void U16(Bytes* b, uint32_t v) { b->push_back(uint8_t(v)); b->push_back(uint8_t(v >> 8)); }
void U32(Bytes* b, uint32_t v) { U16(b, v & 0xFFFF); U16(b, v >> 16); }
void U16BE(Bytes* b, uint32_t v) { b->push_back(uint8_t(v >> 8)); b->push_back(uint8_t(v)); }
void Text(Bytes* b, const std::string& s) { b->insert(b->end(), s.begin(), s.end()); }
void Float(Bytes* b, float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(b, u); }

// The directory object is made on the first call and lasts until the program ends, so paths handed
// out earlier in a test stay under a live directory.
std::string TempPath(const std::string& name) {
  static const tools::FixtureDir dir;
  return dir.Path(name);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before a loader opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A negative height marks rows stored top first; the cast keeps its two's complement, so -3 is
// written as 0xFFFFFFFD.
void BmpHeaders(Bytes* b, int32_t w, int32_t h, int bpp, uint32_t compression, uint32_t palette_entries, uint32_t bits_size) {
  // The file header takes 14 bytes and the info header 40. With the 15 palette entries used here,
  // the pixels start at 54 + 60 = 114.
  const uint32_t offset = 54 + palette_entries * 4;
  Text(b, "BM"); U32(b, offset + bits_size); U32(b, 0); U32(b, offset);
  U32(b, 40); U32(b, uint32_t(w)); U32(b, uint32_t(h)); U16(b, 1); U16(b, bpp); U32(b, compression);
  U32(b, bits_size); U32(b, 0); U32(b, 0); U32(b, palette_entries); U32(b, 0);
}

// A palette holding the pattern's colours, index y * kW + x.
Bytes PaletteBmp(bool rle) {
  Bytes b, bits;
  if (rle) {  // each row as an absolute run of 5 (padded) then end of line; rows bottom-up
    for (int y = kH - 1; y >= 0; --y) {
      // A zero followed by a count of 3 or more introduces that many literal indices. Five is odd,
      // so a pad byte follows, and a row takes 2 + 5 + 1 + 2 = 10 bytes with its end-of-line pair.
      bits.push_back(0); bits.push_back(kW);
      for (UINT x = 0; x < kW; ++x) bits.push_back(uint8_t(y * kW + x));
      bits.push_back(0);  // pad to a word
      bits.push_back(0); bits.push_back(0);
    }
    // The pair 0, 1 ends the bitmap, where 0, 0 ended a row.
    bits.push_back(0); bits.push_back(1);
  } else {  // top-down rows padded to 8 bytes
    for (UINT y = 0; y < kH; ++y) {
      for (UINT x = 0; x < kW; ++x) bits.push_back(uint8_t(y * kW + x));
      bits.insert(bits.end(), 3, 0);
    }
  }
  // Run-length coded bitmaps must be stored bottom-up, so the height is negative only in the plain
  // variant. The two variants thus also cover both row orders.
  BmpHeaders(&b, kW, rle ? int32_t(kH) : -int32_t(kH), 8, rle ? 1 : 0, kW * kH, uint32_t(bits.size()));
  for (UINT i = 0; i < kW * kH; ++i) {
    const uint32_t p = Pattern(i % kW, i / kW);
    // The fourth byte of a palette entry is reserved and is not alpha, so the loaded pixels are
    // still expected to be opaque.
    b.push_back(B(p)); b.push_back(G(p)); b.push_back(R(p)); b.push_back(0);
  }
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

Bytes Bmp24() {
  Bytes b;
  // A row is 5 * 3 = 15 bytes, rounded up to a multiple of four, which is why one zero follows the
  // pixels of a row.
  BmpHeaders(&b, kW, kH, 24, 0, 0, 16 * kH);
  for (int y = kH - 1; y >= 0; --y) {
    for (UINT x = 0; x < kW; ++x) {
      const uint32_t p = Pattern(x, y);
      b.push_back(B(p)); b.push_back(G(p)); b.push_back(R(p));
    }
    b.push_back(0);
  }
  return b;
}

Bytes Tga32BottomUp() {
  // Image type 2 is uncompressed true colour. The descriptor written next is 8, for eight alpha
  // bits; its 0x20 bit is clear, which means the bottom row comes first.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  U16(&b, kW); U16(&b, kH); b.push_back(32); b.push_back(8);
  for (int y = kH - 1; y >= 0; --y)
    for (UINT x = 0; x < kW; ++x) U32(&b, Pattern(x, y));
  return b;
}

Bytes Tga24Rle() {  // top-down; pixels (0,0) and (1,0) as one run packet, the rest as raw packets of one
  Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  U16(&b, kW); U16(&b, kH); b.push_back(24); b.push_back(0x20);
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      // This pixel is already covered by the run packet written for (0, 0).
      if (y == 0 && x == 1) continue;
      const uint32_t p = Pattern(x, y);
      // The high bit marks a run and the low seven bits hold the count less one: 0x81 repeats one
      // colour twice, and 0x00 is a raw packet of a single pixel.
      b.push_back(y == 0 && x == 0 ? 0x81 : 0x00); b.push_back(B(p)); b.push_back(G(p)); b.push_back(R(p));
    }
  return b;
}
Bytes TgaMapped() {  // top-down, 8-bit indices into a 24-bit map holding the pattern
  // The leading fields say that a colour map is present, that the image is mapped, and that the
  // map has 15 entries of 24 bits starting at index 0.
  Bytes b = {0, 1, 1, 0, 0, kW * kH, 0, 24, 0, 0, 0, 0};
  U16(&b, kW); U16(&b, kH); b.push_back(8); b.push_back(0x20);
  for (UINT i = 0; i < kW * kH; ++i) { const uint32_t p = Pattern(i % kW, i / kW); b.push_back(B(p)); b.push_back(G(p)); b.push_back(R(p)); }
  for (UINT i = 0; i < kW * kH; ++i) b.push_back(uint8_t(i));
  return b;
}
// The expected picture for Tga24Rle: its run packet gives pixel (1, 0) the colour of (0, 0).
uint32_t RunPattern(UINT x, UINT y) { return y == 0 && x == 1 ? Pattern(0, 0) : Pattern(x, y); }

Bytes Ppm8() {
  Bytes b;
  // The comment line sits between the magic and the size so that the loader has to skip it.
  Text(&b, "P6\n# made by a test\n5 3\n255\n");
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) { const uint32_t p = Pattern(x, y); b.push_back(R(p)); b.push_back(G(p)); b.push_back(B(p)); }
  return b;
}

Bytes Ppm16() {
  Bytes b;
  Text(&b, "P6 5 3 65535\n");
  // Multiplying by 257 repeats the byte in both halves, so 10 becomes 0x0A0A, and 255 becomes
  // 65535. Scaling back to eight bits is therefore exact, and the test allows no tolerance.
  // Samples are stored high byte first.
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) { const uint32_t p = Pattern(x, y); U16BE(&b, R(p) * 257); U16BE(&b, G(p) * 257); U16BE(&b, B(p) * 257); }
  return b;
}

Bytes PfmLittleEndian() {
  Bytes b;
  // The negative scale declares little-endian floats. PFM stores the bottom row first, hence the
  // descending loop below.
  Text(&b, "PF\n5 3\n-1.0\n");
  for (int y = kH - 1; y >= 0; --y)
    for (UINT x = 0; x < kW; ++x) { const uint32_t p = Pattern(x, y); Float(&b, R(p) / 255.0f); Float(&b, G(p) / 255.0f); Float(&b, B(p) / 255.0f); }
  return b;
}

Bytes HdrFlat() {  // 5 wide: below the run-length minimum, so plain RGBE quadruples
  Bytes b;
  Text(&b, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 3 +X 5\n");
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      // The min below matters for a channel of 255, which would round to 256 and wrap to 0 in a
      // byte.
      const uint32_t p = Pattern(x, y);
      // Exponent 128 means mantissa / 256: a byte v/255 becomes round(v * 256 / 255).
      for (uint8_t c : {R(p), G(p), B(p)}) b.push_back(uint8_t(std::min(255.0, std::round(c * 256.0 / 255.0))));
      b.push_back(128);
    }
  return b;
}

// Builds the 4-byte magic and the 124-byte header, so pixel data starts at byte 128. Height comes
// before width, and one mip level is declared. The masks matter for uncompressed formats; a block
// format is named by its fourcc instead.
Bytes DdsHeader(UINT w, UINT h, uint32_t pf_flags, uint32_t fourcc, uint32_t bits, const uint32_t masks[4]) {
  Bytes b;
  Text(&b, "DDS "); U32(&b, 124); U32(&b, 0x1007); U32(&b, h); U32(&b, w); U32(&b, 0); U32(&b, 0); U32(&b, 1);
  for (int i = 0; i < 11; ++i) U32(&b, 0);
  U32(&b, 32); U32(&b, pf_flags); U32(&b, fourcc); U32(&b, bits);
  for (int i = 0; i < 4; ++i) U32(&b, masks[i]);
  U32(&b, 0x1000); for (int i = 0; i < 4; ++i) U32(&b, 0);
  return b;
}

Bytes DdsArgb() {
  const uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  Bytes b = DdsHeader(kW, kH, 0x41, 0, 32, masks);
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) U32(&b, Pattern(x, y));
  return b;
}

// One DXT1 block: colour 0 pure red, colour 1 pure blue, indices by column 0, 1, 2, 3.
Bytes DdsDxt1() {
  const uint32_t masks[4] = {0, 0, 0, 0};
  Bytes b = DdsHeader(4, 4, 0x4, MAKEFOURCC('D', 'X', 'T', '1'), 0, masks);
  // In 5:6:5 these are pure red and pure blue. The first value is the larger, which selects the
  // mode with four opaque colours; in the other order index 3 would mean transparent black.
  U16(&b, 0xF800); U16(&b, 0x001F);
  for (int row = 0; row < 4; ++row) b.push_back(0xE4);  // 11 10 01 00
  return b;
}
uint32_t Dxt1Expected(UINT x, UINT) {
  // Indices 2 and 3 are blends at one third and two thirds: two parts red and one part blue give
  // (170, 0, 85), which is 0xAA0055, and the reverse gives 0x5500AA.
  const uint32_t colours[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  return colours[x];
}

Bytes Png() {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, and the result is then an empty file.
  if (setjmp(png_jmpbuf(png))) return {};
  png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
    auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
    o->insert(o->end(), d, d + n);
  }, nullptr);
  png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (UINT y = 0; y < kH; ++y) {
    uint8_t row[kW * 4];
    // PNG stores R, G, B, A in byte order, unlike the pattern's packed value, so the channels are
    // placed one by one.
    for (UINT x = 0; x < kW; ++x) { const uint32_t p = Pattern(x, y); row[x * 4] = R(p); row[x * 4 + 1] = G(p); row[x * 4 + 2] = B(p); row[x * 4 + 3] = A(p); }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes Jpeg(UINT w, UINT h, const std::function<uint32_t(UINT, UINT)>& pixel) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = w; info.image_height = h; info.input_components = 3; info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // Full-resolution chroma: with the default subsampling, neighbouring pixels of the pattern would
  // share colour and miss the tolerance. This must follow jpeg_set_defaults, which sets the
  // factors itself, and come before compression starts.
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  while (info.next_scanline < h) {
    for (UINT x = 0; x < w; ++x) { const uint32_t p = pixel(x, info.next_scanline); row[x * 3] = R(p); row[x * 3 + 1] = G(p); row[x * 3 + 2] = B(p); }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg allocates the buffer, may move it while it grows, and settles the pointer and length
  // when compression finishes. So the copy is made after that, and the buffer is freed here by the
  // caller.
  Bytes out(buffer, buffer + length);
  std::free(buffer);
  return out;
}

// The outcome of one load. The info describes the file, whereas width and height are those of the
// texture made from it and can differ. Pixels are packed top row first without pitch gaps, and
// stay empty when the load fails.
struct Loaded {
  HRESULT hr = E_FAIL;
  D3DXIMAGE_INFO info{};
  UINT width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Passes one size for both dimensions, which may be a D3DX_DEFAULT constant, and asks for a single
// mip level. The copy reads 32-bit pixels, so a successful load must be into a 32-bit format.
Loaded Load(fake::Device* device, const std::string& path, UINT size, D3DFORMAT format = D3DFMT_A8R8G8B8) {
  Loaded out;
  IDirect3DTexture9* texture = nullptr;
  out.hr = D3DXCreateTextureFromFileExA(device, path.c_str(), size, size, 1, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                        D3DX_DEFAULT, 0, &out.info, nullptr, &texture);
  if (FAILED(out.hr)) {
    // A failed load must leave the output pointer null, so there is nothing to release on this
    // path.
    EXPECT_EQ(texture, nullptr);
    return out;
  }
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  out.width = desc.Width;
  out.height = desc.Height;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pitch counts bytes and may be more than a row of pixels needs, so it is divided by four to
  // step in pixels.
  for (UINT y = 0; y < desc.Height; ++y)
    for (UINT x = 0; x < desc.Width; ++x)
      out.pixels.push_back(static_cast<const uint32_t*>(locked.pBits)[size_t(y) * (locked.Pitch / 4) + x]);
  texture->UnlockRect(0);
  texture->Release();
  return out;
}

class D3DXImage : public testing::Test {
 protected:
  void SetUp() override { device = fake::CreateDevice(); }
  void TearDown() override {
    // Load releases the texture it gets, so a count above zero here means a texture leaked,
    // including one left behind by a failed load.
    EXPECT_EQ(device->live_textures, 0);
    device->Release();
  }
  fake::Device* device = nullptr;
};

TEST_F(D3DXImage, FilesFromIndependentWritersLoadToTheirPixels) {
  struct Case {
    const char* name;
    Bytes file;
    // The format the file is reported to have, not the texture's: Load asks for A8R8G8B8
    // throughout this test, so the pixels can be compared in one layout.
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT kind;
    // Where this is false the file carries no usable alpha, and the pixels must load as 255.
    bool alpha;
    int tolerance;
    UINT w = kW, h = kH;
    uint32_t (*expected)(UINT, UINT) = Pattern;
  } cases[] = {
      {"a.bmp", Bmp24(), D3DFMT_R8G8B8, D3DXIFF_BMP, false, 0},
      {"p.bmp", PaletteBmp(false), D3DFMT_P8, D3DXIFF_BMP, false, 0},
      {"rle.bmp", PaletteBmp(true), D3DFMT_P8, D3DXIFF_BMP, false, 0},
      {"a.tga", Tga32BottomUp(), D3DFMT_A8R8G8B8, D3DXIFF_TGA, true, 0},
      {"map.tga", TgaMapped(), D3DFMT_P8, D3DXIFF_TGA, false, 0},
      {"rle.tga", Tga24Rle(), D3DFMT_R8G8B8, D3DXIFF_TGA, false, 0, kW, kH, RunPattern},
      {"a.ppm", Ppm8(), D3DFMT_X8R8G8B8, D3DXIFF_PPM, false, 0},
      {"w.ppm", Ppm16(), D3DFMT_A16B16G16R16, D3DXIFF_PPM, false, 0},
      {"a.pfm", PfmLittleEndian(), D3DFMT_A32B32G32R32F, D3DXIFF_PFM, false, 0},
      {"a.hdr", HdrFlat(), D3DFMT_A32B32G32R32F, D3DXIFF_HDR, false, 1},
      {"a.dds", DdsArgb(), D3DFMT_A8R8G8B8, D3DXIFF_DDS, true, 0},
      {"dxt1.dds", DdsDxt1(), D3DFMT_DXT1, D3DXIFF_DDS, false, 1, 4, 4, Dxt1Expected},
      {"a.png", Png(), D3DFMT_A8R8G8B8, D3DXIFF_PNG, true, 0},
      {"a.jpg", Jpeg(kW, kH, Pattern), D3DFMT_X8R8G8B8, D3DXIFF_JPG, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    WriteBytes(path, c.file);
    D3DXIMAGE_INFO info{};
    // The size and format are first read without a device, then again through the load, and both
    // must agree with the table.
    ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), D3D_OK);
    EXPECT_EQ(info.Width, c.w);
    EXPECT_EQ(info.Height, c.h);
    EXPECT_EQ(info.Format, c.format);
    EXPECT_EQ(info.ImageFileFormat, c.kind);
    const Loaded got = Load(device, path, D3DX_DEFAULT_NONPOW2);
    ASSERT_EQ(got.hr, D3D_OK);
    EXPECT_EQ(got.info.Width, c.w);
    EXPECT_EQ(got.info.Format, c.format);
    ASSERT_EQ(got.width, c.w);
    ASSERT_EQ(got.height, c.h);
    for (UINT y = 0; y < c.h; ++y)
      for (UINT x = 0; x < c.w; ++x) {
        const uint32_t want = c.expected(x, y), have = got.pixels[y * c.w + x];
        EXPECT_NEAR(R(have), R(want), c.tolerance) << x << "," << y;
        EXPECT_NEAR(G(have), G(want), c.tolerance) << x << "," << y;
        EXPECT_NEAR(B(have), B(want), c.tolerance) << x << "," << y;
        EXPECT_EQ(A(have), c.alpha ? A(want) : 255) << x << "," << y;
      }
    std::remove(path.c_str());
  }
}

TEST_F(D3DXImage, SizeRules) {
  const std::string path = TempPath("size.jpg");
  WriteBytes(path, Jpeg(100, 50, [](UINT, UINT) { return 0xFF3080C0u; }));
  // The default size rounds up to powers of two, 100 x 50 to 128 x 64, while the info still gives
  // the file's own size.
  const Loaded pow2 = Load(device, path, D3DX_DEFAULT);
  ASSERT_EQ(pow2.hr, D3D_OK);
  EXPECT_EQ(pow2.width, 128u);
  EXPECT_EQ(pow2.height, 64u);
  EXPECT_EQ(pow2.info.Width, 100u);
  EXPECT_EQ(pow2.info.Height, 50u);
  for (uint32_t p : pow2.pixels) {  // a flat image stays flat when stretched
    ASSERT_NEAR(R(p), 0x30, 3);
    ASSERT_NEAR(B(p), 0xC0, 3);
  }
  const Loaded own = Load(device, path, D3DX_DEFAULT_NONPOW2);
  EXPECT_EQ(own.width, 100u);
  EXPECT_EQ(own.height, 50u);
  // Format 0 takes a 32-bit format that holds the file; a format the loader cannot make fails.
  EXPECT_EQ(Load(device, path, D3DX_DEFAULT_NONPOW2, D3DFMT_UNKNOWN).hr, D3D_OK);
  EXPECT_TRUE(FAILED(Load(device, path, D3DX_DEFAULT_NONPOW2, D3DFMT_DXT5).hr));
  std::remove(path.c_str());

  // Stretching filters: a 4 x 2 image, black left half and white right half.
  const std::string halves = TempPath("halves.tga");
  // The last bytes give 4 x 2 pixels at 32 bits; descriptor 0x28 means top row first with eight
  // alpha bits.
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 32, 0x28};
  for (int i = 0; i < 8; ++i) U32(&tga, i % 4 < 2 ? 0xFF000000u : 0xFFFFFFFFu);
  WriteBytes(halves, tga);
  const Loaded shrunk = Load(device, halves, 2);  // each output pixel averages its own half
  ASSERT_EQ(shrunk.pixels.size(), 4u);
  EXPECT_EQ(shrunk.pixels[0], 0xFF000000u);
  EXPECT_EQ(shrunk.pixels[1], 0xFFFFFFFFu);
  const Loaded grown = Load(device, halves, 8);
  ASSERT_EQ(grown.pixels.size(), 64u);
  // The outer columns must keep pure black and white, and blue must not fall from left to right,
  // so the step may blur but not overshoot.
  for (UINT y = 0; y < 8; ++y) {
    EXPECT_EQ(grown.pixels[y * 8], 0xFF000000u);
    EXPECT_EQ(grown.pixels[y * 8 + 7], 0xFFFFFFFFu);
    for (UINT x = 1; x < 8; ++x) EXPECT_GE(B(grown.pixels[y * 8 + x]), B(grown.pixels[y * 8 + x - 1]));  // smooth, no ringing
  }
  std::remove(halves.c_str());

  // A large stretch, worked on in row bands: every row is written, flat across and rising down the image.
  const std::string ramp = TempPath("ramp.tga");
  // These hide the file-wide constants inside this test. 1100 is 0x044C, so the header below
  // carries 0x4C and then 0x04.
  constexpr UINT kW = 1100, kH = 600;
  Bytes big = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(kW & 0xFF), uint8_t(kW >> 8), uint8_t(kH & 0xFF),
               uint8_t(kH >> 8), 32, 0x28};
  // Grey runs from 0 in the first row to 255 in the last, for example 300 * 255 / 599 = 127, and
  // the multiplication copies it into red, green and blue.
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) U32(&big, 0xFF000000u | (y * 255 / (kH - 1)) * 0x010101u);
  WriteBytes(ramp, big);
  const Loaded stretched = Load(device, ramp, D3DX_DEFAULT);
  ASSERT_EQ(stretched.hr, D3D_OK);
  ASSERT_EQ(stretched.width, 2048u);
  ASSERT_EQ(stretched.height, 1024u);
  EXPECT_EQ(stretched.pixels.front(), 0xFF000000u);
  EXPECT_EQ(stretched.pixels.back(), 0xFFFFFFFFu);
  // A band that was skipped or put in the wrong place would break the rising order or leave a row
  // that isn't one colour.
  for (UINT y = 0; y < 1024; ++y) {
    const uint32_t* row = &stretched.pixels[size_t(y) * 2048];
    ASSERT_EQ(std::count(row, row + 2048, row[0]), 2048) << "row " << y;
    // row[-2048] is the start of the row above, which doesn't exist for the first row.
    if (y > 0) {
      ASSERT_GE(B(row[0]), B(row[-2048])) << "row " << y;
    }
  }
  std::remove(ramp.c_str());
}

TEST_F(D3DXImage, DamagedFilesFailAndLeaveNothing) {
  Bytes huge_bmp = Bmp24();
  // The width is a little-endian field at byte 18: 0x000186A0 is 100000, far more than the pixel
  // data can fill.
  huge_bmp[18] = 0xA0; huge_bmp[19] = 0x86; huge_bmp[20] = 0x01;  // width 100000
  Bytes short_bmp = Bmp24();
  short_bmp.resize(short_bmp.size() - 10);
  const Bytes png = Png(), jpeg = Jpeg(kW, kH, Pattern);
  // Noisy pixels compress badly, so the scan makes up most of the file and a cut at four fifths
  // falls inside it, after intact headers.
  const Bytes noise = Jpeg(64, 64, [](UINT x, UINT y) { return (x * 2654435761u) ^ (y * 40503u); });
  const uint32_t no_masks[4] = {0, 0, 0, 0};
  // The header claims 15000 x 15000 blocks of 8 bytes, about 1.8 GB, and no data follows it.
  Bytes big_dxt = DdsHeader(60000, 60000, 0x4, MAKEFOURCC('D', 'X', 'T', '1'), 0, no_masks);
  Bytes short_dxt = DdsHeader(64, 64, 0x4, MAKEFOURCC('D', 'X', 'T', '5'), 0, no_masks);
  // 64 x 64 in DXT5 needs 16 * 16 blocks of 16 bytes, 4096 in all, and the file offers 100.
  short_dxt.resize(short_dxt.size() + 100);
  Bytes tga_map = Tga32BottomUp();
  tga_map[1] = 7;  // an impossible colour-map type
  Bytes tga_rle = Tga24Rle();
  // Packets here are four bytes long, so this drops the last one and leaves the one before it
  // incomplete.
  tga_rle.resize(tga_rle.size() - 5);
  Bytes hdr = HdrFlat();
  // The header text takes 45 of the 105 bytes, so half the file keeps it whole and stops within
  // the second pixel.
  hdr.resize(hdr.size() / 2);
  Bytes ppm = Ppm8();
  ppm.resize(ppm.size() - 1);
  Bytes pfm = PfmLittleEndian();
  pfm.resize(pfm.size() - 4);
  Bytes rle = PaletteBmp(true);
  // That is the 54 header bytes and one and a half of the 15 palette entries.
  rle.resize(60);  // headers cut short
  Bytes text;
  Text(&text, "not an image at all");
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty.png", {}},
      {"huge.bmp", huge_bmp},
      {"short.bmp", short_bmp},
      {"cut.bmp", rle},
      {"half.png", Bytes(png.begin(), png.begin() + long(png.size() / 2))},
      {"half.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3))},
      {"tail.jpg", Bytes(noise.begin(), noise.begin() + long(noise.size() * 4 / 5))},  // cut inside the scan
      {"big.dds", big_dxt},
      {"short.dds", short_dxt},
      {"bad.tga", tga_map},
      {"short.tga", tga_rle},
      {"nomap.tga", {0, 1, 11, 0, 0, 2, 2, 0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},  // a map of 0-bit entries
      {"half.hdr", hdr},
      {"short.ppm", ppm},
      {"short.pfm", pfm},
      {"text.jpg", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    WriteBytes(path, c.file);
    D3DXIMAGE_INFO info{};
    const Loaded got = Load(device, path, D3DX_DEFAULT);
    // The damage differs but the code must be the same, whether the file is empty, cut, oversized
    // or not an image.
    EXPECT_EQ(got.hr, D3DXERR_INVALIDDATA);
    std::remove(path.c_str());
    (void)info;
  }
  EXPECT_EQ(Load(device, TempPath("missing.png"), D3DX_DEFAULT).hr, D3DXERR_INVALIDDATA);
  D3DXIMAGE_INFO info{};
  EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileA(TempPath("missing.png").c_str(), &info)));
}

// Independent readers of what D3DX writes: each returns the pixels as 0xAARRGGBB, top row first.
using Reader = std::function<std::vector<uint32_t>(const Bytes&, UINT*, UINT*)>;

// The top byte is widened to unsigned first, because shifting it by 24 as an int could reach the
// sign bit.
uint32_t Le(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

std::vector<uint32_t> ReadBmp(const Bytes& b, UINT* w, UINT* h) {
  *w = Le(b, 18); *h = Le(b, 22);
  // The bit depth; the loop below takes four bytes per pixel and would misread another depth.
  EXPECT_EQ(b[28], 32);
  std::vector<uint32_t> out(*w * *h);
  // File rows run bottom-up, so row 0 of the file goes to the last row of the output. The pixel
  // start is read from the header at byte 10.
  for (UINT y = 0; y < *h; ++y)
    for (UINT x = 0; x < *w; ++x) out[(*h - 1 - y) * *w + x] = Le(b, Le(b, 10) + (y * *w + x) * 4);
  return out;
}
std::vector<uint32_t> ReadTga(const Bytes& b, UINT* w, UINT* h) {
  *w = b[12] | b[13] << 8; *h = b[14] | b[15] << 8;
  // Bit 0x20 of the descriptor tells the row order, so either order is accepted. Pixels are taken
  // from byte 18, right after the header.
  const bool top = b[17] & 0x20;
  std::vector<uint32_t> out(*w * *h);
  for (UINT y = 0; y < *h; ++y)
    for (UINT x = 0; x < *w; ++x) out[(top ? y : *h - 1 - y) * *w + x] = Le(b, 18 + (y * *w + x) * 4);
  return out;
}
std::vector<uint32_t> ReadDds(const Bytes& b, UINT* w, UINT* h) {
  *h = Le(b, 12); *w = Le(b, 16);
  // The red mask shows that the stored words are already 0xAARRGGBB and can be copied as they are.
  EXPECT_EQ(Le(b, 92), 0xFF0000u);
  std::vector<uint32_t> out(*w * *h);
  for (size_t i = 0; i < out.size(); ++i) out[i] = Le(b, 128 + i * 4);
  return out;
}
std::vector<uint32_t> ReadPnm(const Bytes& b, UINT* w, UINT* h, bool floats) {
  // The string copy supplies the terminator sscanf needs, and 64 bytes are ample for the three
  // header lines.
  std::string header(b.begin(), b.begin() + std::min<size_t>(b.size(), 64));
  char magic[3] = {};
  double third = 0;
  int used = 0;
  // %n stores how many characters were consumed. One whitespace character ends the header, so the
  // samples start one byte after that.
  std::sscanf(header.c_str(), "%2s %u %u %lf%n", magic, w, h, &third, &used);
  const size_t at = size_t(used) + 1;
  std::vector<uint32_t> out(*w * *h);
  for (UINT y = 0; y < *h; ++y)
    for (UINT x = 0; x < *w; ++x) {
      uint32_t c[3];
      for (int k = 0; k < 3; ++k) {
        if (floats) {
          EXPECT_LT(third, 0);  // little-endian
          const uint32_t u = Le(b, at + ((y * *w + x) * 3 + k) * 4);
          float f;
          std::memcpy(&f, &u, 4);
          c[k] = uint32_t(std::lround(f * 255));
        } else {
          c[k] = b[at + (y * *w + x) * 3 + k];
        }
      }
      // PFM rows are stored bottom first and are flipped here, while PPM rows are already top
      // first.
      out[(floats ? *h - 1 - y : y) * *w + x] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    }
  return out;
}
std::vector<uint32_t> ReadHdr(const Bytes& b, UINT* w, UINT* h) {
  int iw = 0, ih = 0, n = 0;
  float* f = stbi_loadf_from_memory(b.data(), int(b.size()), &iw, &ih, &n, 3);
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  *w = UINT(iw); *h = UINT(ih);
  std::vector<uint32_t> out(*w * *h);
  for (size_t i = 0; i < out.size(); ++i) {
    // Values above 1 are clamped, because a result over 255 would spill into the next channel when
    // the three are joined.
    auto c = [&](int k) { return uint32_t(std::lround(std::min(1.0f, f[i * 3 + k]) * 255)); };
    out[i] = 0xFF000000u | c(0) << 16 | c(1) << 8 | c(2);
  }
  stbi_image_free(f);
  return out;
}
std::vector<uint32_t> ReadPng(const Bytes& b, UINT* w, UINT* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, b.data(), b.size()));
  // The format is set after the read begins, since that call fills it in from the file. BGRA bytes
  // read as 0xAARRGGBB in a little-endian word.
  image.format = PNG_FORMAT_BGRA;
  *w = image.width; *h = image.height;
  std::vector<uint32_t> out(*w * *h);
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr));
  return out;
}
std::vector<uint32_t> ReadJpeg(const Bytes& b, UINT* w, UINT* h) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, b.data(), b.size());
  jpeg_read_header(&info, TRUE);
  // Reading the header sets the default output colour space, so the choice goes after it and
  // before decompression starts.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *w = info.output_width; *h = info.output_height;
  std::vector<uint32_t> out(*w * *h);
  std::vector<uint8_t> row(*w * 3);
  while (info.output_scanline < *h) {
    JSAMPROW r = row.data();
    // Saved first because reading a scanline advances the counter.
    const UINT y = info.output_scanline;
    jpeg_read_scanlines(&info, &r, 1);
    for (UINT x = 0; x < *w; ++x) out[y * *w + x] = 0xFF000000u | row[x * 3] << 16 | row[x * 3 + 1] << 8 | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

TEST_F(D3DXImage, SavedFilesReadBackThroughIndependentReaders) {
  struct Case {
    D3DXIMAGE_FILEFORMAT format;
    Reader read;
    bool keeps_alpha;
    int tolerance;
  } cases[] = {
      {D3DXIFF_BMP, ReadBmp, true, 0},
      {D3DXIFF_DIB, ReadBmp, true, 0},
      {D3DXIFF_TGA, ReadTga, true, 0},
      {D3DXIFF_DDS, ReadDds, true, 0},
      {D3DXIFF_PNG, ReadPng, true, 0},
      {D3DXIFF_PPM, [](const Bytes& b, UINT* w, UINT* h) { return ReadPnm(b, w, h, false); }, false, 0},
      {D3DXIFF_PFM, [](const Bytes& b, UINT* w, UINT* h) { return ReadPnm(b, w, h, true); }, false, 0},
      {D3DXIFF_HDR, ReadHdr, false, 2},
      {D3DXIFF_JPG, ReadJpeg, false, 6},
  };
  // 12 pixels wide so that HDR rows are run-length coded.
  constexpr UINT w = 12, h = 3;
  // Repeats the five pattern columns and flips one bit per channel from group to group, so a run
  // coder that repeats the wrong group is noticed. Column 7 is Pattern(2, y) ^ 0x101010; alpha is
  // left alone.
  auto pattern = [](UINT x, UINT y) { return Pattern(x % 5, y) ^ ((x / 5) * 0x00101010u); };
  for (D3DFORMAT surface_format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(w, h, 1, 0, surface_format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) static_cast<uint32_t*>(locked.pBits)[y * w + x] = pattern(x, y);
    texture->UnlockRect(0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "format " << c.format << " surface " << surface_format);
      // The name has no extension, so the file type can come only from the format argument.
      const std::string path = TempPath("out");
      ASSERT_EQ(D3DXSaveTextureToFileA(path.c_str(), c.format, texture, nullptr), D3D_OK);
      UINT rw = 0, rh = 0;
      const std::vector<uint32_t> got = c.read(ReadBytes(path), &rw, &rh);
      ASSERT_EQ(rw, w);
      ASSERT_EQ(rh, h);
      double error_sum = 0;
      int error_max = 0;
      for (UINT i = 0; i < w * h; ++i) {
        const uint32_t want = pattern(i % w, i / w), have = got[i];
        // Only red, green and blue are measured here; alpha has its own exact check for the
        // formats that keep it.
        for (int shift : {16, 8, 0}) {
          const int e = std::abs(int((have >> shift) & 0xFF) - int((want >> shift) & 0xFF));
          error_sum += e;
          error_max = std::max(error_max, e);
        }
        if (c.keeps_alpha) {
          // The texture memory holds the pattern's top byte for both surface formats, but X8R8G8B8
          // gives it no meaning, so it must be saved as 255.
          EXPECT_EQ(A(have), surface_format == D3DFMT_X8R8G8B8 ? 255 : A(want));
        }
      }
      if (c.format == D3DXIFF_JPG) EXPECT_LE(error_sum / (w * h * 3), c.tolerance);  // lossy: on average
      else EXPECT_LE(error_max, c.tolerance);
      std::remove(path.c_str());
    }
    // What is saved loads back the same.
    const std::string path = TempPath("again.bmp");
    // A TGA under a .bmp name loads back correctly only if the loader goes by the content and not
    // by the extension.
    ASSERT_EQ(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_TGA, texture, nullptr), D3D_OK);
    const Loaded again = Load(device, path, D3DX_DEFAULT_NONPOW2);
    ASSERT_EQ(again.hr, D3D_OK);
    for (UINT i = 0; i < w * h; ++i)
      EXPECT_EQ(again.pixels[i], surface_format == D3DFMT_X8R8G8B8 ? pattern(i % w, i / w) | 0xFF000000u : pattern(i % w, i / w));
    std::remove(path.c_str());
    texture->Release();
  }
  EXPECT_TRUE(FAILED(D3DXSaveTextureToFileA("/nonexistent-folder/x.png", D3DXIFF_PNG, nullptr, nullptr)));
}

}  // namespace
