// Feeds arbitrary bytes to the B3D loader, then poses what loaded and measures it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "models/scene/model/b3d.h"

namespace {

void PoseSkins(cModel* model, SCENE::sNode* node) {
  if (!node) return;
  for (int i = 0; i < node->meshCount; ++i) model->UpdateSkin(node, node->meshes[i]);
  for (int i = 0; i < node->childCount; ++i) PoseSkins(model, node->children[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  static sRenderContext context{nullptr, nullptr};
  MODEL::cModelB3D model;
  g_sceneModel = &model;
  g_renderContext = &context;
  if (LoadSceneModel(path)) {
    sVector3 centre;
    float radius;
    GetSceneModelCenterRadius(&centre, &radius);
    model.Animate(0.75);
    model.UpdateTransforms(model.root);
    PoseSkins(&model, model.root);
  }
  g_sceneModel = nullptr;
  g_renderContext = nullptr;
  return 0;
}
