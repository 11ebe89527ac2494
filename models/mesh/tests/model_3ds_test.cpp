// The 3DS loader: objects with their axis change, reversed faces and flipped texture coordinates, material
// groups, materials and their texture maps, smoothing splits and normals, damaged files, the key-frame
// tracks and tree, the pose at frame 0, and a lit, textured draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/tests/graphics_fixture.h"
#include "models/mesh/mesh_formats.h"
#include "models/mesh/model_3ds.h"
#include "models/mesh/tests/mesh_load_fixture.h"
#include "tools/mesh_model_writers.h"

using tools::Bytes;
using tools::Chunk3ds;
using tools::Key3ds;
using tools::Material3ds;
using tools::Node3ds;
using tools::Object3ds;

namespace {

Object3ds Triangle(const std::string& name, float x = 0) {
  Object3ds o;
  o.name = name;
  o.vertices = {{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}};
  o.faces = {{0, 1, 2}};
  return o;
}

// The eight corners of the unit cube and its twelve triangles, two per side, each side its own smoothing value.
Object3ds Cube(bool ownValues) {
  Object3ds o;
  o.name = "cube";
  for (int i = 0; i < 8; ++i) o.vertices.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  const uint16_t sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (int s = 0; s < 6; ++s) {
    o.faces.push_back({sides[s][0], sides[s][1], sides[s][2]});
    o.faces.push_back({sides[s][0], sides[s][2], sides[s][3]});
    o.smoothing.push_back(ownValues ? 1u << s : 1u);
    o.smoothing.push_back(ownValues ? 1u << s : 1u);
  }
  return o;
}

Node3ds NodeNamed(const std::string& name, uint16_t parent = 0xFFFF) {
  Node3ds node;
  node.name = name;
  node.parent = parent;
  return node;
}

std::vector<uint32_t> Indices(const sModelMesh& mesh, uint32_t group) {
  std::vector<uint32_t> out;
  const sModelIndexGroup& g = mesh.groups[group];
  for (uint32_t i = 0; i < 3 * g.triangleCount; ++i) out.push_back(IndexAt(mesh, g, i));
  return out;
}

}  // namespace

