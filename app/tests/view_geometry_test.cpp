// The view geometry with the real device: the image slab and the camera distance of the 3D image view, the
// projection of each kind of document, the size-dependent quads and cameras, and the two zoom transitions.
#include "app/view_geometry.h"

#include <cmath>
#include <vector>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "engine/math3d.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"
#include "engine/scene_vertex.h"
#include "engine/tests/graphics_fixture.h"
#include "platform/d3d9/test_hooks.h"

namespace {

const float kTan = std::tan(3.14159265358979f / 8);

struct sTransitionVertex {
  float x, y, z, u, v;
};

bool DrawNothing(bool) { return true; }

class ViewGeometryTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    SetClient(1024, 768);
    g_viewerCamera = new cModelViewCamera;
    g_backdropCamera = new cModelViewCamera;
    g_imageRenderer = new cRenderer;
    g_imageRenderer->graphics = graphics_;
    ASSERT_TRUE(g_imageRenderer->CreateVertexBuffer(12 * 32, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    g_transitionRenderer = new cRenderer;
    g_transitionRenderer->graphics = graphics_;
    ASSERT_TRUE(g_transitionRenderer->CreateVertexBuffer(12 * 20, 0, D3DFVF_XYZ | D3DFVF_TEX1));
    g_viewMode = kView3D;
  }
  void TearDown() override {
    g_documentKind = kDocNone;
    g_zoomRunning = false;
    g_zoomDuration = 0;
    g_modeFunction = nullptr;
    g_splashTarget = nullptr;
    for (cRenderer** r : {&g_imageRenderer, &g_transitionRenderer}) {
      delete *r;
      *r = nullptr;
    }
    for (cModelViewCamera** c : {&g_viewerCamera, &g_backdropCamera}) {
      delete *c;
      *c = nullptr;
    }
    GraphicsTest::TearDown();
  }

  static void SetClient(int width, int height) {
    g_clientRect = g_currentClientRect = RECT{0, 0, width, height};
    g_clientWidth = width;
    g_clientHeight = height;
  }
  // The device's projection is the quarter-turn perspective of the client's aspect with these planes.
  void ExpectProjection(float nearPlane, float farPlane) {
    D3DMATRIX m{};
    ASSERT_EQ(graphics_->device->GetTransform(D3DTS_PROJECTION, &m), D3D_OK);
    const float aspect = float(g_clientWidth) / float(g_clientHeight);
    const sMatrix expected = BuildPerspectiveMatrix(3.14159265358979f / 4, aspect, nearPlane, farPlane);
    const float* got = &m._11;
    for (int i = 0; i < 16; ++i) {
      const float want = expected.m[i / 4][i % 4];
      EXPECT_NEAR(got[i], want, 1e-5f + 1e-4f * std::fabs(want)) << "entry " << i;
    }
  }
  std::vector<SCENE::sVertex> Slab() {
    SCENE::sVertex* v = nullptr;
    EXPECT_TRUE(g_imageRenderer->LockVertexBuffer(reinterpret_cast<void**>(&v)));
    std::vector<SCENE::sVertex> out(v, v + 12);
    g_imageRenderer->UnlockVertexBuffer();
    return out;
  }
};

TEST_F(ViewGeometryTest, ImageCameraFitsThePictureToTheClient) {
  const float a = 1024.0f / 768.0f;
  struct Case {
    int w, h;
    float distance;
  };
  const Case cases[] = {
      {400, 400, 200 / kTan / a * 1024 / 400},               // smaller than the client: its pixel size
      {3000, 1000, 1500 / kTan / a},                         // the width fills the view
      {2000, 1900, 972 * (1000 / kTan / a) / 768},           // the height at full width is too tall: it fits
      {300, 600, 150 / kTan / a * 2048 / 768 * 768 / 600},   // portrait below the client's height: pixel size
      {1000, 2000, 500 / kTan / a * 2048 / 768},             // portrait: the height fills the view
  };
  SetupSceneGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    g_imageWidth = c.w;
    g_imageHeight = c.h;
    SetupImageCamera();
    EXPECT_NEAR(g_documentSize, c.distance, 1e-3f * c.distance);
    EXPECT_NEAR(g_viewerCamera->eye.z, -c.distance, 1e-3f * c.distance);
    EXPECT_TRUE(g_viewerCamera->inputEnabled);
    ExpectProjection(1.0f, 100 * c.distance);

    // The slab: the front quad at z 0 facing the camera, the back quad its reverse at z 16.
    const float hw = c.w * 0.5f, hh = c.h * 0.5f;
    const std::vector<SCENE::sVertex> v = Slab();
    const float front[6][4] = {{-hw, -hh, 0, 1}, {-hw, hh, 0, 0}, {hw, hh, 1, 0},
                               {-hw, -hh, 0, 1}, {hw, hh, 1, 0},  {hw, -hh, 1, 1}};
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(v[i].x, front[i][0]);
      EXPECT_EQ(v[i].y, front[i][1]);
      EXPECT_EQ(v[i].z, 0.0f);
      EXPECT_EQ(v[i].nz, -1.0f);
      EXPECT_EQ(v[i].u, front[i][2]);
      EXPECT_EQ(v[i].v, front[i][3]);
      EXPECT_EQ(v[6 + i].x, front[5 - i][0]);
      EXPECT_EQ(v[6 + i].y, front[5 - i][1]);
      EXPECT_EQ(v[6 + i].z, kSlabDepth);
      EXPECT_EQ(v[6 + i].nz, 1.0f);
      EXPECT_EQ(v[6 + i].u, front[5 - i][2]);
    }
    // The right side runs from the front's top right corner to the back's bottom right.
    const sSlabSideVertex& first = g_slabSides[0][0];
    const sSlabSideVertex& last = g_slabSides[0][3];
    EXPECT_EQ(first.x, hw);
    EXPECT_EQ(first.y, hh);
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_EQ(last.y, -hh);
    EXPECT_EQ(last.z, kSlabDepth);
    EXPECT_EQ(first.nx, 1.0f);
    EXPECT_EQ(first.colour, kSlabSideColour);
    EXPECT_EQ(g_slabSides[3][0].ny, -1.0f);  // the bottom
  }

  // The flat views lay the picture out in two dimensions: the viewer camera is off and keeps its place.
  g_viewMode = kView2D;
  const float eye = g_viewerCamera->eye.z;
  g_imageWidth = 50;
  SetupImageCamera();
  EXPECT_FALSE(g_viewerCamera->inputEnabled);
  EXPECT_EQ(g_viewerCamera->eye.z, eye);
}

