// Pixels the device draws, read back: texel mapping, depth, blending, culling, lighting, sprites, targets.
#include <algorithm>
#include <cmath>

#include "platform/d3d9/tests/device_fixture.h"

namespace {

// Draws small scenes through a Direct3D 9 device and compares the pixels read back with colours
// worked out beforehand. A test sets render, sampler or stage state on device_, clears, draws with
// a quad helper or DrawPrimitiveUP, and then reads the target back. Where one feature has several
// modes, a table of cases runs the same drawing under each, clearing in between so that no case
// sees the last one's picture. Tests that need to be outside a scene call EndScene first and
// BeginScene again before they return. Textures are unbound from stage 0 before their last
// reference is released.
constexpr uint32_t kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kWhite = 0xffffffff,
                   kBlack = 0xff000000;

class RenderTest : public DeviceTest {};

TEST_F(RenderTest, PreTransformedQuadMapsTexelsOneToOne) {
  std::vector<uint32_t> texels(16);
  // Each texel gets its own colour, so a swapped, shifted or repeated texel shows up: red climbs
  // by 16, green falls by 16 and blue holds the index. Texel 5 is 0xff50af05 (red 80, green 175,
  // blue 5).
  for (int i = 0; i < 16; ++i) texels[i] = 0xff000000 | (uint32_t(i * 16) << 16) | (uint32_t(255 - i * 16) << 8) | uint32_t(i);
  IDirect3DTexture9* t = MakeTexture(4, 4, texels);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  // The engine's default filtering is linear: only an exact mapping samples texel centres.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTexture(0, t);
  // The quad is as many pixels wide and high as the texture has texels, so pixel (10 + x, 20 + y)
  // has to show texel (x, y). An offset of half a pixel would mix neighbours under the linear
  // filter and break the exact comparison.
  DrawQuad(10, 20, 14, 24, kWhite);
  std::vector<uint32_t> p = Pixels();
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x) EXPECT_EQ(p[(20 + y) * kWidth + 10 + x], texels[y * 4 + x]) << x << "," << y;
  // The six steps walk the one-pixel ring around the quad, corners included: rows 19 and 24 over x
  // = 9 to 14, and columns 9 and 14 over y = 19 to 24. The quad itself fills 10 to 13 and 20 to
  // 23.
  for (UINT i = 0; i < 6; ++i) {  // nothing leaks around the quad
    EXPECT_EQ(p[19 * kWidth + 9 + i], kBlack);
    EXPECT_EQ(p[24 * kWidth + 9 + i], kBlack);
    EXPECT_EQ(p[(19 + i) * kWidth + 9], kBlack);
    EXPECT_EQ(p[(19 + i) * kWidth + 14], kBlack);
  }
  device_->SetTexture(0, nullptr);
  t->Release();
}

// The near red quad is drawn first and the far green one second, so draw order and depth disagree
// where they overlap. With the test on, 0.75 fails against the stored 0.25 and red stays; with it
// off, the later green wins.
TEST_F(RenderTest, DepthTestKeepsTheNearerQuad) {
  struct Case {
    DWORD zenable;
    uint32_t expected;
  } cases[] = {{TRUE, kRed}, {FALSE, kGreen}};
  for (const Case& c : cases) {
    // Depth is cleared to the far value along with the colour, since depths left by the first case
    // would otherwise carry over into the second.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device_->SetRenderState(D3DRS_ZENABLE, c.zenable);
    DrawColouredQuad(0, 0, 20, 20, kRed, 0.25f);
    DrawColouredQuad(10, 10, 30, 30, kGreen, 0.75f);
    EXPECT_EQ(Pixel(15, 15), c.expected) << "ZENABLE " << c.zenable;
    // This point lies in the green quad alone and is green in both cases. It proves that the
    // second quad was drawn at all, so red at (15, 15) really comes from the depth test.
    EXPECT_EQ(Pixel(25, 25), kGreen);
  }
}

