// Pixels of the fixed-function pipeline over the combinations of state the system uses (lighting, light and
// material sources, texture stage 0 operations, alpha test, point sprites, shading), probed at fixed points; and
// the vertex sources (memory, buffers, offsets, strides) drawing the same pictures.
#include <cmath>
#include <functional>

#include "platform/d3d9/tests/device_fixture.h"

namespace {

// Draws small pictures through the fixed-function pipeline and compares the resulting pixels with
// constants held in a table. Each table row names a vertex format, a shape and a function that
// changes device state; DrawCase restores a common state, applies the row's changes, clears, then
// packs and draws the shape, and the test reads five fixed points. Grid and ProbePoints supply
// full vertices, which Pack cuts down to the row's format. The remaining tests hold the picture or
// the colours fixed and vary where the vertices come from: caller's memory, vertex and index
// buffers, offsets, base vertices, strides, and draws larger than a few megabytes.
constexpr uint32_t kWhite = 0xffffffff, kBlack = 0xff000000;

// Every vertex element; Pack lays out those an FVF holds, in FVF order.
struct FullVertex {
  // Pack copies runs of neighbouring members by byte count, for example 16 bytes starting at x or
  // 8 at u, so members within a run must stay adjacent and in this order.
  float x, y, z, rhw;
  float nx, ny, nz;
  float size;
  D3DCOLOR diffuse, specular;
  float u, v;
};

// Builds a tightly packed vertex array by appending the chosen members of each vertex in turn. The
// stride is measured from the bytes appended for a vertex, so an empty list leaves *stride
// untouched. kSceneFvf gives 12 + 12 + 8 = 32 bytes, and kScreenFvf gives 16 + 4 + 8 = 28.
std::vector<uint8_t> Pack(DWORD fvf, const std::vector<FullVertex>& vertices, UINT* stride) {
  std::vector<uint8_t> out;
  auto put = [&out](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  for (const FullVertex& v : vertices) {
    const size_t start = out.size();
    // The position type is a multi-bit field of the FVF, so it is masked and compared whole
    // instead of tested as one flag. Transformed positions carry rhw as a fourth float; the others
    // stop after z.
    put(&v.x, (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12);
    if (fvf & D3DFVF_NORMAL) put(&v.nx, 12);
    if (fvf & D3DFVF_PSIZE) put(&v.size, 4);
    if (fvf & D3DFVF_DIFFUSE) put(&v.diffuse, 4);
    if (fvf & D3DFVF_SPECULAR) put(&v.specular, 4);
    if (fvf & D3DFVF_TEX1) put(&v.u, 8);
    *stride = UINT(out.size() - start);
  }
  return out;
}

// A 3 x 3 grid of vertices with varied normals, colours and texture coordinates, as a list of eight triangles:
// in the scene (z from 3 to 4.5 in front of the camera) or on the screen (pre-transformed, rhw varied).
std::vector<FullVertex> Grid(bool screen) {
  // Nine shared vertices are computed first and then copied into the list, so triangles that meet
  // at a grid point get identical values there. The formulas use the row r, the column c or the
  // running index i = 3r + c.
  FullVertex g[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      FullVertex& v = g[r * 3 + c];
      const int i = r * 3 + c;
      if (screen) {
        // Columns land at x = 2, 32 and 62 and rows at y = 2, 24 and 46, which puts the middle
        // vertex exactly on the probe at (32, 24). Where nothing but vertex colour is drawn, that
        // probe shows vertex 4's own colour.
        v.x = 2.0f + 30.0f * float(c);
        v.y = 2.0f + 22.0f * float(r);
        v.z = 0.25f * float(i % 3);
        v.rhw = 1.0f + 0.5f * float(i % 2);
      } else {
        v.x = -5.0f + 5.0f * float(c);
        v.y = 4.0f - 4.0f * float(r);
        // The depth alternates: 3 for even i and 4 for odd i, so neighbouring vertices differ in
        // depth and the interpolation across a triangle has to be perspective-correct to match.
        v.z = 3.0f + 0.5f * float((i * 2) % 4);
        v.rhw = 0;
      }
      v.nx = 0.4f * float(c - 1);
      v.ny = 0.3f * float(1 - r) + 0.1f * float(i % 2);
      v.nz = -1.0f + 0.2f * float(i % 3);
      v.size = 0;
      // The factors keep each channel within a byte for i from 0 to 8: red reaches 240, green
      // falls to 60 and blue reaches 210. A larger grid would spill into neighbouring channels.
      v.diffuse = 0xff000000 | (uint32_t(40 + 25 * i) << 16) | (uint32_t(220 - 20 * i) << 8) | uint32_t(90 + 15 * i);
      // Replaces the opaque alpha with one falling from 255 to 79. Vertex 4 becomes 0xa78c8c96
      // (255 - 88 = 167 = 0xa7), the value the untextured screen case expects at the middle probe.
      v.diffuse = (v.diffuse & 0x00ffffff) | (uint32_t(255 - 22 * i) << 24);
      v.specular = 0xff000000 | (uint32_t(200 - 10 * i) << 16) | (uint32_t(30 * i) << 8) | uint32_t(100);
      // u reaches 1.2 at the last vertex, so textured cases also depend on how coordinates beyond
      // 1 are addressed.
      v.u = 0.5f * float(c) + 0.1f * float(r);
      v.v = 0.5f * float(r);
    }
  std::vector<FullVertex> list;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      // Each cell is split along the diagonal from b to d into the triangles a, b, d and b, e, d.
      // The order matters for flat shading, which takes its colour from a triangle's first vertex:
      // a for one half, b for the other.
      const int a = r * 3 + c, b = a + 1, d = a + 3, e = a + 4;
      for (int k : {a, b, d, b, e, d}) list.push_back(g[k]);
    }
  return list;
}

// Pairs of x and y in target pixels. The expected colours of every case follow this order, so
// moving or reordering a probe invalidates that column throughout the table.
constexpr UINT kProbes[][2] = {{10, 8}, {50, 12}, {32, 24}, {20, 38}, {54, 42}};

// Point sprites at the probes, of sizes 6 to 22.
std::vector<FullVertex> ProbePoints(bool screen) {
  // Centres each sprite slightly off its probe, by up to 1.2 pixels across and 0.8 up, so a
  // textured sprite is not sampled at its exact centre except for the first. Members left unset
  // are zero, which gives the screen points z = 0.
  std::vector<FullVertex> points;
  for (int i = 0; i < 5; ++i) {
    FullVertex v{};
    const float px = float(kProbes[i][0]) + 0.3f * float(i), py = float(kProbes[i][1]) - 0.2f * float(i);
    if (screen) {
      v.x = px;
      v.y = py;
      v.rhw = 1;
    } else {  // the same spots through the 90-degree projection, at depth 4
      v.z = 4;
      // Inverts the projection: x / z times 24 is the distance in pixels from the centre column
      // 32, so at depth 4 one unit spans 6 pixels. For probe 2, px is 32.6 and x becomes 1.1 / 24
      // * 4, about 0.183. y is handled alike, with the sign turned because screen rows grow
      // downwards.
      v.x = (px + 0.5f - 32.0f) / 24.0f * 4.0f;
      v.y = (24.0f - py - 0.5f) / 24.0f * 4.0f;
    }
    v.size = 6.0f + 4.0f * float(i);
    v.diffuse = 0xff000000 | (uint32_t(60 * i) << 16) | 0x8000 | uint32_t(255 - 50 * i);
    v.diffuse = (v.diffuse & 0x00ffffff) | (uint32_t(255 - 40 * i) << 24);
    points.push_back(v);
  }
  return points;
}

enum class Shape { kScene, kScreen, kScenePoints, kScreenPoints };

// One row of the table. setup runs on top of the common state and need only make its own changes;
// expected holds one ARGB colour per probe, in the order of kProbes. The background 0xff102030
// there means that nothing was written at that probe.
struct Case {
  const char* name;
  DWORD fvf;
  Shape shape;
  bool textured;
  std::function<void(IDirect3DDevice9*)> setup;
  uint32_t expected[5];
};

using D = IDirect3DDevice9*;
const DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
const DWORD kColouredSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
const DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD kScreenSpecularFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Sets the whole of stage 0, so a case that calls it depends on none of the stage's default
// operations or arguments. Cases that don't call it run with the defaults, under which a bound
// texture supplies the alpha.
void Stage(D d, DWORD colour_op, DWORD colour_arg1, DWORD colour_arg2, DWORD alpha_op, DWORD alpha_arg1,
           DWORD alpha_arg2) {
  d->SetTextureStageState(0, D3DTSS_COLOROP, colour_op);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, colour_arg1);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, colour_arg2);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, alpha_op);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, alpha_arg1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, alpha_arg2);
}

