// Loads a fuzz input through LoadSceneModel into a fresh loader object, reads every vertex it built, and poses
// its animation and skins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "models/scene/model.h"

// Puts a fresh loader object behind g_sceneModel, loads the input and reads the vertices of the
// root node's meshes. It then animates to one fixed time, updates the transforms and walks the
// node tree from the root to update each mesh's skin. The render context is static and holds two
// null pointers.
inline void PoseSkins(cModel* model, SCENE::sNode* node) {
  if (!node) return;
  for (int i = 0; i < node->meshCount; ++i) model->UpdateSkin(node, node->meshes[i]);
  for (int i = 0; i < node->childCount; ++i) PoseSkins(model, node->children[i]);
}

template <typename Loader>
int FuzzSceneModel(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  static sRenderContext context{nullptr, nullptr};
  Loader* model = new Loader;
  g_sceneModel = model;
  g_renderContext = &context;
  if (LoadSceneModel(path)) {
    volatile float sink = 0;
    const SCENE::sNode* root = model->root;
    for (int m = 0; root && m < root->meshCount; ++m) {
      const SCENE::sMesh* mesh = root->meshes[m];
      for (int v = 0; v < mesh->vertexCount; ++v) sink = sink + mesh->vertices[v].x + mesh->vertices[v].nz;
    }
    sVector3 centre;
    float radius;
    GetSceneModelCenterRadius(&centre, &radius);
    model->Animate(0.75);
    model->UpdateTransforms(model->root);
    PoseSkins(model, model->root);
  }
  // Cleared before the delete, so that the global does not point at a freed model.
  g_sceneModel = nullptr;
  delete model;
  return 0;
}
