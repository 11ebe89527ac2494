// The B3D loader: chunk rules, baked static meshes with their materials, textures and bounds, normals per
// vertex chunk, bone influences, a skinned animation posed at a time, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "models/scene/model/b3d.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/device_model_fixture.h"
#include "tools/b3d_writer.h"

using MODEL::cModelB3D;
using tools::B3dWriter;
using namespace SCENE;

namespace {

constexpr float kEps = 1e-4f;
const float kHalf = std::sqrt(0.5f);

// A vertex chunk of positions only.
void PlainVertices(B3dWriter& w, std::initializer_list<std::initializer_list<float>> positions) {
  w.Begin("VRTS").Ints({0, 0, 0});
  for (const auto& p : positions) w.Floats(p);
  w.End();
}

}  // namespace

class B3dTest : public DeviceModelTest<cModelB3D> {
 protected:
  bool Load(B3dWriter& w) { return DeviceModelTest::LoadBytes(w.Bytes(), "model.b3d"); }
  bool LoadBytes(const std::vector<uint8_t>& bytes) { return DeviceModelTest::LoadBytes(bytes, "model.b3d"); }
};

TEST(B3dFormat, TheExtensionTableHasB3d) {
  cModel* model = CreateSceneModelForFile("dir/Model.B3D");
  EXPECT_NE(dynamic_cast<cModelB3D*>(model), nullptr);
  delete model;
}

TEST_F(B3dTest, AStaticTexturedMeshIsBakedOnceWithItsMaterialTextureAndBounds) {
  SaveImage("skin.png", 2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}, D3DXIFF_PNG);
  B3dWriter w;
  w.Begin("TEXS").Str("first.png").Ints({1, 2}).Floats({0, 0, 1, 1, 0}).Str("").Ints({1, 2}).Floats({0, 0, 1, 1, 0});
  w.Str("skin.png").Ints({1, 2}).Floats({0, 0, 1, 1, 0}).End();
  // Brush 0: no texture; brush 1: texture id 1, which is "skin.png" once the empty name takes no place.
  w.Begin("BRUS").Int(1);
  w.Str("plain").Floats({0.5f, 0.25f, 1, 1}).Float(0.5f).Ints({1, 0x10}).Int(-1);
  w.Str(std::string(70, 'n')).Floats({1, 1, 1, 0.5f}).Float(0).Ints({1, 0x1}).Int(1);
  w.End();
  w.Node("parent", {0, 5, 0});
  w.Node("child", {10, 0, 0}, {2, 2, 2}, {kHalf, 0, 0, kHalf});
  w.Begin("MESH").Int(0);
  w.Begin("VRTS").Ints({1, 1, 2}).Floats({1, 0, 0, 1, 0, 0, 0.25f, 0.75f}).Floats({0, 1, 0, 1, 0, 0, 0, 0});
  w.Floats({0, 0, 1, 1, 0, 0, 1, 1}).End();
  w.Tris(1, {0, 1, 2});
  w.Tris(0, {2, 1, 0});
  ASSERT_TRUE(Load(w));

  EXPECT_STREQ(model_.root->name, "parent");  // the only top-level node is the root
  EXPECT_EQ(model_.root->parent, nullptr);
  EXPECT_FALSE(model_.HasAnimation());
  EXPECT_EQ(model_.vertexTotal, 3u);
  EXPECT_EQ(model_.triangleTotal, 2u);
  sMesh* mesh = MeshOf("child");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertexCount, 3);
  EXPECT_EQ(mesh->triangles, nullptr);
  // Scale 2, the file's quaternion (w = x = ... a quarter turn about z) read as the opposite turn, then
  // (10, 0, 0) and the parent's (0, 5, 0): (1, 0, 0) -> (2, 0, 0) -> (0, -2, 0) -> (10, 3, 0).
  const sVertex& v = mesh->vertices[0];
  EXPECT_NEAR(v.x, 10, kEps);
  EXPECT_NEAR(v.y, 3, kEps);
  EXPECT_NEAR(v.z, 0, kEps);
  EXPECT_NEAR(v.nx, 0, kEps);  // the normal turns with the node and stays unit length
  EXPECT_NEAR(v.ny, -1, kEps);
  EXPECT_EQ(v.u, 0.25f);
  EXPECT_EQ(v.v, 0.75f);
  EXPECT_NEAR(mesh->vertices[1].x, 12, kEps);  // (0, 1, 0) -> (0, 2, 0) -> (2, 0, 0) -> (12, 5, 0)
  EXPECT_NEAR(mesh->vertices[1].y, 5, kEps);
  EXPECT_NEAR(mesh->vertices[2].z, 2, kEps);
  // Bounds of the baked positions, not of the file's.
  EXPECT_NEAR(model_.boundsMin.x, 10, kEps);
  EXPECT_NEAR(model_.boundsMax.x, 12, kEps);
  EXPECT_NEAR(model_.boundsMin.y, 3, kEps);
  EXPECT_NEAR(model_.boundsMax.y, 5, kEps);
  EXPECT_NEAR(model_.boundsMax.z, 2, kEps);

  ASSERT_EQ(model_.materialCount, 2);
  const sMaterial& plain = model_.materials[0];
  EXPECT_STREQ(plain.name, "plain");
  EXPECT_EQ(plain.diffuse[1], 0.25f);
  EXPECT_EQ(plain.ambient[0], 0.5f);  // not full-bright: ambient is the diffuse colour
  EXPECT_EQ(plain.specular[0], 0.5f);
  EXPECT_EQ(plain.power, 64.0f);
  EXPECT_EQ(plain.twoSided, 1);
  const sMaterial& bright = model_.materials[1];
  EXPECT_EQ(std::string(bright.name), std::string(63, 'n'));
  EXPECT_EQ(bright.ambient[0], 1.0f);
  EXPECT_EQ(bright.ambient[3], 1.0f);
  EXPECT_EQ(bright.specular[3], 0.5f);
  EXPECT_EQ(bright.twoSided, 0);

  EXPECT_EQ(mesh->materialIndex, 1);
  ASSERT_NE(mesh->texture, 0);
  cTexture* texture = manager_->GetTexture(mesh->texture);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(std::string(texture->fileName).find("skin.png"), std::string::npos);
  EXPECT_EQ(MeshOf("child", 1)->texture, 0);  // brush 0 has no texture

  sVector3 centre;
  float radius = 0;
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  EXPECT_NEAR(centre.x, 11, kEps);
  EXPECT_NEAR(radius, std::sqrt(3.0f), kEps);
}