// The blend applies to the alpha channel too. In the texture-alpha case probe 0 has source alpha
// 0x1c, about 0.11, and the target ends at 0.11 * 0.11 + (1 - 0.11) * 1, about 0.90, which is the
// 0xe6 expected.
void Blend(D d) {
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Scales about the depth 3.5: a point there maps to 3.5s + 3.5(1 - s) = 3.5. With s = 0.5 the
// grid's depths 3 and 4 become 3.25 and 3.75, so it shrinks on screen instead of also moving
// towards the camera.
void Scale(D d, float s) {
  D3DMATRIX world{};
  world._11 = world._22 = world._33 = s;
  world._44 = 1;
  world._43 = 3.5f * (1 - s);  // keeps the grid's middle where it was
  d->SetTransform(D3DTS_WORLD, &world);
}

// Point size limits are floats passed as the bits of a DWORD. The range 0 to 64 leaves the sizes
// used here, 6 to 22, unclamped.
void Sprites(D d) {
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_POINTSIZE_MIN, F(0.0f));
  d->SetRenderState(D3DRS_POINTSIZE_MAX, F(64.0f));
}

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid. Names serve as keys as well as labels: VertexSourcesDrawTheSamePicture finds its row
// by name and fails if that name changes.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"lit material", kSceneFvf, Shape::kScene, false, [](D) {}, {0xe5d6958a, 0xe6916770, 0xe6a17276, 0xe6aa7779, 0xe6755465}},
      {"lit specular, local viewer", kSceneFvf, Shape::kScene, false,
       [](D d) {
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
       },
       {0xe5f6ac95, 0xe6a47476, 0xe6c38a81, 0xe6be8580, 0xe6765565}},
      {"lit specular, distant viewer", kSceneFvf, Shape::kScene, false,
       [](D d) {
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
         // Without a local viewer the direction to the eye is the same for all vertices, which
         // moves the highlight: probe 0 turns from 0xf6ac95 to 0xffffc3.
         d->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
       },
       {0xe5ffffc3, 0xe6a67677, 0xe6c38a81, 0xe6e9a38e, 0xe67f5b68}},
      {"lit specular, power 0", kSceneFvf, Shape::kScene, false,
       [](D d) {
         // Reads the material back and alters the exponent alone, so the colours set by
         // CommonState stay in force. With exponent 0 the highlight no longer fades with the
         // angle, and all five probes grow brighter or stay saturated.
         D3DMATERIAL9 m;
         d->GetMaterial(&m);
         m.Power = 0;
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
       },
       {0xe5ffffbd, 0xe6ffd2a3, 0xe6ffdda9, 0xe6ffe2ac, 0xe6ffbf98}},
      {"lit vertex diffuse and specular", kColouredSceneFvf, Shape::kScene, false,
       [](D d) { d->SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, {0xdf8abb9a, 0xb6787186, 0xa79c7d97, 0x90a66ea1, 0x6b773d82}},
      {"lit ambient and emissive from the vertex", kColouredSceneFvf, Shape::kScene, false,
       [](D d) {
         d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR2);
       },
       {0xdffdf5d7, 0xb6fbdacf, 0xa7ffefe0, 0x90fff6ee, 0x6bfbf6e1}},
      {"lit, colour vertex off", kColouredSceneFvf, Shape::kScene, false,
       [](D d) {
         // With vertex colours off, lighting takes its colours from the material although the
         // vertices carry both, so the pixels equal those of the local viewer case. The row after
         // this one arrives at the same pixels differently: its vertices have no colours, and the
         // sources fall back on the material.
         d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
       },
       {0xe5f6ac95, 0xe6a47476, 0xe6c38a81, 0xe6be8580, 0xe6765565}},
      {"lit, sources missing from the vertex", kSceneFvf, Shape::kScene, false,
       [](D d) { d->SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, {0xe5f6ac95, 0xe6a47476, 0xe6c38a81, 0xe6be8580, 0xe6765565}},
      {"lit, light off", kColouredSceneFvf, Shape::kScene, false,
       [](D d) {
         // Leaves emission plus the global ambient. Red is 0.05 + 32/255 * 0.3, about 0.088, which
         // is 22 or 0x16 at every probe. Alpha still follows the vertex diffuse colour and so
         // varies.
         d->LightEnable(0, FALSE);
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
       },
       {0xdf160f29, 0xb6160f29, 0xa7160f2a, 0x90160f29, 0x6b160f2a}},
      {"lit, normals normalised under a scale", kSceneFvf, Shape::kScene, false,
       [](D d) {
         Scale(d, 0.5f);
         // Halving the scene lengthens the transformed normals, and normalising undoes that. In
         // the next case, without it, probe 3 has red at 0xff against 0xc1 here, even though no
         // specular is added there. The shrunken grid covers only probes 2 and 3; the others show
         // the background.
         d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
       },
       {0xff102030, 0xff102030, 0xe5ffe3ae, 0xe6c18781, 0xff102030}},
      {"lit, normals as given under a scale", kSceneFvf, Shape::kScene, false, [](D d) { Scale(d, 0.5f); }, {0xff102030, 0xff102030, 0xe5ffc9a9, 0xe6ffe2b7, 0xff102030}},
      {"lit, textured", kSceneFvf, Shape::kScene, true,
       [](D d) {
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
       },
       {0x25339f29, 0x69464f32, 0x8d725162, 0xc18b322e, 0xde60113d}},
      {"lit, flat", kColouredSceneFvf, Shape::kScene, true,
       [](D d) { d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT); }, {0x2506ca1e, 0x691a432c, 0x8d3b3669, 0xc154202e, 0xde500e48}},
      {"lit without normals", D3DFVF_XYZ | D3DFVF_DIFFUSE, Shape::kScene, false, [](D) {}, {0xdf1e1a43, 0xb61e1a43, 0xa71e1a43, 0x901e1a43, 0x6b1e1a43}},
      {"unlit vertex colour, textured", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, Shape::kScene, true,
       [](D d) { d->SetRenderState(D3DRS_LIGHTING, FALSE); }, {0x2507ae18, 0x692b6436, 0x8d45476f, 0xc1742435, 0xdea91072}},
      {"unlit without colour, textured", D3DFVF_XYZ | D3DFVF_TEX1, Shape::kScene, true,
       [](D d) { d->SetRenderState(D3DRS_LIGHTING, FALSE); }, {0x2516e937, 0x695aa563, 0x8d7e81bc, 0xc1b24d52, 0xdecf3199}},
      {"screen, texture alpha, blended", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         Blend(d);
         Stage(d, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xe60e302d, 0xc5163d2f, 0xc02d3552, 0xe180161f, 0xdf94146e}},
      {"screen, modulated alpha, blended", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         Blend(d);
         Stage(d, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xe80e2f2c, 0xce15362f, 0xc4232e47, 0xc0491b27, 0xc6451b49}},
      {"screen, select arg 2", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         Stage(d, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xe348c26d, 0xbd73a087, 0xa78c8c96, 0x82b66baf, 0x65d750c3}},
      {"screen, modulate 2x, alpha off", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         // With the alpha operation disabled the vertex alpha passes through unchanged, hence 0xe3
         // at probe 0 as in the untextured case.
         Stage(d, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xe307ff1c, 0xbd44e159, 0xa78a8edd, 0x82ff2a38, 0x65ff21f2}},
      {"screen, modulate 4x, add alpha", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         // Sums that pass 1 are clamped. Alpha at probe 0 is 0xe3 + 0x1c = 0xff exactly, and at
         // the other probes the sum goes over and saturates.
         Stage(d, D3DTOP_MODULATE4X, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xff0fff39, 0xff88ffb2, 0xffffffff, 0xffff5471, 0xffff42ff}},
      {"screen, add specular argument", kScreenSpecularFvf, Shape::kScreen, true,
       [](D d) {
         // At stage 0 the current colour is the vertex diffuse. The specular alpha is 0xff, so the
         // modulated alpha equals the diffuse alpha.
         Stage(d, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_SPECULAR, D3DTOP_MODULATE, D3DTA_SPECULAR, D3DTA_CURRENT);
       },
       {0xe3c8ff85, 0xbdf5ffb8, 0xa7fff9ff, 0x82ffdc8d, 0x65ffffff}},
      {"screen, colour op off", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         // A disabled colour operation ends the stage as a whole, so the alpha operation has no
         // effect either: probe 0 keeps the vertex alpha 0xe3, not the texture's 0x1c.
         Stage(d, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xe348c26d, 0xbd73a087, 0xa78c8c96, 0x82b66baf, 0x65d750c3}},
      {"screen, untextured", kScreenFvf, Shape::kScreen, false, [](D) {}, {0xe348c26d, 0xbd73a087, 0xa78c8c96, 0x82b66baf, 0x65d750c3}},
      {"screen, specular added", kScreenSpecularFvf, Shape::kScreen, true,
       [](D d) { d->SetRenderState(D3DRS_SPECULARENABLE, TRUE); }, {0x1cbfdf72, 0x5acccb91, 0x8de5bfd3, 0xdcffbf80, 0xdaffe3dd}},
      {"screen, flat", kScreenSpecularFvf, Shape::kScreen, false,
       [](D d) {
         // Shows the first-vertex rule with specular added. Probe 0 lies in a triangle starting at
         // vertex 0: 0x28dc5a + 0xc80064 = 0xf0dcbe. Probes 2 and 3 lie in triangles starting at
         // vertex 4, so they match, with red and green clamped at 0xff.
         d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
         d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
       },
       {0xfff0dcbe, 0xd3fff0dc, 0xa7fffffa, 0xa7fffffa, 0x91ffffff}},
      {"alpha test greater", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         Stage(d, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         // The reference is compared with the modulated alpha. Probe 3 has 0x70 and passes; the
         // others, such as 0xe3 * 0x1c / 255 = 0x19 at probe 0, are rejected. The less-equal case
         // below uses the same stage and reference, so it accepts exactly the probes rejected
         // here.
         d->SetRenderState(D3DRS_ALPHAREF, 0x60);
       },
       {0xff102030, 0xff102030, 0xff102030, 0x7092151c, 0xff102030}},
      {"alpha test less-equal", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         Stage(d, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
         d->SetRenderState(D3DRS_ALPHAREF, 0x60);
       },
       {0x1904b80e, 0x4322712d, 0x5c45476f, 0xff102030, 0x56ab1179}},
      {"alpha test never", kScreenFvf, Shape::kScreen, false,
       [](D d) {
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
       },
       {0xff102030, 0xff102030, 0xff102030, 0xff102030, 0xff102030}},
      {"screen point sprites, textured", D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE, Shape::kScreenPoints, true,
       [](D d) {
         Sprites(d);
         Blend(d);
         Stage(d, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
       },
       {0xbf083372, 0xc0162f55, 0xc3202d41, 0xca252a34, 0xd526272d}},
      {"screen points of the state's size", D3DFVF_XYZRHW | D3DFVF_DIFFUSE, Shape::kScreenPoints, false,
       [](D d) { d->SetRenderState(D3DRS_POINTSIZE, F(9.0f)); }, {0xff0080ff, 0xd73c80cd, 0xaf78809b, 0x87b48069, 0x5ff08037}},
      {"scene point sprites", D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE, Shape::kScenePoints, true,
       [](D d) { Sprites(d); }, {0x6d0051bf, 0x7a194a89, 0x80354763, 0x84534641, 0x86704521}},
      {"point fill of a screen grid", kScreenFvf, Shape::kScreen, true,
       [](D d) {
         Sprites(d);
         // The grid's corners are drawn as squares 12 pixels wide. Only the probe at (32, 24) lies
         // within 6 pixels of a vertex in both directions, so the other four keep the background.
         d->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
         d->SetRenderState(D3DRS_POINTSIZE, F(12.0f));
       },
       {0xff102030, 0xff102030, 0x87424a65, 0xff102030, 0xff102030}},
  };
  return cases;
}

