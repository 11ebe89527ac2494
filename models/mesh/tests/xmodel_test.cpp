// The .x model: the frame tree and its root, names of unnamed objects, shared meshes, frames by reference,
// default and file materials with their textures, skinning with bones found by frame name, the world transform
// of skinned meshes, failures, and a lit draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "models/mesh/xmodel.h"

namespace {

constexpr float kEps = 1e-4f;

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

const char* kTriangle = "3; -1;-1;0;, 0;1;0;, 1;-1;0;; 1; 3; 0, 1, 2;;";

}  // namespace

class XModelTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    g_graphics = graphics_;
    g_textureManager = manager_;
    g_xMesh = &model_;
  }
  void TearDown() override {
    model_.Clear();
    g_xMesh = nullptr;
    GraphicsTest::TearDown();
  }
  bool LoadText(const std::string& text) {
    const std::string path = Write("model.x", Text(text));
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return LoadXModel(path.c_str(), folder.c_str());
  }
  cModelX model_;
};

TEST_F(XModelTest, FramesNamesAndSharedMeshes) {
  ASSERT_TRUE(LoadText(std::string("xof 0302txt 0032\n"
                                   "Frame Top {\n"
                                   "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }\n"
                                   "  Frame { Mesh Tri { ") +
                       kTriangle +
                       " } }\n"
                       "  Frame Second { {Tri} }\n"
                       "}\n"
                       "Frame Other { }\n"));
  const sXFrame* root = model_.hierarchy.root;
  ASSERT_NE(root, nullptr);
  // Top-level frames head a chain newest first; the first of them is the root.
  EXPECT_EQ(root->name, "Other");
  ASSERT_NE(root->nextSibling, nullptr);
  const sXFrame* top = root->nextSibling;
  EXPECT_EQ(top->name, "Top");
  EXPECT_EQ(top->local.m[3][0], 5.0f);
  ASSERT_NE(top->firstChild, nullptr);
  EXPECT_EQ(top->firstChild->name, "Second");
  ASSERT_NE(top->firstChild->nextSibling, nullptr);
  EXPECT_EQ(top->firstChild->nextSibling->name.rfind("$NoName", 0), 0u);
  // One container, linked from both frames.
  ASSERT_NE(model_.hierarchy.containers, nullptr);
  EXPECT_EQ(model_.hierarchy.containers->next, nullptr);
  EXPECT_EQ(top->firstChild->meshLinks->container, model_.hierarchy.containers);
  EXPECT_EQ(top->firstChild->nextSibling->meshLinks->container, model_.hierarchy.containers);
  EXPECT_EQ(model_.hierarchy.vertexTotal, 3u);
  EXPECT_EQ(model_.hierarchy.faceTotal, 1u);
  const sXMeshContainer* c = model_.hierarchy.containers;
  EXPECT_TRUE(c->mesh->GetFVF() & D3DFVF_NORMAL);  // computed
  ASSERT_EQ(c->materialCount, 1u);                  // none in the file: grey
  EXPECT_FLOAT_EQ(c->materials[0].material.Diffuse.r, 0.8f);
  EXPECT_FLOAT_EQ(c->materials[0].material.Ambient.g, 0.3f);
  float x = 0, y = 0, z = 0, radius = 0;
  ASSERT_TRUE(GetXCenterRadius(&x, &y, &z, &radius));
  EXPECT_NEAR(x, 5, kEps);  // where both frames draw it: moved by Top
  EXPECT_NEAR(radius, std::sqrt(2.0f), kEps);
}

TEST_F(XModelTest, TopLevelMeshesMaterialsTexturesAndAnimationSets) {
  SaveImage("red.png", 2, 2, std::vector<uint32_t>(4, 0xFFFF0000), D3DXIFF_PNG);
  ASSERT_TRUE(LoadText(std::string("xof 0302txt 0032\n"
                                   "Mesh Quad { ") +
                       kTriangle +
                       "\n  MeshMaterialList { 1; 1; 0;;\n"
                       "    Material { 1;0;0;1;; 300; 0.5;0.5;0.5;; 0;0;0;;\n"
                       "      TextureFilename { \"C:\\\\other\\\\machine\\\\red.png\"; } } } }\n"
                       "Frame F { }\n"
                       "AnimationSet Walk { Animation { {F} } }\n"));
  const sXFrame* root = model_.hierarchy.root;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "%ROOT%");
  ASSERT_NE(root->firstChild, nullptr);
  EXPECT_EQ(root->firstChild->name, "F");
  const sXMeshContainer* c = model_.hierarchy.containers;
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->materialCount, 1u);
  EXPECT_FLOAT_EQ(c->materials[0].material.Power, 128.0f);
  EXPECT_FLOAT_EQ(c->materials[0].material.Ambient.r, 1.0f);  // the diffuse colour
  EXPECT_FLOAT_EQ(c->materials[0].material.Specular.g, 0.5f);
  EXPECT_NE(c->textureHandles[0], 0);  // found by its bare name beside the model
  ASSERT_EQ(model_.animationSets.size(), 1u);
  EXPECT_EQ(model_.animationSets[0].name, "Walk");

  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  LookAtOriginUnderWhiteLight(4);
  EXPECT_TRUE(DrawXModel());
  const uint32_t centre = Pixel(kWidth / 2, kHeight / 2);
  const uint32_t corner = Pixel(2, 2);
  graphics_->EndFrame();
  EXPECT_GT((centre >> 16) & 0xFF, 0x80u) << std::hex << centre;
  EXPECT_LT((centre >> 8) & 0xFF, 0x40u) << std::hex << centre;
  EXPECT_TRUE(ColourNear(corner, 0xFF000000, 2)) << std::hex << corner;
}

