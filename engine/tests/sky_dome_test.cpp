// The sky dome: vertex and triangle counts from the steps, the seam, the top, the image kept across builds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/sky_dome.h"
#include "engine/tests/graphics_fixture.h"
#include "platform/d3dx9.h"

// Builds domes from a radius, two angle steps and an image name, then checks the generated arrays
// and the device calls that draw them. Build fills the vertices and indices and sets built; Draw
// depends on that state, and Clear takes it away. The texture outlives a rebuild, so a later image
// name has no effect, and a missing image still gives a dome.
TEST_F(GraphicsTest, SkyDomeGeometryFollowsTheSteps) {
  const std::string clouds = SaveImage("clouds.jpg", 8, 8, std::vector<uint32_t>(64, 0xFF8080FF), D3DXIFF_JPG);
  struct Case {
    float longitude, polar;
    // Steps of 12 and 10 give 360 / 12 + 1 = 31 columns and 90 / 10 + 1 = 10 rings: 310 vertices
    // and 30 * 9 * 2 = 540 triangles. 12.9 counts as 12.
    int vertices, triangles;
    // The v of the lowest ring, as its angle from the top over 90. A step of 7 fits 12 times, so
    // that dome stops at 84 degrees.
    float lastPolarV;
  } cases[] = {{12, 10, 310, 540, 1.0f}, {12.9f, 10, 310, 540, 1.0f}, {12, 7, 30 * 13 + 13, 30 * 12 * 2, 84 / 90.0f}};
  for (const Case& c : cases) {
    cSkyDome dome;
    ASSERT_TRUE(dome.Build(100, c.longitude, c.polar, clouds.c_str()));
    EXPECT_TRUE(dome.built);
    EXPECT_EQ(dome.vertexCount, c.vertices) << c.longitude << " " << c.polar;
    EXPECT_EQ(dome.triangleCount, c.triangles);
    float lowest = 0, seamU = 1;
    int top = 0;
    for (int i = 0; i < dome.vertexCount; ++i) {
      const SCENE::sVertex& v = dome.vertices[i];
      lowest = std::max(lowest, v.v);
      EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-4);
      if (v.v == 0.0f) {
        ++top;
        EXPECT_NEAR(v.x, 0.0f, 1e-4);
        EXPECT_NEAR(v.y, 100.0f, 1e-4);
      }
      if (i >= dome.vertexCount - 10) seamU = std::min(seamU, v.u);
    }
    EXPECT_NEAR(lowest, c.lastPolarV, 1e-5);
    EXPECT_EQ(top, 31);  // one per longitude, and the seam copy
    EXPECT_EQ(seamU, 0.0f);
    // As many distinct indices as vertices means no vertex is left unused, and the largest index
    // must stay inside the array.
    std::set<int> used(dome.indices, dome.indices + 3 * dome.triangleCount);
    EXPECT_EQ(int(used.size()), dome.vertexCount);
    EXPECT_LT(*used.rbegin(), dome.vertexCount);
  }
}

TEST_F(GraphicsTest, SkyDomeKeepsItsFirstImageAndDraws) {
  const std::string clouds = SaveImage("clouds.jpg", 8, 8, std::vector<uint32_t>(64, 0xFF8080FF), D3DXIFF_JPG);
  cSkyDome dome;
  ASSERT_TRUE(dome.Build(50, 30, 30, clouds.c_str()));
  cTexture* first = dome.texture;
  ASSERT_NE(first->deviceTexture, nullptr);
  EXPECT_EQ(first->format, D3DFMT_X8R8G8B8);
  ASSERT_TRUE(dome.Build(50, 30, 30, "elsewhere.jpg"));
  EXPECT_EQ(dome.texture, first);
  EXPECT_STRNE(first->fileName, "elsewhere.jpg");

  D3D9TestEnableCallLog(true);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  // Cleared after BeginFrame so that the frame's own calls stay out of the counts.
  D3D9TestClearCallLog();
  dome.Draw();
  EXPECT_EQ(CountCalls("SetFVF(274)"), 1);
  EXPECT_EQ(CountCalls("DrawIndexedPrimitiveUP(4,0," + std::to_string(dome.vertexCount) + "," +
                       std::to_string(dome.triangleCount)),
            1);
  graphics_->EndFrame();

  dome.Clear();
  EXPECT_FALSE(dome.built);
  D3D9TestClearCallLog();
  dome.Draw();
  EXPECT_EQ(D3D9TestCallCount(), 0u);
}

TEST_F(GraphicsTest, SkyDomeWithoutItsImageIsBuiltUntextured) {
  cSkyDome dome;
  EXPECT_TRUE(dome.Build(10, 45, 45, (PathOf("") + "missing.jpg").c_str()));
  EXPECT_EQ(dome.texture->deviceTexture, nullptr);
  // A step of 0.5 loses its fraction as 12.9 does above, leaving 0 degrees, and the failed build
  // also resets built from the earlier success.
  EXPECT_FALSE(dome.Build(10, 0.5f, 45, nullptr));
  EXPECT_FALSE(dome.built);
}