TEST_F(RenderTest, AlphaBlendAndAlphaOps) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Source alpha is 0x80 / 255, about 0.502. Red becomes 255 * 0.502 = 0x80, blue 255 * 0.498 =
  // 0x7f, and alpha 128 * 0.502 + 255 * 0.498, about 191 or 0xbf. The tolerance of 2 leaves room
  // for rounding.
  DrawColouredQuad(0, 0, 8, 8, 0x80ff0000);
  // D3D9 blends alpha with the same factors: 0x80 * a + dst * (1 - a).
  EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xbf80007f, 2));

  // Without blending the written alpha shows what stage 0 made of texture and vertex alpha.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // The texture's alpha of 0x80 differs from the vertex alpha in the two SELECTARG cases, so
  // picking the wrong argument changes the result. MODULATE multiplies both: 128 * 128 / 255 is
  // about 64, or 0x40.
  IDirect3DTexture9* t = MakeTexture(1, 1, {0x80ffffff});
  device_->SetTexture(0, t);
  struct Case {
    DWORD alpha_op;
    D3DCOLOR colour;
    int expected_alpha;
  } cases[] = {{D3DTOP_SELECTARG1, 0xffffffff, 0x80}, {D3DTOP_MODULATE, 0x80ffffff, 0x40},
               {D3DTOP_SELECTARG2, 0x20ffffff, 0x20}};
  for (const Case& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alpha_op);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    DrawQuad(10, 10, 12, 12, c.colour);
    EXPECT_NEAR(Channel(Pixel(11, 11), 24), c.expected_alpha, 1) << "alpha op " << c.alpha_op;
  }
  device_->SetTexture(0, nullptr);
  t->Release();
}

// The texel stores alpha 0 in the byte that the format leaves undefined. If that byte were used,
// SRCALPHA blending would give the texel no weight and leave the blue background; read as opaque,
// it replaces the blue with full red.
TEST_F(RenderTest, X8R8G8B8IgnoresStoredAlpha) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  IDirect3DTexture9* t = MakeTexture(1, 1, {0x00ff0000}, D3DFMT_X8R8G8B8);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTexture(0, t);
  DrawQuad(0, 0, 4, 4, kWhite);
  EXPECT_EQ(Pixel(2, 2), kRed);
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(RenderTest, FormatsUploadInD3DByteOrder) {
  // The bytes are little-endian, lowest byte first. For A4R4G4B4 the pair 0x0f, 0x8f is the word
  // 0x8f0f: alpha 8, red 15, green 0, blue 15, each digit doubled to eight bits as 0x88ff00ff. The
  // single alpha bit of A1R5G5B5 is 0 in its case, so the pixel is blue with alpha 0.
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> bytes;  // one pixel (or one 4 x 4 block) as it lies in memory
    uint32_t expected;           // drawn with blending off: alpha as written
  } cases[] = {
      {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030},
      {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xff102030},
      {D3DFMT_R5G6B5, {0x00, 0xf8}, 0xffff0000},
      {D3DFMT_A1R5G5B5, {0x1f, 0x00}, 0x000000ff},
      {D3DFMT_X1R5G5B5, {0xe0, 0x03}, 0xff00ff00},
      {D3DFMT_A4R4G4B4, {0x0f, 0x8f}, 0x88ff00ff},
      {D3DFMT_L8, {0x80}, 0xff808080},
      {D3DFMT_A8, {0x40}, 0x40000000},
      {D3DFMT_DXT1, {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0}, 0xffff0000},
  };
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  for (const Case& c : cases) {
    // DXT1 stores whole 4 x 4 blocks, so its smallest full texture is one block; the other formats
    // need just one pixel.
    const UINT side = c.format == D3DFMT_DXT1 ? 4 : 1;
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(side, side, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK) << c.format;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // The data is a single row of pixels or of blocks, so it can be copied in one piece without
    // regard to the pitch.
    std::memcpy(lr.pBits, c.bytes.data(), c.bytes.size());
    t->UnlockRect(0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->SetTexture(0, t);
    DrawQuad(0, 0, 4, 4, kWhite);
    EXPECT_TRUE(ColourNear(Pixel(1, 1), c.expected, 1)) << "format " << c.format;
    device_->SetTexture(0, nullptr);
    t->Release();
  }
}

