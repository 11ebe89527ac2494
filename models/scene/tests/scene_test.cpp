// Scene records: tree building and search, destruction back to the initial state, deep copies.
#include <gtest/gtest.h>

#include <cstring>

#include "models/scene/model_helpers.h"
#include "models/scene/scene.h"

using namespace SCENE;

namespace {

// Builds records by hand and checks how the helpers link, find, reset and copy them, with no model
// file involved. The fields are compared again after the source or the record itself has been
// destroyed, which brings out shared pointers and stale counts. DestroyNode, DestroyAnimation and
// DestroyMesh empty a record in place, so the record can still be read afterwards.
sNode* MakeNode(const char* name) {
  sNode* node = new sNode;
  EXPECT_TRUE(CreateNode(node, name, nullptr));
  return node;
}

}  // namespace

TEST(SceneRecords, FindNodeIsDepthFirstExactAndFirstWins) {
  sNode* root = MakeNode("<STLAsciiRoot>");
  sNode* a = MakeNode("twin");
  sNode* deep = MakeNode("deep");
  sNode* b = MakeNode("twin");
  sNode* c = MakeNode("deep");
  ASSERT_TRUE(AddChild(root, a));
  ASSERT_TRUE(AddChild(a, deep));
  ASSERT_TRUE(AddChild(root, b));
  ASSERT_TRUE(AddChild(root, c));
  EXPECT_EQ(FindNode(root, "<STLAsciiRoot>"), root);
  // The search compares case, so the lower-case spelling finds nothing.
  EXPECT_EQ(FindNode(root, "<stlasciiroot>"), nullptr);
  EXPECT_EQ(FindNode(root, "twin"), a);
  EXPECT_EQ(FindNode(root, "deep"), deep);  // inside the earlier child, before the later sibling
  EXPECT_EQ(FindNode(root, nullptr), nullptr);
  EXPECT_EQ(deep->parent, a);
  EXPECT_EQ(root->childCount, 3);
  EXPECT_EQ(root->children[2], c);

  const int before = root->childCount;
  // A refused child must leave the count alone, or later walks would reach a slot with no node in
  // it.
  EXPECT_FALSE(AddChild(root, nullptr));
  EXPECT_EQ(root->childCount, before);

  // Empties root but does not free it, so the fields can be read and root still needs its own
  // delete. The children are not deleted here.
  DestroyNode(root);
  EXPECT_EQ(root->name, nullptr);
  EXPECT_EQ(root->childCount, 0);
  EXPECT_EQ(root->children, nullptr);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_TRUE(IsIdentityMatrix(&root->world));
  EXPECT_TRUE(IsIdentityMatrix(&root->local));
  delete root;
}

TEST(SceneRecords, InitialValues) {
  sMesh mesh;
  // Filled with a non-zero pattern first, so a field that InitMesh leaves unset can't pass by
  // happening to be zero.
  std::memset(&mesh, 0x5A, sizeof mesh);
  InitMesh(&mesh);
  EXPECT_EQ(mesh.materialIndex, 0);
  EXPECT_EQ(mesh.auxIndex, -1);
  EXPECT_EQ(mesh.texture, 0);
  EXPECT_EQ(mesh.vertices, nullptr);
  EXPECT_EQ(mesh.bones, nullptr);

  sMaterial material;
  InitMaterial(&material);
  EXPECT_STREQ(material.name, "");
  EXPECT_EQ(material.diffuse[0], 0.0f);
  EXPECT_EQ(material.emissive[3], 1.0f);
  EXPECT_EQ(material.power, 1.0f);
  EXPECT_EQ(material.shading, 2);
  EXPECT_EQ(material.twoSided, 0);

  sAnimation animation{};
  ASSERT_TRUE(SetName(&animation, "walk"));
  sAnimChannel* channels[1] = {new sAnimChannel{}};
  ASSERT_TRUE(SetName(channels[0], "hip"));
  const sVectorKey keys[2] = {{0, 1, 2, 3}, {1, 4, 5, 6}};
  ASSERT_TRUE(SetPositionKeys(2, channels[0], keys));
  // One key is announced but no array given: the call is refused and the count stays 0.
  EXPECT_FALSE(SetScaleKeys(1, channels[0], nullptr));
  EXPECT_EQ(channels[0]->scaleKeyCount, 0);
  ASSERT_TRUE(SetChannels(&animation, channels, 1));
  // A key is written as time, x, y, z, so y of {1, 4, 5, 6} is 5.
  EXPECT_EQ(animation.channels[0]->positionKeys[1].y, 5.0f);
  DestroyAnimation(&animation);
  EXPECT_EQ(animation.duration, -1.0);
  EXPECT_EQ(animation.name, nullptr);
  EXPECT_EQ(animation.channelCount, 0);
}

TEST(SceneRecords, CopyMeshIsIndependent) {
  sMesh* source = new sMesh;
  InitMesh(source);
  source->triangleCount = 2;
  source->vertexCount = 6;
  source->vertices = new sVertex[6]{};
  source->vertices[5].x = 7;
  source->texture = 2001;
  source->boneCount = 1;
  source->bones = new sBone*[1];
  source->bones[0] = new sBone;
  InitBone(source->bones[0]);
  SetName(source->bones[0], "arm");
  source->bones[0]->weightCount = 6;
  source->bones[0]->weights = new sWeight[6];
  for (int i = 0; i < 6; ++i) source->bones[0]->weights[i] = {i, 0.5f};
  source->bones[0]->offsetMatrix.m[3][1] = 9;

  sMesh copy;
  InitMesh(&copy);
  ASSERT_TRUE(CopyMesh(&copy, source));
  // Copying a mesh onto itself must keep its contents; freeing the target's arrays first would
  // destroy the source too.
  ASSERT_TRUE(CopyMesh(&copy, &copy));
  // The source goes before the copy is read, so arrays or bones shared between the two would be
  // dangling below.
  DeleteMesh(source);
  EXPECT_EQ(copy.triangleCount, 2);
  EXPECT_EQ(copy.texture, 2001);
  ASSERT_EQ(copy.vertexCount, 6);
  EXPECT_EQ(copy.vertices[5].x, 7.0f);
  ASSERT_EQ(copy.boneCount, 1);
  EXPECT_STREQ(copy.bones[0]->name, "arm");
  ASSERT_EQ(copy.bones[0]->weightCount, 6);
  EXPECT_EQ(copy.bones[0]->weights[5].vertexIndex, 5);
  EXPECT_EQ(copy.bones[0]->offsetMatrix.m[3][1], 9.0f);
  DestroyMesh(&copy);
  EXPECT_EQ(copy.boneCount, 0);
  EXPECT_EQ(copy.auxIndex, -1);

  sPolygon p;
  p.indexCount = 3;
  p.indices = new int32_t[3]{4, 5, 6};
  sPolygon q;
  q = p;
  const sPolygon& same = q;
  // Self-assignment through a reference: q must still hold its indices afterwards.
  q = same;
  // Changed only after the copy, so q still reading 4 shows that it has its own array.
  p.indices[0] = 0;
  EXPECT_EQ(q.indexCount, 3);
  EXPECT_EQ(q.indices[0], 4);
}
