// The model base: the load protocol, clearing, channel and bone look-ups, bounds, texture fallbacks and the
// extension table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <pthread.h>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "models/scene/model.h"
#include "models/scene/model_helpers.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/test_model.h"

using namespace SCENE;

// LoadSceneModel and GetSceneModelCenterRadius work on the global model and context, so each test
// points these at its own members and takes them back afterwards. Otherwise the globals would
// outlive what they point to.
class ModelBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sceneModel = &model_;
    g_renderContext = &context_;
  }
  void TearDown() override {
    g_sceneModel = nullptr;
    g_renderContext = nullptr;
  }
  // The context exists but has neither device nor texture manager, which is enough as these tests
  // neither draw nor load textures.
  sRenderContext context_{nullptr, nullptr};
  cTestModel model_;
};

TEST_F(ModelBaseTest, NoRenderContextLeavesTheModelAlone) {
  g_renderContext = nullptr;
  // A marker value: the context is checked before the old model is cleared, so a refused call must
  // leave it at 5.
  model_.vertexTotal = 5;
  EXPECT_FALSE(LoadSceneModel("a.stl"));
  EXPECT_EQ(model_.vertexTotal, 5u);
  EXPECT_EQ(model_.loads, 0);
}

TEST_F(ModelBaseTest, AFailedLoadLeavesAnEmptyModel) {
  // The hook stands in for a file format's loader. It fails after building part of a model, so the
  // checks below show that the leftovers are removed as well.
  model_.load = [](cTestModel* m) {
    m->root = new sNode;
    CreateNode(m->root, "root", nullptr);
    m->AddToBounds({1, 2, 3});
    m->vertexTotal = 3;
    return false;
  };
  EXPECT_FALSE(LoadSceneModel("dir/a.stl"));
  EXPECT_EQ(model_.loads, 1);
  EXPECT_EQ(model_.root, nullptr);
  EXPECT_EQ(model_.path, nullptr);
  EXPECT_EQ(model_.vertexTotal, 0u);
  // Empty bounds are inside out, with the minimum at the largest float and the maximum at its
  // negative, so that the first point added sets both.
  EXPECT_EQ(model_.boundsMin.x, FLT_MAX);
  EXPECT_EQ(model_.boundsMax.z, -FLT_MAX);
  EXPECT_FALSE(model_.loaded);
  EXPECT_FALSE(GetSceneModelCenterRadius(nullptr, nullptr));
  EXPECT_EQ(model_.renderContext, &context_);  // stays bound
}

TEST_F(ModelBaseTest, CentreAndRadius) {
  model_.load = [](cTestModel* m) {
    m->AddToBounds({-1, 2, 3});
    m->AddToBounds({1, -2, -3});
    return true;
  };
  ASSERT_TRUE(LoadSceneModel("box"));
  EXPECT_STREQ(model_.path, "box");
  sVector3 centre{9, 9, 9};
  float radius = 0;
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.y, 0.0f);
  EXPECT_EQ(centre.z, 0.0f);
  // The box runs from (-1, -2, -3) to (1, 2, 3), so the radius is half its diagonal: sqrt(1 + 4 +
  // 9).
  EXPECT_NEAR(radius, std::sqrt(14.0f), 1e-5);
  // Either result may be left out by passing null.
  EXPECT_TRUE(GetSceneModelCenterRadius(nullptr, &radius));

  // Nothing widened the bounds: a unit sphere at the origin rather than an infinite one.
  model_.load = [](cTestModel*) { return true; };
  ASSERT_TRUE(LoadSceneModel("empty"));
  centre = {9, 9, 9};
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.z, 0.0f);
  EXPECT_EQ(radius, 1.0f);
}