// Follows one texture through writes made while it is bound, after it has been drawn, and while it
// is unbound. A draw must show the latest write each time, so an upload made once, or made only on
// SetTexture, would fail here.
TEST_F(RenderTest, ManagedTexturesDrawWhatWasLastWrittenToThem) {
  auto fill = [](IDirect3DTexture9* t, uint32_t colour, DWORD flags = 0) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, flags), D3D_OK);
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    for (UINT y = 0; y < d.Height; ++y) {
      // Rows are stepped by the pitch the lock returned, in bytes, because a row may take more
      // memory than Width * 4.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch);
      std::fill(row, row + d.Width, colour);
    }
    t->UnlockRect(0);
  };
  auto first_texel = [](IDirect3DTexture9* t) {
    D3DLOCKED_RECT lr;
    // EXPECT is used here because the fatal ASSERT macros return without a value, which a lambda
    // that returns a texel cannot do.
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t texel = *static_cast<const uint32_t*>(lr.pBits);
    t->UnlockRect(0);
    return texel;
  };
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // Small textures and one of several megabytes, whose memory is mapped apart.
  for (UINT side : {2u, 2048u}) {
    // At side 2048 the level holds 2048 * 2048 * 4 bytes, which is 16 MiB; at side 2 it holds four
    // texels.
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint8_t* bytes = static_cast<const uint8_t*>(lr.pBits);
    EXPECT_EQ(bytes[0], 0);
    // The last byte of the last row, padding included. Together with the first byte it shows that
    // both ends of a new texture read as zero.
    EXPECT_EQ(bytes[size_t(side) * lr.Pitch - 1], 0);
    t->UnlockRect(0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device_->SetTexture(0, t);
    DrawQuad(0, 0, 4, 4, kWhite);  // never written: transparent black
    // The target was cleared to blue, so a zero pixel means that the quad was drawn and wrote
    // transparent black, not that the draw was skipped.
    EXPECT_EQ(Pixel(1, 1), 0u) << side;
    fill(t, kRed);  // written while bound, drawn without binding again
    DrawQuad(0, 0, 4, 4, kWhite);
    EXPECT_EQ(Pixel(1, 1), kRed) << side;
    // A second write after the texture has been drawn once: the pixels already uploaded must be
    // recognised as out of date again.
    fill(t, kGreen);
    DrawQuad(0, 0, 4, 4, kWhite);
    EXPECT_EQ(Pixel(1, 1), kGreen) << side;
    device_->SetTexture(0, nullptr);
    fill(t, kBlue);  // written while unbound
    // A read-only lock has to return the new pixels at once, before any draw has had a reason to
    // upload them.
    EXPECT_EQ(first_texel(t), kBlue);
    device_->SetTexture(0, t);
    DrawQuad(0, 0, 4, 4, kWhite);
    EXPECT_EQ(Pixel(1, 1), kBlue) << side;
    device_->SetTexture(0, nullptr);
    t->Release();
  }
}

// Each cull mode is tried with both windings of the same triangle, and the centre pixel tells
// whether it was drawn. D3DCULL_CCW drops counter-clockwise triangles and keeps clockwise ones,
// D3DCULL_CW does the reverse, and D3DCULL_NONE keeps both.
TEST_F(RenderTest, CullModesFollowD3DWindingUnderALeftHandedProjection) {
  struct V {
    float x, y, z;
    D3DCOLOR c;
  };
  // Seen from the camera (looking down +z, y up) a -> b -> c runs clockwise.
  const V a{-1, -1, 5, kRed}, b{0, 1, 5, kRed}, c{1, -1, 5, kRed};
  // Swapping b and c reverses the winding but covers the same pixels, so a difference in the
  // picture can come from culling alone.
  const V clockwise[3] = {a, b, c}, counter[3] = {a, c, b};
  D3DMATRIX projection = PerspectiveLH(3.14159265f / 4, float(kWidth) / kHeight, 1, 100);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  // Direct3D 9 starts with lighting on. These vertices have no normal and no light is set, so a
  // lit triangle would not show its red vertex colour.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  struct Case {
    DWORD cull;
    const V* triangle;
    bool drawn;
  } cases[] = {{D3DCULL_CCW, clockwise, true}, {D3DCULL_CCW, counter, false}, {D3DCULL_CW, clockwise, false},
               {D3DCULL_CW, counter, true},    {D3DCULL_NONE, clockwise, true}, {D3DCULL_NONE, counter, true}};
  for (const Case& k : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, k.cull);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, k.triangle, sizeof(V)), D3D_OK);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) == kRed, k.drawn)
        << "cull " << k.cull << (k.triangle == clockwise ? " clockwise" : " counter-clockwise");
  }
  // The top vertex (+y) lands in the upper half of the picture.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(V));
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2 - 6), kRed);
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2 + 12), kBlack);
}