// Holds the device's initial state and one texture for the tests. Both are created after the base
// SetUp and released before the base TearDown, since they belong to the device.
class FixedFunctionTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Must be captured before anything changes the device, because CommonState relies on this
    // block to undo whatever the previous case set, including transforms and stage settings.
    ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &defaults_), D3D_OK);
    std::vector<uint32_t> texels(16);
    // Sixteen distinct texels: alpha and red rise, green falls, and blue steps by 40 and wraps.
    // Texel 5 is 0x5f50afc8. The mask on blue is needed, as from i = 7 on the product exceeds 255
    // and would run into green.
    for (uint32_t i = 0; i < 16; ++i)
      texels[i] = (i * 16 + 15) << 24 | (i * 16) << 16 | (255 - i * 16) << 8 | ((i * 40) & 0xff);
    texture_ = MakeTexture(4, 4, texels);
  }
  void TearDown() override {
    if (defaults_) defaults_->Release();
    // Unbinding makes the device drop its reference to the texture before the fixture gives up its
    // own.
    device_->SetTexture(0, nullptr);
    if (texture_) texture_->Release();
    DeviceTest::TearDown();
  }

  // The state every case starts from: defaults, a 90-degree projection, one white-ish light, a full material.
  void CommonState() {
    defaults_->Apply();
    // No view matrix is set, so with the defaults the camera sits at the origin looking along +z.
    // The near plane at 1 and far plane at 100 keep the grid and the points unclipped in depth.
    D3DMATRIX projection = PerspectiveLH(3.14159265f / 2, float(kWidth) / kHeight, 1, 100);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.9f, 0.8f, 0.7f, 1};
    light.Specular = {1.0f, 0.7f, 0.4f, 1};
    // This term needs no normal, so it also reaches vertices that have none. There red is 0.05 +
    // (32/255 + 0.1) * 0.3, about 0.118, which is the 0x1e of the case without normals.
    light.Ambient = {0.1f, 0.15f, 0.2f, 1};
    // The light travels away from the camera while the grid's normals point back towards it, so
    // every vertex of the grid receives some diffuse light.
    light.Direction = {0.3f, -0.4f, 1.0f};
    light.Attenuation0 = 1;
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL9 m{};
    m.Diffuse = {0.8f, 0.6f, 0.4f, 0.9f};
    m.Ambient = {0.3f, 0.3f, 0.5f, 1};
    m.Specular = {0.6f, 0.6f, 0.5f, 1};
    m.Emissive = {0.05f, 0.02f, 0.1f, 1};
    m.Power = 6;
    device_->SetMaterial(&m);
    device_->SetRenderState(D3DRS_AMBIENT, 0xff202020);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Linear filtering makes probes read mixtures of neighbouring texels, so the expected values
    // depend on exact sampling positions.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }

  // The order matters: setup comes after the common state and the texture so that it can override
  // them, and the clear precedes the draw so no earlier picture remains. State is left as the case
  // set it, which lets a caller redraw under the same conditions. A failed assertion here returns
  // from this function only, and the caller goes on.
  void DrawCase(const Case& c) {
    CommonState();
    device_->SetTexture(0, c.textured ? texture_ : nullptr);
    c.setup(device_);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff102030, 1.0f, 0);
    device_->SetFVF(c.fvf);
    const bool points = c.shape == Shape::kScenePoints || c.shape == Shape::kScreenPoints;
    const std::vector<FullVertex> v = points ? ProbePoints(c.shape == Shape::kScreenPoints)
                                             : Grid(c.shape == Shape::kScreen);
    UINT stride = 0;
    const std::vector<uint8_t> bytes = Pack(c.fvf, v, &stride);
    ASSERT_EQ(device_->DrawPrimitiveUP(points ? D3DPT_POINTLIST : D3DPT_TRIANGLELIST,
                                       UINT(points ? v.size() : v.size() / 3), bytes.data(), stride),
              D3D_OK)
        << c.name;
  }

  IDirect3DStateBlock9* defaults_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(FixedFunctionTest, StateCombinationsDrawTheirKnownPixels) {
  for (const Case& c : Cases()) {
    DrawCase(c);
    const std::vector<uint32_t> p = Pixels();
    for (int i = 0; i < 5; ++i) {
      // Pixels are stored row by row, so y selects the row and x the column. Mismatches don't stop
      // the loop, and a run reports each differing probe of each case.
      const uint32_t got = p[kProbes[i][1] * kWidth + kProbes[i][0]];
      EXPECT_EQ(got, c.expected[i]) << c.name << ", probe " << i << std::hex << ": 0x" << got;
    }
  }
}


