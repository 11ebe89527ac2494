// MD3 meshes and player models: the Y-up conversion of vertices, normals and tags (a tag turned about the
// file's vertical axis turns its child about the viewer's), checked blocks and indices, frame blending, skins,
// the tokenizer, "animation.cfg" and the two animations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene_vertex.h"
#include "engine/tests/graphics_fixture.h"
#include "models/mesh/md3.h"
#include "tools/md3_writer.h"

using tools::Md3Layout;
using tools::Md3SurfaceLayout;
using tools::Md3TagLayout;

namespace {

// Builds small MD3 files in memory, writes them to disk, loads them and compares the results with
// numbers worked out by hand; the first test feeds the tokenizer directly. The Md3Test cases load
// single meshes into mesh_ and child_, and the Md3PlayerTest cases load a three-part player and
// its config through globals. TwoFrames is the layout the cases start from and change. Models are
// cleared and cut off from the graphics object before the base TearDown runs.
constexpr float kEps = 1e-4f;

// One triangle over two frames: frame 1 moves every vertex up the file's z by 2 units.
Md3Layout TwoFrames() {
  Md3Layout layout;
  layout.frames = 2;
  Md3SurfaceLayout s;
  s.name = "body";
  s.frames = 2;
  // Positions are whole numbers at 64 to the unit, all of frame 0 and then all of frame 1: vertex
  // 0's z goes from 32 to 160, which is 0.5 to 2.5 units.
  s.vertices = {{64, -128, 32, 0, 0}, {128, 0, 0, 0, 0}, {0, 64, 0, 0, 0},
                {64, -128, 160, 0, 0}, {128, 0, 128, 0, 0}, {0, 64, 128, 0, 0}};
  s.triangles = {{0, 1, 2}};
  s.texCoords = {{0, 0}, {1, 0}, {0, 1}};
  layout.surfaces = {s};
  return layout;
}

}  // namespace

TEST(Md3Tokens, SkinAndConfigText) {
  // Slashes split the path and are tokens themselves, but a dot does not split, so head.TGA stays
  // whole. The quoted text keeps its space, and a quote left open runs to the end of the text.
  const char* text = "  head,models/players/x/head.TGA // comment\n\"quoted name\" {a} \"open";
  std::vector<std::string> tokens;
  char token[64];
  // The last token still comes back with a non-null pointer, and null means that no token was
  // left; otherwise "open" would be missing from the list.
  for (const char* p = NextMD3Token(text, token, sizeof token); p; p = NextMD3Token(p, token, sizeof token)) {
    tokens.push_back(token);
  }
  const std::vector<std::string> expected = {"head", ",", "models", "/",     "players", "/", "x", "/", "head.TGA",
                                             "quoted name", "{", "a", "}", "open"};
  EXPECT_EQ(tokens, expected);
  char word[] = "Tag_Torso";
  EXPECT_STREQ(LowerCaseInPlace(word), "tag_torso");
}

class Md3Test : public GraphicsTest {
 protected:
  // The two models are members and outlive TearDown, so they are cleared and their graphics
  // pointers nulled while the graphics object still exists.
  void TearDown() override {
    mesh_.Clear();
    mesh_.graphics = nullptr;
    child_.Clear();
    child_.graphics = nullptr;
    GraphicsTest::TearDown();
  }
  bool Load(cModelMD3* mesh, const std::vector<uint8_t>& bytes, const std::string& name = "mesh.md3") {
    return mesh->Load(graphics_, mesh, Write(name, bytes).c_str(), manager_);
  }
  // Copies out what the vertex buffer holds now. No buffer or a failed lock gives an empty vector,
  // so a caller checks the size before indexing.
  std::vector<SCENE::sVertex> BufferVertices(cModelMD3* mesh) {
    std::vector<SCENE::sVertex> out;
    void* data = nullptr;
    if (!mesh->vertexBuffer || FAILED(mesh->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY))) return out;
    out.resize(mesh->vertexBufferLength / sizeof(SCENE::sVertex));
    std::memcpy(out.data(), data, out.size() * sizeof(SCENE::sVertex));
    mesh->vertexBuffer->Unlock();
    return out;
  }
  cModelMD3 mesh_;
  cModelMD3 child_;
};

