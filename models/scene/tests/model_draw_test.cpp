// Model animation, skinning and drawing: key sampling, world and skin matrices, bone blending in both CPU
// paths, material and texture binding, and lit pixels in a read-back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/tests/graphics_fixture.h"
#include "models/scene/model.h"
#include "models/scene/model_helpers.h"
#include "models/scene/tests/device_model_fixture.h"
#include "models/scene/tests/test_model.h"

using namespace SCENE;

namespace {

// The offset goes in the fourth row because these matrices multiply row vectors. The tests read a
// node's x position back from the same place, m[3][0].
sMatrix Translation(float x, float y, float z) {
  sMatrix m = g_identityMatrix;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// root -> "joint"; animation 0 of duration 2 s drives "joint".
struct AnimatedFixture {
  cTestModel model;
  // This and channel only point into the tree and the animation hung on the model. They are kept
  // so that a test can add keys and read the sampled local matrix without searching by name.
  sNode* joint = nullptr;
  sAnimChannel* channel = nullptr;

  // No loader runs here, so the fixture does by hand what a load would: build the tree, add the
  // channel, set loaded, then map. Mapping comes last because it pairs the channel with a node by
  // name and needs both to exist. Keys can still be added afterwards, as the tests do.
  explicit AnimatedFixture(double duration) {
    model.root = TestNode("root");
    joint = TestNode("joint");
    AddChild(model.root, joint);
    sAnimation* animation = TestAnimation(&model, duration);
    channel = AddTestChannel(animation, "joint", nullptr);
    model.loaded = true;
    model.MapAnimationTargets();
  }
};

// With row vectors the first row is where the x axis ends up, (cos, sin, 0) times the scale, so a
// positive scale cancels out in atan2. A quarter turn has the row (0, 1, 0) and gives pi / 2.
float Angle(const sMatrix& m) { return std::atan2(m.m[0][1], m.m[0][0]); }

}  // namespace

TEST(ModelAnimation, KeysAreFoundBlendedAndWrapped) {
  // A quaternion holds the sine and cosine of half the angle, so (0, 0, half, half) is a turn of
  // 90 degrees about z.
  const float half = std::sqrt(0.5f);
  // The expected values follow from the fraction between two keys. In the first case 5.5 s wraps
  // to 1.5 s, halfway from the key at 1 s to the first key seen again at 2 s, so x is 5 and the
  // angle 45 degrees. In the third, (0.25 - 0.5) / 1 = -0.25 of the way from 0 to 4 gives x = -1.
  struct Case {
    const char* what;
    std::vector<sVectorKey> positions;
    std::vector<sQuatKey> rotations;
    double duration, seconds;
    float x;      // expected position x
    float angle;  // expected rotation about z, radians
  } cases[] = {
      {"time wraps to 1.5 s, between the last key and the first",
       {{0, 0, 0, 0}, {1, 10, 0, 0}}, {{0, 0, 0, 0, 1}, {1, 0, 0, half, half}}, 2, 5.5, 5, float(M_PI) / 4},
      {"a single key holds", {{0.3, 7, 0, 0}}, {}, 2, 1.9, 7, 0},
      {"before the first key position extrapolates, rotation stays",
       {{0.5, 0, 0, 0}, {1.5, 4, 0, 0}}, {{0.5, 0, 0, half, half}, {1.5, 0, 0, 0, 1}}, 2, 0.25, -1,
       float(M_PI) / 2},
      {"halfway between two keys", {{0, 0, 0, 0}, {1, 10, 0, 0}}, {{0, 0, 0, 0, 1}, {1, 0, 0, half, half}}, 4, 0.5,
       5, float(M_PI) / 4},
  };
  for (const Case& c : cases) {
    AnimatedFixture f(c.duration);
    SetPositionKeys(int(c.positions.size()), f.channel, c.positions.data());
    // A channel may lack rotation keys altogether; the single-key case leaves them out and expects
    // no turn.
    if (!c.rotations.empty()) SetRotationKeys(int(c.rotations.size()), f.channel, c.rotations.data());
    f.model.Animate(c.seconds);
    EXPECT_NEAR(f.joint->local.m[3][0], c.x, 1e-4) << c.what;
    EXPECT_NEAR(Angle(f.joint->local), c.angle, 1e-4) << c.what;
    // The squared length of the first row is the squared x scale whatever the rotation, so this
    // also catches a blended quaternion that was not brought back to length 1.
    EXPECT_NEAR(f.joint->local.m[0][0] * f.joint->local.m[0][0] + f.joint->local.m[0][1] * f.joint->local.m[0][1],
                1.0f, 1e-4)
        << c.what;  // no scale keys: scale 1
  }
}

// The numbers are picked so that another order gives another point. Moving before scaling and
// turning, for instance, would take (1, 0) to (1, 5), (2, 10) and then (-10, 2) instead of (0, 7).
TEST(ModelAnimation, ScaleRotationTranslationOrderAndWorldMatrices) {
  AnimatedFixture f(1);
  const sVectorKey scale[] = {{0, 2, 2, 2}};
  const sVectorKey position[] = {{0, 0, 5, 0}};
  const float half = std::sqrt(0.5f);
  const sQuatKey rotation[] = {{0, 0, 0, half, half}};
  SetScaleKeys(1, f.channel, scale);
  SetPositionKeys(1, f.channel, position);
  SetRotationKeys(1, f.channel, rotation);
  sNode* tip = TestNode("tip");
  AddChild(f.joint, tip);
  // No channel drives the tip, so this local matrix has to survive the sampling and reach the
  // result through the joint's world matrix.
  tip->local = Translation(1, 0, 0);
  f.model.root->world = Translation(0, 0, 3);
  f.model.Animate(0.25);
  // This must follow Animate: sampling writes the joint's local matrix, and this call multiplies
  // the local matrices down the tree, starting from the root's world matrix.
  f.model.UpdateTransforms(f.model.root);
  // (1, 0, 0) in the tip: scaled to 2, turned to (0, 2), moved up by 5, then the root's z of 3.
  const sVector3 p = TransformCoord({0, 0, 0}, tip->world);
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 7, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  EXPECT_EQ(f.model.root->world.m[3][2], 3.0f);  // the root keeps what the loader set

  // Length 0: no animation, but world matrices are still derived.
  f.model.length = 0;
  f.joint->local = Translation(1, 1, 1);
  f.model.Animate(0.25);
  // The position key would have put 0 here, so a 1 shows that the local matrix set by hand was
  // left alone.
  EXPECT_EQ(f.joint->local.m[3][0], 1.0f);
}

// Draws hand-built models on a real fixture device. Nothing goes through LoadSceneModel, so SetUp
// makes the bindings that a load would make.
class ModelDrawTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    context_ = {graphics_, manager_};
    model_.renderContext = &context_;
    model_.renderer.graphics = graphics_;
    model_.loaded = true;
  }
  void TearDown() override {
    // The model is cleared while the device and the texture manager still exist. Its device
    // pointer is then dropped, because model_ is a member and is destroyed only after the base
    // class has torn the device down.
    model_.ClearModel();
    model_.renderer.graphics = nullptr;
    GraphicsTest::TearDown();
  }
  sRenderContext context_{};
  cTestModel model_;
};