// Lights a quad that faces the camera and compares its centre with the same formula computed on
// the CPU. One normal, one light direction and one view vector serve the whole quad, so the colour
// is even and a single pixel is enough.
TEST_F(RenderTest, DirectionalLightMatchesTheFixedFunctionFormula) {
  struct V {
    float x, y, z, nx, ny, nz;
    D3DCOLOR c;
  };
  D3DMATRIX projection = PerspectiveLH(3.14159265f / 2, float(kWidth) / kHeight, 1, 100);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.9f, 0.8f, 0.7f, 1};
  light.Specular = {1.0f, 0.5f, 0.25f, 1};
  light.Ambient = {0.1f, 0.1f, 0.2f, 1};
  light.Direction = {0.3f, -0.4f, 1.0f};
  light.Attenuation0 = 1;
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  D3DMATERIAL9 m{};
  m.Diffuse = {0.8f, 0.6f, 0.4f, 1};
  m.Ambient = {0.2f, 0.3f, 0.4f, 1};
  m.Specular = {0.5f, 0.5f, 0.5f, 1};
  m.Emissive = {0.05f, 0.0f, 0.1f, 1};
  m.Power = 8;
  // The material's ambient, specular and emissive parts serve in all cases. Its diffuse part gives
  // way to the vertex colour when the vertex format has one, as Direct3D takes diffuse from the
  // first vertex colour by default.
  device_->SetMaterial(&m);
  device_->SetRenderState(D3DRS_AMBIENT, 0xff191919);
  device_->SetRenderState(D3DRS_LOCALVIEWER, FALSE);  // one view vector: the quad is lit evenly
  // The default source is the second vertex colour, which these vertices do not carry, so the
  // material is named explicitly.
  device_->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);

  // The formula: emissive + ambient (global + light) + diffuse * N.L, specular * (N.H)^power added.
  const float len = std::sqrt(0.3f * 0.3f + 0.4f * 0.4f + 1.0f);
  // Direction says where the light travels, so it is negated and normalised. With len = 1.118 this
  // gives L = (-0.268, 0.358, -0.894) and N.L = 0.894.
  const float lx = -0.3f / len, ly = 0.4f / len, lz = -1.0f / len;  // towards the light
  const float nl = -lz;                                               // N = (0, 0, -1)
  float hx = lx, hy = ly, hz = lz - 1.0f;                              // L + (0, 0, -1)
  const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  // N.H is -hz / hl because N is (0, 0, -1). Here it is about 1.894 / 1.947 = 0.973, and its
  // eighth power is about 0.805.
  const float nh = -hz / hl;
  const float highlight = std::pow(nh, 8.0f);
  // Computes the expected pixel for a given diffuse colour. Red with the material's own diffuse is
  // 0.05 + 0.2 * (0.098 + 0.1) + 0.8 * 0.9 * 0.894, about 0.734, which rounds to 187. The
  // highlight adds 0.5 * 0.805 and takes the sum past 1, so it ends at 255.
  auto expect = [&](float md_r, float md_g, float md_b, bool specular) {
    // Has to match the grey value set for D3DRS_AMBIENT above; change both together.
    const float ga = 0x19 / 255.0f;
    const float lit[3] = {m.Emissive.r + m.Ambient.r * (ga + light.Ambient.r) + md_r * light.Diffuse.r * nl,
                          m.Emissive.g + m.Ambient.g * (ga + light.Ambient.g) + md_g * light.Diffuse.g * nl,
                          m.Emissive.b + m.Ambient.b * (ga + light.Ambient.b) + md_b * light.Diffuse.b * nl};
    const float sp[3] = {m.Specular.r * light.Specular.r * highlight, m.Specular.g * light.Specular.g * highlight,
                         m.Specular.b * light.Specular.b * highlight};
    uint32_t out = 0xff000000;
    for (int i = 0; i < 3; ++i) {
      // The lit colour and the highlight are each clamped to 1 before they are added, and the sum
      // is clamped again.
      float v = std::fmin(lit[i], 1.0f) + (specular ? std::fmin(sp[i], 1.0f) : 0.0f);
      // Index 0 is red and goes to bit 16, green to bit 8 and blue to bit 0.
      out |= uint32_t(std::lround(std::fmin(v, 1.0f) * 255)) << (16 - 8 * i);
    }
    return out;
  };
  struct Case {
    bool vertex_colour, specular;
  } cases[] = {{false, true}, {false, false}, {true, true}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device_->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    const D3DCOLOR vc = 0xff336699;
    // The strip runs lower left, upper left, lower right, upper right, which is clockwise from the
    // camera, so the default culling keeps it. The normals point back at the camera along -z.
    V quad[4] = {{-8, -8, 4, 0, 0, -1, vc}, {-8, 8, 4, 0, 0, -1, vc}, {8, -8, 4, 0, 0, -1, vc}, {8, 8, 4, 0, 0, -1, vc}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | (c.vertex_colour ? D3DFVF_DIFFUSE : 0));
    if (c.vertex_colour) {
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    } else {
      struct P {
        float x, y, z, nx, ny, nz;
      } plain[4];
      // P has the same leading fields as V and lacks just the trailing colour, so copying its 24
      // bytes keeps position and normal. The stride then agrees with the vertex format that has no
      // diffuse part.
      for (int i = 0; i < 4; ++i) std::memcpy(&plain[i], &quad[i], sizeof(P));
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain, sizeof(P)), D3D_OK);
    }
    uint32_t expected = c.vertex_colour ? expect(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, c.specular)
                                        : expect(m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, c.specular);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), expected, 2))
        << "vertex colour " << c.vertex_colour << " specular " << c.specular;
  }
}