TEST_F(B3dTest, TreeShapeSharedVerticesAndTriangleRules) {
  B3dWriter w;
  w.Node("a");
  w.Begin("MESH").Int(0);
  PlainVertices(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  w.Tris(0, {0, 1, 2});
  w.End().End();
  w.Node("b");
  w.Begin("MESH").Int(0);
  PlainVertices(w, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {5, 0, 1}});
  // Ids count from the first vertex of the file; two whole triangles and 2 bytes over in a chunk of 30.
  w.Begin("TRIS").Int(0).Ints({0, 1, 2, 4, 5, 6}).Raw("\x7\x7", 2).End();
  w.Tris(0, {-1, 0, 1});
  w.Tris(0, {8, 0, 1});
  ASSERT_TRUE(Load(w));

  EXPECT_STREQ(model_.root->name, "<B3DRoot>");
  ASSERT_EQ(model_.root->childCount, 2);
  EXPECT_EQ(model_.vertexTotal, 8u);
  sMesh* own = MeshOf("b", 0);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->triangleCount, 2);
  EXPECT_EQ(own->vertices[1].x, 1.0f);  // id 1: the first mesh's vertex
  EXPECT_EQ(own->vertices[4].x, 6.0f);  // id 5: its own
  for (int m = 1; m <= 2; ++m) {
    const sMesh* bad = MeshOf("b", m);
    ASSERT_NE(bad, nullptr);
    ASSERT_EQ(bad->vertexCount, 3);
    for (int i = 0; i < 3; ++i) {
      const sVertex& v = bad->vertices[i];
      EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0 && v.nx == 0 && v.u == 0) << "mesh " << m << " vertex " << i;
    }
  }
  EXPECT_EQ(model_.triangleTotal, 5u);
}

