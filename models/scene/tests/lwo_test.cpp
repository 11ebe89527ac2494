// The LightWave loader: primitives, layers and their tree, polygons with surfaces, smoothing, UV maps (the
// discontinuous ones and those written after later points), clips and image textures, LWOB forms, and
// damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "models/scene/lwo/lwo.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/device_model_fixture.h"
#include "tools/lwo_writer.h"

using LWO::cModelLWO;
using tools::LwoWriter;
using namespace SCENE;

namespace {

constexpr float kEps = 1e-4f;

// A TXUV map (VMAP, or VMAD with polygons) of (point, u, v) or (point, polygon, u, v) entries.
void UvMap(LwoWriter& w, const char* name, std::initializer_list<std::initializer_list<float>> entries,
           bool discontinuous = false) {
  w.Chunk(discontinuous ? "VMAD" : "VMAP").Id("TXUV").U2(2).S0(name);
  for (const auto& e : entries) {
    const float* v = e.begin();
    w.VX(uint32_t(v[0]));
    if (discontinuous) w.VX(uint32_t(v[1]));
    w.F4(v[discontinuous ? 2 : 1]).F4(v[discontinuous ? 3 : 2]);
  }
  w.End();
}

// A surface whose colour texture is clip 1 through the UV map "uv".
void TexturedSurface(LwoWriter& w, const std::string& name, uint32_t widthWrap = 1, uint32_t heightWrap = 1) {
  w.Chunk("SURF").S0(name).S0("");
  w.Sub("COLR").F4s({1, 0.5f, 0.25f}).VX(0).End();
  w.Sub("GLOS").F4(1).End();
  w.Sub("BLOK");
  w.Sub("IMAP").S0("\x80").Sub("CHAN").Id("COLR").End().End();
  w.Sub("PROJ").U2(5).End().Sub("IMAG").VX(1).End().Sub("VMAP").S0("uv").End();
  w.Sub("WRAP").U2(widthWrap).U2(heightWrap).End();
  w.End();
  w.End();
}

}  // namespace

TEST(LwoPrimitives, IndicesAndStrings) {
  const uint8_t vx[] = {0x00, 0x05, 0xFF, 0x01, 0x02, 0x03};
  cByteReader in(vx, sizeof vx);
  EXPECT_EQ(cModelLWO::ReadVX(in), 5u);
  EXPECT_EQ(cModelLWO::ReadVX(in), 0x010203u);
  EXPECT_TRUE(in.AtEnd());

  struct Case {
    std::string bytes;
    size_t consumed;
    std::string stored;
  } cases[] = {
      {std::string("ab\0\0xx", 6), 4, "ab"},
      {std::string("abc\0xx", 6), 4, "abc"},
      {std::string("\0\0xx", 4), 2, "kept"},  // an empty string leaves the target as it was
      {std::string(2000, 'z') + std::string("\0\0", 2), 2002, std::string(1023, 'z')},
  };
  for (const Case& c : cases) {
    cByteReader s(c.bytes.data(), c.bytes.size());
    std::string target = "kept";
    cModelLWO::ReadString(s, &target, 4096);
    EXPECT_EQ(s.Position(), c.consumed) << c.stored.size();
    EXPECT_EQ(target, c.stored);
  }
  cModel* model = CreateSceneModelForFile("a/b.LXO");
  EXPECT_NE(dynamic_cast<cModelLWO*>(model), nullptr);
  delete model;
}

