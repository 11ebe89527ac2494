// The mesh-model test helpers.
#include "models/mesh/tests/mesh_load_fixture.h"

#include <cfloat>

// Gives the mesh tests their shared helpers. AddTestMesh appends a zeroed mesh with one index
// group by moving the mesh array into a larger one, so pointers it returned earlier go stale.
// ExpectEmpty checks the state a failed load must leave.
sModelMesh* AddTestMesh(cZelmora* model, uint32_t vertexCount, uint32_t triangleCount, int material) {
  sModelMesh* grown = new sModelMesh[model->meshCount + 1]();
  for (uint32_t i = 0; i < model->meshCount; ++i) grown[i] = model->meshes[i];
  delete[] model->meshes;
  model->meshes = grown;
  sModelMesh* mesh = &model->meshes[model->meshCount++];
  mesh->vertexCount = vertexCount;
  mesh->vertices = new SCENE::sVertex[vertexCount]();
  mesh->groupCount = 1;
  mesh->groups = new sModelIndexGroup[1]();
  mesh->groups[0].material = material;
  mesh->groups[0].triangleCount = triangleCount;
  EXPECT_TRUE(AllocateIndices(&mesh->groups[0], triangleCount, false));
  // Needs a vertexCount above 0; with 4 vertices, two triangles get 0, 1, 2, 3, 0, 1.
  for (uint32_t i = 0; i < 3 * triangleCount; ++i) IndexGroupIndices16(mesh->groups[0])[i] = uint16_t(i % vertexCount);
  return mesh;
}

void MeshLoadTest::ExpectEmpty() const {
  ASSERT_TRUE(model_);
  EXPECT_FALSE(model_->loaded);
  EXPECT_EQ(model_->meshes, nullptr);
  EXPECT_EQ(model_->meshCount, 0u);
  EXPECT_EQ(model_->materials, nullptr);
  EXPECT_EQ(model_->materialCount, 0u);
  EXPECT_EQ(model_->path, nullptr);
  EXPECT_EQ(model_->graphics, nullptr);
  EXPECT_EQ(model_->vertexTotal, 0u);
  EXPECT_EQ(model_->faceTotal, 0u);
  // Empty bounds are inverted, so the first point replaces both ends.
  EXPECT_EQ(model_->boundsMin.x, FLT_MAX);
  EXPECT_EQ(model_->boundsMax.x, -FLT_MAX);
}
