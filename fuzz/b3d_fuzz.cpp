// Feeds arbitrary bytes to the B3D loader, then poses what loaded and measures it.
#include "fuzz/scene_model_fuzz.h"
#include "models/scene/model/b3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSceneModel<MODEL::cModelB3D>(data, size);
}
