// The MD2 loader: frames as meshes with their axis change, normals and texture coordinates, headers checked
// against the file, animation ranges by name and by number, playback timing, and two frames drawn halfway.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "models/mesh/mesh_formats.h"
#include "models/mesh/model_md2.h"
#include "models/mesh/tests/mesh_load_fixture.h"
#include "tools/mesh_model_writers.h"

using tools::Md2Frame;
using tools::Md2Model;

namespace {

// Builds a small model with one frame per name. Each frame is shifted by its own index along x, so
// a test can tell frames apart by position. With fewer than three vertices the single triangle
// names vertices that do not exist.
Md2Model Md2Of(const std::vector<std::string>& names, int vertices = 3) {
  Md2Model m;
  m.texCoords = {{0, 0}, {64, 32}, {128, 128}};
  m.triangles = {{0, 1, 2, 0, 1, 2}};
  for (size_t f = 0; f < names.size(); ++f) {
    Md2Frame frame;
    frame.name = names[f];
    frame.scale = {0.5f, 1, 2};
    frame.translate = {float(f), 0, -1};
    for (int v = 0; v < vertices; ++v) frame.vertices.push_back({uint8_t(v), uint8_t(2 * v), uint8_t(3 * v), 0});
    m.frames.push_back(frame);
  }
  return m;
}

}  // namespace

TEST_F(MeshLoadTest, Md2FramesBecomeMeshes) {
  Md2Model m = Md2Of({"stand1", "stand2"});
  // Index 161 is the last normal in the table and 200 lies outside it, so one frame covers both a
  // valid lookup and the fallback to a zero normal.
  m.frames[1].vertices[2][3] = 161;
  m.frames[1].vertices[1][3] = 200;  // past the table
  ASSERT_TRUE(Load<cModelMD2>("two.md2", tools::BuildMd2(m)));
  // Every frame becomes a full mesh of its own, so the totals count all frames: 2 x 3 vertices and
  // 2 x 1 triangles.
  ASSERT_EQ(model_->meshCount, 2u);
  EXPECT_EQ(model_->vertexTotal, 6u);
  EXPECT_EQ(model_->faceTotal, 2u);
  EXPECT_TRUE(model_->IsAnimated());
  const sModelMesh& f1 = model_->meshes[1];
  EXPECT_STREQ(f1.name, "stand2");
  const SCENE::sVertex& v = f1.vertices[2];
  EXPECT_EQ(v.x, 2 * 0.5f + 1);  // byte x scale + translate, y and z exchanged
  EXPECT_EQ(v.y, 6 * 2.0f - 1);
  EXPECT_EQ(v.z, 4.0f);
  EXPECT_NEAR(v.nx, -0.688191f, 1e-6);  // the last table entry, y and z exchanged
  EXPECT_NEAR(v.ny, -0.425325f, 1e-6);
  EXPECT_NEAR(v.nz, -0.587785f, 1e-6);
  EXPECT_EQ(f1.vertices[1].nx, 0.0f);
  EXPECT_EQ(f1.vertices[1].nz, 0.0f);
  // Vertex 0 keeps normal index 0. The table's z component arrives in ny, the same exchange that
  // the positions go through.
  EXPECT_NEAR(model_->meshes[0].vertices[0].nx, -0.525731f, 1e-6);
  EXPECT_NEAR(model_->meshes[0].vertices[0].ny, 0.850651f, 1e-6);
  EXPECT_EQ(f1.vertices[1].u, 0.25f);  // (64, 32) on a 256 x 128 skin
  EXPECT_EQ(f1.vertices[1].v, 0.25f);
  ASSERT_EQ(f1.groupCount, 1u);
  EXPECT_EQ(f1.groups[0].material, 0);
  EXPECT_EQ(IndexGroupIndices16(f1.groups[0])[2], 2);  // not reversed
  ASSERT_EQ(model_->materialCount, 1u);
  EXPECT_EQ(model_->materials[0].diffuse[3], 1.0f);
  EXPECT_EQ(model_->materials[0].ambient[0], 0.05f);
  EXPECT_EQ(model_->materials[0].texture, 0);
  // The bounds span all frames, not just the first: x runs 0 to 1 in frame 0 and 1 to 2 in frame
  // 1.
  EXPECT_EQ(model_->boundsMin.x, 0.0f);
  EXPECT_EQ(model_->boundsMax.x, 2.0f);
  EXPECT_EQ(Model<cModelMD2>()->frames, nullptr);  // raw data freed
}