TEST_F(ModelBaseTest, ChannelsAndBonesFindTheirNodes) {
  model_.load = [](cTestModel* m) {
    // root -> twin(a), twin(b) -> arm; one mesh on root with a bone "arm".
    m->root = TestNode("root");
    Node* a = TestNode("twin");
    Node* b = TestNode("twin");
    Node* arm = TestNode("arm");
    AddChild(m->root, a);
    AddChild(m->root, b);
    AddChild(b, arm);
    sMesh* mesh = TestMesh(1);
    // The weights are listed out of order, for vertices 2, 0 and 1, to show that the load sorts
    // them by vertex index.
    AddTestBone(mesh, "arm", {{2, 1.0f}, {0, 0.5f}, {1, 0.5f}});
    // No node has this name, so the bone must get no entry in the map; the same goes for the
    // channel "ghost" below.
    AddTestBone(mesh, "nobody", {});
    AddMesh(m->root, mesh);
    sAnimation* animation = TestAnimation(m, 2.0);
    AddTestChannel(animation, "twin", nullptr);
    AddTestChannel(animation, "twin", b);  // built for the second node of that name
    AddTestChannel(animation, "ghost", nullptr);
    return true;
  };
  ASSERT_TRUE(LoadSceneModel("anim.b3d"));
  EXPECT_TRUE(model_.HasAnimation());
  EXPECT_EQ(model_.currentAnimation, 0);
  sAnimation* animation = model_.animations[0];
  // Two channels share the text "twin" and still have an entry each, so the map tells them apart
  // by their own names rather than by the text. The size is checked first because operator[] would
  // add a missing key.
  ASSERT_EQ(model_.channelMap.size(), 2u);
  // A channel without a node of its own gets the first match in the tree; the second one keeps the
  // node it was built for.
  EXPECT_EQ(model_.channelMap[animation->channels[0]->name], model_.root->children[0]);
  EXPECT_EQ(model_.channelMap[animation->channels[1]->name], model_.root->children[1]);
  EXPECT_EQ(model_.channelMap.count(animation->channels[2]->name), 0u);
  sBone* bone = model_.root->meshes[0]->bones[0];
  ASSERT_EQ(model_.boneMap.size(), 1u);
  EXPECT_EQ(model_.boneMap[bone->name], model_.root->children[1]->children[0]);
  EXPECT_EQ(bone->weights[0].vertexIndex, 0);
  EXPECT_EQ(bone->weights[2].vertexIndex, 2);

  // This frees the tree and the animation, so the animation and bone pointers taken above must not
  // be used from here on.
  model_.ClearModel();
  EXPECT_FALSE(model_.HasAnimation());
  EXPECT_TRUE(model_.channelMap.empty());
  EXPECT_TRUE(model_.boneMap.empty());
  EXPECT_EQ(model_.currentAnimation, -1);
}

// The order is built by playing such a sort's swaps ahead of time. At each step the place in the
// middle gets the largest index left and is then swapped to the end, as the partition would do.
// For four elements this gives 1, 3, 0, 2: the middle one is 3, and once 3 has changed places with
// the last, 1, 2, 0 has 2 in the middle.
TEST(ModelWeights, SortingAnAdversarialOrderStaysShallow) {
  // An order that makes a quicksort with the middle element as pivot take the largest element every time,
  // so its first part loses one element per level: sorted on a thread of 128 KiB of stack, such a sort
  // overflows it long before the end.
  constexpr int kCount = 100000;
  std::vector<int> slot(kCount);  // the original place of the element now at each place
  for (int i = 0; i < kCount; ++i) slot[size_t(i)] = i;
  std::vector<sWeight> weights(kCount);
  int next = kCount - 1;
  for (int last = kCount - 1; last >= 0; --last) {
    const int middle = last / 2;
    // slot maps the present place back to the original one, so the value is written where it has
    // to stand before any swap.
    weights[size_t(slot[size_t(middle)])] = {next--, float(last)};
    std::swap(slot[size_t(middle)], slot[size_t(last)]);
  }
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
  pthread_t thread;
  auto sort = [](void* data) -> void* {
    auto* list = static_cast<std::vector<sWeight>*>(data);
    // The last argument is the index of the last element, not the count.
    SortWeights(list->data(), 0, int(list->size()) - 1);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, sort, &weights), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  // The vertex indices are a permutation of 0 to kCount - 1, so in a sorted list each one equals
  // its place.
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(weights[size_t(i)].vertexIndex, i);
}

