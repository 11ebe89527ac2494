// The mesh-model formats: one row per loader of the cZelmora family, from which the viewer picks the loader
// for a file and the animation kind the document gets.
#pragma once

class cZelmora;

struct sMeshModelFormat {
  const char* extension;  // lower case, without the dot
  cZelmora* (*create)();  // a new, empty loader object, or null when memory runs out
  int animationKind;      // the document's animation kind: 0 none, 1 MS3D, 4 MD2
};

// Every row of the table, in the order the viewer tests them; the list ends with a row whose extension is null.
extern const sMeshModelFormat g_meshModelFormats[];

// The row for path's extension (compared without regard to letter case), or null.
const sMeshModelFormat* FindMeshModelFormat(const char* path);
// A new loader object for path's extension, or null when no mesh-model loader reads it.
cZelmora* CreateMeshModelForFile(const char* path);
