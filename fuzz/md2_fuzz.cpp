// Feeds arbitrary bytes to the MD2 loader and plays the loaded frames.
#include "fuzz/mesh_model_fuzz.h"
#include "models/mesh/model_md2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzMeshModel<cModelMD2>(data, size);
}
