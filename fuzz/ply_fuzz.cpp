// Feeds arbitrary bytes to the PLY loader, text and binary in both byte orders.
#include "fuzz/scene_model_fuzz.h"
#include "models/scene/model/ply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSceneModel<MODEL::cModelPLY>(data, size);
}
