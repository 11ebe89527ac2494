// Feeds arbitrary bytes to the MS3D loader and poses the loaded joints.
#include "fuzz/mesh_model_fuzz.h"
#include "models/mesh/model_ms3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzMeshModel<cModelMS3D>(data, size);
}
