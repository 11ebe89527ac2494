// The MD2 loader: vertex-animated models whose every frame becomes one mesh over the shared triangle list,
// played by blending two neighbouring frames.
#pragma once

#include <cstdint>
#include <memory>

#include "models/mesh/zelmora.h"

constexpr int kMd2NormalCount = 162;
extern const float kMd2Normals[kMd2NormalCount][3];

struct sMD2Header {
  int32_t ident, version;
  int32_t skinWidth, skinHeight;
  int32_t frameSize;
  int32_t skinCount, vertexCount, texCoordCount, triangleCount, glCommandCount, frameCount;
  int32_t skinsOffset, texCoordOffset, triangleOffset, frameOffset, glCommandOffset, endOffset;
};
static_assert(sizeof(sMD2Header) == 68, "seventeen 32-bit fields");

struct sMD2Vertex {
  float x, y, z;
  uint8_t normal;
};

struct sMD2Frame {
  float scale[3];
  float translate[3];
  char name[16];
  std::unique_ptr<sMD2Vertex[]> vertices;
};

struct sMD2Triangle {
  uint16_t vertex[3];
  uint16_t texCoord[3];
};

class cModelMD2 : public cZelmora {
 public:
  cModelMD2() = default;
  ~cModelMD2() override;

  bool Load() override;
  void Clear() override;
  bool IsAnimated() override { return true; }
  bool SetAnimation(const char* name, float time, float speed, bool loop) override;
  bool SetAnimationRange(int first, int last, float time, float speed, bool loop) override;
  bool Update(float time) override;
  bool RenderMesh(uint32_t index) override;
  bool Render() override { return RenderMesh(0); }

  bool BuildMeshes();
  // The frames a timed playback shows at time: the current one, the one it blends towards, and by how much.
  void PlaybackFrames(float time, int* current, int* next, float* u) const;
  void FreeRawData();

  float totalTime = 0;
  float timePerFrame = 1.0f;
  float speed = 1.0f;
  int firstFrame = 0;
  int lastFrame = 0;
  bool loop = false;
  bool timed = false;
  char animationName[18] = {};
  sMD2Header header{};
  std::unique_ptr<sMD2Frame[]> frames;
  std::unique_ptr<sMD2Triangle[]> triangles;
  std::unique_ptr<float[][2]> texCoords;

 private:
  // Step 5 of both animation setters: timing for a range of more than one frame and a positive time.
  void StartTiming(float time);
  // Draws frame's index group from vertices.
  bool DrawFrame(uint32_t frame, const SCENE::sVertex* vertices);
};
