// Loads a fuzz input through LoadZelmoraModel into a fresh loader object on a graphics object without a
// device, checks that every index a group draws names a vertex of its mesh, and runs the draw path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "fuzz/fuzz_input_file.h"
#include "models/mesh/zelmora.h"

template <typename Loader>
int FuzzMeshModel(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  static cGraphics* graphics = new cGraphics;
  static cTextureManager* textures = new cTextureManager;
  g_graphics = graphics;
  g_textureManager = textures;
  Loader* model = new Loader;
  g_frameModel = model;
  if (LoadZelmoraModel(path)) {
    for (uint32_t m = 0; m < model->meshCount; ++m) {
      const sModelMesh& mesh = model->meshes[m];
      for (uint32_t g = 0; g < mesh.groupCount; ++g) {
        const sModelIndexGroup& group = mesh.groups[g];
        for (uint32_t i = 0; i < 3 * group.triangleCount; ++i) {
          if (IndexAt(mesh, group, i) >= mesh.vertexCount) std::abort();
        }
      }
    }
    sVector3 centre;
    float radius;
    GetZelmoraCenterRadius(&centre, &radius);
    model->Render();
    model->Update(0.0f);
    model->SetAnimationRange(0, int(model->meshCount) - 1, 2.0f, 1.0f, true);
    model->SetAnimationInterval(0.0f, 5.0f, 0.5f, true);
    model->Update(1.5f);
  }
  g_frameModel = nullptr;
  delete model;
  return 0;
}