TEST_F(Md3Test, VerticesNormalsAndBoundsComeOutYUp) {
  ASSERT_TRUE(Load(&mesh_, tools::BuildMd3(TwoFrames())));
  const sMD3Surface& s = mesh_.surfaces[0];
  // Vertex 0 is (64, -128, 32) in the file: divided by 64, with y and z exchanged, it is (1, 0.5,
  // -2).
  EXPECT_EQ(s.vertices[0].x, 1.0f);
  EXPECT_EQ(s.vertices[0].y, 0.5f);
  EXPECT_EQ(s.vertices[0].z, -2.0f);
  // Two zero angles stand for the file's +z, which has to become +y just as the positions do.
  const float* up = MD3Normal(0, 0);
  EXPECT_NEAR(up[0], 0, kEps);
  EXPECT_NEAR(up[1], 1, kEps);
  EXPECT_NEAR(up[2], 0, kEps);
  // Three vertices in each of two frames, while the one triangle is shared by both frames.
  EXPECT_EQ(mesh_.vertexTotal, 6u);
  EXPECT_EQ(mesh_.triangleTotal, 1u);
  sVector3 hi, lo;
  ASSERT_TRUE(mesh_.GetBounds(&hi, &lo));
  EXPECT_EQ(hi.y, 2.5f);  // frame 1 counts too
  EXPECT_EQ(lo.z, -2.0f);
  EXPECT_EQ(hi.z, 1.0f);
  // GetMD3CenterRadius works on the global model. The pointer is reset below because TearDown does
  // not do it and mesh_ goes away with the fixture.
  g_md3Model = &mesh_;
  sVector3 centre;
  float radius = 0;
  EXPECT_TRUE(GetMD3CenterRadius(&centre, &radius));
  g_md3Model = nullptr;
}

TEST_F(Md3Test, DamagedFilesFail) {
  const std::vector<uint8_t> good = tools::BuildMd3(TwoFrames());
  // Overwrites one 32-bit field in a copy of the good file and leaves the rest intact, so a
  // refusal can be put down to that field.
  auto changed = [&](size_t at, int32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
  };
  // With no tags, the surface follows the 108-byte header and two 56-byte frame records, at 220.
  // Within it, 80 is the vertex count, 88 the triangle offset, and 108 + 68 the first index, after
  // the surface header and one shader record.
  const size_t surface = 108 + 2 * 56;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"ident", changed(0, 0x33504448)},
      {"version", changed(4, 16)},
      {"frame count past the file", changed(76, 0x7FFFFFFF)},
      {"negative tag count", changed(80, -1)},
      {"tags past the file", changed(80, 0x7FFFFFFF)},
      {"tags past the file with no frames", [&] {
         // With no frames, frames times tags is 0 whatever the tag count, so a size check on that
         // product alone would let this count through.
         std::vector<uint8_t> bytes = changed(80, 0x7FFFFFFF);
         const int32_t none = 0;
         std::memcpy(&bytes[76], &none, 4);
         return bytes;
       }()},
      {"surface count past the file", changed(84, 1000000)},
      {"vertex count past the file", changed(surface + 80, 0x10000000)},
      {"triangle offset past the file", changed(surface + 88, 1 << 30)},
      {"triangle index past the vertices", changed(surface + 108 + 68 + 8, 3)},
      {"negative triangle index", changed(surface + 108 + 68, -1)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(&mesh_, c.bytes)) << c.what;
    EXPECT_FALSE(mesh_.loaded) << c.what;
  }
  // Each shorter beginning of the file, from empty to one byte short, has to fail, so a cut inside
  // any block is caught.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(Load(&mesh_, std::vector<uint8_t>(good.begin(), good.begin() + long(size)))) << size;
  }
  // The same object takes the whole file after all those refusals: a failed load must leave
  // nothing behind that blocks the next one.
  ASSERT_TRUE(Load(&mesh_, good));
}