// The two sampled points sit near the second and the third vertex. Flat shading must still show
// the first vertex's red there, while Gouraud shading mixes in mostly blue at (2, 30) and mostly
// green at (30, 2).
TEST_F(RenderTest, FlatShadingTakesTheFirstVertexColour) {
  ColouredVertex tri[3] = {{0, 0, 0, 1, kRed}, {40, 0, 0, 1, kGreen}, {0, 40, 0, 1, kBlue}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  struct Case {
    DWORD shade;
    bool uniform;
  } cases[] = {{D3DSHADE_FLAT, true}, {D3DSHADE_GOURAUD, false}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->SetRenderState(D3DRS_SHADEMODE, c.shade);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColouredVertex));
    EXPECT_EQ(Pixel(2, 30) == kRed, c.uniform) << "shade " << c.shade;
    EXPECT_EQ(Pixel(30, 2) == kRed, c.uniform);
  }
}

TEST_F(RenderTest, WireframeLeavesTheInsideEmpty) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  DrawColouredQuad(4, 4, 40, 40, kRed);
  // This point is off the outline and off both diagonals of the square: at x = 20 they pass
  // through y = 20 and y = 24. A line shared by two triangles would therefore not touch it.
  EXPECT_EQ(Pixel(20, 30), kBlack);
  // The left edge lies between two pixel columns once half-pixel offsets come in, so either column
  // may carry the line.
  EXPECT_TRUE(Pixel(3, 20) == kRed || Pixel(4, 20) == kRed);
}

