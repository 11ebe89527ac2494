// Feeds arbitrary bytes to the Terragen loader.
#include "fuzz/scene_model_fuzz.h"
#include "models/scene/model/terragen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSceneModel<MODEL::cTerragen>(data, size);
}