TEST_F(Md3Test, FramesBlendAndMissingFramesFallBack) {
  ASSERT_TRUE(Load(&mesh_, tools::BuildMd3(TwoFrames())));
  // The expected height is a + t * (b - a): from frame 1 to frame 0 at 0.25 it is 2.5 - 0.25 * 2 =
  // 2. Frame 7 does not exist, so the blend stays at frame 0's 0.5.
  struct Case {
    float t;
    int a, b;
    float y;  // of vertex 0, the file's z
  } cases[] = {{0.5f, 0, 1, 1.5f}, {0.25f, 1, 0, 2.0f}, {0.5f, 0, 0, 0.5f}, {0.5f, 0, 7, 0.5f}};
  for (const Case& c : cases) {
    ASSERT_TRUE(graphics_->BeginFrame(0));
    ASSERT_TRUE(mesh_.DrawFrames(c.t, c.a, c.b));
    graphics_->EndFrame();
    const std::vector<SCENE::sVertex> v = BufferVertices(&mesh_);
    ASSERT_GE(v.size(), 3u);
    EXPECT_NEAR(v[0].y, c.y, kEps) << c.t << " " << c.a << " " << c.b;
    EXPECT_NEAR(v[0].ny, 1, kEps);
  }
  EXPECT_TRUE(mesh_.DrawFrame(5));  // a frame no surface has: nothing drawn, no failure
}

TEST_F(Md3Test, ATagTurnedAboutTheFilesVerticalTurnsItsChildAboutTheViewersVertical) {
  // A quarter turn about the file's z (its vertical): the tag's x axis points along the file's y.
  Md3Layout layout = TwoFrames();
  // The frame count stands in the layout and again in the surface, and the vertex list is cut to
  // match, 3 vertices for one frame.
  layout.frames = 1;
  layout.surfaces[0].frames = 1;
  layout.surfaces[0].vertices.resize(3);
  layout.tagsPerFrame = 2;
  layout.tags = {{"tag_weapon", {0, 0, 0}, {}}, {"tag_torso", {0, 0, 3}, {0, 1, 0, -1, 0, 0, 0, 0, 1}}};
  ASSERT_TRUE(Load(&mesh_, tools::BuildMd3(layout)));
  ASSERT_TRUE(Load(&child_, tools::BuildMd3(layout), "child.md3"));
  EXPECT_EQ(mesh_.AttachToTag("tag_torso_extra", &child_), 1);  // the tag's name is a beginning of it
  EXPECT_EQ(mesh_.AttachToTag("tag_head", &child_), -1);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  D3DMATRIX identity;
  const sMatrix id = IdentityMatrix();
  std::memcpy(&identity, &id, sizeof identity);
  // Starting from an identity world matrix, what is read back after DrawTagged is the tag's
  // placement alone. The test relies on DrawTagged leaving that matrix set.
  graphics_->device->SetTransform(D3DTS_WORLD, &identity);
  ASSERT_TRUE(mesh_.DrawTagged());
  D3DMATRIX raw;
  graphics_->device->GetTransform(D3DTS_WORLD, &raw);
  graphics_->EndFrame();
  sMatrix placed;
  std::memcpy(&placed, &raw, sizeof placed);
  // The child's x axis, (1, 0, 0) in both frames, lands on the file's y, which is the viewer's z; the turn
  // is about the viewer's y, and the tag's origin (0, 0, 3) is the viewer's (0, 3, 0).
  const sVector3 x = TransformCoord({1, 0, 0}, placed);
  EXPECT_NEAR(x.x, 0, kEps);
  EXPECT_NEAR(x.y, 3, kEps);
  EXPECT_NEAR(x.z, 1, kEps);
  // The turn leaves the vertical axis alone, so this point is just raised by the tag's origin: 1 +
  // 3 = 4.
  const sVector3 up = TransformCoord({0, 1, 0}, placed);
  EXPECT_NEAR(up.y, 4, kEps);
  // A name that fills its whole field is cut to 63 characters, so it can be read as text.
  layout.tags[0].name = std::string(64, 'x');
  ASSERT_TRUE(Load(&child_, tools::BuildMd3(layout), "child.md3"));
  EXPECT_EQ(std::strlen(child_.tags[0].name), 63u);
  EXPECT_EQ(child_.AttachToTag(child_.tags[0].name, &mesh_), 0);
}

