// The textured hemisphere behind the help and system-configuration screens, built from a radius, two angular
// steps and an image, and drawn from memory with 16-bit indices.
#pragma once

#include <vector>

#include "engine/renderer.h"
#include "engine/scene_vertex.h"

class cGraphics;
class cTexture;

class cSkyDome {
 public:
  // A vertex while the dome is being built, with the angles it was made for (whole degrees).
  struct sDomeVertex {
    SCENE::sVertex vertex;
    int longitude;
    int polar;
    int seamCopy;  // index of the copy with u = 0 used at longitude 360, or -1
  };

  cSkyDome();
  ~cSkyDome();
  cSkyDome(const cSkyDome&) = delete;
  cSkyDome& operator=(const cSkyDome&) = delete;

  // On the application's graphics object; a missing image leaves the dome untextured, not unbuilt.
  bool Build(float radius, float longitudeStep, float polarStep, const char* textureFile);
  void Draw();
  void Clear();
  // The newest vertex made for (longitude, polar); longitude 360 matches a vertex made at 0.
  static bool FindVertex(const std::vector<sDomeVertex>& vertices, int longitude, int polar, int* index);

  cGraphics* graphics = nullptr;
  cTexture* texture = nullptr;
  SCENE::sVertex* vertices = nullptr;
  WORD* indices = nullptr;
  int vertexCount = 0;
  int triangleCount = 0;
  cRenderer renderer;
  bool built = false;
};

// The application's one sky dome.
extern cSkyDome* g_skyDome;