TEST_F(GraphicsTest, FindTextureTriesTheModelsFolderThenTheFoldersAbove) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(PathOf("x")).parent_path();
  fs::create_directories(base / "models" / "car" / "tex");
  fs::create_directories(base / "models" / "tex");
  const std::string png = SaveImage("wheel.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  auto place = [&](const fs::path& where) {
    fs::copy_file(png, where, fs::copy_options::overwrite_existing);
    return where.string();
  };
  cTestModel model;
  sRenderContext context{graphics_, manager_};
  model.renderContext = &context;
  SCENE::SetName(&model.path, (base / "models" / "car" / "car.b3d").c_str());
  struct Case {
    fs::path file;
  } cases[] = {{base / "models" / "tex" / "wheel.png"},
               {base / "models" / "car" / "wheel.png"},
               {base / "models" / "car" / "tex" / "wheel.png"}};
  // The files are placed from the last candidate to the first and stay where they are, so each
  // round also shows that the nearer file wins over the ones already there.
  for (const Case& c : cases) {  // each placed file comes earlier in the list of candidates
    const std::string expected = place(c.file);
    int handle = 0;
    cModel::FindTexture(&model, &handle, "tex/wheel.png");
    ASSERT_NE(handle, 0) << expected;
    EXPECT_STREQ(manager_->GetTexture(handle)->fileName, expected.c_str());
    // Gives the texture back before the next round, which looks it up under another path.
    manager_->Release(handle);
  }
  int handle = 0;
  cModel::FindTexture(&model, &handle, "tex/none.png");
  EXPECT_EQ(handle, 0);

  // No folder in the model's path: only the plain name.
  SCENE::SetName(&model.path, "car.b3d");
  // The file does exist in the folders used above, but with no folder in the model's path those
  // are not searched, and the handle stays 0.
  cModel::FindTexture(&model, &handle, "wheel.png");
  EXPECT_EQ(handle, 0);
  // context is declared after model and so is destroyed first; the model must not keep a pointer
  // to it.
  model.renderContext = nullptr;
}

TEST(SceneFormats, UnknownExtensionsHaveNoLoader) {
  // In "dir.stl/file" the dot belongs to the folder, so the name has no extension. Empty and null
  // paths get the same answer as an unknown one.
  const char* paths[] = {"a.xyz", "noextension", "dir.stl/file", "", nullptr};
  for (const char* path : paths) {
    EXPECT_EQ(FindSceneModelFormat(path), nullptr) << (path ? path : "null");
    EXPECT_EQ(CreateSceneModelForFile(path), nullptr);
  }
}

TEST_F(GraphicsTest, LoadJoinsTheDeviceListsAndClearReleasesTextures) {
  const std::string png = SaveImage("skin.png", 2, 2, std::vector<uint32_t>(4, 0xFFFF0000), D3DXIFF_PNG);
  sRenderContext context{graphics_, manager_};
  cTestModel model;
  int handle = 0;
  // The texture handle is copied out because the mesh that holds it is gone once the model is
  // cleared.
  model.load = [&](cTestModel* m) {
    m->root = TestNode("root");
    sMesh* mesh = TestMesh(1);
    cModel::FindTexture(m, &mesh->texture, png.c_str());
    handle = mesh->texture;
    AddMesh(m->root, mesh);
    return true;
  };
  g_sceneModel = &model;
  g_renderContext = &context;
  ASSERT_TRUE(LoadSceneModel("model.stl"));
  ASSERT_NE(handle, 0);
  EXPECT_EQ(model.renderer.graphics, graphics_);
  bool lost = false, reset = false;
  // The renderer has to be in both lists: one serves the loss of the device and the other its
  // reset.
  for (sDeviceReceiverNode* n = graphics_->lostList; n; n = n->next) lost |= n->receiver == &model.renderer;
  for (sDeviceReceiverNode* n = graphics_->resetList; n; n = n->next) reset |= n->receiver == &model.renderer;
  EXPECT_TRUE(lost);
  EXPECT_TRUE(reset);
  cTexture* texture = manager_->GetTexture(handle);
  ASSERT_NE(texture, nullptr);
  // The count is compared before and after, so the test does not depend on how many references
  // there are in total.
  const int held = texture->referenceCount;
  model.ClearModel();
  EXPECT_EQ(texture->referenceCount, held - 1);
  EXPECT_EQ(model.renderContext, &context);
  // Model and context are locals, so the globals must let go of them before the test returns.
  g_sceneModel = nullptr;
  g_renderContext = nullptr;
}
