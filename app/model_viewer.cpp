// The model viewer: the head-light along the camera's view and the draw callbacks of the model documents, which
// pass the frame time to the models while their animation plays and 0 while it is stopped.
#include "app/model_viewer.h"

#include "app/document_globals.h"
#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "engine/graphics.h"
#include "engine/math3d.h"
#include "engine/model_view_camera.h"
#include "engine/render_settings.h"
#include "engine/texture_manager.h"
#include "models/mesh/md3.h"
#include "models/mesh/xmodel.h"
#include "models/mesh/zelmora.h"
#include "models/scene/model.h"

namespace {

// The texture the user chose for the model; the model's own materials replace it where they bind theirs.
void BindModelTexture() {
  if (g_modelTexture == 0 || !g_textureManager || !g_graphics) return;
  g_graphics->SetTexture(g_textureManager->GetTexture(g_modelTexture));
}

// The animation clock: the frame's time while the animation plays, its start otherwise.
float AnimationSeconds() { return g_slideShowRunning ? g_frameSeconds : 0.0f; }

}  // namespace

void ApplyHeadLight(cModelViewCamera* camera) {
  if (!g_graphics || !g_graphics->device || !camera) return;
  if (g_renderSettings) g_graphics->ApplyRenderSettings(g_renderSettings);
  sVector3 direction{camera->lookAt.x - camera->eye.x, camera->lookAt.y - camera->eye.y,
                     camera->lookAt.z - camera->eye.z};
  const float length = ComputeVec3Length(direction);
  if (length != 0.0f) direction = sVector3{direction.x / length, direction.y / length, direction.z / length};
  g_light.Type = D3DLIGHT_DIRECTIONAL;
  g_light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
  g_graphics->device->SetLight(0, &g_light);
}

bool DrawSceneModel() {
  BindModelTexture();
  if (!g_sceneModel) return true;
  if (g_slideShowRunning) {
    g_sceneModel->DrawAnimated(double(g_frameSeconds));
  } else {
    g_sceneModel->Draw();
  }
  return true;
}

bool DrawFrameModel() {
  BindModelTexture();
  if (!g_frameModel) return true;
  if (g_frameModel->IsAnimated()) {
    g_frameModel->Update(AnimationSeconds());
  } else {
    g_frameModel->Render();
  }
  return true;
}

bool DrawMd3Model() {
  BindModelTexture();
  if (g_md3Player) {
    UpdateMD3Character(AnimationSeconds());
  } else if (g_md3Model) {
    // A lone mesh has no player model to step: its first frame, with whatever hangs on its tags.
    g_md3Model->DrawTagged();
  }
  return true;
}

bool DrawXMesh() {
  BindModelTexture();
  if (g_xMesh) DrawXModel();
  return true;
}