TEST_F(Md3Test, SkinFilesNameSurfaceTextures) {
  Md3Layout layout = TwoFrames();
  layout.surfaces.push_back(layout.surfaces[0]);
  // The same surface twice, under names that differ in case alone, shows which side of the
  // comparison is lowered.
  layout.surfaces[1].name = "Head";
  layout.surfaces[0].name = "head";
  ASSERT_TRUE(Load(&mesh_, tools::BuildMd3(layout)));
  // The image has the bare file name while the skin gives a longer path, so the texture has to be
  // found by the last part of that path.
  SaveImage("head.png", 1, 1, {0xFFFF0000}, D3DXIFF_PNG);
  const std::string skin = Write("mesh_default.skin", [] {
    // The tag line and the "body" line with its open quote match no surface here, and the load
    // must still succeed around them.
    const std::string text =
        "tag_weapon,models/x/head.png\n"
        "HEAD,models/players/x/head.png\n"
        "body,\"unclosed.png\n";
    return std::vector<uint8_t>(text.begin(), text.end());
  }());
  const std::string folder = skin.substr(0, skin.rfind('/'));
  ASSERT_TRUE(mesh_.LoadSkin(folder.c_str(), &mesh_, skin.c_str()));
  EXPECT_NE(mesh_.surfaces[0].texture, 0);  // "HEAD" lowered matches "head", not "Head"
  EXPECT_EQ(mesh_.surfaces[1].texture, 0);
  EXPECT_FALSE(mesh_.LoadSkin(folder.c_str(), &mesh_, (folder + "/none.skin").c_str()));
}

class Md3PlayerTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    player_ = new cModelMD3Character;
    // The character functions take a path or a time but no model, so the player, graphics and
    // texture manager reach them through these globals.
    g_md3Player = player_;
    g_graphics = graphics_;
    g_textureManager = manager_;
  }
  void TearDown() override {
    for (cModelMD3* m : {&player_->lower, &player_->upper, &player_->head}) {
      m->Clear();
      m->graphics = nullptr;
    }
    delete player_;
    g_md3Player = nullptr;
    GraphicsTest::TearDown();
  }
  // Three meshes of 40 frames, legs carrying tag_torso and the torso tag_head.
  void WriteParts() {
    Md3Layout layout = TwoFrames();
    layout.frames = 40;
    layout.surfaces[0].frames = 40;
    layout.surfaces[0].vertices.resize(120, {0, 0, 0, 0, 0});
    // In frame f vertex 0 stands f * 64 up in the file, which is f units once loaded.
    for (int f = 0; f < 40; ++f) layout.surfaces[0].vertices[size_t(f) * 3] = {0, 0, f * 64, 0, 0};
    Md3Layout legs = layout, torso = layout;
    legs.tagsPerFrame = torso.tagsPerFrame = 1;
    legs.tags.assign(40, Md3TagLayout{"tag_torso", {0, 0, 1}, {}});
    torso.tags.assign(40, Md3TagLayout{"tag_head", {0, 0, 2}, {}});
    // One path is enough to keep: the player is loaded by its lower part, and the other two are
    // found from it.
    lower_ = Write("lower.md3", tools::BuildMd3(legs));
    Write("upper.md3", tools::BuildMd3(torso));
    Write("head.md3", tools::BuildMd3(layout));
  }
  void WriteConfig(const std::string& text) { Write("animation.cfg", std::vector<uint8_t>(text.begin(), text.end())); }
  cModelMD3Character* player_ = nullptr;
  std::string lower_;
};

