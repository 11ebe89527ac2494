// The MS3D loader: versions, the axis change, groups, materials and vertex normals, files cut short, joints
// set up and posed at a time, the interval arithmetic, bone ids outside the joints, and a lit, textured draw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tests/graphics_fixture.h"
#include "models/mesh/mesh_formats.h"
#include "models/mesh/model_ms3d.h"
#include "models/mesh/tests/mesh_load_fixture.h"
#include "tools/mesh_model_writers.h"

using tools::Ms3dJoint;
using tools::Ms3dModel;

namespace {

const std::array<std::array<float, 3>, 3> kUp = {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}};

// Two triangles over four vertices in one group, one material.
Ms3dModel Quad() {
  Ms3dModel m;
  m.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 2}}};
  m.triangles = {{{0, 1, 2}, kUp, {0, 1, 0}, {0, 0, 1}, 0}, {{2, 1, 3}, kUp, {0, 1, 1}, {1, 0, 1}, 0}};
  m.groups = {{"body", {0, 1}, 0}, {"none", {1}, -1}};
  m.materials.resize(1);
  m.materials[0].name = "skin";
  m.materials[0].shininess = 12;
  m.materials[0].transparency = 0.5f;
  return m;
}

}  // namespace

TEST_F(MeshLoadTest, Ms3dMeshGroupsAndMaterials) {
  ASSERT_TRUE(Load<cModelMS3D>("quad.ms3d", tools::BuildMs3d(Quad())));
  ASSERT_EQ(model_->meshCount, 1u);
  EXPECT_EQ(model_->vertexTotal, 4u);
  EXPECT_EQ(model_->faceTotal, 2u);
  EXPECT_TRUE(model_->IsAnimated());
  const sModelMesh& mesh = model_->meshes[0];
  EXPECT_EQ(mesh.name, nullptr);
  ASSERT_EQ(mesh.vertexCount, 4u);
  EXPECT_EQ(mesh.vertices[3].x, -1.0f);  // x and z negated
  EXPECT_EQ(mesh.vertices[3].y, 1.0f);
  EXPECT_EQ(mesh.vertices[3].z, -2.0f);
  EXPECT_EQ(mesh.vertices[1].u, 1.0f);  // the last corner that names it: triangle 1, corner 1
  EXPECT_EQ(mesh.vertices[1].v, 0.0f);
  EXPECT_EQ(mesh.vertices[0].ny, 1.0f);
  ASSERT_EQ(mesh.groupCount, 2u);
  EXPECT_STREQ(mesh.groups[0].name, "body");
  EXPECT_EQ(mesh.groups[0].triangleCount, 2u);
  EXPECT_EQ(IndexGroupIndices16(mesh.groups[0])[5], 3);
  EXPECT_EQ(mesh.groups[1].material, -1);
  ASSERT_EQ(model_->materialCount, 1u);
  const sModelMaterial& m = model_->materials[0];
  EXPECT_STREQ(m.name, "skin");
  EXPECT_EQ(m.diffuse[0], 0.8f);
  EXPECT_EQ(m.ambient[3], 1.0f);
  EXPECT_EQ(m.power, 12.0f);
  EXPECT_EQ(m.transparency, 0.5f);
  EXPECT_EQ(m.shading, 0);
  EXPECT_EQ(model_->boundsMin.z, -2.0f);
  EXPECT_EQ(model_->boundsMax.x, 0.0f);

  // Without materials: one opaque white one that every group uses.
  Ms3dModel bare = Quad();
  bare.materials.clear();
  ASSERT_TRUE(Load<cModelMS3D>("bare.ms3d", tools::BuildMs3d(bare)));
  ASSERT_EQ(model_->materialCount, 1u);
  EXPECT_EQ(model_->materials[0].diffuse[2], 1.0f);
  EXPECT_EQ(model_->materials[0].diffuse[3], 1.0f);
  EXPECT_EQ(model_->materials[0].ambient[0], 0.0f);
  EXPECT_EQ(model_->meshes[0].groups[1].material, 0);
}

