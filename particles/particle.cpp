// Integration of one particle.
#include "particles/particle.h"

// Advances by one Euler step in which position uses the velocity from before the step, and a
// particle whose age reaches its lifetime dies with its other values unchanged.
void sParticle::Update(float dt) {
  age += dt;
  if (!(age < lifetime)) {
    alive = false;
    return;
  }
  position.x += velocity.x * dt;
  position.y += velocity.y * dt;
  position.z += velocity.z * dt;
  for (int i = 0; i < 4; ++i) colour.c[i] += colourRate.c[i] * dt;
  velocity.x += velocityRate.x * dt;
  velocity.y += velocityRate.y * dt;
  velocity.z += velocityRate.z * dt;
  size += sizeRate * dt;
  eventClock += dt;
}