TEST_F(Md3PlayerTest, PartsJoinAndAnimationsPlay) {
  WriteParts();
  EXPECT_TRUE(IsMd3PlayerModel(lower_.c_str()));
  EXPECT_FALSE(LoadMD3Character(lower_.c_str()));  // no animation.cfg
  // The header words must be passed over with their values: if the 1 2 3 after headoffset were
  // read as an entry, entry 0 would not start at frame 0.
  std::string config = "// comment\nsex m\nheadoffset 1 2 3\nfootsteps normal\n";
  for (int i = 0; i < 25; ++i) {
    // The columns are first frame, frame count, looping frames and frames per second. Entries 6
    // and 13 start 5 frames apart, which sets the shift of the legs entries.
    const int first = i == 6 ? 10 : i == 13 ? 15 : i == 22 ? 20 : i;
    const int count = i == 22 ? 4 : i == 6 ? 30 : 1;
    config += std::to_string(first) + "\t" + std::to_string(count) + " 0 20 // entry\n";
  }
  WriteConfig(config);
  ASSERT_TRUE(LoadMD3Character(lower_.c_str()));
  // Entry 13 moved from 15 to entry 6's 10: every legs entry moves down by 5.
  EXPECT_EQ(player_->animations[13].firstFrame, 10);
  // 20 - 5 = 15, and the span is the count less one, 4 - 1 = 3, so the legs play frames 15 to 18.
  EXPECT_EQ(player_->animations[22].firstFrame, 15);
  EXPECT_EQ(player_->animations[22].frameSpan, 3);
  EXPECT_EQ(player_->animations[6].frameSpan, 29);
  EXPECT_EQ(player_->animations[0].firstFrame, 0);
  EXPECT_EQ(player_->currentFrame[cModelMD3Character::kLegs], 15);
  EXPECT_EQ(player_->lastFrame[cModelMD3Character::kLegs], 18);
  EXPECT_EQ(player_->currentFrame[cModelMD3Character::kTorso], 10);
  EXPECT_EQ(player_->vertexTotal, 3u * 120u);
  EXPECT_EQ(player_->lower.tagLinks[0], &player_->upper);
  EXPECT_EQ(player_->upper.tagLinks[0], &player_->head);

  ASSERT_TRUE(graphics_->BeginFrame(0));
  // At 20 frames a second: 0.2 s after the last step steps exactly one frame.
  EXPECT_TRUE(UpdateMD3Character(0.2f));
  // 0.2 s would hold four frames of 0.05 s, but one call moves one frame and the rest of the time
  // is not made up.
  EXPECT_EQ(player_->currentFrame[cModelMD3Character::kLegs], 16);
  EXPECT_EQ(player_->previousFrame[cModelMD3Character::kLegs], 15);
  // 0.025 s later: halfway between the previous and current frame.
  EXPECT_TRUE(UpdateMD3Character(0.225f));
  EXPECT_NEAR(player_->lower.fraction, 0.5f, 1e-3);
  EXPECT_EQ(player_->currentFrame[cModelMD3Character::kLegs], 16);
  // The calls are 0.06 s apart, longer than one frame, and there are more of them than the entry
  // has frames, so the legs must pass its end and start over.
  for (float t = 0.3f; t < 1.0f; t += 0.06f) UpdateMD3Character(t);
  EXPECT_GE(player_->currentFrame[cModelMD3Character::kLegs], 15);
  EXPECT_LE(player_->currentFrame[cModelMD3Character::kLegs], 18);  // loops within the entry
  graphics_->EndFrame();
  sVector3 centre;
  float radius = 0;
  EXPECT_TRUE(GetMD3CharacterCenterRadius(&centre, &radius));
}

TEST_F(Md3PlayerTest, FramesBeyondTheMeshesAreClamped) {
  WriteParts();
  std::string config;
  // Entries 6 and 13 start on the same frame here, so the legs shift is 0 and the clamp alone
  // brings 1000 down to 39, the last of 40 frames.
  for (int i = 0; i < 30; ++i) config += "1000 50 0 10\n";  // frames the 40-frame meshes do not have
  // Nine numbers on a line instead of four, after more entries than the other test writes, must
  // not make the load fail.
  config += "5 5 5 5 6 6 6 6 7\n";
  WriteConfig(config);
  ASSERT_TRUE(LoadMD3Character(lower_.c_str()));
  EXPECT_EQ(player_->currentFrame[cModelMD3Character::kLegs], 39);
  EXPECT_EQ(player_->lastFrame[cModelMD3Character::kTorso], 39);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  // At 10 frames a second a frame lasts 0.1 s, so calls 0.05 s apart also fall between steps,
  // where two frames are blended.
  for (float t = 0; t < 2.0f; t += 0.05f) EXPECT_TRUE(UpdateMD3Character(t));
  graphics_->EndFrame();
}
