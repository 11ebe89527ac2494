// Event sequences: pool, events, emission, integration and point batches.
#include "particles/particle_sequence.h"

#include <algorithm>
#include <cmath>
#include <typeindex>
#include <utility>

#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"

namespace {

// A whole count in 0 ... limit from a float that may be negative, huge or not a number.
int CountInPool(float whole, int limit) {
  // The negated test sends NaN to 0 along with negative values.
  if (!(whole > 0.0f)) return 0;
  // The limit is compared as a float before the cast, because converting a float too large for an
  // int is undefined. With a limit of 100, 1e9 gives 100 and 7.0 gives 7.
  return whole >= static_cast<float>(limit) ? limit : static_cast<int>(whole);
}

D3DCOLOR PackColour(const sParticleColor& colour) {
  // Script order red, green, blue, alpha read as memory order blue, green, red, alpha.
  return ConvertColorToD3DColor(sColor{colour.c[0], colour.c[1], colour.c[2], colour.c[3]});
}

void WriteVertex(sParticleWorldVertex& v, const sParticle& p) {
  v = sParticleWorldVertex{p.position.x, p.position.y, p.position.z, p.size, PackColour(p.colour)};
}

void WriteVertex(sParticleScreenVertex& v, const sParticle& p) {
  v = sParticleScreenVertex{p.position.x, p.position.y, p.position.z, 1.0f, p.size, PackColour(p.colour)};
}

}  // namespace

cParticleEventSequence::cParticleEventSequence() { SetDefaults(); }

cParticleEventSequence::~cParticleEventSequence() { Clear(); }

// Only forgets the texture handle and the graphics pointer, so a loaded texture has to be released
// through Clear first. Events and particles are left alone.
void cParticleEventSequence::SetDefaults() {
  graphics = nullptr;
  name.clear();
  lifetime = sMinMaxFloat{};
  emitRate = sMinMaxFloat{};
  emitRadius = sMinMaxVector{};
  gravity = sMinMaxVector{};
  emitterPosition = sVector3{0.0f, 0.0f, 0.0f};
  texturePath.clear();
  textureHandle = 0;
  sourceBlendMode = 6;
  destBlendMode = 5;
  particleCount = 100;
  emissionRemainder = 0.0f;
}

void cParticleEventSequence::Clear() {
  if (graphics && graphics->textureManager) graphics->textureManager->Release(textureHandle);
  // Zeroed so that a second call, such as the destructor's after an explicit Clear, does not
  // release the same texture again.
  textureHandle = 0;
  events.clear();
  DeleteParticles();
}

void cParticleEventSequence::DeleteParticles() {
  particles.clear();
  // clear() keeps the capacity; this asks for the memory back as well.
  particles.shrink_to_fit();
}

void cParticleEventSequence::Reset() {
  if (!graphics) return;
  // The order is fixed: sorting needs the drawn times, linking needs the sorted list, and creating
  // particles already applies the events at time 0.
  ResolveEventTimes();
  SortEvents();
  LinkFadeEvents();
  if (particleCount > 0) particles.reserve(particles.size() + static_cast<size_t>(particleCount));
  for (int i = 0; i < particleCount; ++i) CreateParticle();
  // Creating a particle spawns it fully, so the pool is put to sleep here and Update brings
  // particles out at the emission rate.
  for (sParticle& p : particles) p.alive = false;
  if (graphics->textureManager) {
    graphics->textureManager->Release(textureHandle);
    textureHandle = graphics->textureManager->LoadTexture(graphics, texturePath.c_str(), D3DFMT_A8R8G8B8, false);
  }
}

void cParticleEventSequence::CreateParticle() {
  particles.emplace_back();
  SpawnParticle(particles.back());
}

void cParticleEventSequence::SpawnParticle(sParticle& particle) {
  // Starts from a fresh record, so nothing of the slot's previous life carries over.
  particle = sParticle();
  particle.lifetime = RandomFloatInRange(lifetime.min, lifetime.max);
  const sVector3 offset = RandomVectorInRange(emitRadius.min, emitRadius.max);
  particle.position = sVector3{emitterPosition.x + offset.x, emitterPosition.y + offset.y,
                               emitterPosition.z + offset.z};
  // Events at time 0 are at the front after sorting and fire at birth. nextEvent then points past
  // them, so RunEvents does not repeat them: with two such events it starts at 2.
  size_t i = 0;
  while (i < events.size() && events[i]->resolvedTime == 0.0f) events[i++]->Apply(particle);
  particle.nextEvent = i;
}

void cParticleEventSequence::ResolveEventTimes() {
  // Drawn once per Reset, not per particle, so the particles of a sequence share the same event
  // times and one sorted list serves them.
  for (const auto& e : events) e->resolvedTime = RandomFloatInRange(e->timeMin, e->timeMax);
}

void cParticleEventSequence::SortEvents() {
  // Stable: events of equal time keep their script order.
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a->resolvedTime < b->resolvedTime; });
}

void cParticleEventSequence::LinkFadeEvents() {
  // From the back, the nearest later fade target of each class.
  std::vector<std::pair<std::type_index, const cParticleEvent*>> nearest;
  for (size_t i = events.size(); i-- > 0;) {
    cParticleEvent& e = *events[i];
    const std::type_index kind(typeid(e));
    auto found = std::find_if(nearest.begin(), nearest.end(), [&](const auto& n) { return n.first == kind; });
    // Looked up before the event registers itself, so a fade never becomes its own target. For
    // size 1 at 0 and "fade so at 2 size = 5", the walk meets the fade first, registers it, and
    // then gives it to the event at 0 as its target.
    e.fadeTarget = found != nearest.end() ? found->second : nullptr;
    if (e.fade) {
      if (found != nearest.end()) {
        found->second = &e;
      } else {
        nearest.emplace_back(kind, &e);
      }
    }
  }
}

