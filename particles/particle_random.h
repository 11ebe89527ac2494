// The value ranges of particle scripts and the draws from them with the platform's never-seeded rand().
#pragma once

#include "engine/math3d.h"

struct sMinMaxFloat {
  float min = 0.0f;
  float max = 0.0f;
};

struct sMinMaxVector {
  sVector3 min{0.0f, 0.0f, 0.0f};
  sVector3 max{0.0f, 0.0f, 0.0f};
};

// Four components in the order a script writes them in "RGBA(...)".
struct sParticleColor {
  float c[4];
};

struct sMinMaxColor {
  sParticleColor min{{0.0f, 0.0f, 0.0f, 1.0f}};
  sParticleColor max{{0.0f, 0.0f, 0.0f, 1.0f}};
};

// a when a equals b, otherwise a + (rand() / 32767) * |b - a|: a reversed range draws from a upward.
float RandomFloatInRange(float a, float b);
// One draw per component, x, y, z (and the fourth) in that order.
sVector3 RandomVectorInRange(const sVector3& min, const sVector3& max);
sParticleColor RandomColorInRange(const sParticleColor& min, const sParticleColor& max);