// Draws without MapBones or an animation, so each bone's own skinMatrix is what moves the
// vertices. Vertex 0 has two bones, vertex 1 has one and vertex 2 has none.
TEST_F(ModelDrawTest, StaticSkinUsesTheLoadersMatricesAndDividesByTheWeightSum) {
  model_.root = TestNode("root");
  sMesh* mesh = TestMesh(1);
  mesh->vertices[0] = {0, 0, 0, 0, 0, 1, 0.25f, 0.75f};
  mesh->vertices[2] = {9, 9, 9, 0, 1, 0, 0, 0};
  AddTestBone(mesh, "a", {{0, 0.5f}, {1, 1.0f}})->skinMatrix = Translation(3, 0, 0);
  AddTestBone(mesh, "b", {{0, 0.25f}})->skinMatrix = Translation(0, 6, 0);
  AddMesh(model_.root, mesh);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  ASSERT_TRUE(model_.Draw());
  graphics_->EndFrame();
  const std::vector<sVertex> v = BufferVertices(model_.renderer);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0].x, 2.0f, 1e-5);  // (0.5 (3, 0) + 0.25 (0, 6)) / 0.75
  EXPECT_NEAR(v[0].y, 2.0f, 1e-5);
  // The normal is blended with the same weights and the offsets do not touch it: (0.5 + 0.25) /
  // 0.75 = 1.
  EXPECT_NEAR(v[0].nz, 1.0f, 1e-5);
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[0].v, 0.75f);
  EXPECT_NEAR(v[1].x, 3.0f, 1e-5);  // weight 1: no division
  EXPECT_EQ(v[2].x, 9.0f);          // no bone reaches it: copied
  EXPECT_EQ(v[2].ny, 1.0f);
}