TEST_F(MeshLoadTest, ThreeDsObjectsGroupsAndMaterials) {
  Object3ds a = Triangle("first");
  a.vertices.push_back({5, 6, 7});
  a.faces.push_back({3, 1, 0});
  a.texCoords = {{0, 0.25f}, {1, 0}, {0, 1}, {0.5f, 0.5f}};
  a.groups = {{"red", {1}}, {"nothing", {0, 1}}};
  Object3ds b = Triangle("second", 10);
  b.texCoords = {{1, 1}, {1, 1}};  // two pairs for three vertices: all (0, 0)
  Material3ds plain;
  plain.name = "plain";
  Material3ds red;
  red.name = "red";
  red.diffuse = {255, 0, 0};
  red.shininess = 50;
  red.strength = 50;
  red.transparency = 25;
  red.shading = 1;
  ASSERT_TRUE(Load<cModel3DS>("two.3ds", tools::Build3ds({a, b}, {plain, red})));
  ASSERT_EQ(model_->meshCount, 2u);
  EXPECT_EQ(model_->vertexTotal, 7u);
  EXPECT_EQ(model_->faceTotal, 3u);
  const sModelMesh& m0 = model_->meshes[0];
  EXPECT_STREQ(m0.name, "first");
  ASSERT_EQ(m0.vertexCount, 4u);
  EXPECT_EQ(m0.vertices[3].x, 5.0f);  // y and z exchanged
  EXPECT_EQ(m0.vertices[3].y, 7.0f);
  EXPECT_EQ(m0.vertices[3].z, 6.0f);
  EXPECT_EQ(m0.vertices[0].v, 0.75f);  // v flipped
  EXPECT_EQ(m0.vertices[3].u, 0.5f);
  EXPECT_FALSE(m0.indices32);
  ASSERT_EQ(m0.groupCount, 2u);
  EXPECT_EQ(m0.groups[0].material, 1);
  EXPECT_EQ(Indices(m0, 0), (std::vector<uint32_t>{0, 1, 3}));  // face 1 reversed
  EXPECT_EQ(m0.groups[1].material, 0);  // no material of that name: the first
  EXPECT_EQ(Indices(m0, 1), (std::vector<uint32_t>{2, 1, 0, 0, 1, 3}));
  const sModelMesh& m1 = model_->meshes[1];
  ASSERT_EQ(m1.groupCount, 1u);
  EXPECT_EQ(m1.groups[0].material, -1);
  EXPECT_EQ(m1.vertices[0].u, 0.0f);
  EXPECT_EQ(m1.vertices[0].v, 0.0f);
  EXPECT_EQ(model_->boundsMax.x, 11.0f);
  EXPECT_EQ(model_->boundsMax.y, 7.0f);

  ASSERT_EQ(model_->materialCount, 2u);
  const sModelMaterial& r = model_->materials[1];
  EXPECT_STREQ(r.name, "red");
  EXPECT_EQ(r.diffuse[0], 1.0f);
  EXPECT_EQ(r.diffuse[1], 0.0f);
  EXPECT_EQ(r.diffuse[3], 0.75f);  // alpha 1 - transparency
  EXPECT_EQ(r.ambient[1], 0.2f);
  EXPECT_EQ(r.ambient[3], 0.75f);
  EXPECT_NEAR(r.specular[0], 0.898039f * 0.5f, 1e-6);
  EXPECT_EQ(r.emissive[3], 0.0f);
  EXPECT_EQ(r.power, 64.0f);
  EXPECT_EQ(r.shading, 1);
  EXPECT_EQ(model_->materials[0].shading, 3);
  EXPECT_EQ(r.texture, 0);

  // Normals: the face's cross product in stored order, unit length.
  EXPECT_NEAR(model_->meshes[1].vertices[0].nz, -1.0f, 1e-6);
  ASSERT_TRUE(Load<cModel3DS>("scene.PRJ", tools::Build3ds({b}, {}, {}, 0xC23D)));
  EXPECT_EQ(model_->meshCount, 1u);
  EXPECT_FALSE(model_->IsAnimated());
}

TEST_F(MeshLoadTest, ThreeDsSmoothingGroupsSplitVertices) {
  ASSERT_TRUE(Load<cModel3DS>("cube.3ds", tools::Build3ds({Cube(true)})));
  const sModelMesh& cube = model_->meshes[0];
  EXPECT_EQ(cube.vertexCount, 24u);
  EXPECT_EQ(model_->vertexTotal, 8u);  // the file's count
  // Every corner of a side carries that side's normal.
  for (uint32_t t = 0; t < cube.groups[0].triangleCount; ++t) {
    const SCENE::sVertex& first = cube.vertices[IndexAt(cube, cube.groups[0], 3 * t)];
    const float length = std::sqrt(first.nx * first.nx + first.ny * first.ny + first.nz * first.nz);
    EXPECT_NEAR(length, 1.0f, 1e-5);
    EXPECT_NEAR(std::fabs(first.nx) + std::fabs(first.ny) + std::fabs(first.nz), 1.0f, 1e-5) << t;
    for (int c = 1; c < 3; ++c) {
      const SCENE::sVertex& v = cube.vertices[IndexAt(cube, cube.groups[0], 3 * t + c)];
      EXPECT_EQ(v.nx, first.nx);
      EXPECT_EQ(v.ny, first.ny);
      EXPECT_EQ(v.nz, first.nz);
    }
  }
  ASSERT_TRUE(Load<cModel3DS>("round.3ds", tools::Build3ds({Cube(false)})));
  EXPECT_EQ(model_->meshes[0].vertexCount, 8u);

  // Values 1 and 3 share a bit and are still split; an unused vertex keeps a zero normal.
  Object3ds two;
  two.name = "two";
  two.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {9, 9, 9}};
  two.faces = {{0, 1, 2}, {0, 3, 1}};
  two.smoothing = {1, 3};
  ASSERT_TRUE(Load<cModel3DS>("two.3ds", tools::Build3ds({two})));
  EXPECT_EQ(model_->meshes[0].vertexCount, 7u);
  EXPECT_EQ(model_->meshes[0].vertices[4].nx, 0.0f);
}

