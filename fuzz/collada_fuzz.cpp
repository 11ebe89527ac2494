// Feeds arbitrary bytes to the COLLADA loader: the XML reading half and every builder behind it.
#include "fuzz/scene_model_fuzz.h"
#include "models/scene/collada/dae.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSceneModel<COLLADA::cModelDAE>(data, size);
}
