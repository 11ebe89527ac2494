// Feeds arbitrary bytes to the STL loader, text and binary.
#include "fuzz/scene_model_fuzz.h"
#include "models/scene/model/stl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSceneModel<MODEL::cModelSTL>(data, size);
}
