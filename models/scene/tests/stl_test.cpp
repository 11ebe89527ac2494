// The STL loader: text facets and fans, binary facets, colours, splitting, binary files that begin like
// text ones, and files that promise more than they hold.
#include <gtest/gtest.h>

#include <cmath>

#include "models/scene/model/stl.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/scene_load_fixture.h"
#include "tools/scene_model_writers.h"

using MODEL::cModelSTL;
using tools::StlFacet;

namespace {

// Writes STL bytes, loads them through the fixture and checks the vertices, material, bounds and
// mesh split that result. Facet i is generated at x = i with z running 1, 2, 3, so a loaded
// vertex's x tells its facet and its z the corner. Loading negates z and stores the corners last
// first, so a facet comes out as z -3, -2, -1. Each Load replaces model_, so results have to be
// read before the next one.
std::vector<StlFacet> Facets(int count) {
  std::vector<StlFacet> facets(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) facets[static_cast<size_t>(i)] = {{0, 0, 1}, {{float(i), 0, 1}, {float(i), 1, 2}, {float(i), 2, 3}}};
  return facets;
}

}  // namespace

TEST_F(SceneLoadTest, StlTextFacetIsMirroredAndReversed) {
  ASSERT_TRUE(Load<cModelSTL>("one.stl", tools::BuildTextStl({{{0, 0, 2}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}})));
  EXPECT_STREQ(model_->root->name, "<STLAsciiRoot>");
  const std::vector<SCENE::sVertex> v = Vertices();
  ASSERT_EQ(v.size(), 3u);
  // The corners (0, 0, 1), (1, 0, 1), (0, 1, 1) come back last first with z negated. Mirroring one
  // axis turns the winding round, and reversing the order makes it agree with the mirrored normal
  // again.
  const float expected[3][3] = {{0, 1, -1}, {1, 0, -1}, {0, 0, -1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].z, expected[i][2]);
    EXPECT_EQ(v[i].nz, -1.0f);  // normalised, then mirrored
    EXPECT_EQ(v[i].u, 0.0f);
  }
  // The bounds are taken from mirrored positions: z = 1 at all three corners gives -1 for both
  // minimum and maximum.
  EXPECT_EQ(model_->boundsMin.z, -1.0f);
  EXPECT_EQ(model_->boundsMax.z, -1.0f);
  EXPECT_EQ(model_->triangleTotal, 1u);
  EXPECT_EQ(model_->vertexTotal, 3u);
  ASSERT_EQ(model_->materialCount, 1);
  EXPECT_EQ(model_->materials[0].diffuse[1], 1.0f);
  EXPECT_EQ(model_->materials[0].ambient[2], 1.0f);
  EXPECT_EQ(model_->materials[0].specular[0], 0.0f);
  EXPECT_EQ(model_->materials[0].power, 1.0f);
  EXPECT_EQ(model_->root->meshes[0]->materialIndex, 0);
}

TEST_F(SceneLoadTest, StlTextLoopOfFiveVerticesIsAFan) {
  // Line ends and indentation are mixed on purpose: one CRLF among LFs, and a space, a tab or
  // nothing before the vertex lines.
  const std::string text =
      "solid s\r\nfacet normal 0 0 1\nouter loop\n vertex 0 0 0\nvertex 1 0 0\n\tvertex 2 1 0\nvertex 1 2 0\n"
      "vertex 0 1 0\nendloop\nendfacet\nendsolid\n";
  ASSERT_TRUE(Load<cModelSTL>("fan.stl", text));
  const std::vector<SCENE::sVertex> v = Vertices();
  // Five corners make 5 - 2 = 3 triangles, from corners (0, 1, 2), (0, 2, 3) and (0, 3, 4), with
  // three stored vertices each.
  ASSERT_EQ(v.size(), 9u);
  for (int t = 0; t < 3; ++t) {  // each triangle stored last corner first: its third vertex is the loop's first
    EXPECT_EQ(v[size_t(3 * t + 2)].x, 0.0f);
    EXPECT_EQ(v[size_t(3 * t + 2)].y, 0.0f);
  }
  EXPECT_EQ(v[3].x, 1.0f);  // second triangle: (1, 2), (2, 1), (0, 0)
  EXPECT_EQ(v[3].y, 2.0f);
  EXPECT_EQ(v[4].x, 2.0f);
}