// One picture through every vertex source: memory, memory with indices, a buffer from an offset and a start
// vertex, a buffer with indices from a base vertex.
TEST_F(FixedFunctionTest, VertexSourcesDrawTheSamePicture) {
  const Case* lit = nullptr;
  for (const Case& c : Cases())
    if (std::string(c.name) == "lit vertex diffuse and specular") lit = &c;
  ASSERT_NE(lit, nullptr);
  // Besides giving the reference picture, this leaves the state and vertex format that all the
  // redraws below depend on; nothing sets them again.
  DrawCase(*lit);
  const std::vector<uint32_t> reference = Pixels();
  const std::vector<FullVertex> list = Grid(false);
  const UINT n = UINT(list.size());
  UINT stride = 0;
  // The vertices backwards behind `lead` unused ones; index i names vertex lead + n - 1 - i.
  auto backwards = [&](UINT lead) {
    // The filler copies a real vertex, so a draw that ignores an offset still reads valid data but
    // builds other triangles, and the comparison catches it.
    std::vector<FullVertex> v(lead, list[0]);
    v.insert(v.end(), list.rbegin(), list.rend());
    return Pack(lit->fvf, v, &stride);
  };
  auto redraw = [&](const std::function<HRESULT()>& draw) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff102030, 1.0f, 0);
    EXPECT_EQ(draw(), D3D_OK);
    return Pixels();
  };
  std::vector<uint16_t> indices16;
  // Reversed indices over reversed vertices restore the original order: with 24 vertices, index 0
  // holds 23, where the first vertex of the list was placed. The triangles then come out in the
  // same order with the same corners.
  for (UINT i = 0; i < n; ++i) indices16.push_back(uint16_t(n - 1 - i));
  const std::vector<uint8_t> memory = backwards(0);
  EXPECT_EQ(redraw([&] {
              return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, n, n / 3, indices16.data(), D3DFMT_INDEX16,
                                                     memory.data(), stride);
            }),
            reference);

  const std::vector<uint8_t> forwards = [&] {
    std::vector<FullVertex> v(5, list[0]);
    v.insert(v.end(), list.begin(), list.end());
    return Pack(lit->fvf, v, &stride);
  }();
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(UINT(forwards.size()), D3DUSAGE_WRITEONLY, lit->fvf, D3DPOOL_DEFAULT, &vb,
                                        nullptr),
            D3D_OK);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, forwards.data(), forwards.size());
  vb->Unlock();
  // The offset skips two vertices and the start vertex three more, together the five unused ones.
  // Losing either part would shift the triangles.
  device_->SetStreamSource(0, vb, 2 * stride, stride);
  EXPECT_EQ(redraw([&] { return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 3, n / 3); }), reference);

  const std::vector<uint8_t> behind = backwards(5);
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, behind.data(), behind.size());
  vb->Unlock();
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer((n + 2) * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr),
            D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  uint32_t* indices32 = static_cast<uint32_t*>(p);
  // Two filler indices ahead of the real ones, skipped by the start index 2 in the draw.
  indices32[0] = indices32[1] = 7;
  for (UINT i = 0; i < n; ++i) indices32[2 + i] = n - 1 - i;
  ib->Unlock();
  // One vertex of byte offset plus base vertex 4 skips the five in front. The first real index,
  // 23, thus reads vertex 23 + 4 + 1 = 28, the last in the buffer, which is the list's first.
  device_->SetStreamSource(0, vb, stride, stride);
  device_->SetIndices(ib);
  EXPECT_EQ(redraw([&] { return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, n, 2, n / 3); }), reference);
  // The device holds references to bound buffers, so they are unbound before the test releases its
  // own.
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  ib->Release();
  vb->Release();
}

