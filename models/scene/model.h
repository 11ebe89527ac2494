// cModel, the base of the scene-graph loaders: the SCENE tree with its materials and animations, the load
// entry and what follows a load, bounds, texture look-up, and the animated, skinned and plain draws.
#pragma once

#include <cstdio>
#include <map>

#include "engine/math3d.h"
#include "engine/renderer.h"
#include "models/scene/scene.h"

class cGraphics;
class cTextureManager;
struct sRenderSettings;

// The pair through which a scene-graph model reaches the device and the textures.
struct sRenderContext {
  cGraphics* graphics;
  cTextureManager* textures;
};

class cModel {
 public:
  cModel();
  virtual ~cModel();
  cModel(const cModel&) = delete;
  cModel& operator=(const cModel&) = delete;

  virtual bool DrawNode(SCENE::sNode* node);
  virtual bool DrawNodeSkinned(SCENE::sNode* node);
  // The rest pose: vertices as loaded, no node matrix, the skin matrices the loader left.
  virtual bool Draw();
  // Poses the current animation at seconds (wrapped to its duration), updates world and skin matrices, draws.
  virtual bool DrawAnimated(double seconds);
  virtual bool HasAnimation();
  // Loaders with data of their own free it, then call ClearModel.
  virtual void Clear();
  virtual void UpdateSkin(SCENE::sNode* node, SCENE::sMesh* mesh);
  virtual void UpdateTransforms(SCENE::sNode* node);
  virtual void Animate(double seconds);
  // Fills the model from the path; false leaves the clean-up to the caller.
  virtual bool Load() = 0;

  void InitFields();
  void ClearModel();
  void ReleaseTextures(SCENE::sNode* node);
  void MapAnimationTargets();
  void SortBoneWeights(SCENE::sNode* node);
  void MapBones(SCENE::sNode* node);
  // Loads name, or the same name beside the model or in a folder above it, into *handle (0 when none loads).
  static void FindTexture(cModel* model, int* handle, const char* name);
  // Widens the bounds by one position.
  void AddToBounds(const sVector3& position);

  bool DrawMesh(SCENE::sNode* node, SCENE::sMesh* mesh);
  bool FillSkinnedVertices(SCENE::sMesh* mesh);
  bool FillTransformedVertices(SCENE::sMesh* mesh, const sMatrix& world);
  static void ToD3DMaterial(const SCENE::sMaterial& material, sRenderSettings* settings);

  cRenderer renderer;
  sRenderContext* renderContext = nullptr;
  FILE* file = nullptr;
  char* path = nullptr;
  sVector3 boundsMin{};
  sVector3 boundsMax{};
  unsigned int vertexTotal = 0;
  unsigned int triangleTotal = 0;
  SCENE::sNode* root = nullptr;
  int positionKeyIndex = 0;
  int rotationKeyIndex = 0;
  int scaleKeyIndex = 0;
  int currentAnimation = -1;
  int animationCount = 0;
  SCENE::sAnimation** animations = nullptr;
  double length = 0.0;
  int materialCount = 0;
  SCENE::sMaterial* materials = nullptr;
  // Keyed by the name pointer stored in the channel or bone, so each record has its own entry.
  std::map<const char*, SCENE::sNode*> channelMap;
  std::map<const char*, SCENE::sNode*> boneMap;
  bool loaded = false;

 private:
  // Lays the mesh's vertices, blended by its bones, into out; normalise and divide as the two paths differ.
  bool BlendBones(const SCENE::sMesh* mesh, SCENE::sVertex* out, bool exactDivide);
  // Writes the vertices into a fresh dynamic buffer and draws it; false when there is no buffer.
  template <typename Fill>
  bool DrawThroughBuffer(SCENE::sMesh* mesh, Fill fill);
};

// Ascending vertex index over weights[first..last]; equal indices keep no particular order.
void SortWeights(SCENE::sWeight* weights, int first, int last);

// The open scene-graph document and the device pair it draws through (the application sets both).
extern cModel* g_sceneModel;
extern sRenderContext* g_renderContext;

// Loads path into g_sceneModel: clears it, binds g_renderContext, runs the loader, then maps channels and bones.
// False, with the model empty, when the file cannot be read.
bool LoadSceneModel(const char* path);
// The centre of the bounding box and half its diagonal; false before a successful load. A model with no
// vertices gives centre (0, 0, 0) and radius 1.
bool GetSceneModelCenterRadius(sVector3* centre, float* radius);