TEST_F(ModelDrawTest, AnimatedSkinFollowsTheBoneNode) {
  model_.root = TestNode("root");
  sNode* joint = TestNode("joint");
  AddChild(model_.root, joint);
  sNode* holder = TestNode("holder");
  AddChild(model_.root, holder);
  // The mesh hangs under a node away from the origin, so a blend that forgets the holder's matrix,
  // or applies it twice, shows up in z.
  holder->local = Translation(0, 0, 4);
  sMesh* mesh = TestMesh(1);
  mesh->vertices[0] = {1, 0, 0, 1, 0, 0, 0, 0};
  mesh->vertices[1] = {0, 1, 0, 0, 1, 0, 0, 0};
  mesh->vertices[2] = {0, 0, 1, 0, 0, 1, 0, 0};
  AddTestBone(mesh, "joint", {{0, 1.0f}, {1, 0.5f}});
  AddMesh(holder, mesh);
  sAnimation* animation = TestAnimation(&model_, 2);
  sAnimChannel* channel = AddTestChannel(animation, "joint", nullptr);
  const float half = std::sqrt(0.5f);
  const sQuatKey turns[] = {{0, 0, 0, 0, 1}, {1, 0, 0, half, half}};
  const sVectorKey moves[] = {{0, 1, 0, 0}};
  SetRotationKeys(2, channel, turns);
  SetPositionKeys(1, channel, moves);
  model_.MapAnimationTargets();
  // Both look-ups go by name, so they run after the tree, the mesh with its bone and the channel
  // are in place. Without this one the bone would have no node to follow.
  model_.MapBones(model_.root);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  ASSERT_TRUE(model_.DrawAnimated(2.5));  // t = 0.5: a quarter turn about z halfway done, 45 degrees
  graphics_->EndFrame();
  const std::vector<sVertex> v = BufferVertices(model_.renderer);
  ASSERT_EQ(v.size(), 3u);
  const float c = std::cos(float(M_PI) / 4), s = std::sin(float(M_PI) / 4);
  // Blended in the holder's space, then placed by the holder's world matrix: the bone's world position.
  EXPECT_NEAR(v[0].x, c + 1, 1e-4);
  EXPECT_NEAR(v[0].y, s, 1e-4);
  // The joint stays at z = 0 although the mesh's holder is at 4: the blend in the holder's space
  // gives -4, and the holder's matrix adds the 4 back.
  EXPECT_NEAR(v[0].z, 0, 1e-4);
  EXPECT_NEAR(v[0].nx, c, 1e-4);
  EXPECT_NEAR(v[0].ny, s, 1e-4);
  EXPECT_NEAR(v[1].x, -s + 1, 1e-4);  // weight 0.5 alone comes out whole
  EXPECT_NEAR(v[1].y, c, 1e-4);
  EXPECT_NEAR(v[2].z, 5, 1e-4);  // unweighted: only the holder's matrix
  EXPECT_NEAR(v[2].nz, 1, 1e-4);
}