// Draws that change the vertex format, the stride or the source between them each read their own vertices.
TEST_F(FixedFunctionTest, DrawsInTurnReadTheirOwnLayout) {
  struct Padded {
    ColouredVertex v;
    uint32_t padding;
  };
  auto quad = [](float x, D3DCOLOR c, ColouredVertex out[4]) {
    // Pixel centres lie at whole coordinates, so edges at -0.5 and 7.5 cover exactly pixels 0 to
    // 7. The corners run clockwise as a strip, which the default culling keeps.
    const ColouredVertex q[4] = {{x - 0.5f, 7.5f, 0, 1, c}, {x - 0.5f, -0.5f, 0, 1, c}, {x + 7.5f, 7.5f, 0, 1, c},
                                 {x + 7.5f, -0.5f, 0, 1, c}};
    std::memcpy(out, q, sizeof q);
  };
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  ColouredVertex red[4], blue[4], yellow[4], magenta[4], cyan[4];
  quad(0, 0xffff0000, red);
  quad(20, 0xff0000ff, blue);
  quad(30, 0xffffff00, yellow);
  quad(40, 0xffff00ff, magenta);
  quad(50, 0xff00ffff, cyan);
  IDirect3DVertexBuffer9* vb = nullptr;
  // Room for one unused 20-byte vertex ahead of the quad, so the draw is right only if the stream
  // offset is honoured.
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof blue + 20, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT, &vb,
                                        nullptr),
            D3D_OK);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(static_cast<uint8_t*>(p) + 20, blue, sizeof blue);
  vb->Unlock();
  Padded padded[4];
  // Reading these with the 20-byte stride of the neighbouring draws would take the padding as the
  // second vertex's x and spoil the quad.
  for (int i = 0; i < 4; ++i) padded[i] = {magenta[i], 0xdeadbeef};

  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, red, sizeof(ColouredVertex)), D3D_OK);
  DrawQuad(10, 0, 18, 8, 0xff00ff00);  // another format and stride
  // DrawQuad switched the vertex format, so it has to be set again before the buffer is drawn.
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetStreamSource(0, vb, 20, sizeof(ColouredVertex));
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, yellow, sizeof(ColouredVertex)), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, padded, sizeof(Padded)), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, cyan, sizeof(ColouredVertex)), D3D_OK);
  const uint32_t expected[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff, 0xff00ffff};
  // Quads start every 10 pixels, so 10i + 4 falls inside quad i. All are read after the last draw,
  // which shows that later draws left the earlier ones intact.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(UINT(10 * i + 4), 4), expected[i]) << "quad " << i;
  vb->Release();
}


