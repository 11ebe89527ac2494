// DirectX .x models through the D3DX file and mesh services: a frame tree with its mesh containers (rigid or
// skinned), materials and textures, drawn in the pose of the frames' matrices with skinning on the processor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math3d.h"
#include "engine/render_settings.h"
#include "platform/d3dx9.h"

class cGraphics;
class cTextureManager;

struct sXMeshContainer {
  ~sXMeshContainer();
  // The first container of the list from this one on with that exact name, or null.
  sXMeshContainer* FindByName(const char* text);
  // Whether it is drawn skinned: bones, their skin information and the copy that receives the vertices.
  bool Skinned() const { return boneCount > 0 && skinnedMesh && skinInfo; }
  // Writes the skinned copy from the mesh by the current bone matrices.
  void Skin();

  std::string name;
  cTextureManager* textures = nullptr;
  ID3DXMesh* mesh = nullptr;
  ID3DXMesh* skinnedMesh = nullptr;
  ID3DXSkinInfo* skinInfo = nullptr;
  uint32_t materialCount = 0;
  std::vector<sRenderSettings> materials;
  std::vector<int> textureHandles;
  uint32_t boneCount = 0;
  std::vector<sMatrix> boneMatrices;
  std::vector<const sMatrix*> boneSources;
  sVector3 boundsMin{};
  sVector3 boundsMax{};
  sXMeshContainer* next = nullptr;
};

struct sXMeshLink {
  sXMeshContainer* container;
  sXMeshLink* next;
};

struct sXFrame {
  ~sXFrame();
  // This frame, its children and its siblings, depth first: the first with that exact name.
  sXFrame* FindByName(const char* text);
  // combined = local x the parent's combined (parentCombined for this frame and its siblings).
  void UpdateCombined(const sMatrix& parentCombined);
  void Draw(cGraphics* graphics);

  std::string name;
  sXMeshLink* meshLinks = nullptr;
  sMatrix combined{};
  sMatrix local{};
  sXFrame* parent = nullptr;
  sXFrame* firstChild = nullptr;
  sXFrame* nextSibling = nullptr;
};

struct sXMeshHierarchy {
  ~sXMeshHierarchy() { Clear(); }
  void Clear();
  bool Load(cGraphics* graphicsObject, const char* path, const char* modelFolder, cTextureManager* textureManager);
  // `referenced`: the object is met through a reference (itself or one around it).
  void LoadObject(ID3DXFileData* object, sXFrame* parentFrame, const char* modelFolder, int depth,
                  bool referenced = false);
  void BindBones(sXFrame* frame);
  // The bounds of the vertices as first drawn: rigid meshes through the combined matrix of each frame that
  // holds them, skinned meshes after one skinning pass.
  void ComputeBounds();
  void MergeDrawnBounds(const sXFrame* frame, std::vector<const sXMeshContainer*>* skinnedDone);
  // A container for the Mesh object, or null when it cannot be loaded.
  sXMeshContainer* BuildContainer(ID3DXFileData* object, const std::string& name, const char* modelFolder);

  cGraphics* graphics = nullptr;
  cTextureManager* textures = nullptr;
  sXMeshContainer* containers = nullptr;
  sXFrame* root = nullptr;
  sVector3 boundsMin{};
  sVector3 boundsMax{};
  uint32_t vertexTotal = 0;
  uint32_t faceTotal = 0;
  uint32_t referencedLeft = 0;  // objects a load may still meet through references
  bool loaded = false;
};

struct sXAnimation {
  std::string frameName;
  sXFrame* frame;
};

struct sXAnimationSet {
  std::string name;
  std::vector<sXAnimation> animations;
};

class cModelX {
 public:
  ~cModelX() { Clear(); }
  void Clear();

  cGraphics* graphics = nullptr;
  cTextureManager* textures = nullptr;
  sXMeshHierarchy hierarchy;
  std::vector<sXAnimationSet> animationSets;
  bool loaded = false;
};

// The open .x document.
extern cModelX* g_xMesh;

bool LoadXModel(const char* path, const char* modelFolder);
bool LoadXAnimations(cModelX* model, const char* path);
void UpdateXSkinMatrices(sXMeshHierarchy* hierarchy);
bool GetXCenterRadius(float* x, float* y, float* z, float* radius);
bool DrawXModel();