TEST_F(ModelDrawTest, MaterialsTexturesAndEmptyMeshes) {
  model_.root = TestNode("root");
  model_.materialCount = 1;
  model_.materials = new sMaterial[1];
  InitMaterial(&model_.materials[0]);
  model_.materials[0].diffuse[0] = 1;
  model_.materials[0].power = NAN;
  sMesh* outside = TestMesh(1);
  // With one material the valid index is 0, so 1 is the first index outside the array.
  outside->materialIndex = 1;
  sMesh* empty = TestMesh(0);
  sMesh* lit = TestMesh(2);
  AddMesh(model_.root, outside);
  AddMesh(model_.root, empty);
  AddMesh(model_.root, lit);
  D3D9TestEnableCallLog(true);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  // Cleared after BeginFrame so that the log holds only the calls made from the draw onwards.
  D3D9TestClearCallLog();
  ASSERT_TRUE(model_.Draw());
  graphics_->EndFrame();
  const std::vector<std::string>& log = D3D9TestCallLog();
  std::vector<std::string> draws;
  for (const std::string& call : log)
    if (call.rfind("DrawPrimitiveUP", 0) == 0 || call.rfind("SetMaterial", 0) == 0) draws.push_back(call);
  // Three entries for three meshes, because the empty mesh adds neither a material change nor a
  // draw call.
  ASSERT_EQ(draws.size(), 3u);
  // The arguments are the triangle list type (4), the triangle count and the stride: eight floats
  // of 4 bytes make 32.
  EXPECT_EQ(draws[0], "DrawPrimitiveUP(4,1,32)");  // index outside the materials: no material change
  EXPECT_EQ(draws[1].rfind("SetMaterial", 0), 0u);
  EXPECT_EQ(draws[2], "DrawPrimitiveUP(4,2,32)");
  EXPECT_EQ(graphics_->renderSettingsCache.material.Power, 0.0f);  // not a number: no specular power

  sRenderSettings settings;
  InitRenderSettings(settings);
  sMaterial shiny;
  InitMaterial(&shiny);
  // The power is clamped to 0..128: 300 comes down to 128, -2 goes up to 0, and 40 passes
  // unchanged.
  for (const auto& [power, expected] : {std::pair{300.0f, 128.0f}, {-2.0f, 0.0f}, {40.0f, 40.0f}}) {
    shiny.power = power;
    cModel::ToD3DMaterial(shiny, &settings);
    EXPECT_EQ(settings.material.Power, expected);
  }
  EXPECT_FALSE(cTestModel().Draw());  // not loaded
}

TEST_F(ModelDrawTest, ADrawnTriangleShowsLitPixels) {
  model_.root = TestNode("root");
  model_.materialCount = 1;
  model_.materials = new sMaterial[1];
  InitMaterial(&model_.materials[0]);
  for (int i = 0; i < 3; ++i) model_.materials[0].diffuse[i] = model_.materials[0].ambient[i] = 1;
  sMesh* mesh = TestMesh(1);
  // Clockwise as seen from the camera on -z, facing it.
  mesh->vertices[0] = {-1, -1, 0, 0, 0, -1, 0, 0};
  mesh->vertices[1] = {0, 1, 0, 0, 0, -1, 0, 0};
  mesh->vertices[2] = {1, -1, 0, 0, 0, -1, 0, 0};
  AddMesh(model_.root, mesh);
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  LookAtOriginUnderWhiteLight(4);
  ASSERT_TRUE(model_.Draw());
  // Both pixels are read before EndFrame, while the drawn frame is still the current one.
  const uint32_t centre = Pixel(kWidth / 2, kHeight / 2);
  const uint32_t corner = Pixel(2, 2);
  graphics_->EndFrame();
  EXPECT_GT((centre >> 16) & 0xFF, 0x80u) << std::hex << centre;
  // The corner lies outside the triangle and must keep the clear colour; otherwise a bright centre
  // could come from a frame filled all over.
  EXPECT_TRUE(ColourNear(corner, 0xFF000000, 2)) << std::hex << corner;
}