// Draws from memory larger than the stream buffer and the draws after them, of a stride that is no power of two,
// keep their vertices.
TEST_F(FixedFunctionTest, LargeDrawsFromMemoryKeepTheVerticesAfterThem) {
  // The three bytes are rounded up to the 4-byte alignment of the vertex, giving a stride of 24.
  struct Padded {
    ColouredVertex v;
    uint8_t padding[3];
  };
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  // Triangles that all lie on one point off the target: 6 MB of vertices, drawn three times.
  std::vector<Padded> far(300000, Padded{{-10, -10, 0, 1, 0xffffffff}, {}});
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(far.size() / 3), far.data(), sizeof(Padded)), D3D_OK);
    // Each round lights another channel: 0x40 in blue, then green, then red. A quad drawn with the
    // vertices of another round would therefore show the wrong colour or place.
    const D3DCOLOR c = 0xff000000 | (0x40u << (8 * round));
    Padded quad[4] = {{{8.0f * round - 0.5f, 7.5f, 0, 1, c}, {}},
                      {{8.0f * round - 0.5f, -0.5f, 0, 1, c}, {}},
                      {{8.0f * round + 7.5f, 7.5f, 0, 1, c}, {}},
                      {{8.0f * round + 7.5f, -0.5f, 0, 1, c}, {}}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Padded)), D3D_OK);
  }
  // Read once all rounds are done, so each small quad must have survived the large draws that
  // followed it. The last probe lies away from the quads and must still be the clear colour.
  EXPECT_EQ(Pixel(4, 4), 0xff000040u);
  EXPECT_EQ(Pixel(12, 4), 0xff004000u);
  EXPECT_EQ(Pixel(20, 4), 0xff400000u);
  EXPECT_EQ(Pixel(40, 30), kBlack);
}

}  // namespace
