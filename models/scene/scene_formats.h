// The scene-graph model formats: one row per loader, from which the viewer picks the loader for a file.
#pragma once

class cModel;

struct sSceneModelFormat {
  const char* extension;  // lower case, without the dot
  cModel* (*create)();    // a new, empty loader object, or null when memory runs out
};

// Every row of the table; the list ends with a row whose extension is null.
extern const sSceneModelFormat g_sceneModelFormats[];

// The row for path's extension (compared without regard to letter case), or null.
const sSceneModelFormat* FindSceneModelFormat(const char* path);
// A new loader object for path's extension, or null when no scene-graph loader reads it.
cModel* CreateSceneModelForFile(const char* path);
