// Feeds arbitrary bytes to the .x model loader on a real device, then draws what loaded.
#include <cstddef>
#include <cstdint>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "fuzz/fuzz_device.h"
#include "fuzz/fuzz_input_file.h"
#include "models/mesh/xmodel.h"

namespace {

// Writes each input to a file, loads it as a model through the global pointers set here and, when
// the load succeeds, measures the model and draws it between BeginScene and EndScene.
cGraphics* Graphics() { return FuzzGraphics("ZelmoraXModelFuzz"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  cGraphics* graphics = Graphics();
  if (!path || !graphics) return 0;
  static cTextureManager textures;
  g_graphics = graphics;
  g_textureManager = &textures;
  cModelX model;
  g_xMesh = &model;
  if (LoadXModel(path, "/nonexistent/")) {
    float x, y, z, radius;
    GetXCenterRadius(&x, &y, &z, &radius);
    if (SUCCEEDED(graphics->device->BeginScene())) {
      DrawXModel();
      graphics->device->EndScene();
    }
  }
  model.Clear();
  // The model lives in this call's stack frame, so the global must let go of it before returning.
  g_xMesh = nullptr;
  return 0;
}
