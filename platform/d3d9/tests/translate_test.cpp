// Tables of the enum translations, FVF layouts and DXT decoding (no GL context needed).
#include <gtest/gtest.h>

#include "platform/d3d9/device.h"
#include "platform/d3d9/dxt.h"
#include "platform/d3d9/translate.h"

namespace zd3d {
namespace {

// Runs tables of inputs through the functions that turn Direct3D 9 values into OpenGL ones, and
// decodes hand-made DXT blocks. LookupFormat, PrimitiveInfo and LayoutFromFvf return false for
// input they do not support, and their output is then not examined. The plain enum translations
// have no such result and fall back to a usable value, as BlendFactor(99) does with GL_ONE.
// FirstRow serves the block tests by decoding one block into comparable pixels.
TEST(TranslateTest, Formats) {
  struct Case {
    D3DFORMAT format;
    bool known;
    // A format has either bytes per pixel or bytes per block, and the other is 0. The pitch is for
    // a row of 5 pixels: 5 * 3 = 15 for R8G8B8, with no padding, while DXT1 rounds up to two
    // blocks of 8 bytes, giving 16.
    UINT bytes_per_pixel, block_bytes, pitch_of_5;
    bool render_target;
  } cases[] = {
      {D3DFMT_A8R8G8B8, true, 4, 0, 20, true}, {D3DFMT_X8R8G8B8, true, 4, 0, 20, true},
      {D3DFMT_R5G6B5, true, 2, 0, 10, false},  {D3DFMT_A1R5G5B5, true, 2, 0, 10, false},
      {D3DFMT_A4R4G4B4, true, 2, 0, 10, false}, {D3DFMT_L8, true, 1, 0, 5, false},
      {D3DFMT_A8, true, 1, 0, 5, false},       {D3DFMT_R8G8B8, true, 3, 0, 15, false},
      {D3DFMT_DXT1, true, 0, 8, 16, false},    {D3DFMT_DXT3, true, 0, 16, 32, false},
      {D3DFMT_DXT5, true, 0, 16, 32, false},   {D3DFMT_P8, false, 0, 0, 0, false},
      {D3DFMT_D24X8, false, 0, 0, 0, false},   {D3DFMT_UNKNOWN, false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    FormatInfo info;
    ASSERT_EQ(LookupFormat(c.format, &info), c.known) << c.format;
    if (!c.known) continue;
    EXPECT_EQ(info.bytes_per_pixel, c.bytes_per_pixel) << c.format;
    EXPECT_EQ(info.block_bytes, c.block_bytes) << c.format;
    EXPECT_EQ(RowPitch(info, 5), c.pitch_of_5) << c.format;
    EXPECT_EQ(info.render_target, c.render_target) << c.format;
  }
  FormatInfo x8;
  LookupFormat(D3DFMT_X8R8G8B8, &x8);
  EXPECT_EQ(x8.swizzle[3], GL_ONE);  // stored alpha is never read
}

// AddressMode's flag decides what MIRRORONCE becomes: the mirror-clamp mode if true, plain
// clamping to the edge if false.
TEST(TranslateTest, States) {
  struct Case {
    GLenum actual, expected;
  } cases[] = {
      {BlendFactor(D3DBLEND_SRCALPHA), GL_SRC_ALPHA},
      {BlendFactor(D3DBLEND_INVSRCALPHA), GL_ONE_MINUS_SRC_ALPHA},
      {BlendFactor(D3DBLEND_ZERO), GL_ZERO},
      {BlendFactor(D3DBLEND_SRCALPHASAT), GL_SRC_ALPHA_SATURATE},
      {BlendFactor(99), GL_ONE},
      {BlendEquation(D3DBLENDOP_ADD), GL_FUNC_ADD},
      {BlendEquation(D3DBLENDOP_REVSUBTRACT), GL_FUNC_REVERSE_SUBTRACT},
      {CompareFunc(D3DCMP_LESSEQUAL), GL_LEQUAL},
      {CompareFunc(D3DCMP_GREATER), GL_GREATER},
      {AddressMode(D3DTADDRESS_WRAP, true), GL_REPEAT},
      {AddressMode(D3DTADDRESS_MIRROR, true), GL_MIRRORED_REPEAT},
      {AddressMode(D3DTADDRESS_CLAMP, true), GL_CLAMP_TO_EDGE},
      {AddressMode(D3DTADDRESS_BORDER, true), GL_CLAMP_TO_BORDER},
      {AddressMode(D3DTADDRESS_MIRRORONCE, true), GL_MIRROR_CLAMP_TO_EDGE},
      {AddressMode(D3DTADDRESS_MIRRORONCE, false), GL_CLAMP_TO_EDGE},
      {AddressMode(0, true), GL_REPEAT},
      {FilterMode(D3DTEXF_NONE), GL_NEAREST},
      {FilterMode(D3DTEXF_POINT), GL_NEAREST},
      {FilterMode(D3DTEXF_LINEAR), GL_LINEAR},
      {FilterMode(D3DTEXF_ANISOTROPIC), GL_LINEAR},
      {PolygonMode(D3DFILL_POINT), GL_POINT},
      {PolygonMode(D3DFILL_WIREFRAME), GL_LINE},
      {PolygonMode(0), GL_FILL},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << i;

  // Lists need whole primitives, so 2 triangles take 6 vertices. Strips and fans share vertices: 2
  // triangles in a strip take 2 + 2 = 4, and 3 in a fan take 5. Zero primitives need 0 vertices,
  // not 2.
  struct Prim {
    D3DPRIMITIVETYPE type;
    UINT count, vertices;
  } prims[] = {{D3DPT_POINTLIST, 7, 7},     {D3DPT_LINELIST, 3, 6},      {D3DPT_LINESTRIP, 3, 4},
               {D3DPT_TRIANGLELIST, 2, 6},  {D3DPT_TRIANGLESTRIP, 2, 4}, {D3DPT_TRIANGLEFAN, 3, 5},
               {D3DPT_TRIANGLESTRIP, 0, 0}};
  for (const Prim& p : prims) {
    GLenum mode;
    // Starts at a value no case expects, so a call that leaves the count unwritten is noticed,
    // also in the case that expects 0.
    UINT n = 99;
    ASSERT_TRUE(PrimitiveInfo(p.type, p.count, &mode, &n));
    EXPECT_EQ(n, p.vertices) << p.type;
  }
  GLenum mode;
  UINT n;
  EXPECT_FALSE(PrimitiveInfo(D3DPRIMITIVETYPE(0), 1, &mode, &n));
  // Three vertices for each of 0xFFFFFFFF triangles do not fit in 32 bits and would wrap to
  // 0xFFFFFFFD, so the call has to fail.
  EXPECT_FALSE(PrimitiveInfo(D3DPT_TRIANGLELIST, 0xFFFFFFFFu, &mode, &n));
}

TEST(TranslateTest, VertexLayouts) {
  struct Case {
    DWORD fvf;
    bool valid;
    UINT size;
    bool rhw;
    // Byte offsets within the vertex, where 0 stands for an absent element; that is unambiguous
    // because the position occupies offset 0. For 0x144, the position with rhw takes 16 bytes,
    // diffuse sits at 16 and texture coordinates at 20, for a size of 28.
    UINT diffuse, tex, psize;
  } cases[] = {
      {0x044, true, 20, true, 16, 0, 0},  {0x144, true, 28, true, 16, 20, 0}, {0x112, true, 32, false, 0, 24, 0},
      {0x102, true, 20, false, 0, 12, 0}, {0x052, true, 28, false, 24, 0, 0}, {0x142, true, 24, false, 12, 16, 0},
      {0x062, true, 20, false, 16, 0, 12}, {0x064, true, 24, true, 20, 0, 16}, {0x002, true, 12, false, 0, 0, 0},
      {0x000, false, 0, false, 0, 0, 0},  {0x006, false, 0, false, 0, 0, 0},  {0x1002, false, 0, false, 0, 0, 0},
      {0x902, false, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    VertexLayout l;
    ASSERT_EQ(LayoutFromFvf(c.fvf, &l), c.valid) << std::hex << c.fvf;
    if (!c.valid) continue;
    EXPECT_EQ(l.size, c.size) << std::hex << c.fvf;
    EXPECT_EQ(l.rhw, c.rhw) << std::hex << c.fvf;
    // The offset is read only if its flag is set, so the test makes no demand on offsets of absent
    // elements.
    EXPECT_EQ(l.has_diffuse ? l.diffuse : 0, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(l.has_tex ? l.tex : 0, c.tex) << std::hex << c.fvf;
    EXPECT_EQ(l.has_psize ? l.psize : 0, c.psize) << std::hex << c.fvf;
  }
}

// One 4 x 4 block, decoded: the first row's four texels as 0xAARRGGBB.
std::vector<uint32_t> FirstRow(D3DFORMAT format, const std::vector<uint8_t>& block) {
  std::vector<uint8_t> bgra(4 * 4 * 4);
  DecodeDxt(format, block.data(), 4, 4, bgra.data());
  std::vector<uint32_t> row(4);
  // The decoder writes blue, green, red, alpha; read as little-endian words, these become
  // 0xAARRGGBB. The first 16 bytes are the top row.
  std::memcpy(row.data(), bgra.data(), 16);
  return row;
}

TEST(TranslateTest, DxtBlocks) {
  // Colours 0 = red (0xF800), 1 = blue (0x001F); first row indices 0, 1, 2, 3.
  const std::vector<uint8_t> four = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  EXPECT_EQ(FirstRow(D3DFMT_DXT1, four), (std::vector<uint32_t>{0xffff0000, 0xff0000ff, 0xffaa0055, 0xff5500aa}));
  // c0 <= c1: three colours and transparent black.
  const std::vector<uint8_t> three = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  EXPECT_EQ(FirstRow(D3DFMT_DXT1, three), (std::vector<uint32_t>{0xff0000ff, 0xffff0000, 0xff7f007f, 0x00000000}));
  // DXT3: explicit 4-bit alpha (0, 5, 10, 15 -> 0, 85, 170, 255) over the colour block.
  std::vector<uint8_t> dxt3 = {0x50, 0xF0 | 0x0A, 0, 0, 0, 0, 0, 0};
  dxt3.insert(dxt3.end(), four.begin(), four.end());
  std::vector<uint32_t> r3 = FirstRow(D3DFMT_DXT3, dxt3);
  EXPECT_EQ(r3[0] >> 24, 0u);
  EXPECT_EQ(r3[1] >> 24, 85u);
  EXPECT_EQ(r3[2] >> 24, 170u);
  EXPECT_EQ(r3[3] >> 24, 255u);
  // DXT5: a0 = 255, a1 = 0, indices 0, 1, 2, 7 -> 255, 0, 218, 36.
  std::vector<uint8_t> dxt5 = {255, 0, uint8_t(0 | (1 << 3) | (2 << 6)), uint8_t((2 >> 2) | (7 << 1)), 0, 0, 0, 0};
  dxt5.insert(dxt5.end(), four.begin(), four.end());
  std::vector<uint32_t> r5 = FirstRow(D3DFMT_DXT5, dxt5);
  EXPECT_EQ(r5[0] >> 24, 255u);
  EXPECT_EQ(r5[1] >> 24, 0u);
  EXPECT_EQ(r5[2] >> 24, 218u);
  EXPECT_EQ(r5[3] >> 24, 36u);
  // A 5 x 3 image uses two partial blocks without writing outside its pixels.
  std::vector<uint8_t> two(16, 0xff), out(5 * 3 * 4 + 4, 0x11);
  DecodeDxt(D3DFMT_DXT1, two.data(), 5, 3, out.data());
  for (size_t i = 5 * 3 * 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0x11);
}

}  // namespace
}  // namespace zd3d