TEST_F(MeshLoadTest, ThreeDsDamagedFilesFailOrSkipWhatIsBroken) {
  const Bytes good = tools::Build3ds({Triangle("t")});
  Bytes truncated(good.begin(), good.end() - 3);
  Bytes zeroChild = good;  // a child of length 0 after the editor chunk: ends the main chunk, no hang
  const Bytes zero = {0x10, 0x00, 0, 0, 0, 0};
  zeroChild.insert(zeroChild.begin() + 6, zero.begin(), zero.end());
  const uint32_t length = uint32_t(zeroChild.size());
  std::memcpy(zeroChild.data() + 2, &length, 4);
  Bytes shortVertices = Chunk3ds(0x4D4D, Chunk3ds(0x3D3D, Chunk3ds(0x4000, tools::Join({tools::Cstring("v"),
      Chunk3ds(0x4110, tools::Le<uint16_t>({5}))}))));
  // depth containers of id around inner, built from the outside in.
  auto nest = [](uint16_t id, int depth, const Bytes& inner) {
    Bytes out;
    out.reserve(6 * size_t(depth) + inner.size());
    for (int i = 0; i < depth; ++i) {
      tools::AppendLittleEndian<uint16_t>(out, id);
      tools::AppendLittleEndian<uint32_t>(out, uint32_t(6 * (depth - i) + inner.size()));
    }
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
  };
  const Bytes deepEditors = Chunk3ds(0x4D4D, nest(0x3D3D, 200000, tools::ObjectChunk3ds(Triangle("deep"))));
  const Bytes triangle = tools::ObjectChunk3ds(Triangle("deep"));  // name, then one 0x4100 chunk
  const Bytes meshBody(triangle.begin() + 6 + 5, triangle.end());
  const Bytes deepMeshes = Chunk3ds(0x4D4D, Chunk3ds(0x3D3D, Chunk3ds(0x4000, tools::Join({tools::Cstring("deep"),
                                                                        nest(0x4100, 200000, meshBody)}))));
  struct Case {
    const char* what;
    Bytes bytes;
    bool loads;
    uint32_t meshes;
  } cases[] = {
      {"editor chunk first", Chunk3ds(0x3D3D, tools::ObjectChunk3ds(Triangle("t"))), false, 0},
      {"cut short", truncated, false, 0},
      {"child of length 0", zeroChild, true, 0},
      {"vertex count beyond its chunk", shortVertices, false, 0},
      {"shorter than a header", Bytes{0x4D, 0x4D, 6}, false, 0},
      {"empty main chunk", Chunk3ds(0x4D4D, {}), true, 0},
      {"editor chunks nested deeply", deepEditors, true, 1},
      {"triangle meshes nested deeply", deepMeshes, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load<cModel3DS>("bad.3ds", c.bytes), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(model_->meshCount, c.meshes) << c.what;
    } else {
      ExpectEmpty();
    }
  }

  // Faces naming missing vertices and group entries naming missing faces are left out.
  Object3ds broken = Triangle("broken");
  broken.faces.push_back({0, 1, 9});
  broken.groups = {{"", {1, 0, 40}}};
  ASSERT_TRUE(Load<cModel3DS>("broken.3ds", tools::Build3ds({broken})));
  const sModelMesh& mesh = model_->meshes[0];
  ASSERT_EQ(mesh.groups[0].triangleCount, 1u);
  EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_FALSE(Load<cModel3DS>("missing.3ds", Bytes{}));
}

