// The model viewer: the head-light along the camera's view, the draw callbacks' animation time and texture, the
// automatic rotation's rate, and a lit model drawn by the viewer's frame where the camera looks.
#include <cmath>
#include <cstring>
#include <vector>

#include "app/model_viewer.h"
#include "app/tests/viewer_fixture.h"
#include "app/view_geometry.h"
#include "engine/renderer.h"
#include "engine/render_settings.h"
#include "models/mesh/zelmora.h"
#include "ui/tests/ui_fixture.h"

namespace {

// A mesh model that records how the viewer drives it; its render draws one square facing -z, 2 units wide.
class cRecordingModel : public cZelmora {
 public:
  bool Load() override { return true; }
  bool IsAnimated() override { return animated; }
  bool Update(float time) override {
    times.push_back(time);
    return true;
  }
  bool Render() override {
    ++renders;
    struct sVertex {
      float x, y, z, nx, ny, nz;
    };
    const sVertex square[4] = {
        {-1, -1, 0, 0, 0, -1}, {-1, 1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}};
    IDirect3DDevice9* device = g_graphics->device;
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(sVertex));
    return true;
  }

  bool animated = false;
  std::vector<float> times;
  int renders = 0;
};

class ModelViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    g_documentKind = kDocFrameModel;
    settings_ = new sRenderSettings;
    InitRenderSettings(*settings_);
    settings_->material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    g_renderSettings = settings_;
    saved_light_ = g_light;
    g_light = D3DLIGHT9{};
    g_light.Type = D3DLIGHT_DIRECTIONAL;
    g_light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    g_viewerCamera->SetViewParams(sVector3{0, 0, -5}, sVector3{0, 0, 0});
    g_frameModel = &model_;
  }

  void TearDown() override {
    g_frameModel = nullptr;
    g_renderSettings = nullptr;
    delete settings_;
    g_light = saved_light_;
    g_modelTexture = 0;
    ViewerTest::TearDown();
  }

  D3DVECTOR LightDirection() {
    D3DLIGHT9 light{};
    EXPECT_EQ(graphics_->device->GetLight(0, &light), D3D_OK);
    return light.Direction;
  }

  cRecordingModel model_;
  sRenderSettings* settings_ = nullptr;
  D3DLIGHT9 saved_light_{};
};

