// A compiled particle effect: its emitters and the one point buffer of 200 points they are drawn through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "particles/particle_sequence.h"

class cGraphics;

class cParticleSystem {
 public:
  cParticleSystem() = default;
  virtual ~cParticleSystem();
  cParticleSystem(const cParticleSystem&) = delete;
  cParticleSystem& operator=(const cParticleSystem&) = delete;

  // Builds the system from a script; false with the message in g_particleScriptError (none when there is no
  // graphics object or no point buffer). After a failure the system keeps what it had built.
  virtual bool Compile(cGraphics* graphics, const char* script, const char* textureFolder, bool worldSpace);
  virtual void Update(float seconds);
  virtual void Render();

  void Clear();
  void SetPosition(float x, float y, float z);

  cGraphics* graphics = nullptr;
  cRenderer renderer;
  std::string name;
  std::string textureFolder;
  sVector3 position{0.0f, 0.0f, 0.0f};
  int maxParticles = 200;
  bool worldSpace = true;
  std::vector<std::unique_ptr<cParticleEventSequence>> sequences;
};

bool ParseParticleSystemBlock(sParticleTokenCursor& cursor, cParticleSystem& system);
bool ParseEventSequenceBlock(cParticleEventSequence& sequence, cParticleSystem& system, sParticleTokenCursor& cursor);