TEST_F(MeshLoadTest, Md2HeadersThatDoNotFitTheFileAreRefused) {
  // Changes the description before it is written, for faults the writer can produce itself.
  auto with = [](auto change) {
    Md2Model m = Md2Of({"a", "b"});
    change(m);
    return tools::BuildMd2(m);
  };
  // Overwrites one 32-bit header field, counted from 0, in a finished file, so the header
  // contradicts data that is otherwise intact. The bytes are taken by value, which leaves the good
  // file unchanged for the next case.
  auto patched = [](std::vector<uint8_t> bytes, size_t field, int32_t value) {
    std::memcpy(bytes.data() + 4 * field, &value, 4);
    return bytes;
  };
  const std::vector<uint8_t> good = tools::BuildMd2(Md2Of({"a", "b"}));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"version 7", with([](Md2Model& m) { m.version = 7; })},
      {"no frame", patched(good, 10, 0)},
      {"frame size below its vertices", with([](Md2Model& m) { m.frameSizeAdjust = -4; })},
      {"frames past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"triangles past the end", patched(good, 8, 1000)},
      {"negative texture-coordinate count", patched(good, 7, -1)},
      {"negative vertex count", patched(good, 6, -3)},
      {"frame offset past the end", patched(good, 14, int32_t(good.size()))},
      {"another ident", patched(good, 0, 0x32504449 + 1)},
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
  };
  // All cases go through the same fixture, so each refusal must also leave the model empty and
  // ready for the next load.
  for (const Case& c : cases) {
    EXPECT_FALSE(Load<cModelMD2>("bad.md2", c.bytes)) << c.what;
    ExpectEmpty();
  }
  // A larger frame size is fine; a triangle naming a missing vertex, or a missing texture coordinate, is dropped.
  Md2Model wide = Md2Of({"a"});
  wide.frameSizeAdjust = 8;
  // The first added triangle names vertex 9. The second has valid vertices, but its middle corner,
  // vertex 1, names texture coordinate 9.
  wide.triangles.push_back({0, 1, 9, 0, 1, 0});
  wide.triangles.push_back({2, 1, 0, 0, 9, 0});
  ASSERT_TRUE(Load<cModelMD2>("wide.md2", tools::BuildMd2(wide)));
  // Two of three triangles remain: only the one with the missing vertex goes. The one with the
  // missing texture coordinate is kept, and that corner does not disturb the 0.25 vertex 1 got
  // from the first triangle.
  EXPECT_EQ(model_->meshes[0].groups[0].triangleCount, 2u);
  EXPECT_EQ(model_->meshes[0].vertices[1].u, 0.25f);
  // With a skin width of zero there is nothing to divide by, and u comes out as 0.
  wide.skinWidth = 0;
  ASSERT_TRUE(Load<cModelMD2>("wide.md2", tools::BuildMd2(wide)));
  EXPECT_EQ(model_->meshes[0].vertices[1].u, 0.0f);
}

TEST_F(MeshLoadTest, Md2AnimationRangesAndTiming) {
  ASSERT_TRUE(Load<cModelMD2>("run.md2", tools::BuildMd2(Md2Of({"stand40", "run1", "run2", "run3", "run4", "run5",
                                                                 "run6", "pain1"}))));
  cModelMD2* md2 = Model<cModelMD2>();
  EXPECT_FALSE(md2->SetAnimation(nullptr, 1, 1, true));
  // Frames 1 to 6 carry the prefix, so 3 seconds over 6 frames gives 0.5 s each. The negative
  // speed is replaced by 1 here, whereas SetAnimationRange below keeps it.
  ASSERT_TRUE(md2->SetAnimation("run", 3.0f, -2.0f, true));
  EXPECT_EQ(md2->firstFrame, 1);
  EXPECT_EQ(md2->lastFrame, 6);
  EXPECT_EQ(md2->speed, 1.0f);
  EXPECT_TRUE(md2->timed);
  EXPECT_TRUE(md2->animated);
  EXPECT_FLOAT_EQ(md2->timePerFrame, 0.5f);
  ASSERT_TRUE(md2->SetAnimation("pain", 1.0f, 1.0f, false));  // a run reaching the end
  EXPECT_EQ(md2->firstFrame, 7);
  EXPECT_EQ(md2->lastFrame, 7);
  // An unknown name still returns true. The expected first frame of 7 is left over from the "pain"
  // call, so the order of these calls matters. The stored name is cut to 17 characters.
  ASSERT_TRUE(md2->SetAnimation("a-name-longer-than-seventeen", 1.0f, 1.0f, false));
  EXPECT_STREQ(md2->animationName, "a-name-longer-tha");
  EXPECT_EQ(md2->firstFrame, 7);  // no match: the first frame stays, the last becomes the final frame
  EXPECT_EQ(md2->lastFrame, 7);
  ASSERT_TRUE(md2->SetAnimationRange(2, 5, 4.0f, -1.0f, true));
  EXPECT_EQ(md2->speed, -1.0f);
  EXPECT_EQ(md2->Update(1.0f), true);

  // A model that never loaded a file accepts a range, but Update still reports failure.
  cModelMD2 single;
  single.SetAnimationRange(3, 3, 2.0f, 1.0f, true);  // one frame never becomes timed
  EXPECT_FALSE(single.timed);
  EXPECT_TRUE(single.animated);
  EXPECT_FALSE(single.Update(1.0f));  // not loaded
}

