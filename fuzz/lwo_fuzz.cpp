// Feeds arbitrary bytes to the LightWave loader, then poses what loaded and measures it.
#include "fuzz/scene_model_fuzz.h"
#include "models/scene/lwo/lwo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSceneModel<LWO::cModelLWO>(data, size);
}