TEST(ThreeDsTrack, PositionKeysFollowTheTcbCurve) {
  // Key 0 has ease-to and tension (flags 0x09: ease-to is read first), key 1 continuity and bias.
  tools::Track3ds track;
  track.keys = {{0, 0x09, {0.5f, 0.25f}, {0, 0, 0}}, {10, 0x06, {0.5f, -0.5f}, {10, 4, 0}}, {30, 0, {}, {10, 8, 6}}};
  const Bytes file = tools::TrackChunk3ds(0xB020, track);
  cByteReader reader(file.data() + 6, file.size() - 6);
  s3dsTrack t;
  t.kind = 3;
  ASSERT_TRUE(t.Read(reader));
  ASSERT_EQ(t.keys.size(), 3u);
  EXPECT_EQ(t.keys[0].easeTo, 0.5f);
  EXPECT_EQ(t.keys[0].tension, 0.25f);
  EXPECT_EQ(t.keys[1].continuity, 0.5f);
  EXPECT_EQ(t.keys[1].bias, -0.5f);
  EXPECT_EQ(t.keys[1].values[1], 0.0f);  // (x, z, y)
  EXPECT_EQ(t.keys[1].values[2], 4.0f);

  // Frame 15: between keys 1 and 2 (u = 0.25); key 0 before, no key after.
  const float k0[3] = {10, 0, 4}, k1[3] = {10, 6, 8}, p[3] = {0, 0, 0};
  // Key 1's outgoing tangent, with frame factors from the uneven spacing and continuity folded in.
  const float dt = 0.5f * 30, fnRaw = 20 / dt, a = 0.5f;
  const float fn = fnRaw + a - a * fnRaw;
  const float tm = 0.5f, cm = 0.5f, cp = 1.5f, bm = 1.5f, bp = 0.5f;
  const float kdm = tm * cp * bp * fn, kdp = tm * cm * bm * fn;
  // Key 2's incoming tangent: no next key, so its two differences are the same; T, C, B all 0.
  const float u = 0.25f;
  const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u, h01 = 3 * u * u - 2 * u * u * u,
              h11 = u * u * u - u * u;
  const sVector3 got = t.Evaluate(15);
  const float out[3] = {got.x, got.y, got.z};
  for (int i = 0; i < 3; ++i) {
    const float m0 = kdm * (k0[i] - p[i]) + kdp * (k1[i] - k0[i]);
    const float m1 = 0.5f * (k1[i] - k0[i]) + 0.5f * (k1[i] - k0[i]);
    EXPECT_NEAR(out[i], h00 * k0[i] + h10 * m0 + h01 * k1[i] + h11 * m1, 1e-5) << i;
  }
  EXPECT_EQ(t.Evaluate(0).x, 0.0f);  // at the first key exactly
  EXPECT_EQ(t.Evaluate(-5).x, 0.0f);
  EXPECT_EQ(t.Evaluate(99).z, 8.0f);

  // Repeat wraps the frame into the keys' span; keys that all stand on one frame do not hang the search.
  t.flags = s3dsTrack::kRepeat;
  EXPECT_NEAR(t.Evaluate(45).y, t.Evaluate(15).y, 1e-5);
  s3dsTrack same;
  same.kind = 3;
  same.flags = s3dsTrack::kRepeat | s3dsTrack::kLoop;
  same.keys = t.keys;
  same.keys[0].frame = same.keys[1].frame = same.keys[2].frame = 5;
  EXPECT_EQ(same.Evaluate(0).z, 0.0f);
  EXPECT_EQ(same.Evaluate(5).z, 0.0f);
  EXPECT_EQ(same.Evaluate(7).z, 8.0f);
}