TEST_F(MeshLoadTest, Md2PlaybackOfTheViewersPlayCommand) {
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("f" + std::to_string(i));
  // One vertex per frame is enough, since only the timing is examined.
  ASSERT_TRUE(Load<cModelMD2>("fifty.md2", tools::BuildMd2(Md2Of(names, 1))));
  cModelMD2* md2 = Model<cModelMD2>();
  const uint32_t meshes = md2->meshCount;
  // 2 x 50 / 25 makes 4 seconds for the whole range, hence 4 / 50 = 0.08 s per frame.
  ASSERT_TRUE(md2->SetAnimationRange(0, int(meshes) - 1, 2.0f * float(meshes) / 25, 1.0f, true));
  EXPECT_FLOAT_EQ(md2->timePerFrame, 0.08f);
  struct Case {
    float time;
    int current, next;
    float u;
  } cases[] = {{1.0f, 12, 13, 0.5f}, {3.98f, 49, 0, 0.75f}, {4.5f, 6, 7, 0.25f}, {0.0f, 0, 1, 0.0f}};
  // Time divided by 0.08 gives the frame and the blend: 1.0 is 12.5, so frame 12 and u 0.5. 3.98
  // is 49.75, whose next frame wraps to 0. 4.5 loops to 0.5, which is 6.25.
  for (const Case& c : cases) {
    int current, next;
    float u;
    md2->PlaybackFrames(c.time, &current, &next, &u);
    EXPECT_EQ(current, c.current) << c.time;
    EXPECT_EQ(next, c.next) << c.time;
    EXPECT_NEAR(u, c.u, 1e-3) << c.time;
  }
  md2->loop = false;
  int current, next;
  float u;
  md2->PlaybackFrames(9.0f, &current, &next, &u);  // past the end without loop: held at the total time
  // The total time of 4 s divided by 0.08 is 50, one past the last index, so the result must be
  // limited to 49.
  EXPECT_EQ(current, 49);
  // A range beyond the frames stays on frames that exist.
  md2->SetAnimationRange(40, 90, 1.0f, 1.0f, true);
  // The range counts 51 frames, so 0.99 s falls on its 50th step, frame 90, far outside the 50
  // meshes.
  md2->PlaybackFrames(0.99f, &current, &next, &u);
  EXPECT_EQ(current, 49);
  EXPECT_LE(next, 49);
}

TEST(Md2Normals, TheTableIsTheGeodesicSphereOfFrequencyFour) {
  // The twelve corners of the icosahedron, each face cut into 16 and lifted onto the unit sphere.
  const float p = (1 + std::sqrt(5.0f)) / 2;
  std::vector<sVector3> corners;
  for (float s1 : {1.0f, -1.0f})
    for (float s2 : {1.0f, -1.0f})
      for (const sVector3& c : {sVector3{s1, 0, s2 * p}, sVector3{0, s1 * p, s2}, sVector3{s1 * p, s2, 0}})
        corners.push_back(NormalizeVec3(c));
  std::vector<sVector3> sphere;
  auto distance = [](const sVector3& a, const sVector3& b) {
    return ComputeVec3Length({a.x - b.x, a.y - b.y, a.z - b.z});
  };
  // Starts above any distance possible on a unit sphere, which is at most 2. The shortest distance
  // between two corners is the icosahedron's edge length.
  float shortest = 10;
  for (size_t a = 0; a < 12; ++a)
    for (size_t b = a + 1; b < 12; ++b) shortest = std::fmin(shortest, distance(corners[a], corners[b]));
  for (size_t a = 0; a < 12; ++a)
    for (size_t b = a + 1; b < 12; ++b)
      for (size_t c = b + 1; c < 12; ++c) {
        const sVector3 &A = corners[a], &B = corners[b], &C = corners[c];
        // Three corners that are all one edge length apart form a face; any other triple is
        // skipped.
        if (std::fabs(distance(A, B) - shortest) > 1e-4f || std::fabs(distance(B, C) - shortest) > 1e-4f ||
            std::fabs(distance(A, C) - shortest) > 1e-4f)
          continue;
        // i, j and k are weights that add up to 4, giving 15 grid points per face. Points on
        // shared edges and corners are stored more than once, which is harmless because only the
        // nearest one is sought.
        for (int i = 0; i <= 4; ++i)
          for (int j = 0; i + j <= 4; ++j) {
            const int k = 4 - i - j;
            sphere.push_back(NormalizeVec3({(i * A.x + j * B.x + k * C.x) / 4, (i * A.y + j * B.y + k * C.y) / 4,
                                            (i * A.z + j * B.z + k * C.z) / 4}));
          }
      }
  for (int i = 0; i < kMd2NormalCount; ++i) {
    const sVector3 n{kMd2Normals[i][0], kMd2Normals[i][1], kMd2Normals[i][2]};
    float nearest = 10;
    for (const sVector3& s : sphere) nearest = std::fmin(nearest, distance(n, s));
    // The table is written to six decimals, so rounding alone puts an entry up to about 1e-6 from
    // its exact point.
    EXPECT_LT(nearest, 2e-6f) << i;
    // Entries must also lie well apart, otherwise a duplicated normal would pass the distance
    // check above.
    for (int j = 0; j < i; ++j)
      EXPECT_GT(distance(n, {kMd2Normals[j][0], kMd2Normals[j][1], kMd2Normals[j][2]}), 0.2f) << i << " " << j;
  }
  // The sphere check ignores order, but files refer to normals by index, so the first and last
  // entries are pinned as well.
  EXPECT_EQ(kMd2Normals[0][0], -0.525731f);
  EXPECT_EQ(kMd2Normals[161][1], -0.587785f);
}

