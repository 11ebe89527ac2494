// The Terragen loader: grid sizes and scaling, heights, smoothed normals, the chunk scan and refused files.
#include <gtest/gtest.h>

#include <cmath>

#include "models/scene/model/terragen.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/scene_load_fixture.h"
#include "tools/scene_model_writers.h"

using MODEL::cTerragen;

namespace {

// Assembles terrain files chunk by chunk, loads them through the fixture and checks the grid,
// heights, normals and which files are refused. Chunk order matters: counts and spacing are placed
// ahead of the ALTW elevations that use them. A grid point counts once in vertexTotal, but the
// mesh stores three vertices for each triangle, two triangles to a cell. Heights keep their sign
// in z, while the winding makes the normals of flat ground point towards negative z.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Scal(float x, float y, float z) {
  std::vector<uint8_t> out;
  tools::AppendText(out, "SCAL");
  for (float v : {x, y, z}) tools::AppendLittleEndian(out, v);
  return out;
}

}  // namespace

TEST_F(SceneLoadTest, TerragenSizeGivesTheGrid) {
  ASSERT_TRUE(Load<cTerragen>("size.ter", tools::BuildTerragen(Join(
      {tools::TerragenU16("SIZE", 256), tools::TerragenAltw(0, 0, std::vector<int16_t>(257 * 257, 0))}))));
  // SIZE counts cells along a side, so 256 means 257 points: 257 * 257 = 66049 points and 256 *
  // 256 * 2 = 131072 triangles.
  EXPECT_EQ(model_->triangleTotal, 131072u);
  EXPECT_EQ(model_->vertexTotal, 66049u);
  ASSERT_EQ(model_->root->meshCount, 1);
  EXPECT_EQ(model_->root->meshes[0]->vertexCount, 3 * 131072);
  EXPECT_STREQ(model_->root->name, "<TERRAIN>");
  EXPECT_EQ(model_->materialCount, 0);
  for (const SCENE::sVertex& v : Vertices()) {  // flat: every normal straight down the z axis
    ASSERT_EQ(v.nz, -1.0f);
    ASSERT_EQ(v.nx, 0.0f);
  }
  // Without a SCAL chunk the points are 30 apart, so 256 steps reach 7680.
  EXPECT_EQ(model_->boundsMax.x, 256 * 30.0f);
  EXPECT_EQ(model_->boundsMax.y, 256 * 30.0f);
}

TEST_F(SceneLoadTest, TerragenScalingAndHeights) {
  // Base and elevation are summed before the z spacing is applied: (100 + 5) * 30 = 3150, or 210
  // with a z spacing of 2. In the last case the elevation is scaled first: 8 * 0.25 = 2, then 2 *
  // 30 = 60.
  struct Case {
    std::vector<uint8_t> scal;
    int16_t heightScale, base, elevation;
    float step, height;
  } cases[] = {
      {{}, 0, 100, 5, 30, 105 * 30},              // scale 0 is a factor of 1; default spacing 30
      {Scal(10, 10, 2), 0, 100, 5, 10, 105 * 2},  // the file's spacing
      {{}, 16384, 0, 8, 30, 2 * 30},              // factor 16384 / 65536
  };
  for (const Case& c : cases) {
    // All four points get the same elevation, so checking the height of one vertex is enough.
    const std::vector<int16_t> elevations(4, c.elevation);
    ASSERT_TRUE(Load<cTerragen>("h.ter", tools::BuildTerragen(Join(
        {tools::TerragenU16("XPTS", 2), tools::TerragenU16("YPTS", 2), c.scal,
         tools::TerragenAltw(c.heightScale, c.base, elevations)}))));
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // (A, B, C), (A, C, D) of the single cell.
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[1].y, c.step);
    EXPECT_EQ(v[2].x, c.step);
    EXPECT_EQ(v[5].y, 0.0f);
    EXPECT_EQ(v[5].x, c.step);
    EXPECT_FLOAT_EQ(v[0].z, c.height);
    // The last of two columns gives 1 / 2, not 1, since the division is by points and not by
    // cells.
    EXPECT_EQ(v[2].u, 0.5f);  // j / x points
    EXPECT_EQ(v[2].v, 0.5f);
    // The four grid points count once each, although the two triangles store six vertices.
    EXPECT_EQ(model_->vertexTotal, 4u);
    EXPECT_EQ(model_->triangleTotal, 2u);
  }
}