TEST_F(MeshLoadTest, Ms3dCornerNormalsAreSummedAndMadeUnitAtOnce) {
  Ms3dModel m;
  m.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
  // In the file's axes: (-1, 0, 0) is the model's (1, 0, 0).
  const std::array<std::array<float, 3>, 3> side = {{{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}};
  m.triangles = {{{0, 1, 2}, kUp}, {{0, 2, 1}, side}};
  m.groups = {{"g", {0, 1}, -1}};
  ASSERT_TRUE(Load<cModelMS3D>("normals.ms3d", tools::BuildMs3d(m)));
  EXPECT_NEAR(model_->meshes[0].vertices[0].nx, 0.7071068f, 1e-6);
  EXPECT_NEAR(model_->meshes[0].vertices[0].ny, 0.7071068f, 1e-6);
  m.triangles.push_back({{0, 1, 2}, side});
  m.groups[0].triangles.push_back(2);
  ASSERT_TRUE(Load<cModelMS3D>("normals.ms3d", tools::BuildMs3d(m)));
  const float length = std::sqrt(1.7071068f * 1.7071068f + 0.7071068f * 0.7071068f);
  EXPECT_NEAR(model_->meshes[0].vertices[0].nx, 1.7071068f / length, 1e-6);
  EXPECT_NEAR(model_->meshes[0].vertices[0].ny, 0.7071068f / length, 1e-6);
}

TEST_F(MeshLoadTest, Ms3dVersionsAndFilesCutShort) {
  Ms3dModel old = Quad();
  old.version = 2;
  EXPECT_FALSE(Load<cModelMS3D>("v2.ms3d", tools::BuildMs3d(old)));
  ExpectEmpty();
  Ms3dModel later = Quad();
  later.version = 7;
  EXPECT_TRUE(Load<cModelMS3D>("v7.ms3d", tools::BuildMs3d(later)));

  Ms3dModel noJoints = Quad();
  noJoints.jointSection = false;
  const std::vector<uint8_t> ends = tools::BuildMs3d(noJoints);
  ASSERT_TRUE(Load<cModelMS3D>("ends.ms3d", ends));
  EXPECT_EQ(Model<cModelMS3D>()->jointCount, 0u);
  EXPECT_TRUE(model_->Update(1.0f));  // the rest pose
  EXPECT_EQ(Model<cModelMS3D>()->skinned[3].x, -1.0f);

  Ms3dModel joints = Quad();
  Ms3dJoint j;
  j.name = "j";
  j.rotationKeys = {{0, {0, 0, 0}}, {1, {0, 0, 0}}};
  joints.joints = {j};
  const std::vector<uint8_t> full = tools::BuildMs3d(joints);
  const size_t afterVertices = 14 + 2 + 4 * 15, afterTriangles = afterVertices + 2 + 2 * 70;
  for (size_t cut : {size_t(20), afterVertices + 30, afterTriangles + 10, ends.size() - 100, full.size() - 8}) {
    EXPECT_FALSE(Load<cModelMS3D>("cut.ms3d", std::vector<uint8_t>(full.begin(), full.begin() + long(cut)))) << cut;
    ExpectEmpty();
  }
  std::vector<uint8_t> ident = full;
  ident[9] = '1';
  EXPECT_FALSE(Load<cModelMS3D>("ident.ms3d", ident));

  // Group entries that name no triangle, and triangles that name a missing vertex, are left out.
  Ms3dModel broken = Quad();
  broken.triangles[1].vertices[2] = 40;
  broken.groups[0].triangles = {0, 1, 7};
  ASSERT_TRUE(Load<cModelMS3D>("broken.ms3d", tools::BuildMs3d(broken)));
  EXPECT_EQ(model_->meshes[0].groups[0].triangleCount, 1u);
  EXPECT_TRUE(model_->Render());
}

TEST_F(MeshLoadTest, Ms3dTwoJointsPosedAtATime) {
  Ms3dModel m;
  // In the file's axes; the loader negates x and z.
  m.vertices = {{{0, 1, 0}, 0}, {{2, 0, 0}, 1}, {{5, 5, 5}, -3}, {{6, 6, 6}, 9}};
  m.triangles = {{{0, 1, 2}, kUp}, {{1, 2, 3}, kUp}};
  m.groups = {{"all", {0, 1}, 0}};
  Ms3dJoint root, arm, stray;
  root.name = "root";
  root.positionKeys = {{0, {0, 0, 0}}, {2, {4, 0, 0}}};
  arm.name = "arm";
  arm.parent = "root";
  arm.position = {1, 0, 0};
  arm.rotationKeys = {{0, {0, float(M_PI) / 2, 0}}};
  stray.name = "stray";
  stray.parent = "nobody";
  m.joints = {root, arm, stray};
  ASSERT_TRUE(Load<cModelMS3D>("joints.ms3d", tools::BuildMs3d(m)));
  cModelMS3D* ms3d = Model<cModelMS3D>();
  ASSERT_EQ(ms3d->jointCount, 3u);
  EXPECT_EQ(ms3d->joints[1].parent, 0);
  EXPECT_EQ(ms3d->joints[2].parent, -1);
  EXPECT_EQ(ms3d->totalTime, 2.0f);
  // The arm's vertex is kept in the arm's rest space: (-2, 0, 0) less the arm's (-1, 0, 0).
  EXPECT_NEAR(model_->meshes[0].vertices[1].x, -1.0f, 1e-6);

  // The viewer's play command; at 1 s the keys are read at d = 0.5 s.
  ASSERT_TRUE(ms3d->SetAnimationInterval(0, ms3d->totalTime, 0.5f, true));
  EXPECT_TRUE(ms3d->animated);
  ASSERT_TRUE(ms3d->Update(1.0f));
  auto expectAt = [&](int v, float x, float y, float z) {
    EXPECT_NEAR(ms3d->skinned[v].x, x, 1e-5) << v;
    EXPECT_NEAR(ms3d->skinned[v].y, y, 1e-5) << v;
    EXPECT_NEAR(ms3d->skinned[v].z, z, 1e-5) << v;
  };
  // Root moved by a quarter of (-4, 0, 0); the arm turned a quarter about Y and carried along.
  expectAt(0, -1, 1, 0);
  expectAt(1, -2, 0, 1);
  expectAt(2, -5, 5, -5);  // bone ids outside the joints: no bone
  expectAt(3, -6, 6, -6);
  EXPECT_NEAR(ms3d->skinned[1].nx, 0.0f, 1e-5);  // (0, 1, 0) is unchanged by a turn about Y
  EXPECT_NEAR(ms3d->skinned[1].ny, 1.0f, 1e-5);
}

TEST_F(MeshLoadTest, Ms3dAnimationTimeFromTheInterval) {
  Ms3dModel m = Quad();
  m.vertices[0].bone = 0;
  Ms3dJoint slide;
  slide.name = "slide";
  slide.positionKeys = {{0, {0, 0, 0}}, {10, {-10, 0, 0}}};  // the model's +x, one unit a second
  m.joints = {slide};
  ASSERT_TRUE(Load<cModelMS3D>("slide.ms3d", tools::BuildMs3d(m)));
  cModelMS3D* ms3d = Model<cModelMS3D>();
  struct Case {
    float start, end, speed;
    bool loop;
    float time, x;
  } cases[] = {
      {0, 10, 0.5f, true, 30, 5},     // fmod(15, 10)
      {0, 10, 0.5f, false, 30, 10},   // time + start past the end
      {2, 8, 1.0f, true, 1, 3},       // fmod(1, 6) + 2
      {0, 0, 1.0f, true, 5, 0},       // no interval: the first keys
  };
  for (const Case& c : cases) {
    ms3d->SetAnimationInterval(c.start, c.end, c.speed, c.loop);
    ASSERT_TRUE(ms3d->Animate(c.time));
    EXPECT_NEAR(ms3d->joints[0].final.m[3][0], c.x, 1e-5) << c.time << " " << c.loop;
  }
}

TEST(Ms3dRotations, QuaternionAndMatrixOfEulerAnglesAgree) {
  const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {float(M_PI) / 2, 0, 0}, {0, 0.7f, -0.4f}};
  for (const auto& a : angles) {
    const sMatrix m = EulerRotationMatrix(a);
    const sMatrix q = BuildMatrixFromQuaternion(EulerRotationQuaternion(a));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], q.m[r][c], 1e-5) << r << c;
  }
  // Row vectors: X first. (0, 1, 0) turned a quarter about X becomes (0, 0, 1), then about Y (1, 0, 0).
  const float xy[3] = {float(M_PI) / 2, float(M_PI) / 2, 0};
  const sVector3 p = TransformCoord({0, 1, 0}, EulerRotationMatrix(xy));
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);
  EXPECT_NEAR(p.z, 0, 1e-6);
}