TEST(LwoClips, SequencesReferencesAndUnusableClips) {
  auto clip = [](uint32_t index, const char* id, auto body) {
    LwoWriter w;
    w.Chunk("CLIP").U4(index).Sub(id);
    body(w);
    std::vector<uint8_t> bytes = w.Bytes();
    return std::vector<uint8_t>(bytes.begin() + 20, bytes.end());  // the CLIP chunk's data
  };
  auto sequence = [&](uint32_t index, int digits, int offset, int start) {
    return clip(index, "ISEQ", [=](LwoWriter& w) {
      w.U1(uint32_t(digits)).U1(0).I2(offset).U2(0).U2(uint32_t(start)).U2(0).S0("img").S0(".png");
    });
  };
  cModelLWO model;
  const std::vector<std::vector<uint8_t>> chunks = {
      sequence(1, 3, 0, 1),
      sequence(2, 3, 9, 1),
      sequence(3, 2, 0, 123),
      clip(7, "STIL", [](LwoWriter& w) { w.S0("seven.png"); }),
      clip(8, "XREF", [](LwoWriter& w) { w.U4(7).S0("x"); }),
      clip(9, "XREF", [](LwoWriter& w) { w.U4(8).S0("x"); }),  // resolved after 8 has become a still
      clip(10, "XREF", [](LwoWriter& w) { w.U4(10).S0("x"); }),
      clip(11, "XREF", [](LwoWriter& w) { w.U4(99).S0("x"); }),  // no clip 99: the first clip
      clip(12, "ANIM", [](LwoWriter& w) { w.U4(0); }),
  };
  for (const auto& c : chunks) model.ReadClip(cByteReader(c.data(), c.size()));
  model.ReadClip(cByteReader("123456789", 9));  // too short: no clip
  model.ResolveClipReferences();
  ASSERT_EQ(model.clips.size(), chunks.size());
  const char* names[] = {"img001.png", "img010.png", "img123.png", "seven.png", "seven.png",
                         "seven.png",  "",           "img001.png", ""};
  const int types[] = {1, 1, 1, 0, 0, 0, 3, 1, 3};
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(model.clips[i].fileName, names[i]) << i;
    EXPECT_EQ(model.clips[i].type, types[i]) << i;
  }
}

class LwoTest : public DeviceModelTest<cModelLWO> {
 protected:
  bool Load(LwoWriter& w, const std::string& name = "model.lwo") { return DeviceModelTest::LoadBytes(w.Bytes(), name); }
  bool LoadBytes(const std::vector<uint8_t>& bytes) { return DeviceModelTest::LoadBytes(bytes, "model.lwo"); }
};

