// The 3DS loader (".3ds" and ".prj"): the chunk tree into objects, materials and key-frame nodes, the pose
// at frame 0, smoothing-group splits and normals, then one mesh per object and one index group per
// material group.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/mesh/zelmora.h"
#include "models/scene/byte_reader.h"

// One chunk: its id and a cursor over its body.
struct s3dsChunk {
  uint16_t id = 0;
  cByteReader body;
};

// The next child of a container. False at the container's end, and for a child whose length is below its
// 6-byte header or reaches past the container: that ends the container.
bool Next3dsChunk(cByteReader& parent, s3dsChunk* chunk);
// A zero-terminated name, at most 63 characters kept; the rest up to the zero (or the chunk's end) is dropped.
void Read3dsName(cByteReader& reader, char name[64]);

struct s3dsVertex {
  sVector3 position;
  sVector3 normal;
};

struct s3dsFace {
  uint32_t index[3];
  uint32_t smoothing;
};

struct s3dsMaterialGroup {
  uint16_t material;
  std::vector<uint16_t> faces;
};

struct s3dsObject {
  char name[64] = {};
  std::vector<s3dsVertex> vertices;
  std::vector<std::pair<float, float>> texCoords;
  std::vector<s3dsFace> faces;
  std::vector<std::unique_ptr<s3dsMaterialGroup>> materialGroups;
  sMatrix localMatrix = IdentityMatrix();
  std::unique_ptr<s3dsObject> instanceCopy;
  int useCount = 0;
  bool used = false;

  // Name, vertices, texture coordinates, faces, material groups and local matrix.
  std::unique_ptr<s3dsObject> Clone() const;
};

enum e3dsMapKind : int {
  k3dsTextureMap = 1,
  k3dsSecondTextureMap = 2,
  k3dsOpacityMap = 3,
  k3dsSpecularMap = 4,
  k3dsMask = 9,
};

struct s3dsMap {
  char fileName[64] = {};
  int kind = 0;
  uint16_t tiling = 0;
  float amount = 0, blur = 0;
  float uScale = 1, vScale = 1;
  float uOffset = 0, vOffset = 0, rotation = 0;
  float tint1[3] = {}, tint2[3] = {}, redTint[3] = {}, greenTint[3] = {}, blueTint[3] = {};
};

struct s3dsMaterial {
  char name[64] = {};
  float ambient[3] = {0.588235f, 0.588235f, 0.588235f};
  float diffuse[3] = {0.588235f, 0.588235f, 0.588235f};
  float specular[3] = {0.898039f, 0.898039f, 0.898039f};
  float shininess = 0.1f;
  float shininessStrength = 0;
  float transparency = 0;
  int shading = 2;
  std::vector<s3dsMap> maps;
};

// One key of a track: the frame, the spline parameters present in the file (0 otherwise) and up to four
// values: (x, y, z), or for a rotation the axis followed by the angle in radians.
struct s3dsKey {
  int32_t frame = 0;
  uint16_t splineFlags = 0;
  float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
  float values[4] = {};
};

struct s3dsTrack {
  static constexpr uint16_t kRepeat = 0x1;
  static constexpr uint16_t kLoop = 0x2;

  uint16_t flags = 0;
  int kind = 0;  // values per key: 3 position and scale, 4 rotation, 0 hide
  std::vector<s3dsKey> keys;

  bool Read(cByteReader& chunk);
  // -1 before (or at) the first key, the key count after the last, otherwise the index i of the key that
  // ends the interval holding frame, with u the fraction through it.
  int FindKey(float frame, float* u) const;
  // The interval's keys k0 = i-1, k1 = i and their neighbours; for a rotation track all four as absolute
  // quaternions in values. prev and next tell whether those neighbours exist.
  void GetNeighbourKeys(int i, s3dsKey* prev, s3dsKey* k0, s3dsKey* k1, s3dsKey* next, bool* hasPrev,
                        bool* hasNext) const;
  // The rotation of the first count keys applied one after the other.
  sQuaternion AccumulateRotation(size_t count) const;
  // Position or scale at frame (none: (0, 0, 0)).
  sVector3 Evaluate(float frame) const;
  sQuaternion EvaluateRotation(float frame) const;
};

struct s3dsNode {
  char name[64] = "$$$DUMMY";
  uint16_t nodeId = 0;
  int parentId = 0xFFFF;
  uint16_t flags1 = 0, flags2 = 0;
  sMatrix matrix = IdentityMatrix();
  sVector3 position{0, 0, 0};
  sQuaternion rotation{0, 0, 0, 1};
  sVector3 scale{0, 0, 0};
  sVector3 pivot{0, 0, 0};
  sVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  s3dsTrack positionTrack, rotationTrack, scaleTrack, hideTrack;
  int meshIndex = -1;
  s3dsNode* next = nullptr;
  s3dsNode* previous = nullptr;
  s3dsNode* firstChild = nullptr;
  s3dsNode* parent = nullptr;
  uint8_t mark = 0;  // used while the tree is linked

  // This node's pose at frame (its parent's matrix already evaluated).
  static void Evaluate(s3dsNode* node, float frame);
};

// The incoming and outgoing tangents of key c of a position or scale track (p and n may be missing).
void ComputeTcbTangents(const s3dsKey* p, const s3dsKey& c, const s3dsKey* n, float incoming[3],
                        float outgoing[3]);
// The incoming (b) and outgoing (a) control quaternions of key c of a rotation track, from absolute rotations.
void ComputeTcbRotationTangents(const s3dsKey* p, const s3dsKey& c, const s3dsKey* n, sQuaternion* incoming,
                                sQuaternion* outgoing);
// Divides q by its length, unless the length is not positive or exactly 1.
void NormalizeQuaternionInPlace(float q[4]);

class cModel3DS : public cZelmora {
 public:
  cModel3DS();
  ~cModel3DS() override;

  bool Load() override;
  void Clear() override;
  bool Render() override;
  bool RenderMesh(uint32_t index) override;

  void ClearData();
  // Poses every node at frame and binds the nodes to their objects, moving the object vertices; false when
  // the copies for objects that several nodes show would not fit in memory.
  bool EvaluateFrame(float frame);
  void RenderNodes(s3dsNode* node);

  std::vector<std::unique_ptr<s3dsObject>> objects;
  std::vector<std::unique_ptr<s3dsMaterial>> materials3ds;
  // The first top-level node of the key-frame tree, null without one; allNodes owns every node.
  s3dsNode* nodes = nullptr;
  std::vector<std::unique_ptr<s3dsNode>> allNodes;
  float masterScale = 1.0f;

 private:
  bool ReadEditChunk(cByteReader& body);
  bool ReadObjectChunk(cByteReader& body);
  bool ReadObjectChildren(cByteReader& body, s3dsObject* object);
  bool ReadFaces(cByteReader& chunk, s3dsObject* object);
  bool ReadMaterialGroup(cByteReader& chunk, s3dsObject* object);
  bool ReadMaterialChunk(cByteReader& body);
  bool ReadMapChunk(cByteReader& body, s3dsMaterial* material, int kind);
  bool ReadKeyframeChunk(cByteReader& body);
  bool ReadNodeChunk(cByteReader& body, s3dsNode* node);
  void LinkNodes();
  void CountObjectUses(const std::unordered_map<std::string, int>& byName);
  void CloneSharedObjects();
  bool ApplyNodeTransforms(const std::unordered_map<std::string, int>& byName);
  void FreeObjectClones();
  void PrepareObjects();
  void SmoothObject(s3dsObject* object);
  bool BuildMeshes();
  void CopyMaterial(const s3dsMaterial& from, sModelMaterial* to);
};