TEST_F(XModelTest, SkinnedMeshesFollowTheirBoneFramesAndDrawWithoutTheWorldTwice) {
  ASSERT_TRUE(LoadText(std::string("xof 0302txt 0032\n"
                                   "Frame Body {\n"
                                   "  Mesh Skin { ") +
                       kTriangle +
                       "\n    SkinWeights { \"A\"; 2; 1, 2; 1.0, 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
                       "    SkinWeights { \"Missing\"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n"
                       "  Frame A { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; } }\n"
                       "}\n"));
  const sXMeshContainer* c = model_.hierarchy.containers;
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->skinInfo, nullptr);
  ASSERT_EQ(c->boneCount, 2u);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  const D3DMATRIX world = Translation(10, 0, 0);
  graphics_->device->SetTransform(D3DTS_WORLD, &world);
  ASSERT_TRUE(DrawXModel());
  D3DMATRIX after;
  graphics_->device->GetTransform(D3DTS_WORLD, &after);
  graphics_->EndFrame();
  EXPECT_EQ(after._41, 0.0f);  // the bones carry the placement; the device adds nothing
  EXPECT_EQ(after._11, 1.0f);
  void* data = nullptr;
  ASSERT_EQ(c->skinnedMesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  const float* v = static_cast<const float*>(data);  // position and normal
  // Vertex 0 hangs on a bone that names no frame: identity. Vertices 1 and 2 follow A: the world, then 5 in z.
  EXPECT_NEAR(v[0], -1, kEps);
  EXPECT_NEAR(v[2], 0, kEps);
  EXPECT_NEAR(v[6], 10, kEps);
  EXPECT_NEAR(v[7], 1, kEps);
  EXPECT_NEAR(v[8], 5, kEps);
  EXPECT_NEAR(v[12], 11, kEps);
  EXPECT_NEAR(v[14], 5, kEps);
  c->skinnedMesh->UnlockVertexBuffer();
}

TEST_F(XModelTest, MissingDamagedAndEmptyFiles) {
  EXPECT_FALSE(LoadXModel(nullptr, ""));
  EXPECT_FALSE(LoadXModel(PathOf("none.x").append("x").c_str(), ""));
  EXPECT_FALSE(LoadText("xof 0302txt 0032\nFrame { Mesh { 3; 0;0;0;, "));
  EXPECT_FALSE(model_.loaded);
  EXPECT_FALSE(DrawXModel());
  // A Mesh D3DX cannot load is left out; a file without meshes loads with empty bounds.
  ASSERT_TRUE(LoadText("xof 0302txt 0032\nFrame F { Mesh Bad { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3; 0, 1, 7;; } }\n"));
  EXPECT_EQ(model_.hierarchy.containers, nullptr);
  float radius = 0;
  ASSERT_TRUE(GetXCenterRadius(nullptr, nullptr, nullptr, &radius));
  EXPECT_EQ(radius, 1.0f);
}

TEST_F(XModelTest, FramesByReferenceAreInstancedButReferencesThatMultiplyStopEarly) {
  // F0 holds the triangle; each later frame names the one before twice: F20 alone would hold 2^20 frames.
  std::string text = std::string("xof 0302txt 0032\nFrame F0 { Mesh Tri { ") + kTriangle + " } }\n";
  for (int i = 1; i <= 20; ++i) {
    const std::string before = "{F" + std::to_string(i - 1) + "}";
    text += "Frame F" + std::to_string(i) + " { " + before + " " + before + " }\n";
  }
  ASSERT_TRUE(LoadText(text));
  size_t frames = 0;
  std::vector<const sXFrame*> open = {model_.hierarchy.root};
  while (!open.empty()) {
    const sXFrame* f = open.back();
    open.pop_back();
    for (; f; f = f->nextSibling) {
      ++frames;
      if (f->firstChild) open.push_back(f->firstChild);
    }
  }
  EXPECT_GT(frames, 1000u);     // followed into the frames they name
  EXPECT_LT(frames, 1u << 17);  // but not without end
  EXPECT_EQ(model_.hierarchy.vertexTotal, 3u);  // one mesh, however often it is drawn
  ASSERT_TRUE(graphics_->BeginFrame(0));
  EXPECT_TRUE(DrawXModel());
  graphics_->EndFrame();
}