TEST_F(LwoTest, ATexturedQuadWithAUvMapAndAnImageClip) {
  SaveImage("tex.png", 2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}, D3DXIFF_PNG);
  LwoWriter w;
  w.Tags({"Skin"});
  w.Layer(0, "");
  w.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  w.Polygons("FACE", {{0, 1, 2, 3}});
  w.PolygonTags("SURF", {{0, 0}});
  UvMap(w, "uv", {{0, 0.25f, 0.75f}, {1, 1, 0.75f}, {2, 1, 1}, {3, 0.25f, 1}});
  w.Chunk("CLIP").U4(1).Sub("STIL").S0("C:textures\\tex.png").End().End();
  TexturedSurface(w, "SKIN", 2, 0);
  ASSERT_TRUE(Load(w));

  EXPECT_STREQ(model_.root->name, "Layer_0");  // the empty implicit layer has no node
  EXPECT_EQ(model_.vertexTotal, 4u);
  EXPECT_EQ(model_.triangleTotal, 2u);
  const sMesh* mesh = MeshOf("Layer_0");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertexCount, 6);
  const float expected[6][4] = {{0, 0, 0.25f, 0.25f}, {1, 0, 1, 0.25f}, {1, 1, 1, 0},
                                {0, 0, 0.25f, 0.25f}, {1, 1, 1, 0},     {0, 1, 0.25f, 0}};
  for (int i = 0; i < 6; ++i) {  // the fan (a, b, c), (a, c, d); v is one minus the map's
    const sVertex& v = mesh->vertices[i];
    EXPECT_EQ(v.x, expected[i][0]) << i;
    EXPECT_EQ(v.y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v.u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(v.v, expected[i][3]) << i;
    EXPECT_NEAR(v.nz, 1, kEps) << i;
  }
  // The drive-letter name loses its folder: found beside the model by its last part.
  ASSERT_NE(mesh->texture, 0);
  const cTexture* texture = manager_->GetTexture(mesh->texture);
  EXPECT_NE(std::string(texture->fileName).find("tex.png"), std::string::npos);
  EXPECT_EQ(texture->addressU, DWORD(D3DTADDRESS_MIRROR));
  EXPECT_EQ(texture->addressV, DWORD(D3DTADDRESS_BORDER));
  ASSERT_EQ(model_.materialCount, 1);
  const sMaterial& m = model_.materials[0];
  EXPECT_STREQ(m.name, "SKIN");
  EXPECT_FLOAT_EQ(m.diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(m.ambient[2], 0.25f);
  EXPECT_FLOAT_EQ(m.power, 4096.0f);  // glossiness 1
  EXPECT_EQ(model_.boundsMax.x, 1.0f);
  EXPECT_EQ(model_.boundsMin.y, 0.0f);
}

TEST_F(LwoTest, LayersSurfacesAndTheDefaultSurface) {
  LwoWriter w;
  w.Tags({"red", "blue", "nowhere"});
  w.Chunk("SURF").S0("Red").S0("").Sub("COLR").F4s({1, 0, 0}).VX(0).End().End();
  w.Chunk("SURF").S0("blue").S0("Red").End();  // takes Red's colour, keeps its own name
  w.Layer(0, "zero");
  w.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  w.Polygons("FACE", {{0, 1, 2}, {0, 2, 3}, {1, 2, 3, 4, 0}, {0, 1, 4}});
  w.PolygonTags("SURF", {{0, 1}, {1, 0}, {2, 2}, {3, 9}, {40, 0}});
  w.Polygons("CURV", {{0, 1}});  // read past
  w.Polygons("SPLN", {{0, 1, 2}});  // read, numbered and never drawn
  w.Layer(1, "one");
  w.Points({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  w.Polygons("FACE", {{0, 1, 2}});
  w.Layer(2, "two", 1);
  w.Points({{9, 9, 9}});
  w.Layer(3, "orphan", 5);  // no layer 5 and no meshes: dropped
  ASSERT_TRUE(Load(w));

  ASSERT_STREQ(model_.root->name, "<LWORoot>");
  ASSERT_EQ(model_.root->childCount, 2);
  EXPECT_STREQ(model_.root->children[0]->name, "one");
  EXPECT_STREQ(model_.root->children[1]->name, "zero");
  ASSERT_EQ(model_.root->children[0]->childCount, 1);
  EXPECT_STREQ(model_.root->children[0]->children[0]->name, "two");
  EXPECT_EQ(FindNode(model_.root, "orphan"), nullptr);
  EXPECT_EQ(model_.vertexTotal, 9u);  // the points of every layer with a node

  ASSERT_EQ(model_.materialCount, 3);
  EXPECT_STREQ(model_.materials[1].name, "blue");
  EXPECT_EQ(model_.materials[1].diffuse[0], 1.0f);
  EXPECT_EQ(model_.materials[1].diffuse[1], 0.0f);
  const sMaterial& fallback = model_.materials[2];
  EXPECT_STREQ(fallback.name, "LWODefaultSurface");
  EXPECT_FLOAT_EQ(fallback.diffuse[0], 0.78431f);
  EXPECT_FLOAT_EQ(fallback.power, 64.0f);

  const sNode* zero = FindNode(model_.root, "zero");
  ASSERT_EQ(zero->meshCount, 3);
  // Surface 0 ("Red"): polygon 1; surface 1 ("blue"): polygon 0; the default: the pentagon and tag 9.
  EXPECT_EQ(zero->meshes[0]->materialIndex, 0);
  EXPECT_EQ(zero->meshes[0]->triangleCount, 1);
  EXPECT_EQ(zero->meshes[0]->vertices[2].z, 1.0f);
  EXPECT_EQ(zero->meshes[1]->triangleCount, 1);
  EXPECT_EQ(zero->meshes[2]->materialIndex, 2);
  EXPECT_EQ(zero->meshes[2]->triangleCount, 4);
  EXPECT_EQ(model_.triangleTotal, 7u);
}

TEST_F(LwoTest, SmoothingAngleAndGroupsDecideSharedNormals) {
  // Two faces hinged on the x axis whose normals are 60 degrees apart.
  const float c = std::cos(float(M_PI) / 3), s = std::sin(float(M_PI) / 3);
  struct Case {
    float angle;
    bool sameGroup;
    bool shared;
  } cases[] = {{1.1f, true, true}, {0.9f, true, false}, {1.1f, false, false}};
  for (const Case& k : cases) {
    LwoWriter w;
    w.Tags({"s"});
    w.Points({{0, 0, 0}, {1, 0, 0}, {1, c, s}, {1, c, -s}});
    w.Polygons("FACE", {{0, 1, 2}, {0, 3, 1}});
    w.PolygonTags("SMGP", {{0, 0}, {1, k.sameGroup ? 0u : 1u}});
    w.Chunk("SURF").S0("s").S0("").Sub("SMAN").F4(-k.angle).End().End();
    ASSERT_TRUE(Load(w));
    const sMesh* mesh = MeshOf("<LWODefault>");
    ASSERT_NE(mesh, nullptr);
    const sVertex& a = mesh->vertices[0];  // point 0 in face 0
    const sVertex& b = mesh->vertices[3];  // point 0 in face 1
    if (k.shared) {
      EXPECT_NEAR(a.ny, b.ny, kEps);
      EXPECT_NEAR(a.nz, b.nz, kEps);
      EXPECT_NEAR(a.nz, 0, kEps);
      EXPECT_NEAR(std::fabs(a.ny), 1, kEps);
    } else {
      EXPECT_NEAR(a.nz, -b.nz, kEps) << k.angle;
      EXPECT_GT(std::fabs(a.nz), 0.4f) << k.angle;
    }
  }
}

TEST_F(LwoTest, DiscontinuousMapsSplitPointsAndLaterPointsGrowTheMap) {
  SaveImage("tex.png", 1, 1, {0xFFFFFFFF}, D3DXIFF_PNG);
  LwoWriter w;
  w.Tags({"s"});
  w.Chunk("CLIP").U4(1).Sub("STIL").S0("tex.png").End().End();
  TexturedSurface(w, "s");
  w.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  w.Polygons("FACE", {{0, 1, 2}, {1, 3, 2}});
  UvMap(w, "uv", {{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0.5f}, {3, 0.5f, 0.5f}});
  // Point 1 has a value: split for polygon 1 only. Point 4 of a later chunk has none: stored on itself.
  UvMap(w, "uv", {{1, 1, 0.9f, 0.1f}}, true);
  // Points added after the map was made, then values for them in the same map.
  w.Points({{5, 5, 0}, {6, 5, 0}, {5, 6, 0}});
  w.Polygons("FACE", {{0, 1, 2}});
  UvMap(w, "uv", {{0, 0.1f, 0.2f}, {1, 0.3f, 0.4f}, {2, 0.5f, 0.6f}});
  ASSERT_TRUE(Load(w));

  EXPECT_EQ(model_.vertexTotal, 8u);  // seven points and the split
  const sMesh* mesh = MeshOf("<LWODefault>");
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->texture, 0);
  ASSERT_EQ(mesh->vertexCount, 9);
  EXPECT_FLOAT_EQ(mesh->vertices[1].u, 0.5f);  // polygon 0 keeps point 1's continuous value
  EXPECT_FLOAT_EQ(mesh->vertices[3].u, 0.9f);  // polygon 1 has its own copy of point 1
  EXPECT_FLOAT_EQ(mesh->vertices[3].v, 0.9f);
  EXPECT_EQ(mesh->vertices[3].x, 1.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[4].u, 0.5f);  // point 3
  EXPECT_FLOAT_EQ(mesh->vertices[7].u, 0.3f);  // the later chunk's point 1 (point 5)
  EXPECT_FLOAT_EQ(mesh->vertices[7].v, 0.6f);
  EXPECT_EQ(mesh->vertices[7].x, 6.0f);
}

TEST_F(LwoTest, EveryDiscontinuousEntrySplitsItsPolygonsCorner) {
  // A fan of 300 triangles around point 0, each with a value of its own there, then a continuous value for
  // point 0 that reaches all its copies, then one more split for polygon 0.
  SaveImage("tex.png", 1, 1, {0xFFFFFFFF}, D3DXIFF_PNG);
  constexpr int kFan = 300;
  LwoWriter w;
  w.Tags({"s"});
  w.Chunk("CLIP").U4(1).Sub("STIL").S0("tex.png").End().End();
  TexturedSurface(w, "s");
  w.Chunk("PNTS").F4s({0, 0, 0});
  for (int i = 0; i <= kFan; ++i) w.F4s({std::cos(i * 0.01f), std::sin(i * 0.01f), 0});
  w.End();
  w.Chunk("POLS").Id("FACE");
  for (int i = 0; i < kFan; ++i) w.U2(3).VX(0).VX(uint32_t(i + 1)).VX(uint32_t(i + 2));
  w.End();
  auto vmap = [&](const char* type, bool later) {
    w.Chunk(type).Id("TXUV").U2(2).S0("uv");
    if (std::string(type) == "VMAP") {
      for (int p = 0; p <= kFan + 1; ++p) w.VX(uint32_t(p)).F4(later ? 0.75f : 0.0f).F4(0.0f);
    } else if (!later) {
      for (int i = 0; i < kFan; ++i) w.VX(0).VX(uint32_t(i)).F4(float(i) / 1000).F4(0.0f);
    } else {
      w.VX(0).VX(0).F4(0.5f).F4(0.0f);
    }
    w.End();
  };
  vmap("VMAP", false);
  vmap("VMAD", false);
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(model_.vertexTotal, unsigned(kFan + 2 + kFan));
  const sMesh* mesh = MeshOf("<LWODefault>");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->triangleCount, kFan);
  for (int i = 0; i < kFan; ++i) {
    EXPECT_FLOAT_EQ(mesh->vertices[3 * i].u, float(i) / 1000) << i;
    EXPECT_FLOAT_EQ(mesh->vertices[3 * i + 1].u, 0.0f) << i;
  }
  vmap("VMAP", true);
  vmap("VMAD", true);
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(model_.vertexTotal, unsigned(kFan + 2 + kFan + 1));
  mesh = MeshOf("<LWODefault>");
  ASSERT_NE(mesh, nullptr);
  EXPECT_FLOAT_EQ(mesh->vertices[0].u, 0.5f);
  for (int i = 1; i < kFan; ++i) EXPECT_FLOAT_EQ(mesh->vertices[3 * i].u, 0.75f) << i;
  EXPECT_FLOAT_EQ(mesh->vertices[1].u, 0.75f);
}

TEST_F(LwoTest, LwobDetailsNestedPastTheLimitArePassedOver) {
  // Each polygon holds one detail polygon, 100000 deep: the first 65 levels are read, the rest of the list
  // is passed over.
  LwoWriter w("LWOB");
  w.Chunk("PNTS").F4s({0, 0, 0}).F4s({1, 0, 0}).F4s({0, 1, 0}).End();
  w.Chunk("SRFS").S0("a").End();
  w.Chunk("POLS");
  for (int i = 0; i < 100000; ++i) w.U2(3).U2(0).U2(1).U2(2).I2(-1).U2(1);
  w.U2(3).U2(0).U2(1).U2(2).I2(1);
  w.End();
  ASSERT_TRUE(Load(w, "model.lwo"));
  EXPECT_EQ(model_.triangleTotal, 65u);
}

TEST_F(LwoTest, AnLwobFormWithDetailPolygonsAndFlags) {
  LwoWriter w("LWOB");
  w.Chunk("POLS").U2(3).U2(0).U2(1).U2(2).I2(1).End();  // before any point: passed over
  std::vector<std::initializer_list<float>> points;
  w.Chunk("PNTS");
  for (int i = 0; i < 100; ++i) w.F4s({float(i), float(i % 10), 0});
  w.End();
  w.Chunk("SRFS").S0("a").S0("b").S0("c").End();
  w.Chunk("POLS");
  w.U2(3).U2(0).U2(11).U2(500).I2(-2).U2(1);  // surface 2 with one detail polygon of surface 3
  w.U2(3).U2(1).U2(2).U2(12).I2(3);
  w.U2(4).U2(5).U2(6).U2(16).U2(15).I2(0);
  w.End();
  w.Chunk("POLS").U2(3).U2(7).U2(8).U2(9).I2(1).End();  // a second list: passed over
  w.Chunk("SURF").S0("B").Sub("COLR").U1(255).U1(0).U1(51).U1(0).End().Sub("FLAG").U2(0x104).End();
  w.Sub("DTEX").S0("Planar Image Map").End().Sub("TIMG").S0("x.png").End();
  w.Sub("CTEX").S0("Fractal Noise").End();
  w.End();
  ASSERT_TRUE(Load(w, "model.lwo"));

  EXPECT_STREQ(model_.root->name, "<LWODefault>");
  EXPECT_EQ(model_.triangleTotal, 4u);  // two triangles and a quad
  ASSERT_EQ(model_.materialCount, 2);  // "B", then the default surface for tag 0 ("a")
  EXPECT_STREQ(model_.materials[0].name, "B");
  EXPECT_FLOAT_EQ(model_.materials[0].diffuse[2], 0.2f);
  EXPECT_EQ(model_.materials[0].twoSided, 1);
  // The polygon has tag 1 ("b"); its detail follows it with tag 2 ("c", no such surface), then the quad.
  const sMesh* b = MeshOf("<LWODefault>", 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->triangleCount, 1);
  EXPECT_EQ(b->vertices[1].x, 11.0f);
  EXPECT_EQ(b->vertices[2].x, 99.0f);  // point 500 of 100 is point 99
  const sMesh* fallback = MeshOf("<LWODefault>", 1);
  ASSERT_NE(fallback, nullptr);
  ASSERT_EQ(fallback->triangleCount, 3);
  EXPECT_EQ(fallback->vertices[2].x, 12.0f);
  EXPECT_EQ(fallback->vertices[3].x, 5.0f);
}

TEST_F(LwoTest, DamagedFilesFailOrLoadWhatTheyHold) {
  auto form = [](const char* type, uint32_t length) {
    LwoWriter w(type);
    std::vector<uint8_t> b = w.Bytes();
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(length >> (24 - 8 * i));
    return b;
  };
  EXPECT_FALSE(LoadBytes({'F', 'O', 'R', 'M'}));
  EXPECT_FALSE(LoadBytes(form("LWO3", 4)));
  EXPECT_FALSE(LoadBytes(form("LWO2", 4)));  // no layer makes a node
  std::vector<uint8_t> notForm = form("LWO2", 4);
  notForm[0] = 'X';
  EXPECT_FALSE(LoadBytes(notForm));
  EXPECT_EQ(model_.root, nullptr);

  LwoWriter w;
  w.Tags({"s"});
  w.Chunk("CLIP").U4(1).Sub("STIL").S0("tex.png").End().End();
  TexturedSurface(w, "s");
  w.Layer(0, "");
  w.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  w.Polygons("FACE", {{0, 1, 2, 3}, {3, 2, 1}});
  w.PolygonTags("SURF", {{0, 0}, {1, 0}});
  UvMap(w, "uv", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}});
  UvMap(w, "uv", {{1, 1, 0.5f, 0.5f}, {1, 1, 0.25f, 0.25f}, {2, 0, 0.5f, 0}}, true);
  w.Chunk("ENVL").VX(1).Sub("KEY ").F4s({0, 1}).End().Sub("KEY ").F4s({1, 2}).End().Sub("SPAN").Id("TCB ");
  const std::vector<uint8_t> whole = w.Bytes();
  // The form's length field is ignored: a file cut anywhere loads what it holds or fails cleanly.
  for (size_t size = 0; size <= whole.size(); ++size) {
    const bool ok = LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)));
    EXPECT_TRUE(ok || model_.root == nullptr) << size;
  }
  ASSERT_TRUE(model_.loaded);
  // Every byte in turn set to 0xFF, and lengths that overstate what follows.
  for (size_t at = 12; at < whole.size(); ++at) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] = 0xFF;
    LoadBytes(bytes);
    EXPECT_TRUE(model_.loaded || model_.root == nullptr) << at;
  }
}
