// The B3D loader: the chunk readers that fill a node tree and the loader's working data, and the build that
// turns that data into SCENE meshes, bones, materials, textures and one animation.
#pragma once

#include <cstdint>
#include <vector>

#include "models/scene/byte_reader.h"
#include "models/scene/model.h"

namespace MODEL {

constexpr int kB3DMaxBones = 5;

struct sB3DVertex {
  float position[3];
  float normal[3];
  float u, v;
  uint8_t boneCount;
  SCENE::sNode* boneNodes[kB3DMaxBones];
  float boneWeights[kB3DMaxBones];
  // Whether the file gave this vertex its normal; the others get face normals.
  bool hasNormal;
};

struct sB3DBrush {
  SCENE::sMaterial material;
  int textureId;  // negative: no texture
};

class cModelB3D : public cModel {
 public:
  cModelB3D();
  ~cModelB3D() override;

  void Clear() override;
  bool Load() override;

  void ClearLoader();

  // Each reader is handed a cursor over its chunk's bytes (after the 8-byte header), which it cannot read past.
  bool ReadString(cByteReader& in, char* buffer, int capacity);
  void ReadTEXS(cByteReader in);
  void ReadBRUS(cByteReader in);
  void ReadNODE(SCENE::sNode* parent, cByteReader in, int depth);
  void ReadMESH(SCENE::sNode* node, cByteReader in);
  void ReadVRTS(cByteReader in);
  int ReadTRIS(SCENE::sNode* node, cByteReader in);
  void ReadKEYS(SCENE::sAnimChannel* channel, cByteReader in);
  void ReadANIM(cByteReader in);
  void ReadBONE(SCENE::sNode* bone, cByteReader in);

  void ComputeNormals(SCENE::sNode* node);
  bool BuildModel(SCENE::sNode* root);
  void BindTextures(SCENE::sNode* node);
  void BakeStaticTransforms(SCENE::sNode* node);
  // The bounds of the meshes as drawn: baked positions, or through their node's world matrix when the mesh
  // has bones or the model an animation.
  void ComputeBounds(SCENE::sNode* node);

  int frameCount = 1;
  std::vector<char*> textureNames;
  std::vector<sB3DBrush*> brushes;
  std::vector<SCENE::sAnimChannel*> channels;
  std::vector<SCENE::sAnimation*> animationList;
  int vertexFlags = 0;
  int setCount = 0;
  int setSize = 0;
  std::vector<sB3DVertex> vertices;

 private:
  bool BuildNode(SCENE::sNode* node);
};

}  // namespace MODEL