TEST(ThreeDsTrack, RotationKeysAccumulateAndBlendBySquad) {
  // Relative rotations about the file's z (the model's y): 0, then a span turn, then another.
  s3dsTrack t;
  t.kind = 4;
  const float span = float(M_PI) / 3;
  s3dsKey k;
  k.values[1] = 1;
  k.frame = 0;
  k.values[3] = 0;
  t.keys.push_back(k);
  k.frame = 10;
  k.values[3] = span;
  t.keys.push_back(k);
  auto angleAboutY = [](const sQuaternion& q) {
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.z, 0, 1e-6);
    return 2 * std::atan2(q.y, q.w);
  };
  EXPECT_NEAR(angleAboutY(t.EvaluateRotation(-1)), 0, 1e-6);
  EXPECT_NEAR(angleAboutY(t.EvaluateRotation(10)), span, 1e-5);
  // Two keys without neighbours: the controls lie half the span outside them, so at u the angle is
  // (1 - w) x u x span + w x (-span / 2 + 2 x u x span) with w = 2u(1 - u).
  for (float u : {0.25f, 0.5f, 0.8f}) {
    const float w = 2 * u * (1 - u);
    const float expected = (1 - w) * u * span + w * (-span / 2 + 2 * u * span);
    EXPECT_NEAR(angleAboutY(t.EvaluateRotation(10 * u)), expected, 1e-4) << u;
  }
  k.frame = 20;
  t.keys.push_back(k);
  EXPECT_NEAR(angleAboutY(t.EvaluateRotation(25)), 2 * span, 1e-5);  // after the last: all keys
  EXPECT_NEAR(angleAboutY(t.AccumulateRotation(2)), span, 1e-6);
  float q[4] = {0, 0, 0, 2};
  NormalizeQuaternionInPlace(q);
  EXPECT_EQ(q[3], 1.0f);
  float zero[4] = {0, 0, 0, 0};
  NormalizeQuaternionInPlace(zero);
  EXPECT_EQ(zero[3], 0.0f);
}

TEST_F(MeshLoadTest, ThreeDsNodeTreeAndThePoseAtFrameZero) {
  Node3ds a = NodeNamed("box"), b = NodeNamed("box", 0), c = NodeNamed("other", 0);
  // b moves its copy: pivot (0.5, 0, 0) and position (1, 2, 3) in the file's axes.
  b.pivot = {0.5f, 0, 0};
  b.position.keys = {{0, 0, {}, {1, 2, 3}}};
  a.position.keys = {{0, 0, {}, {100, 100, 100}}};  // no pivot: the vertices stay
  Object3ds box = Triangle("box");
  ASSERT_TRUE(Load<cModel3DS>("tree.3ds", tools::Build3ds({box, Triangle("other", 5), Triangle("alone")}, {},
                                                           {a, b, c})));
  cModel3DS* model = Model<cModel3DS>();
  ASSERT_NE(model->nodes, nullptr);
  EXPECT_EQ(model->nodes->next, nullptr);
  ASSERT_NE(model->nodes->firstChild, nullptr);
  EXPECT_EQ(model->nodes->firstChild->nodeId, 1);
  ASSERT_NE(model->nodes->firstChild->next, nullptr);
  EXPECT_EQ(model->nodes->firstChild->next->nodeId, 2);
  EXPECT_EQ(model->nodes->meshIndex, 0);
  EXPECT_EQ(model->nodes->firstChild->meshIndex, 3);  // the copy, appended after the file's objects
  EXPECT_EQ(model->nodes->firstChild->next->meshIndex, 1);
  ASSERT_EQ(model->meshCount, 4u);
  EXPECT_EQ(model->meshes[0].vertices[1].x, 1.0f);  // as read
  // The copy: v - pivot, then the node's matrix (its own position after the parent's).
  const SCENE::sVertex& moved = model->meshes[3].vertices[1];
  EXPECT_NEAR(moved.x, 1 - 0.5f + 1 + 100, 1e-4);
  EXPECT_NEAR(moved.y, 0 + 3 + 100, 1e-4);
  EXPECT_NEAR(moved.z, 0 + 2 + 100, 1e-4);
  EXPECT_FALSE(model->IsAnimated());
}

