// The particle event classes, their parsing and effects, and the factory that makes them from keywords.
#include "particles/particle_event.h"

namespace {

// Reads a range for each event once, then draws from it anew whenever the event is applied to a
// particle. An event with a fade target also sets a rate, which sParticle::Update adds up until
// the particle nears a value drawn from the target's range. The target is cast to the event's own
// class without a check, so fadeTarget must point to that same class. It and both resolved times
// must be set before Apply runs.
bool CheckKeyword(const sParticleTokenCursor& cursor, const char* keyword, const char* message) {
  if (cursor.AtEnd() || TokenContains(cursor.Text(), keyword) < 0) {
    g_particleScriptError = message;
    return false;
  }
  return true;
}

}  // namespace

// Reads fadeTarget without a null test, so callers check it first. Events at 1.5 and 4 seconds
// give a span of 2.5; the 1 for equal times avoids a division by zero.
float cParticleEvent::FadeSpan() const {
  const float span = fadeTarget->resolvedTime - resolvedTime;
  return span == 0.0f ? 1.0f : span;
}

// The value is read only if the keyword matches, and the subclass supplied that keyword through
// the constructor.
bool cParticleEventFloat::Parse(sParticleTokenCursor& cursor) {
  return CheckKeyword(cursor, keyword_, message_) && ParseNumberProperty(cursor, value);
}

void cParticleEventFloat::Apply(sParticle& particle) const {
  float& current = Value(particle);
  // A fade event keeps the value the particle has reached, because an earlier event's rate has
  // been leading up to it and a new draw would make it jump.
  if (!fade) current = RandomFloatInRange(value.min, value.max);
  if (fadeTarget) {
    const sMinMaxFloat& to = static_cast<const cParticleEventFloat*>(fadeTarget)->value;
    const float target = RandomFloatInRange(to.min, to.max);
    // Starts from the value just set or reached: going from 2 to 10 over 4 seconds gives a rate of
    // 2 per second.
    Rate(particle) = (target - current) / FadeSpan();
  }
}

bool cParticleEventColor::Parse(sParticleTokenCursor& cursor) {
  return CheckKeyword(cursor, "COLOR", "Expecting Color!") && ParseColorProperty(cursor, value);
}

void cParticleEventColor::Apply(sParticle& particle) const {
  if (!fade) particle.colour = RandomColorInRange(value.min, value.max);
  if (fadeTarget) {
    const sMinMaxColor& to = static_cast<const cParticleEventColor*>(fadeTarget)->value;
    const sParticleColor target = RandomColorInRange(to.min, to.max);
    const float span = FadeSpan();
    // Each channel has its own rate, but all four share one span and so arrive together.
    for (int i = 0; i < 4; ++i) particle.colourRate.c[i] = (target.c[i] - particle.colour.c[i]) / span;
  }
}

bool cParticleEventVelocity::Parse(sParticleTokenCursor& cursor) {
  return CheckKeyword(cursor, "VELOCITY", "Expecting Velocity!") && ParseVectorProperty(cursor, value);
}

void cParticleEventVelocity::Apply(sParticle& particle) const {
  if (!fade) particle.velocity = RandomVectorInRange(value.min, value.max);
  if (fadeTarget) {
    const sMinMaxVector& to = static_cast<const cParticleEventVelocity*>(fadeTarget)->value;
    const sVector3 target = RandomVectorInRange(to.min, to.max);
    const float span = FadeSpan();
    // The rate acts as an acceleration: x going from 0 to 6 over 3 seconds gains 2 per second.
    particle.velocityRate.x = (target.x - particle.velocity.x) / span;
    particle.velocityRate.y = (target.y - particle.velocity.y) / span;
    particle.velocityRate.z = (target.z - particle.velocity.z) / span;
  }
}

bool cParticleEventEventTimer::Parse(sParticleTokenCursor& cursor) {
  return CheckKeyword(cursor, "EVENTTIMER", "Expecting EventTimer!") && ParseNumberProperty(cursor, value);
}

// Has no fade branch, since SupportsFade stays false for this class and ParseEvent rejects a
// fading event of that kind.
void cParticleEventEventTimer::Apply(sParticle& particle) const {
  particle.eventClock = RandomFloatInRange(value.min, value.max);
}

// Names are matched by containment, so longer ones must be tested first: "COLORRED" also contains
// "COLOR" and would otherwise become a whole-colour event. The same holds for the velocity axes.
std::unique_ptr<cParticleEvent> CreateParticleEvent(const std::string& keyword) {
  auto has = [&](const char* word) { return TokenContains(keyword, word) >= 0; };
  if (has("SIZE")) return std::make_unique<cParticleEventSize>();
  if (has("EVENTTIMER")) return std::make_unique<cParticleEventEventTimer>();
  if (has("COLORRED")) return std::make_unique<cParticleEventColorRed>();
  if (has("COLORGREEN")) return std::make_unique<cParticleEventColorGreen>();
  if (has("COLORBLUE")) return std::make_unique<cParticleEventColorBlue>();
  if (has("COLORALPHA")) return std::make_unique<cParticleEventColorAlpha>();
  if (has("COLOR")) return std::make_unique<cParticleEventColor>();
  if (has("VELOCITYX")) return std::make_unique<cParticleEventVelocityX>();
  if (has("VELOCITYY")) return std::make_unique<cParticleEventVelocityY>();
  if (has("VELOCITYZ")) return std::make_unique<cParticleEventVelocityZ>();
  if (has("VELOCITY")) return std::make_unique<cParticleEventVelocity>();
  return nullptr;
}
