// MD3 meshes (vertex-animated frames, tags, surfaces with skins) drawn by blending frames on the processor, and
// the three-part player model that chains legs, torso and head on their tags with two looping animations.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/math3d.h"
#include "engine/renderer.h"

class cGraphics;
class cTextureManager;

struct sMD3Header {
  char ident[4];
  int32_t version;
  char name[64];
  int32_t flags;
  int32_t frameCount;
  int32_t tagCount;
  int32_t surfaceCount;
  int32_t skinCount;
  int32_t framesOffset;
  int32_t tagsOffset;
  int32_t surfacesOffset;
  int32_t endOffset;
};
static_assert(sizeof(sMD3Header) == 108, "the file's header");

struct sMD3Frame {
  float minimum[3];
  float maximum[3];
  float localOrigin[3];
  float radius;
  char name[16];
};
static_assert(sizeof(sMD3Frame) == 56, "the file's frame record");

struct sMD3Tag {
  char name[64];
  float origin[3];
  float axis[3][3];
};
static_assert(sizeof(sMD3Tag) == 112, "the file's tag record");

struct sMD3Shader {
  char name[64];
  int32_t index;
};

struct sMD3Vertex {
  float x, y, z;
  uint8_t normal[2];  // low byte, high byte as stored
};

struct sMD3Surface {
  sMD3Vertex* vertices;  // frameCount x vertexCount, frame by frame
  int32_t* triangles;    // 3 per triangle
  float* texCoords;      // s, t per vertex
  sMD3Shader* shaders;
  int texture;
  char name[68];
  int32_t frameCount;
  int32_t shaderCount;
  int32_t vertexCount;
  int32_t triangleCount;
};

// The normal of stored bytes (lo, hi) in the viewer's Y-up frame; the table is built once.
void BuildMD3NormalTable();
const float* MD3Normal(uint8_t lo, uint8_t hi);

class cModelMD3 : public cRenderer {
 public:
  cModelMD3();
  ~cModelMD3() override;

  bool Load(cGraphics* graphicsObject, cModelMD3* mesh, const char* filePath, cTextureManager* textureManager);
  bool LoadSkin(const char* modelFolder, cModelMD3* mesh, const char* skinPath);
  int AttachToTag(const char* tagName, cModelMD3* child);
  bool DrawFrame(int frame);
  bool DrawFrames(float fraction, int a, int b);
  bool DrawTagged();
  bool GetBounds(sVector3* maximum, sVector3* minimum) const;
  void Clear();
  // Exchanges y and z of every position, tag origin and frame box, converts the tag axes alike, and takes the
  // bounds of all positions.
  void ConvertAndBound();

  sMD3Header header{};
  sMD3Frame* frames = nullptr;
  sMD3Tag* tags = nullptr;  // frameCount x tagCount, frame by frame
  sMD3Surface* surfaces = nullptr;
  int32_t frameA = 0;
  int32_t frameB = 0;
  float fraction = 0;
  uint8_t indices32 = 1;
  uint8_t loaded = 0;
  cModelMD3** tagLinks = nullptr;  // tagCount
  cTextureManager* textures = nullptr;
  uint32_t vertexTotal = 0;
  uint32_t triangleTotal = 0;
  sVector3 boundsMin{};
  sVector3 boundsMax{};
  char* path = nullptr;

 private:
  // Draws one surface from the vertices of frames a and b blended by t.
  bool DrawSurface(const sMD3Surface& surface, float t, int a, int b);
};

// The lone MD3 document's mesh, and its centre and half diagonal; false until it is loaded.
extern cModelMD3* g_md3Model;
bool GetMD3CenterRadius(sVector3* centre, float* radius);

// The tokenizer of ".skin" and "animation.cfg" text: the position after the token written to token (at most
// capacity - 1 bytes), or null at the end of the text.
const char* NextMD3Token(const char* text, char* token, size_t capacity);
char* LowerCaseInPlace(char* text);

struct sMD3Animation {
  int32_t firstFrame;
  int32_t frameSpan;  // frames less one
  int32_t loopingFrames;
  int32_t framesPerSecond;
};

class cModelMD3Character {
 public:
  static constexpr int kAnimationCount = 25;
  static constexpr int kLegs = 0;
  static constexpr int kTorso = 1;

  cModelMD3Character();
  ~cModelMD3Character();

  void Reset();
  bool ReadAnimationConfig(std::FILE* file);
  void SetAnimation(int index);

  cModelMD3 lower;
  cModelMD3 upper;
  cModelMD3 head;
  sMD3Animation animations[kAnimationCount] = {};
  // Playback, legs and torso.
  int32_t loopStart[2] = {};
  int32_t lastFrame[2] = {};
  int32_t previousFrame[2] = {};
  int32_t currentFrame[2] = {};
  int32_t framesPerSecond[2] = {};
  int32_t animationIndex[2] = {};
  float lastStepTime[2] = {};
  sVector3 boundsMin{};
  sVector3 boundsMax{};
  uint32_t vertexTotal = 0;
  uint32_t triangleTotal = 0;
  char* folder = nullptr;
  uint8_t loaded = 0;
};

// The open player-model document.
extern cModelMD3Character* g_md3Player;

// Whether the folder of path holds "head.md3", "lower.md3" and "upper.md3".
bool IsMd3PlayerModel(const char* path);
bool LoadMD3Character(const char* path);
bool GetMD3CharacterCenterRadius(sVector3* centre, float* radius);
bool UpdateMD3Character(float seconds);
