// Draws from particle value ranges.
#include "particles/particle_random.h"

#include <cmath>

#include "platform/win32/time.h"

// Scales one rand() result to a fraction from 0 to 1, both included, so 2 and 6 with a fraction of
// 0.25 give 3, while equal bounds use up no random number.
float RandomFloatInRange(float a, float b) {
  if (a == b) return a;
  const float unit = static_cast<float>(PlatformRand()) / static_cast<float>(PLATFORM_RAND_MAX);
  return a + unit * std::fabs(b - a);
}

sVector3 RandomVectorInRange(const sVector3& min, const sVector3& max) {
  sVector3 v;
  // Separate statements fix the order of the draws, which function arguments would leave open.
  v.x = RandomFloatInRange(min.x, max.x);
  v.y = RandomFloatInRange(min.y, max.y);
  v.z = RandomFloatInRange(min.z, max.z);
  return v;
}

sParticleColor RandomColorInRange(const sParticleColor& min, const sParticleColor& max) {
  sParticleColor colour;
  for (int i = 0; i < 4; ++i) colour.c[i] = RandomFloatInRange(min.c[i], max.c[i]);
  return colour;
}