TEST_F(SceneLoadTest, StlBinaryFacetsColoursAndSizes) {
  std::vector<StlFacet> two = Facets(2);
  ASSERT_TRUE(Load<cModelSTL>("two.stl", tools::BuildBinaryStl(two, "made by a test COLOR=\xFF\x80\x00\xFF")));
  EXPECT_STREQ(model_->root->name, "<STLBinaryRoot>");
  const SCENE::sMaterial& m = model_->materials[0];
  EXPECT_EQ(m.diffuse[0], 1.0f);
  // The header's green byte 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(m.diffuse[1], 0.502f, 1e-3);
  EXPECT_EQ(m.diffuse[2], 0.0f);
  EXPECT_EQ(m.specular[1], m.diffuse[1]);
  EXPECT_EQ(m.ambient[0], 0.05f);
  EXPECT_EQ(m.emissive[3], 1.0f);
  const std::vector<SCENE::sVertex> v = Vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[3].x, 1.0f);  // facet 1, vertex 3 first
  EXPECT_EQ(v[3].z, -3.0f);
  EXPECT_EQ(v[5].z, -1.0f);
  EXPECT_EQ(v[5].nz, -1.0f);

  // A binary file takes 84 bytes plus 50 for each facet. For 2^31 facets the product 50 * 2^31 is
  // a multiple of 2^32, so in 32 bits it would wrap to 0 and the 134-byte file would seem long
  // enough; the size has to be compared in a wider type.
  struct Case {
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {
      {tools::BuildBinaryStl({}), true},              // 84 bytes, no facet: an empty model
      {tools::BuildBinaryStl({}, "", 1), false},      // the facet is missing
      {tools::BuildBinaryStl(Facets(1), "", 0x80000000), false},  // promises 2^31 facets in 134 bytes
      {std::vector<uint8_t>(83, 1), false},           // shorter than the start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load<cModelSTL>("case.stl", c.bytes), c.loads) << c.bytes.size();
    if (!c.loads) ExpectEmpty();
  }
  ASSERT_TRUE(Load<cModelSTL>("empty.stl", tools::BuildBinaryStl({})));
  sVector3 centre;
  float radius;
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  // With no vertices to measure, the radius is 1 and not 0.
  EXPECT_EQ(radius, 1.0f);
  EXPECT_FALSE(Load<cModelSTL>("missing/none.stl", std::vector<uint8_t>{}));
}

TEST_F(SceneLoadTest, StlBinaryHeaderBeginningWithSolid) {
  // Text files begin with the same word, so the size decides: 84 + 3 * 50 = 234 bytes is exactly
  // what the count asks for, and the file is taken as binary.
  ASSERT_TRUE(Load<cModelSTL>("solid.stl", tools::BuildBinaryStl(Facets(3), "solid by some exporter")));
  EXPECT_STREQ(model_->root->name, "<STLBinaryRoot>");
  EXPECT_EQ(model_->triangleTotal, 3u);
  // A text file without facets stays an empty text model.
  ASSERT_TRUE(Load<cModelSTL>("blank.stl", std::string("solid nothing\nendsolid nothing\n")));
  EXPECT_STREQ(model_->root->name, "<STLAsciiRoot>");
  EXPECT_EQ(model_->triangleTotal, 0u);
  // Not the exact size of its count: still read as text.
  std::vector<uint8_t> padded = tools::BuildBinaryStl(Facets(3), "solid by some exporter");
  padded.push_back(0);
  // At 235 bytes the size no longer matches the count of 3. The text reader finds no facet, yet
  // the load succeeds with an empty model.
  ASSERT_TRUE(Load<cModelSTL>("padded.stl", padded));
  EXPECT_EQ(model_->triangleTotal, 0u);
}

TEST_F(SceneLoadTest, StlSplitsIntoMeshesOfTenThousand) {
  struct Case {
    int facets;
    std::vector<int> meshes;
  } cases[] = {{25000, {10000, 10000, 5000}}, {10000, {10000}}, {10001, {10000, 1}}};
  // An exact 10000 must not leave an empty second mesh behind, while one facet more has to open a
  // mesh of its own.
  for (const Case& c : cases) {
    ASSERT_TRUE(Load<cModelSTL>("many.stl", tools::BuildBinaryStl(Facets(c.facets))));
    EXPECT_EQ(MeshTriangleCounts(), c.meshes);
    EXPECT_EQ(model_->triangleTotal, unsigned(c.facets));
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), size_t(3 * c.facets));
    // Facet i lies at x = i, so the last vertex of 25000 facets has x = 24999; a mesh lost or out
    // of order would show here.
    EXPECT_EQ(v.back().x, float(c.facets - 1));  // in file order across the meshes
  }
  // The text reader has to split at the same limit as the binary one.
  ASSERT_TRUE(Load<cModelSTL>("many.stl", tools::BuildTextStl(Facets(10001))));
  EXPECT_EQ(MeshTriangleCounts(), (std::vector<int>{10000, 1}));
}

TEST(SceneFormats, StlFilesGetTheStlLoader) {
  for (const char* path : {"part.stl", "/a/b/PART.STL", "x.Stl"}) {
    // The loader is picked from the extension, whatever its case; no file is written for these
    // paths.
    std::unique_ptr<cModel> model(CreateSceneModelForFile(path));
    EXPECT_NE(dynamic_cast<MODEL::cModelSTL*>(model.get()), nullptr) << path;
  }
}
