// The table of mesh-model loaders by file extension.
#include "models/mesh/mesh_formats.h"

#include <new>
#include <strings.h>

#include "models/mesh/model_3ds.h"
#include "models/mesh/model_md2.h"
#include "models/mesh/model_ms3d.h"
#include "models/mesh/obj.h"
#include "models/mesh/zelmora.h"
#include "models/scene/model_helpers.h"

namespace {

// Chooses a mesh loader by file extension. CreateMeshModelForFile finds the table row for a path
// and calls its function, which allocates the loader; the caller owns the result. It is null when
// no row matches or memory runs out.
template <typename Loader>
cZelmora* NewLoader() {
  return new (std::nothrow) Loader;
}

}  // namespace

const sMeshModelFormat g_meshModelFormats[] = {
    {"3ds", NewLoader<cModel3DS>, 0},
    {"prj", NewLoader<cModel3DS>, 0},
    {"md2", NewLoader<cModelMD2>, 4},
    {"ms3d", NewLoader<cModelMS3D>, 1},
    {"obj", NewLoader<cModelOBJ>, 0},
    {nullptr, nullptr, 0},
};

const sMeshModelFormat* FindMeshModelFormat(const char* path) {
  const char* extension = FileExtension(path);
  if (!extension) return nullptr;
  // The row with a null extension ends the search, so new formats go before it. Case is ignored.
  for (const sMeshModelFormat* row = g_meshModelFormats; row->extension; ++row) {
    if (strcasecmp(extension, row->extension) == 0) return row;
  }
  return nullptr;
}

cZelmora* CreateMeshModelForFile(const char* path) {
  const sMeshModelFormat* row = FindMeshModelFormat(path);
  return row ? row->create() : nullptr;
}
