// The load fixture's read-outs of a loaded model.
#include "models/scene/tests/scene_load_fixture.h"

#include <cfloat>

// Flattens what a load left in model_ into plain vectors, and checks for the state a refused load
// leaves. Only the root's own meshes are read, not those of child nodes; a null model or root
// gives an empty vector.
std::vector<SCENE::sVertex> SceneLoadTest::Vertices() const {
  std::vector<SCENE::sVertex> out;
  const SCENE::sNode* root = model_ ? model_->root : nullptr;
  if (!root) return out;
  for (int i = 0; i < root->meshCount; ++i)
    out.insert(out.end(), root->meshes[i]->vertices, root->meshes[i]->vertices + root->meshes[i]->vertexCount);
  return out;
}

std::vector<int> SceneLoadTest::MeshTriangleCounts() const {
  std::vector<int> out;
  const SCENE::sNode* root = model_ ? model_->root : nullptr;
  for (int i = 0; root && i < root->meshCount; ++i) out.push_back(root->meshes[i]->triangleCount);
  return out;
}

void SceneLoadTest::ExpectEmpty() const {
  // Fatal, so the method returns here before a null model_ is dereferenced.
  ASSERT_TRUE(model_);
  EXPECT_FALSE(model_->loaded);
  EXPECT_EQ(model_->root, nullptr);
  EXPECT_EQ(model_->path, nullptr);
  EXPECT_EQ(model_->file, nullptr);
  EXPECT_EQ(model_->materials, nullptr);
  EXPECT_EQ(model_->triangleTotal, 0u);
  EXPECT_EQ(model_->vertexTotal, 0u);
  EXPECT_EQ(model_->boundsMin.x, FLT_MAX);
}
