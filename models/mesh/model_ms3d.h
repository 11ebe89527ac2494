// The MS3D loader: one rigidly skinned mesh with triangle groups, materials and a joint hierarchy animated by
// time-stamped rotation and position keys; every draw moves the vertices by their joints into a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "models/mesh/zelmora.h"

struct sMS3DVertex {
  uint8_t flags;
  float position[3];
  int8_t bone;  // -1 for none
  uint8_t referenceCount;
};

struct sMS3DTriangle {
  uint16_t flags;
  uint16_t vertex[3];
  float normal[3][3];
  float s[3];
  float t[3];
  uint8_t smoothingGroup;
  uint8_t group;
};

struct sMS3DGroup {
  uint8_t flags;
  char name[33];
  std::vector<uint16_t> triangles;
  int8_t material;  // -1 for none
};

struct sMS3DMaterial {
  char name[33];
  float ambient[4], diffuse[4], specular[4], emissive[4];
  float shininess;
  float transparency;
  uint8_t mode;
  char texture[129];
  char alphaMap[129];
  int textureHandle;
};

struct sMS3DKeyframe {
  float time;
  float value[3];  // Euler angles in radians, or a position
};

struct sMS3DJoint {
  uint8_t flags = 0;
  char name[33] = {};
  char parentName[33] = {};
  float rotation[3] = {};
  float position[3] = {};
  std::vector<sMS3DKeyframe> rotationKeys;
  std::vector<sMS3DKeyframe> positionKeys;
  int16_t parent = -1;
  sMatrix relative = IdentityMatrix();
  sMatrix final = IdentityMatrix();
};

// Rx(x) x Ry(y) x Rz(z): a turn about X first, then Y, then Z.
sMatrix EulerRotationMatrix(const float angles[3]);
// The same turn as a quaternion.
sQuaternion EulerRotationQuaternion(const float angles[3]);

class cModelMS3D : public cZelmora {
 public:
  cModelMS3D() = default;
  ~cModelMS3D() override;

  bool Load() override;
  void Clear() override;
  bool IsAnimated() override { return true; }
  bool SetAnimationInterval(float start, float end, float speed, bool loop) override;
  bool Update(float time) override;
  bool Render() override;
  bool RenderMesh(uint32_t) override { return Render(); }

  bool Animate(float time);
  void SetupJoints();
  bool BuildMesh();
  // The model bounds of the pose the viewer first draws.
  void BoundFirstPose();
  void CopyMaterial(const sMS3DMaterial& from, sModelMaterial* to);
  void FreeRawData();
  // Whether a vertex's bone id names one of the joints.
  bool HasBone(int bone) const { return bone >= 0 && uint32_t(bone) < jointCount; }

  std::vector<sMS3DVertex> rawVertices;
  std::vector<sMS3DTriangle> rawTriangles;
  std::vector<sMS3DGroup> rawGroups;
  std::vector<sMS3DMaterial> rawMaterials;
  std::unique_ptr<int8_t[]> boneIds;
  std::vector<sMS3DJoint> joints;
  uint32_t jointCount = 0;
  std::unique_ptr<SCENE::sVertex[]> skinned;
  bool copyNeeded = true;
  float startTime = 0, endTime = 0, length = 0;
  float speed = 1.0f;
  float totalTime = 0;
  bool loop = false;
};
