// The particle system: its emitters, updates and point batches.
#include "particles/particle_system.h"

#include "engine/graphics.h"

cParticleSystem::~cParticleSystem() { Clear(); }

void cParticleSystem::Clear() {
  renderer.ReleaseBuffers();
  sequences.clear();
}

void cParticleSystem::Update(float seconds) {
  for (const auto& sequence : sequences) sequence->Update(seconds);
}

void cParticleSystem::Render() {
  IDirect3DDevice9* device = renderer.graphics ? renderer.graphics->device : nullptr;
  if (device) {
    const UINT stride = worldSpace ? sizeof(sParticleWorldVertex) : sizeof(sParticleScreenVertex);
    device->SetStreamSource(0, renderer.vertexBuffer, 0, stride);
    device->SetFVF(renderer.vertexFormat);
  }
  for (const auto& sequence : sequences) sequence->Render(renderer, maxParticles, worldSpace);
  // The binding holds the default-pool buffer, which must be gone before the device can be reset.
  if (device) device->SetStreamSource(0, nullptr, 0, 0);
}

void cParticleSystem::SetPosition(float x, float y, float z) {
  if (x == position.x && y == position.y && z == position.z) return;
  position = sVector3{x, y, z};
  for (const auto& sequence : sequences) sequence->SetPosition(x, y, z);
}
