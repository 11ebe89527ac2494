// The table of scene-graph loaders by file extension.
#include "models/scene/scene_formats.h"

#include <new>
#include <strings.h>

#include "models/scene/collada/dae.h"
#include "models/scene/lwo/lwo.h"
#include "models/scene/model.h"
#include "models/scene/model/b3d.h"
#include "models/scene/model_helpers.h"
#include "models/scene/model/ply.h"
#include "models/scene/model/stl.h"
#include "models/scene/model/terragen.h"

namespace {

// Each instantiation has the signature the table's create pointer needs, so a row only names its
// loader class.
template <typename Loader>
cModel* NewLoader() {
  // The nothrow form gives null when memory runs out, which is what create promises its callers,
  // instead of an exception.
  return new (std::nothrow) Loader;
}

}  // namespace

const sSceneModelFormat g_sceneModelFormats[] = {
    {"b3d", NewLoader<MODEL::cModelB3D>},
    {"dae", NewLoader<COLLADA::cModelDAE>},
    {"lwo", NewLoader<LWO::cModelLWO>},
    {"lxo", NewLoader<LWO::cModelLWO>},
    {"ply", NewLoader<MODEL::cModelPLY>},
    {"stl", NewLoader<MODEL::cModelSTL>},
    {"ter", NewLoader<MODEL::cTerragen>},
    {nullptr, nullptr},
};

const sSceneModelFormat* FindSceneModelFormat(const char* path) {
  const char* extension = FileExtension(path);
  if (!extension) return nullptr;
  // The walk ends at the row with a null extension, so that row must stay last: without it the
  // loop would run past the table.
  for (const sSceneModelFormat* row = g_sceneModelFormats; row->extension; ++row) {
    if (strcasecmp(extension, row->extension) == 0) return row;
  }
  return nullptr;
}

cModel* CreateSceneModelForFile(const char* path) {
  const sSceneModelFormat* row = FindSceneModelFormat(path);
  return row ? row->create() : nullptr;
}
