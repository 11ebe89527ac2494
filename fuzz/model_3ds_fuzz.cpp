// Feeds arbitrary bytes to the 3DS loader.
#include "fuzz/mesh_model_fuzz.h"
#include "models/mesh/model_3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzMeshModel<cModel3DS>(data, size);
}