TEST_F(MeshLoadTest, ThreeDsParentLoopsEndAtTheTopLevel) {
  // a and b each other's parent, c its own, d's parent no node.
  Node3ds a = NodeNamed("a", 1), b = NodeNamed("b", 0), c = NodeNamed("c", 2), d = NodeNamed("d", 77);
  ASSERT_TRUE(Load<cModel3DS>("loops.3ds", tools::Build3ds({Triangle("a"), Triangle("b"), Triangle("c"),
                                                            Triangle("d")}, {}, {a, b, c, d})));
  cModel3DS* model = Model<cModel3DS>();
  std::vector<std::string> reached;
  std::vector<s3dsNode*> stack{model->nodes};
  while (!stack.empty()) {
    s3dsNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    reached.push_back(n->name);
    ASSERT_LT(reached.size(), 10u);
    stack.push_back(n->next);
    stack.push_back(n->firstChild);
  }
  std::sort(reached.begin(), reached.end());
  EXPECT_EQ(reached, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(MeshFormats, ThreeDsAndPrjFilesGetTheThreeDsLoader) {
  for (const char* path : {"model.3ds", "/a/MODEL.3DS", "scene.prj", "x.PRJ"}) {
    std::unique_ptr<cZelmora> model(CreateMeshModelForFile(path));
    EXPECT_NE(dynamic_cast<cModel3DS*>(model.get()), nullptr) << path;
    EXPECT_EQ(FindMeshModelFormat(path)->animationKind, 0);
  }
}

TEST_F(GraphicsTest, ThreeDsTexturedQuadDrawsLitTexelsThroughItsNode) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(PathOf("x")).parent_path() / "model";
  fs::create_directories(folder / "maps");
  // Left texel red, right texel blue; beside the model and in its maps folder.
  const std::string png = SaveImage("wood.png", 2, 1, {0xFFFF0000, 0xFF0000FF}, D3DXIFF_PNG);
  fs::copy_file(png, folder / "wood.png");
  fs::copy_file(png, folder / "maps" / "wood.png");
  fs::remove(png);
  Object3ds quad;
  quad.name = "quad";
  // In the file's axes (z up) the quad stands in y = 0, facing the camera on the model's -z.
  quad.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  quad.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad.faces = {{2, 3, 0}, {1, 2, 0}};
  quad.groups = {{"wood", {0, 1}}};
  Material3ds wood;
  wood.name = "wood";
  wood.maps = {{0xA33E, "maps/wood.png", 0}, {0xA210, "nothing.png", 0}, {0xA210, "maps\\wood.png", 0x22}};
  Material3ds unused;
  unused.name = "unused";
  unused.maps = {{0xA200, "missing.png", 0}};
  cModel3DS model;
  g_frameModel = &model;
  const std::string path = (folder / "quad.3ds").string();
  Write("model/quad.3ds", tools::Build3ds({quad, Triangle("hidden", 30)}, {wood, unused}, {NodeNamed("quad")}));
  ASSERT_TRUE(LoadZelmoraModel(path.c_str()));
  // The second opacity map found beside the model by its bare name; the mask (which would wrap) never used:
  // mirrored, and the file's colours kept (flag 0x20).
  const sModelMaterial& m = model.materials[0];
  ASSERT_NE(m.texture, 0);
  EXPECT_EQ(manager_->GetTexture(m.texture)->addressU, DWORD(D3DTADDRESS_MIRROR));
  EXPECT_NEAR(m.diffuse[0], 150 / 255.0f, 1e-6);
  EXPECT_EQ(model.materials[1].texture, 0);
  EXPECT_NEAR(model.materials[1].diffuse[0], 0.588235f, 1e-6);

  D3D9TestEnableCallLog(true);
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  LookAtOriginUnderWhiteLight(2.5f);
  D3D9TestClearCallLog();
  EXPECT_TRUE(model.Render());
  EXPECT_EQ(CountCalls("DrawIndexedPrimitiveUP"), 1);  // the object no node names is not drawn
  const uint32_t left = Pixel(kWidth / 2 - 20, kHeight / 2);
  const uint32_t right = Pixel(kWidth / 2 + 20, kHeight / 2);
  const uint32_t corner = Pixel(1, 1);
  graphics_->EndFrame();
  D3D9TestEnableCallLog(false);
  EXPECT_GT((left >> 16) & 0xFF, 0x60u) << std::hex << left;
  EXPECT_LT(left & 0xFF, 0x30u) << std::hex << left;
  EXPECT_GT(right & 0xFF, 0x60u) << std::hex << right;
  EXPECT_LT((right >> 16) & 0xFF, 0x30u) << std::hex << right;
  EXPECT_TRUE(ColourNear(corner, 0xFF000000, 2)) << std::hex << corner;
  model.Clear();
  g_frameModel = nullptr;
}