TEST_F(ViewGeometryTest, ProjectionPlanesFollowTheDocument) {
  struct Case {
    int kind;
    float size, nearPlane, farPlane;
  };
  const Case cases[] = {
      {kDocImage, 0.5f, 1, 50},            // an image keeps near 1 whatever its distance
      {kDocSceneModel, 0.5f, 0.5f, 25},    // a small model
      {kDocFrameModel, 10, 1, 1000},
      {kDocXMesh, 5000, 50, 500000},       // a large one
      {kDocMd3, 0, kMinModelRadius, 50 * kMinModelRadius},  // all its vertices in one point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " of size " << c.size);
    g_documentKind = c.kind;
    SetProjection(c.size);
    ExpectProjection(c.nearPlane, c.farPlane);
  }
  // Without a document the projection stays as it was.
  g_documentKind = kDocNone;
  SetProjection(10000);
  ExpectProjection(kMinModelRadius, 50 * kMinModelRadius);
}

TEST_F(ViewGeometryTest, SceneGeometryFollowsTheClientSize) {
  SetClient(800, 600);
  SetupSceneGeometry();
  const float d = 300 / kTan;  // half the client height over tan(pi/8)
  EXPECT_NEAR(g_cubeBaseDistance, d, 1e-3f * d);
  EXPECT_NEAR(g_backdropCamera->eye.z, -d, 1e-3f * d);
  EXPECT_EQ(g_backdropCamera->lookAt.z, 0.0f);
  sTransitionVertex* v = nullptr;
  ASSERT_TRUE(g_transitionRenderer->LockVertexBuffer(reinterpret_cast<void**>(&v)));
  const float quad[6][4] = {{-400, -300, 0, 1}, {-400, 300, 0, 0}, {400, 300, 1, 0},
                            {-400, -300, 0, 1}, {400, 300, 1, 0},  {400, -300, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, quad[i][0]);
    EXPECT_EQ(v[i].y, quad[i][1]);
    EXPECT_EQ(v[i].u, quad[i][2]);
    EXPECT_EQ(v[i].v, quad[i][3]);
    EXPECT_EQ(v[6 + i].x, quad[5 - i][0]);  // the reverse side
    EXPECT_EQ(v[6 + i].y, quad[5 - i][1]);
  }
  g_transitionRenderer->UnlockVertexBuffer();
  // The cube's projection: a quarter turn of view, near 1, far 100 base distances.
  sMatrix expected = BuildPerspectiveMatrix(3.14159265358979f / 4, 800.0f / 600.0f, 1, 100 * d);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(g_projectionMatrix.m[r][c], expected.m[r][c], 1e-4f);
}

TEST_F(ViewGeometryTest, ZoomTransitionsShrinkAndGrowOnlyWhenArmed) {
  SetClient(kWidth, kHeight);
  g_modeFunction = DrawNothing;
  D3D9TestEnableCallLog(true);

  // Not armed: one frame with the loading window, and nothing to grow afterwards.
  D3D9TestClearCallLog();
  ZoomTransitionOut();
  EXPECT_EQ(CountCalls("Present"), 1);
  EXPECT_FALSE(g_zoomRunning);
  D3D9TestClearCallLog();
  ZoomTransitionIn();
  EXPECT_EQ(CountCalls("Present"), 0);

  // Armed with a duration: the old screen shrinks over it, the flag stays for the new screen to grow.
  g_zoomRunning = true;
  g_zoomDuration = 100;
  D3D9TestClearCallLog();
  ZoomTransitionOut();
  EXPECT_TRUE(g_zoomRunning);
  EXPECT_GT(CountCalls("Present"), 2);
  EXPECT_NE(g_splashTarget, nullptr);
  D3D9TestClearCallLog();
  ZoomTransitionIn();
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_GT(CountCalls("Present"), 1);
  EXPECT_EQ(g_splashTarget, nullptr);
  EXPECT_EQ(manager_->nameMap.count("SplashScreen"), 0u);  // the capture lives only during a zoom
}

}  // namespace