TEST_F(ModelViewerTest, HeadLightPointsFromTheEyeToTheLookAtPoint) {
  struct {
    sVector3 eye, lookAt;
    float x, y, z;
  } const cases[] = {
      {{0, 0, -5}, {0, 0, 0}, 0, 0, 1},
      {{3, 4, 0}, {0, 0, 0}, -0.6f, -0.8f, 0},
      {{1, 1, 1}, {1, 1, 11}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    cModelViewCamera camera;
    camera.SetViewParams(c.eye, c.lookAt);
    ApplyHeadLight(&camera);
    const D3DVECTOR d = LightDirection();
    EXPECT_NEAR(d.x, c.x, 1e-5);
    EXPECT_NEAR(d.y, c.y, 1e-5);
    EXPECT_NEAR(d.z, c.z, 1e-5);
  }
  // The render settings go to the device with the light.
  D3DMATERIAL9 material{};
  graphics_->device->GetMaterial(&material);
  EXPECT_EQ(material.Diffuse.r, 1.0f);
}

TEST_F(ModelViewerTest, AnimatedModelsGetTheFrameTimeOnlyWhilePlaying) {
  struct {
    bool animated, playing;
    float time;  // -1: drawn without a time
  } const cases[] = {{true, true, 12.5f}, {true, false, 0.0f}, {false, true, -1}, {false, false, -1}};
  g_frameSeconds = 12.5f;
  for (const auto& c : cases) {
    model_.animated = c.animated;
    model_.times.clear();
    model_.renders = 0;
    g_slideShowRunning = c.playing;
    EXPECT_TRUE(DrawFrameModel());
    if (c.time < 0) {
      EXPECT_TRUE(model_.times.empty());
      EXPECT_EQ(model_.renders, 1);
    } else {
      ASSERT_EQ(model_.times.size(), 1u);
      EXPECT_EQ(model_.times[0], c.time);
    }
  }
  // Without a model of the family the callback only binds the texture.
  g_frameModel = nullptr;
  EXPECT_TRUE(DrawFrameModel());
  EXPECT_TRUE(DrawSceneModel());
  EXPECT_TRUE(DrawMd3Model());
  EXPECT_TRUE(DrawXMesh());
}

TEST_F(ModelViewerTest, TheUsersTextureIsBoundBeforeTheModelDraws) {
  const int handle = LoadImage("skin.png", 8, 8, [](int, int) { return 0xFF00FF00; });
  ASSERT_NE(handle, 0);
  g_modelTexture = handle;
  model_.animated = true;  // an animated model draws through Update, which binds nothing here
  DrawFrameModel();
  IDirect3DBaseTexture9* bound = nullptr;
  graphics_->device->GetTexture(0, &bound);
  EXPECT_EQ(bound, manager_->GetTexture(handle)->deviceTexture);
  if (bound) bound->Release();
}

// The camera's turn about Y after one second of frames at the given rate, in degrees.
float DegreesTurnedInOneSecond(int framesPerSecond) {
  g_autoRotateAxis = 1;
  const float start = g_frameSeconds;
  SetImageTransform();  // a step now unless one was just taken: the time of the last step is the start
  g_viewerCamera->SetViewParams(sVector3{0, 0, -5}, sVector3{0, 0, 0});
  for (int frame = 1; frame <= framesPerSecond; ++frame) {
    g_frameSeconds = start + float(frame) / float(framesPerSecond);
    SetImageTransform();
  }
  const sMatrix& view = g_viewerCamera->UpdateViewMatrix();
  return std::acos(std::fmin(1.0f, view.m[0][0])) * 180.0f / float(M_PI);
}

TEST_F(ModelViewerTest, AutomaticRotationStepsOneDegreeAtMostAbout45TimesASecond) {
  // Frame times of a program running for a minute (a float keeps them to a few microseconds).
  g_frameSeconds = 60.0f;
  const float at30 = DegreesTurnedInOneSecond(30);
  EXPECT_NEAR(at30, 30.0f, 1.0f);
  const float at200 = DegreesTurnedInOneSecond(200);
  EXPECT_GE(at200, 38.0f);
  EXPECT_LE(at200, 46.0f);
  // Off: no turn at all.
  g_autoRotateAxis = 0;
  g_viewerCamera->SetViewParams(sVector3{0, 0, -5}, sVector3{0, 0, 0});
  g_frameSeconds += 1.0f;
  SetImageTransform();
  EXPECT_NEAR(g_viewerCamera->UpdateViewMatrix().m[0][0], 1.0f, 1e-6);
}

TEST_F(ModelViewerTest, TheFrameDrawsTheModelLitByTheHeadLightWhereTheCameraLooks) {
  graphics_->device->LightEnable(0, TRUE);
  graphics_->SetPerspective(float(M_PI) / 4, float(kWidth) / float(kHeight), 0.1f, 100.0f);
  g_contentDraw = DrawFrameModel;
  std::vector<uint32_t> pixels = ViewerFrame();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(model_.renders, 1);
  // Facing the light: lit white in the middle, the background around it.
  EXPECT_TRUE(ColourNear(At(pixels, kWidth / 2, kHeight / 2), 0xFFFFFFFF, 12)) << std::hex
                                                                               << At(pixels, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(ColourNear(At(pixels, 5, 5), kBack, 8));
  SaveScreen(pixels, "model_viewer_lit.png");

  // From the side the square is seen edge on and drawn nowhere near the middle's column.
  g_viewerCamera->SetViewParams(sVector3{-5, 0, 0}, sVector3{0, 0, 0});
  pixels = ViewerFrame();
  EXPECT_TRUE(ColourNear(At(pixels, kWidth / 2 + 40, kHeight / 2), kBack, 8));
}

TEST_F(ModelViewerTest, TheThreeDimensionalImageViewDrawsTheLitSlabWithThePicture) {
  const int handle = LoadImage("redblue.png", 64, 32, [](int x, int) { return RedBlue(x, 64); });
  ASSERT_NE(handle, 0);
  MakeList({handle}, 0, 0, 0);
  g_currentImage = manager_->GetTexture(handle);
  g_documentKind = kDocImage;
  g_viewMode = kView3D;
  // The front quad of the picture's size at z = 0, facing the camera, and the back quad at the slab's depth.
  struct sVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  const sVertex quads[12] = {
      {-32, 16, 0, 0, 0, -1, 0, 0},  {32, 16, 0, 0, 0, -1, 1, 0},   {-32, -16, 0, 0, 0, -1, 0, 1},
      {32, 16, 0, 0, 0, -1, 1, 0},   {32, -16, 0, 0, 0, -1, 1, 1},  {-32, -16, 0, 0, 0, -1, 0, 1},
      {32, 16, 16, 0, 0, 1, 0, 0},   {-32, 16, 16, 0, 0, 1, 1, 0},  {32, -16, 16, 0, 0, 1, 0, 1},
      {-32, 16, 16, 0, 0, 1, 1, 0},  {-32, -16, 16, 0, 0, 1, 1, 1}, {32, -16, 16, 0, 0, 1, 0, 1},
  };
  cRenderer renderer;
  renderer.graphics = graphics_;
  ASSERT_TRUE(renderer.CreateVertexBuffer(sizeof quads, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  void* data = nullptr;
  ASSERT_TRUE(renderer.LockVertexBuffer(&data));
  std::memcpy(data, quads, sizeof quads);
  renderer.UnlockVertexBuffer();
  g_imageRenderer = &renderer;
  graphics_->device->LightEnable(0, TRUE);
  graphics_->SetPerspective(float(M_PI) / 4, float(kWidth) / float(kHeight), 1.0f, 1000.0f);
  g_viewerCamera->SetViewParams(sVector3{0, 0, -100}, sVector3{0, 0, 0});
  g_contentDraw = DrawImageDocument;

  std::vector<uint32_t> pixels = ViewerFrame();
  g_imageRenderer = nullptr;
  ASSERT_FALSE(pixels.empty());
  // 64 units at a distance of 100 are about 185 pixels: red left of the middle, blue right of it, lit in full.
  EXPECT_TRUE(ColourNear(At(pixels, 110, 120), kRed, 12)) << std::hex << At(pixels, 110, 120);
  EXPECT_TRUE(ColourNear(At(pixels, 210, 120), kBlue, 12)) << std::hex << At(pixels, 210, 120);
  EXPECT_TRUE(ColourNear(At(pixels, 160, 20), kBack, 8)) << std::hex << At(pixels, 160, 20);
  EXPECT_TRUE(ColourNear(At(pixels, 20, 120), kBack, 8)) << std::hex << At(pixels, 20, 120);
  SaveScreen(pixels, "image_viewer_slab.png");
}

}  // namespace