TEST(MeshFormats, Ms3dFilesGetTheMs3dLoader) {
  std::unique_ptr<cZelmora> model(CreateMeshModelForFile("C:\\models\\hero.MS3D"));
  EXPECT_NE(dynamic_cast<cModelMS3D*>(model.get()), nullptr);
  EXPECT_EQ(FindMeshModelFormat("hero.ms3d")->animationKind, 1);
}

TEST_F(GraphicsTest, Ms3dSkinnedQuadDrawsLitAndTexturedWhereItsJointMovedIt) {
  SaveImage("green.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  Ms3dModel m;
  // In the file's axes; after the half turn about Y the quad spans x -1 to 1 and faces the camera on -z.
  m.vertices = {{{1, -1, 0}, 0}, {{1, 1, 0}, 0}, {{-1, 1, 0}, 0}, {{-1, -1, 0}, 0}};
  const std::array<std::array<float, 3>, 3> back = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
  m.triangles = {{{0, 1, 2}, back}, {{0, 2, 3}, back}};
  m.groups = {{"quad", {0, 1}, 0}};
  m.materials.resize(1);
  m.materials[0].name = "green";
  m.materials[0].texture = "green.png";
  Ms3dJoint move;
  move.name = "move";
  move.positionKeys = {{0, {0, 0, 0}}, {2, {-2, 0, 0}}};  // the model's +x
  m.joints = {move};
  cModelMS3D model;
  g_frameModel = &model;
  ASSERT_TRUE(LoadZelmoraModel(Write("quad.ms3d", tools::BuildMs3d(m)).c_str()));
  ASSERT_NE(model.materials[0].texture, 0);
  ASSERT_TRUE(model.SetAnimationInterval(0, model.totalTime, 1.0f, false));
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  LookAtOriginUnderWhiteLight(4);
  EXPECT_TRUE(model.Update(1.0f));  // moved one unit right
  const uint32_t right = Pixel(kWidth / 2 + 30, kHeight / 2);
  const uint32_t left = Pixel(kWidth / 2 - 30, kHeight / 2);
  graphics_->EndFrame();
  EXPECT_GT((right >> 8) & 0xFF, 0x80u) << std::hex << right;
  EXPECT_LT((right >> 16) & 0xFF, 0x30u) << std::hex << right;
  EXPECT_TRUE(ColourNear(left, 0xFF000000, 2)) << std::hex << left;
  model.Clear();
  g_frameModel = nullptr;
}