void cParticleEventSequence::RunEvents(sParticle& particle) {
  size_t i = particle.nextEvent;
  while (i < events.size() && !(events[i]->resolvedTime > particle.eventClock)) {
    const float clock = particle.eventClock;
    events[i]->Apply(particle);
    // A timer that sets the clock to the value it already has counts as no move. Searching again
    // in that case would find the same timer and never end.
    if (particle.eventClock != clock) {
      // The timer moved the clock: go on from the first event not before it.
      const float now = particle.eventClock;
      i = static_cast<size_t>(std::lower_bound(events.begin(), events.end(), now,
                                               [](const auto& e, float t) { return e->resolvedTime < t; }) -
                              events.begin());
    } else {
      ++i;
    }
  }
  particle.nextEvent = i;
}

void cParticleEventSequence::Update(float seconds) {
  if (particles.empty()) return;
  // Keeps the step above zero, so Update(0) still ages particles by 0.0001 s; a NaN also ends up
  // here.
  const float dt = seconds >= 0.0001f ? seconds : 0.0001f;
  for (sParticle& p : particles) {
    if (!p.alive) continue;
    p.Update(dt);
    // Ageing may just have killed the particle, and a dead one gets no gravity or events.
    if (!p.alive) continue;
    // Drawn anew for each particle and step. It is added after the move, so ten steps of 0.1 s
    // under gravity 10 travel 4.5 and not 5.5.
    const sVector3 g = RandomVectorInRange(gravity.min, gravity.max);
    p.velocity.x += g.x * dt;
    p.velocity.y += g.y * dt;
    p.velocity.z += g.z * dt;
    RunEvents(p);
  }

  // Whole particles of this step, the fractions carried over; never more than twice the rate at once.
  const int pool = static_cast<int>(particles.size());
  const float rate = RandomFloatInRange(emitRate.min, emitRate.max);
  const float amount = rate * dt;
  float n = std::trunc(amount);
  // At rate 3 and steps of 0.05 s this adds 0.15 a step. The seventh step passes 1, one particle
  // is due and about 0.05 stays behind.
  emissionRemainder += amount - n;
  if (emissionRemainder > 1.0f) {
    const float whole = std::trunc(emissionRemainder);
    n += whole;
    emissionRemainder -= whole;
  }
  // What the cap cuts off is dropped, not carried over: rate 3 with a step of 10 s asks for 30 and
  // gets 6.
  n = std::min(n, std::trunc(2.0f * rate));
  int toSpawn = CountInPool(n, pool);
  // Runs after the ageing loop, so new particles start at age 0 and a slot freed in this step can
  // be used again at once. If the pool is full, the rest of the count is lost.
  for (sParticle& p : particles) {
    if (toSpawn == 0) break;
    if (p.alive) continue;
    SpawnParticle(p);
    --toSpawn;
  }
}

template <typename Vertex>
void cParticleEventSequence::RenderBatches(cRenderer& renderer, int maxParticles) {
  const int capacity = static_cast<int>(renderer.vertexBufferLength / sizeof(Vertex));
  // Bounds the writes to the locked buffer: 4800 bytes hold 200 screen points, whatever larger
  // maxParticles is asked for.
  const int batch = std::min(maxParticles, capacity);
  if (batch <= 0) return;
  void* data = nullptr;
  if (!renderer.LockVertexBuffer(&data)) return;
  Vertex* vertices = static_cast<Vertex*>(data);
  int count = 0;
  for (const sParticle& p : particles) {
    if (!p.alive) continue;
    WriteVertex(vertices[count], p);
    if (++count == batch) {
      // The buffer has to be unlocked before it is drawn from, and the next lock may return
      // another address, so vertices is set again.
      renderer.UnlockVertexBuffer();
      renderer.DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(count));
      count = 0;
      if (!renderer.LockVertexBuffer(&data)) return;
      vertices = static_cast<Vertex*>(data);
    }
  }
  renderer.UnlockVertexBuffer();
  // Draws the last, partly filled batch. With 600 living particles and batches of 200 nothing is
  // left over, and no empty draw is issued.
  if (count > 0) renderer.DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(count));
}

void cParticleEventSequence::Render(cRenderer& renderer, int maxParticles, bool worldSpace) {
  if (particles.empty() || !graphics) return;
  if (graphics->textureManager) graphics->SetTexture(graphics->textureManager->GetTexture(textureHandle));
  // The vertex type must match the stride and format that cParticleSystem::Render bound for the
  // same worldSpace value.
  if (worldSpace) {
    RenderBatches<sParticleWorldVertex>(renderer, maxParticles);
  } else {
    RenderBatches<sParticleScreenVertex>(renderer, maxParticles);
  }
}

void cParticleEventSequence::SetPosition(float x, float y, float z) {
  if (x == emitterPosition.x && y == emitterPosition.y && z == emitterPosition.z) return;
  const float dx = x - emitterPosition.x, dy = y - emitterPosition.y, dz = z - emitterPosition.z;
  for (sParticle& p : particles) {
    // Dead particles need no move, because SpawnParticle places them from emitterPosition.
    if (!p.alive) continue;
    p.position.x += dx;
    p.position.y += dy;
    p.position.z += dz;
  }
  emitterPosition = sVector3{x, y, z};
}

int cParticleEventSequence::LivingParticles() const {
  return static_cast<int>(std::count_if(particles.begin(), particles.end(), [](const sParticle& p) {
    return p.alive;
  }));
}