TEST_F(RenderTest, PointSpritesHaveTheClampedVertexSizeAndUpperLeftOrigin) {
  // The fields follow the fixed order of a Direct3D vertex format: position with rhw, then point
  // size, then diffuse colour.
  struct P {
    float x, y, z, rhw, size;
    D3DCOLOR c;
  };
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // With scaling off, the vertex size is in pixels and does not depend on distance.
  device_->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device_->SetRenderState(D3DRS_POINTSIZE_MIN, F(0.0f));
  device_->SetRenderState(D3DRS_POINTSIZE_MAX, F(20.0f));
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
  struct Case {
    float size;
    int side;
  } cases[] = {{10, 10}, {6, 6}, {80, 20}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    P point{32, 24, 0, 1, c.size, kWhite};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(P)), D3D_OK);
    int covered = 0;
    // Counting over the whole target catches a sprite that is too large as well as one that is too
    // small. Size 80 is limited to the maximum of 20, so 400 pixels are expected.
    for (uint32_t v : Pixels()) covered += v == kWhite;
    EXPECT_EQ(covered, c.side * c.side) << "size " << c.size;
  }
  // Texture coordinates run over the sprite from its upper-left corner.
  IDirect3DTexture9* t = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
  device_->SetTexture(0, t);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  // The sprite spans x = 24 to 40 and y = 16 to 32, so each of the four texels covers 8 x 8 pixels
  // and the points below fall inside one each. With a lower-left origin, red and blue would change
  // places.
  P point{32, 24, 0, 1, 16, kWhite};
  device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(P));
  EXPECT_EQ(Pixel(28, 20), kRed);
  EXPECT_EQ(Pixel(36, 20), kGreen);
  EXPECT_EQ(Pixel(28, 28), kBlue);
  EXPECT_EQ(Pixel(36, 28), kWhite);
  device_->SetTexture(0, nullptr);
  t->Release();
}

// Pixel x samples u = -0.75 + 0.5 * x, which hits a texel centre each time. Pixel 0, at u = -0.75,
// wraps to 0.25 and shows red, mirrors to 0.75 and shows green, clamps to the red edge, or takes
// the blue border. MIRRORONCE mirrors about zero and then clamps, so pixels 3 to 7 stay green.
TEST_F(RenderTest, AddressModes) {
  IDirect3DTexture9* t = MakeTexture(2, 1, {kRed, kGreen});
  device_->SetTexture(0, t);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, kBlue);
  const uint32_t R = kRed, G = kGreen, B = kBlue;
  struct Case {
    DWORD mode;
    uint32_t expected[8];
  } cases[] = {{D3DTADDRESS_WRAP, {R, G, R, G, R, G, R, G}},   {D3DTADDRESS_MIRROR, {G, R, R, G, G, R, R, G}},
               {D3DTADDRESS_CLAMP, {R, R, R, G, G, G, G, G}},  {D3DTADDRESS_BORDER, {B, B, R, G, B, B, B, B}},
               {D3DTADDRESS_MIRRORONCE, {G, R, R, G, G, G, G, G}}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    // u runs from -1 to 3 over eight pixels.
    TexturedVertex v[4] = {{-0.5f, 1.5f, 0, 1, kWhite, -1, 1},
                           {-0.5f, -0.5f, 0, 1, kWhite, -1, 0},
                           {7.5f, 1.5f, 0, 1, kWhite, 3, 1},
                           {7.5f, -0.5f, 0, 1, kWhite, 3, 0}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex));
    std::vector<uint32_t> p = Pixels();
    // Row 0 of the picture is enough, as v stays within 0 to 1 and the address mode under test
    // applies to u.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p[x], c.expected[x]) << "mode " << c.mode << " pixel " << x;
  }
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(RenderTest, RenderTargetTexturesReadTheRightWayUp) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
  // Setting a render target also resets the viewport to the full size of that target, which is
  // checked here and again after the back buffer returns.
  D3DVIEWPORT9 vp;
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 16u);
  EXPECT_EQ(vp.Height, 16u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  DrawColouredQuad(0, 0, 16, 4, kRed);  // the top rows
  // The scene is closed before the target is read back, and opened again once the back buffer is
  // the target.
  device_->EndScene();

  // Read back through LockRect: top row first.
  std::vector<uint32_t> rows = SurfacePixels(surface);
  ASSERT_EQ(rows.size(), 256u);
  EXPECT_EQ(rows[2 * 16 + 5], kRed);
  EXPECT_EQ(rows[12 * 16 + 5], 0x00000000u);
  // ... and through GetRenderTargetData.
  IDirect3DSurface9* memory = nullptr;
  // GetRenderTargetData needs a system memory surface of the same size and format as its source.
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
  ASSERT_EQ(device_->GetRenderTargetData(surface, memory), D3D_OK);
  EXPECT_EQ(SurfacePixels(memory), rows);
  memory->Release();

  // Drawn as a texture it lands the same way up.
  ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, kWidth);
  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  device_->SetTexture(0, target);
  DrawQuad(0, 0, 16, 16, kWhite);
  EXPECT_EQ(Pixel(5, 2), kRed);
  // Alpha is masked out since just the colour matters. The background was cleared to blue, so zero
  // means that the quad's black part covers it.
  EXPECT_EQ(Pixel(5, 12) & 0x00ffffff, 0u);
  device_->SetTexture(0, nullptr);
  surface->Release();
  back->Release();
  target->Release();
}