TEST_F(B3dTest, FaceNormalsGoOnlyToVerticesTheFileLeftWithout) {
  B3dWriter w;
  w.Node("n");
  w.Begin("MESH").Int(0);
  PlainVertices(w, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  w.Tris(0, {0, 1, 2});
  w.End();
  w.Begin("MESH").Int(0);
  // The last vertex chunk has normals; they are kept (made unit length), and the first chunk still gets faces.
  w.Begin("VRTS").Ints({1, 0, 0}).Floats({0, 0, 0, 3, 0, 0}).Floats({1, 0, 0, 3, 0, 0}).Floats({0, 1, 0, 3, 0, 0});
  w.End();
  w.Tris(0, {3, 4, 5});
  ASSERT_TRUE(Load(w));
  const sMesh* first = MeshOf("n", 0);
  const sMesh* second = MeshOf("n", 1);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(first->vertices[0].nz, 1, kEps);
  EXPECT_NEAR(first->vertices[2].nz, 1, kEps);
  EXPECT_NEAR(second->vertices[0].nx, 1, kEps);
  EXPECT_NEAR(second->vertices[0].nz, 0, kEps);
}

TEST_F(B3dTest, BoneInfluencesReadWholePairsAndKeepFivePerVertex) {
  B3dWriter w;
  w.Node("root", {0, 0, 7});
  w.Begin("MESH").Int(0);
  PlainVertices(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  w.Tris(0, {0, 1, 2});
  w.End();
  // Length 12: one pair and four bytes that must not become a second.
  w.Node("odd").Begin("BONE").Int(1).Float(1).Int(2).End().End();
  for (int i = 0; i < 6; ++i) {
    w.Node("b" + std::to_string(i)).Begin("BONE").Int(0).Float(0.5f).Int(2).Float(0).Int(9).Float(1).End().End();
  }
  ASSERT_TRUE(Load(w));
  const sMesh* mesh = MeshOf("root");
  ASSERT_NE(mesh, nullptr);
  std::vector<std::string> bones;
  for (int b = 0; b < mesh->boneCount; ++b) {
    const sBone* bone = mesh->bones[b];
    bones.push_back(bone->name);
    if (bones.back() == "odd") {
      ASSERT_EQ(bone->weightCount, 1);
      EXPECT_EQ(bone->weights[0].vertexIndex, 1);
    } else {
      ASSERT_EQ(bone->weightCount, 1) << bones.back();  // weight 0 and id 9 are dropped
      EXPECT_EQ(bone->weights[0].vertexIndex, 0);
    }
  }
  std::sort(bones.begin(), bones.end());
  EXPECT_EQ(bones, (std::vector<std::string>{"b0", "b1", "b2", "b3", "b4", "odd"}));  // the sixth is dropped
  EXPECT_EQ(mesh->vertices[0].z, 0.0f);  // a mesh with bones is never baked
}

TEST_F(B3dTest, ATwoBoneAnimationPosesTheSkinAtATime) {
  B3dWriter w;
  w.Node("root");
  w.Begin("ANIM").Ints({0, 30}).Float(30).End();
  w.Begin("MESH").Int(-1);
  PlainVertices(w, {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {3, 1, 0}});
  w.Tris(-1, {0, 1, 2});
  w.Tris(-1, {2, 1, 3});
  w.End();
  w.Node("b1").Begin("BONE").Int(0).Float(1).Int(1).Float(0.5f).End().End();
  w.Node("b2", {2, 0, 0});
  w.Begin("BONE").Int(1).Float(0.5f).Int(2).Float(1).Int(3).Float(0.5f).End();
  // Frames 1 and 31 hold the bone at (2, 0, 0) and (2, 0, 4); frame 16 turns it a quarter about y.
  w.Begin("KEYS").Int(1).Int(1).Floats({2, 0, 0}).Int(31).Floats({2, 0, 4}).End();
  w.Begin("KEYS").Int(4).Int(16).Floats({kHalf, 0, kHalf, 0}).End();
  ASSERT_TRUE(Load(w));

  ASSERT_TRUE(model_.HasAnimation());
  EXPECT_DOUBLE_EQ(model_.length, 1.0);
  const sAnimChannel* channel = model_.animations[0]->channels[0];
  ASSERT_EQ(model_.animations[0]->channelCount, 1);
  EXPECT_STREQ(channel->name, "b2");
  ASSERT_EQ(channel->positionKeyCount, 2);
  EXPECT_DOUBLE_EQ(channel->positionKeys[1].time, 1.0);
  ASSERT_EQ(channel->rotationKeyCount, 1);
  EXPECT_DOUBLE_EQ(channel->rotationKeys[0].time, 0.5);  // frame 16 of 30 at 30 per second
  EXPECT_FLOAT_EQ(channel->rotationKeys[0].w, -kHalf);

  ASSERT_TRUE(graphics_->BeginFrame(0));
  ASSERT_TRUE(model_.DrawAnimated(2.5));  // wraps to 0.5 s: b2 at (2, 0, 2), turned a quarter the other way
  graphics_->EndFrame();
  // Only the second triangle's buffer is left: vertices 2, 1, 3.
  const std::vector<sVertex> v = BufferVertices(model_.renderer);
  ASSERT_EQ(v.size(), 3u);
  // b2's skin: back to its bind place, (x, y, z) -> (-z, y, x) about its origin, then to (2, 0, 2).
  // Vertex 2 (3, 0, 0): (1, 0, 0) from the bone -> (0, 0, 1) -> (2, 0, 3).
  EXPECT_NEAR(v[0].x, 2, kEps);
  EXPECT_NEAR(v[0].y, 0, kEps);
  EXPECT_NEAR(v[0].z, 3, kEps);
  // Vertex 1 (1, 1, 0): half b1 (still), half b2: (-1, 1, 0) -> (0, 1, -1) -> (2, 1, 1); mean (1.5, 1, 0.5).
  EXPECT_NEAR(v[1].x, 1.5f, kEps);
  EXPECT_NEAR(v[1].y, 1, kEps);
  EXPECT_NEAR(v[1].z, 0.5f, kEps);
  // Vertex 3 (3, 1, 0), weight 0.5 alone comes out whole: (1, 1, 0) -> (0, 1, 1) -> (2, 1, 3).
  EXPECT_NEAR(v[2].x, 2, kEps);
  EXPECT_NEAR(v[2].y, 1, kEps);
  EXPECT_NEAR(v[2].z, 3, kEps);
  // Bounds: the mesh as it lies at load time.
  EXPECT_NEAR(model_.boundsMax.x, 3, kEps);
  EXPECT_NEAR(model_.boundsMin.x, 0, kEps);
}

TEST_F(B3dTest, WithoutExactlyOneAnimAndAKeyedNodeTheModelIsBaked) {
  for (int anims : {0, 1, 2}) {
    B3dWriter w;
    w.Node("root", {0, 0, 7});
    for (int i = 0; i < anims; ++i) w.Begin("ANIM").Ints({0, 10}).Float(0).End();
    w.Begin("MESH").Int(0);
    PlainVertices(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    w.Tris(0, {0, 1, 2});
    w.End();
    if (anims != 1) w.Begin("KEYS").Int(1).Int(1).Floats({0, 0, 7}).End();
    ASSERT_TRUE(Load(w)) << anims;
    EXPECT_FALSE(model_.HasAnimation()) << anims;
    EXPECT_NEAR(MeshOf("root")->vertices[0].z, 7, kEps) << anims;  // moved by its node exactly once
    if (anims) EXPECT_NEAR(model_.length, 10.0 / 60.0, 1e-9) << "fps 0 counts as 60";
  }
}

TEST_F(B3dTest, DamagedFilesFailOrLoadWhatTheyHold) {
  auto header = [](const char* tag, int32_t length) {
    std::vector<uint8_t> bytes(tag, tag + 4);
    bytes.resize(12);
    std::memcpy(&bytes[4], &length, 4);
    return bytes;
  };
  EXPECT_FALSE(LoadBytes({}));
  EXPECT_FALSE(LoadBytes({'B', 'B', '3', 'D', 1, 0}));
  EXPECT_FALSE(LoadBytes(header("BB3d", 4)));
  EXPECT_EQ(model_.root, nullptr);
  EXPECT_TRUE(LoadBytes(header("BB3D", 4)));  // no chunks: an empty model
  sVector3 centre;
  float radius = 0;
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  EXPECT_EQ(radius, 1.0f);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int triangles = -1;  // when not -1, the load succeeds with this many triangles
  };
  std::vector<Case> cases;
  // A node of one triangle, written whole after a damaged entry.
  auto triangleNode = [](B3dWriter& w) {
    w.Node("m").Begin("MESH").Int(0);
    PlainVertices(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    w.Tris(0, {0, 1, 2}).End().End();
  };
  {
    B3dWriter w;
    w.Node("n").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5}).End();
    w.Tris(0, {0, 1, 2}).End().End();
    cases.push_back({"a vertex cut short by its chunk, then the triangles", w.Bytes(), 1});
  }
  {
    B3dWriter w;
    w.Begin("TEXS").Str("t.png").Ints({0, 0, 0}).End();
    w.Begin("BRUS").Int(0).Str("b").Floats({1, 1, 1}).End();
    triangleNode(w);
    cases.push_back({"a texture and a brush cut short by their chunks, then a node", w.Bytes(), 1});
  }
  {
    B3dWriter w;
    w.Node("root");
    w.Node("cut").Floats({0, 0}).End();  // no room for the rest of its header
    w.Begin("KEYS").Int(1).Int(1).Floats({0, 0}).End();
    triangleNode(w);
    cases.push_back({"a node header and a key cut short by their chunks, then a sibling", w.Bytes(), 1});
  }
  {
    B3dWriter w;
    w.Begin("NODE");
    std::vector<uint8_t> b = w.Bytes();
    const int32_t negative = -8;
    std::memcpy(&b[b.size() - 4], &negative, 4);
    cases.push_back({"a negative chunk length", b});
  }
  {
    B3dWriter w;
    w.Node("n").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 0, 0}).Floats({1, 2, 3});
    std::vector<uint8_t> b = w.Bytes();
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(&b[4], &huge, 4);               // the file's length
    std::memcpy(&b[b.size() - 12 - 12 - 4], &huge, 4);  // the vertex chunk's
    cases.push_back({"lengths past the end of the file", b});
  }
  {
    B3dWriter w;
    for (int i = 0; i < 5000; ++i) w.Node("deep");
    cases.push_back({"nodes nested 5000 deep", w.Bytes()});
  }
  {
    B3dWriter w;
    w.Begin("BRUS").Int(0x7FFFFFFF).Str("b").Floats({1, 1, 1, 1, 0}).Ints({0, 0, 0}).End();
    w.Node("n").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 9, 2}).Floats({1, 2, 3}).End();
    w.Begin("VRTS").Ints({0, 1, 5}).Floats({1, 2, 3}).End();
    w.Tris(0, {0, 0, 0});
    w.Begin("KEYS").Int(7).Int(INT32_MIN).End();
    w.Begin("ANIM").Ints({0, 0}).Float(0).End();
    cases.push_back({"out-of-range counts and set sizes", w.Bytes()});
  }
  for (const Case& c : cases) {
    const bool loaded = LoadBytes(c.bytes);  // either outcome unless the case says; no crash, no hang, no leak
    EXPECT_TRUE(model_.loaded || model_.root == nullptr) << c.what;
    if (c.triangles < 0) continue;
    EXPECT_TRUE(loaded) << c.what;
    EXPECT_EQ(model_.triangleTotal, unsigned(c.triangles)) << c.what;
  }

  // Every prefix of a whole animated file either loads what it holds or fails cleanly.
  B3dWriter w;
  w.Begin("TEXS").Str("t.png").Ints({1, 2}).Floats({0, 0, 1, 1, 0}).End();
  w.Begin("BRUS").Int(1).Str("b").Floats({1, 1, 1, 1, 0}).Ints({0, 0, 0}).End();
  w.Node("root").Begin("ANIM").Ints({0, 10}).Float(10).End();
  w.Begin("MESH").Int(0);
  w.Begin("VRTS").Ints({3, 1, 2}).Floats({0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}).Floats({1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0});
  w.Floats({0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1}).End();
  w.Tris(0, {0, 1, 2}).End();
  w.Node("bone").Begin("BONE").Int(0).Float(1).End();
  w.Begin("KEYS").Int(7).Int(1).Floats({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}).Int(5).Floats({1, 0, 0, 1, 1, 1, 1, 0, 0, 0});
  const std::vector<uint8_t> whole = w.Bytes();
  for (size_t size = 0; size <= whole.size(); ++size) {
    const bool ok = LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)));
    if (size >= 12) EXPECT_TRUE(ok) << size;  // a readable header loads what follows it
    if (ok && graphics_->BeginFrame(0)) {
      model_.HasAnimation() ? model_.DrawAnimated(0.3) : model_.Draw();
      graphics_->EndFrame();
    }
  }
  EXPECT_TRUE(model_.HasAnimation());
}