TEST_F(SceneLoadTest, TerragenNormalsAreSmoothed) {
  // A 3 x 2 grid with a raised middle column: the shared points get the area-weighted sum of their faces.
  ASSERT_TRUE(Load<cTerragen>("ridge.ter", tools::BuildTerragen(Join(
      {tools::TerragenU16("XPTS", 3), tools::TerragenU16("YPTS", 2), Scal(1, 1, 1),
       tools::TerragenAltw(0, 0, {0, 1, 0, 0, 1, 0})}))));
  // Two cells give four triangles, so 12 vertices. The first face has A (0, 0, 0), B (0, 1, 0) and
  // C (1, 1, 1), and the cross product of B - A and C - A is (1, 0, -1).
  const std::vector<SCENE::sVertex> v = Vertices();
  ASSERT_EQ(v.size(), 12u);
  // Point (1, 1), C of the first cell, is in both of its faces, (1, 0, -1) each, and in the first face of the
  // second cell, (-1, 0, -1): (1, 0, -3) / sqrt 10.
  EXPECT_NEAR(v[2].nx, 1 / std::sqrt(10.0f), 1e-6);
  EXPECT_NEAR(v[2].ny, 0.0f, 1e-6);
  EXPECT_NEAR(v[2].nz, -3 / std::sqrt(10.0f), 1e-6);
  // A = (0, 0) is only in the first cell's two faces: (2, 0, -2) / sqrt 8.
  EXPECT_NEAR(v[0].nx, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(v[0].nz, -std::sqrt(0.5f), 1e-6);
}

TEST_F(SceneLoadTest, TerragenChunkScan) {
  std::vector<uint8_t> crvm;
  tools::AppendText(crvm, "CRVM");
  // Four bytes after the tag make the chunk 8 bytes long, which is what takes the scan from 40 to
  // 48.
  crvm.insert(crvm.end(), {7, 0, 0, 0});
  std::vector<uint8_t> crad;
  tools::AppendText(crad, "CRAD");
  tools::AppendLittleEndian(crad, 1.5f);
  std::vector<uint8_t> unknown;
  tools::AppendText(unknown, "WHAT");
  // The triangles are compared only for files that load. SIZE 3 needs 4 * 4 = 16 elevations, so
  // three are too few. One column has no cells and is refused. 65535 * 65535 = 4294836225 points
  // still fit in 32 unsigned bits, but their size at two bytes each does not, so the check against
  // the file's length needs a wider type.
  struct Case {
    const char* what;
    std::vector<uint8_t> chunks;
    bool loads;
    unsigned triangles;
  } cases[] = {
      {"ends before any ALTW", Join({tools::TerragenU16("SIZE", 4), std::vector<uint8_t>{'E', 'O', 'F', ' '},
                                     tools::TerragenAltw(0, 0, std::vector<int16_t>(25, 0))}),
       true, 0},
      {"CRVM at offset 40 moves on to 48", Join({tools::TerragenU16("XPTS", 2), tools::TerragenU16("YPTS", 2),
                                                 tools::TerragenU16("SIZE", 1), crvm, crad,
                                                 tools::TerragenAltw(0, 0, {1, 2, 3, 4})}),
       true, 2},
      {"unknown tags are stepped over", Join({unknown, tools::TerragenU16("SIZE", 1), unknown,
                                              tools::TerragenAltw(0, 0, {1, 2, 3, 4})}),
       true, 2},
      {"later counts override", Join({tools::TerragenU16("SIZE", 9), tools::TerragenU16("XPTS", 3),
                                      tools::TerragenU16("YPTS", 2), tools::TerragenAltw(0, 0, std::vector<int16_t>(6, 0))}),
       true, 4},
      {"no chunks, one byte past the words", {}, true, 0},
      {"elevations cut short", Join({tools::TerragenU16("SIZE", 3), tools::TerragenAltw(0, 0, {1, 2, 3})}), false, 0},
      {"grid of one column", Join({tools::TerragenU16("XPTS", 1), tools::TerragenU16("YPTS", 9),
                                   tools::TerragenAltw(0, 0, std::vector<int16_t>(9, 0))}),
       false, 0},
      {"promises 65535 x 65535 points", Join({tools::TerragenU16("XPTS", 65535), tools::TerragenU16("YPTS", 65535),
                                              tools::TerragenAltw(0, 0, {1, 2})}),
       false, 0},
      {"a chunk cut off by the end", Join({tools::TerragenU16("SIZE", 1), std::vector<uint8_t>{'S', 'C', 'A', 'L', 0}}),
       true, 0},
  };
  // Offsets: header 16, XPTS 16..24, YPTS 24..32, SIZE 32..40, CRVM at 40.
  for (const Case& c : cases) {
    // Rebuilt for each case, so the extra byte below goes only to the file without chunks.
    std::vector<uint8_t> bytes = tools::BuildTerragen(c.chunks);
    if (c.chunks.empty()) bytes.push_back(0);  // one byte more than the two words
    EXPECT_EQ(Load<cTerragen>("scan.ter", bytes), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(model_->triangleTotal, c.triangles) << c.what;
    } else {
      // Counts may already have been read when the elevations turn out to be missing; none of that
      // may remain in the model.
      ExpectEmpty();
    }
  }
  std::vector<uint8_t> wrong = tools::BuildTerragen(tools::TerragenU16("SIZE", 1));
  // Offset 8 lies within the 16-byte header, so the file is refused for its opening words even
  // though a valid SIZE chunk follows.
  wrong[8] = 'X';
  EXPECT_FALSE(Load<cTerragen>("wrong.ter", wrong));
  EXPECT_FALSE(Load<cTerragen>("short.ter", std::vector<uint8_t>(wrong.begin(), wrong.begin() + 16)));
  // The extension is matched whatever its case, and the path alone picks the loader.
  std::unique_ptr<cModel> model(CreateSceneModelForFile("land.TER"));
  EXPECT_NE(dynamic_cast<cTerragen*>(model.get()), nullptr);
}
