// The records every scene-graph loader fills and cModel draws: a node tree with meshes, skin bones,
// materials and key-frame animations, plain structures freed by the helpers below.
#pragma once

#include <cstdint>

#include "engine/math3d.h"
#include "engine/scene_vertex.h"

// The identity every record starts from, and the reference of IsIdentityMatrix.
extern const sMatrix g_identityMatrix;

namespace SCENE {

// Readers that follow nesting in a file (nodes in nodes, chunks in chunks) stop descending at this depth, so
// the tree walks below stay within the stack whatever the file says.
constexpr int kMaxNodeDepth = 256;

struct sWeight {
  int32_t vertexIndex;
  float weight;
};

// The influence of one bone node on one mesh.
struct sBone {
  char* name;
  int weightCount;
  sWeight* weights;  // sorted by vertex index after loading
  sMatrix skinMatrix;
  sMatrix offsetMatrix;  // inverse bind matrix
};

// An unindexed triangle list: vertexCount = 3 x triangleCount.
struct sMesh {
  int materialIndex;
  int auxIndex;  // the loader's own use; drawing ignores it
  int texture;   // texture manager handle holding one reference, 0 for none
  int triangleCount;
  int32_t* triangles;  // optional, the loader's own
  int vertexCount;
  sVertex* vertices;
  int boneCount;
  sBone** bones;
};

struct sNode {
  char* name;
  sMatrix world;
  sMatrix local;
  sNode* parent;
  int childCount;
  sNode** children;
  int meshCount;
  sMesh** meshes;
};

struct sVectorKey {
  double time;
  float x, y, z;
};

struct sQuatKey {
  double time;
  float x, y, z, w;
};

struct sAnimChannel {
  char* name;  // the node it drives
  int positionKeyCount;
  sVectorKey* positionKeys;
  int rotationKeyCount;
  sQuatKey* rotationKeys;
  int scaleKeyCount;
  sVectorKey* scaleKeys;
  // The node the loader built this channel for, when it knows it (not owned). Two nodes of one name then
  // each keep their own channel; without it the channel finds its node by name.
  sNode* node;
};

struct sAnimation {
  char* name;
  double duration;  // seconds, -1.0 when unset
  int channelCount;
  sAnimChannel** channels;
};

struct sMaterial {
  char name[64];
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float emissive[4];
  float power;
  int shading;  // 1 constant, 2 lambert, 3 phong, 4 blinn
  int twoSided;
};

// A face while a loader reads it.
struct sPolygon {
  sPolygon() = default;
  sPolygon(const sPolygon& other);
  virtual ~sPolygon();
  sPolygon& operator=(const sPolygon& other);

  int indexCount = 0;
  int32_t* indices = nullptr;
};

// Meshes.
void InitMesh(sMesh* mesh);
void DestroyMesh(sMesh* mesh);
void DestroyMeshEntry(sMesh* mesh);
void DeleteMesh(sMesh* mesh);
bool CopyMesh(sMesh* target, const sMesh* source);

// Nodes.
void InitNode(sNode* node);
bool CreateNode(sNode* node, const char* name, sNode* parent);
bool AddChild(sNode* node, sNode* child);
bool AddMesh(sNode* node, sMesh* mesh);
sNode* FindNode(sNode* root, const char* name);
void DestroyNode(sNode* node);
void DeleteNode(sNode* node);

// Every record whose name comes first: nodes, bones, channels and animations.
bool SetName(char** name, const char* text);
template <typename Record>
bool SetName(Record* record, const char* text) {
  return record && SetName(&record->name, text);
}

// Materials.
void InitMaterial(sMaterial* material);

// Animations.
bool SetPositionKeys(int count, sAnimChannel* channel, const sVectorKey* keys);
bool SetRotationKeys(int count, sAnimChannel* channel, const sQuatKey* keys);
bool SetScaleKeys(int count, sAnimChannel* channel, const sVectorKey* keys);
bool SetChannels(sAnimation* animation, sAnimChannel** channels, int count);
void DestroyAnimChannel(sAnimChannel* channel);
void DestroyAnimation(sAnimation* animation);
void InitAnimation(sAnimation* animation);

// Bones.
void InitBone(sBone* bone);
bool CopyBone(const sBone* source, sBone* target);
void DestroyBone(sBone* bone);

}  // namespace SCENE