TEST(MeshFormats, Md2FilesGetTheMd2Loader) {
  // The upper-case extension and the leading directory must not affect the choice of loader.
  std::unique_ptr<cZelmora> model(CreateMeshModelForFile("/a/tris.MD2"));
  EXPECT_NE(dynamic_cast<cModelMD2*>(model.get()), nullptr);
  EXPECT_EQ(FindMeshModelFormat("tris.md2")->animationKind, 4);
}

TEST_F(GraphicsTest, Md2TwoFramesDrawnHalfway) {
  // A triangle facing the camera, left of the view in frame 0 and right of it in frame 1.
  Md2Model m;
  m.triangles = {{0, 1, 2, 0, 0, 0}};
  m.texCoords = {{0, 0}};
  // The triangle is 2 wide and centred on the shift: x runs -4 to -2 in frame 0 and 2 to 4 in
  // frame 1.
  for (float shift : {-3.0f, 3.0f}) {
    Md2Frame f;
    f.name = "move";
    f.translate = {shift - 1, 0, -1};
    f.scale = {1, 1, 1};
    // File (x, y, z) is the model's (x, z, y): the triangle stands in the model's z = 0 plane.
    f.vertices = {{0, 1, 0, 0}, {1, 1, 2, 0}, {2, 1, 0, 0}};
    m.frames.push_back(f);
  }
  cModelMD2 model;
  g_frameModel = &model;
  ASSERT_TRUE(LoadZelmoraModel(Write("move.md2", tools::BuildMd2(m)).c_str()));
  // Normals straight at the camera, whatever the table entry.
  for (uint32_t f = 0; f < 2; ++f)
    for (uint32_t v = 0; v < 3; ++v) {
      // Both frames get the same normal, so the blended one is the same too and brightness does
      // not depend on the time.
      model.meshes[f].vertices[v].nx = model.meshes[f].vertices[v].ny = 0;
      model.meshes[f].vertices[v].nz = -1;
    }
  // Two frames in 2 seconds is 1 s per frame, so a time below 1 is itself the blend between frame
  // 0 and frame 1.
  ASSERT_TRUE(model.SetAnimationRange(0, 1, 2.0f, 1.0f, true));
  auto litAt = [&](float time) {
    EXPECT_TRUE(graphics_->BeginFrame(0xFF000000));
    LookAtOriginUnderWhiteLight(6);
    // Update both poses and draws the model; the pixels are read straight after it, with no
    // separate render call.
    EXPECT_TRUE(model.Update(time));
    std::vector<bool> lit;
    // Samples left, centre and right on the middle row, and calls a pixel lit when its green
    // channel clearly exceeds the black background.
    for (int x : {kWidth / 2 - 45, kWidth / 2, kWidth / 2 + 45})
      lit.push_back(((Pixel(x, kHeight / 2) >> 8) & 0xFF) > 0x40);
    graphics_->EndFrame();
    return lit;
  };
  EXPECT_EQ(litAt(0.0f), (std::vector<bool>{true, false, false}));
  // Halfway between -3 and 3 is 0, so only the centre is lit. Showing either frame unblended would
  // light a side instead.
  EXPECT_EQ(litAt(0.5f), (std::vector<bool>{false, true, false}));
  // Just short of 1 s, because from 1 s on the looping range blends frame 1 back towards frame 0.
  EXPECT_EQ(litAt(0.999f), (std::vector<bool>{false, false, true}));
  // The model is a local, so the global pointer to it has to be reset before the test returns.
  model.Clear();
  g_frameModel = nullptr;
}
