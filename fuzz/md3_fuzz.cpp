// Feeds arbitrary bytes to the MD3 mesh loader, then draws what loaded on a device of its own.
#include <cstddef>
#include <cstdint>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "fuzz/fuzz_input_file.h"
#include "models/mesh/md3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  if (!path) return 0;
  static cGraphics graphics;
  static cTextureManager textures;
  cModelMD3 mesh;
  cModelMD3 child;
  if (mesh.Load(&graphics, &mesh, path, &textures)) {
    child.Load(&graphics, &child, path, &textures);
    for (int t = 0; mesh.header.frameCount > 0 && t < mesh.header.tagCount; ++t) {
      if (mesh.tags[t].name[0]) mesh.AttachToTag(mesh.tags[t].name, &child);
    }
    mesh.frameA = 0;
    mesh.frameB = 1;
    mesh.fraction = 0.5f;
    mesh.DrawTagged();  // no device: stops before any buffer
    sVector3 hi, lo;
    mesh.GetBounds(&hi, &lo);
  }
  mesh.graphics = child.graphics = nullptr;
  return 0;
}