// The reference is 0x80, and alphas 0x80 and 0x7f probe both sides of it, so an off-by-one
// comparison fails. ALWAYS lets even alpha 0 through, and its colour is still written.
TEST_F(RenderTest, AlphaTestDiscardsAgainstTheReference) {
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  struct Case {
    DWORD func;
    D3DCOLOR colour;
    bool drawn;
  } cases[] = {{D3DCMP_GREATEREQUAL, 0x80ff0000, true}, {D3DCMP_GREATEREQUAL, 0x7fff0000, false},
               {D3DCMP_LESS, 0x7fff0000, true},         {D3DCMP_NEVER, 0xffff0000, false},
               {D3DCMP_ALWAYS, 0x00ff0000, true}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    DrawColouredQuad(0, 0, 4, 4, c.colour);
    EXPECT_EQ((Pixel(1, 1) & 0xffffff) == 0xff0000, c.drawn) << "func " << c.func << " colour " << std::hex << c.colour;
  }
}

TEST_F(RenderTest, ClearRectanglesAndStretchRect) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* back = nullptr;
  target->GetSurfaceLevel(0, &surface);
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->SetRenderTarget(0, surface);
  // The right and bottom edges are exclusive, so the rectangles meet at row 4 without overlapping
  // and together fill the 8 x 8 target.
  const D3DRECT top{0, 0, 8, 4}, bottom{0, 4, 8, 8};
  device_->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  device_->Clear(1, &bottom, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  device_->SetRenderTarget(0, back);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  device_->EndScene();
  const RECT dest{0, 0, 16, 16}, lower_half{0, 4, 8, 8}, beside{20, 0, 24, 4};
  // The copy doubles the size: destination row 3 comes from source row 1, which is red, and row 12
  // from source row 6, which is blue. Column 16 is the first one outside and must stay black.
  ASSERT_EQ(device_->StretchRect(surface, nullptr, back, &dest, D3DTEXF_POINT), D3D_OK);
  // Squeezes the blue lower half, 8 x 4, into 4 x 4 pixels. Counting source rows from the bottom
  // would bring red here instead.
  ASSERT_EQ(device_->StretchRect(surface, &lower_half, back, &beside, D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(Pixel(5, 3), kRed);
  EXPECT_EQ(Pixel(5, 12), kBlue);
  EXPECT_EQ(Pixel(16, 3), kBlack);
  EXPECT_EQ(Pixel(21, 1), kBlue);
  const RECT outside{0, 0, 9, 9};
  // The source rectangle reaches one pixel past the 8 x 8 surface, and the call must refuse it
  // instead of clipping it.
  EXPECT_EQ(device_->StretchRect(surface, &outside, back, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  device_->BeginScene();
  surface->Release();
  back->Release();
  target->Release();
}

TEST_F(RenderTest, BackBufferStaysReadableAfterPresent) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  device_->EndScene();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  std::vector<uint32_t> p = SurfacePixels(back);
  ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
  // The first and last pixels stand for the whole picture: both corners must still hold the colour
  // cleared before Present.
  EXPECT_EQ(p[0], kGreen);
  EXPECT_EQ(p.back(), kGreen);
  back->Release();
  device_->BeginScene();
}

}  // namespace
