// One particle of an event sequence's pool.
#pragma once

#include <cstddef>

#include "particles/particle_random.h"

struct sParticle {
  // Brought back to the reset values: alive, at rest at the origin, white, lifetime 1.
  sParticle() = default;

  // Ages the particle by dt and, unless that ends its life, moves, fades and grows it and advances its event clock.
  void Update(float dt);

  // Index in the sequence's sorted event list of the first event that has not fired yet.
  size_t nextEvent = 0;
  sVector3 position{0.0f, 0.0f, 0.0f};
  sVector3 velocity{0.0f, 0.0f, 0.0f};
  sVector3 velocityRate{0.0f, 0.0f, 0.0f};
  sParticleColor colour{{1.0f, 1.0f, 1.0f, 1.0f}};
  sParticleColor colourRate{{0.0f, 0.0f, 0.0f, 0.0f}};
  float lifetime = 1.0f;
  float age = 0.0f;
  float size = 0.0f;
  float sizeRate = 0.0f;
  float eventClock = 0.0f;
  bool alive = true;
};
