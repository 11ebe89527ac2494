// Feeds arbitrary text to the OBJ loader and reads every vertex and index it built.
#include <cstddef>
#include <cstdint>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "fuzz/fuzz_input_file.h"
#include "models/mesh/obj.h"

// Puts a fresh model on the stack behind g_frameModel, loads the input through LoadZelmoraModel
// and follows each group's indices to the vertices they name. The graphics object and the texture
// manager are static, so all inputs of a process share them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  static cGraphics graphics;
  static cTextureManager textures;
  g_graphics = &graphics;
  g_textureManager = &textures;
  cModelOBJ model;
  g_frameModel = &model;
  if (LoadZelmoraModel(path)) {
    volatile float sink = 0;
    for (uint32_t m = 0; m < model.meshCount; ++m) {
      const sModelMesh& mesh = model.meshes[m];
      for (uint32_t g = 0; g < mesh.groupCount; ++g) {
        for (uint32_t i = 0; i < 3 * mesh.groups[g].triangleCount; ++i) {
          sink = sink + mesh.vertices[IndexAt(mesh, mesh.groups[g], i)].x;
        }
      }
    }
    sVector3 centre;
    float radius;
    GetZelmoraCenterRadius(&centre, &radius);
  }
  // The model dies with this call, so the global must let go of it first.
  g_frameModel = nullptr;
  return 0;
}
