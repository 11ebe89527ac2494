// An emitter of a particle system: its pool of particles, its sorted timed events, emission and drawing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "particles/particle.h"
#include "particles/particle_event.h"

class cGraphics;
class cRenderer;

// A script may not ask for more particles than this, in one sequence or in all of a system's together.
constexpr int kMaxScriptParticles = 100000;

// One point of a world-space batch (D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE).
struct sParticleWorldVertex {
  float x, y, z;
  float size;
  DWORD colour;
};
// One point of a screen-space batch (D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE), reciprocal w 1.
struct sParticleScreenVertex {
  float x, y, z, rhw;
  float size;
  DWORD colour;
};
static_assert(sizeof(sParticleWorldVertex) == 20, "world-space point");
static_assert(sizeof(sParticleScreenVertex) == 24, "screen-space point");

constexpr DWORD kParticleWorldFvf = 0x62;
constexpr DWORD kParticleScreenFvf = 0x64;

class cParticleEventSequence {
 public:
  cParticleEventSequence();
  virtual ~cParticleEventSequence();
  cParticleEventSequence(const cParticleEventSequence&) = delete;
  cParticleEventSequence& operator=(const cParticleEventSequence&) = delete;

  void SetDefaults();
  void Clear();
  void DeleteParticles();
  // Once the block is parsed: event times, sort, fade links, the pool (all dead) and the texture.
  void Reset();
  void CreateParticle();
  void SpawnParticle(sParticle& particle);
  void ResolveEventTimes();
  void SortEvents();
  void LinkFadeEvents();
  void RunEvents(sParticle& particle);
  void Update(float seconds);
  void Render(cRenderer& renderer, int maxParticles, bool worldSpace);
  // Living particles travel with the emitter.
  void SetPosition(float x, float y, float z);

  int LivingParticles() const;

  std::vector<std::unique_ptr<cParticleEvent>> events;
  cGraphics* graphics = nullptr;
  std::string name;
  sMinMaxFloat lifetime;
  sMinMaxFloat emitRate;
  sMinMaxVector emitRadius;
  sMinMaxVector gravity;
  sVector3 emitterPosition{0.0f, 0.0f, 0.0f};
  std::string texturePath;
  int textureHandle = 0;
  int sourceBlendMode = 6;
  int destBlendMode = 5;
  int particleCount = 100;
  float emissionRemainder = 0.0f;
  // The pool, made once by Reset; particles only change between alive and dead.
  std::vector<sParticle> particles;

 private:
  template <typename Vertex>
  void RenderBatches(cRenderer& renderer, int maxParticles);
};
