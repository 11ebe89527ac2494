// Timed events of a particle sequence: each sets one of a particle's values, or starts a linear fade of it
// toward the value of a later event of its own class.
#pragma once

#include <memory>

#include "particles/particle.h"
#include "particles/particle_script.h"

class cParticleEvent {
 public:
  cParticleEvent() = default;
  virtual ~cParticleEvent() = default;
  cParticleEvent(const cParticleEvent&) = delete;
  cParticleEvent& operator=(const cParticleEvent&) = delete;

  virtual bool SupportsFade() const { return false; }
  // Starts at the event keyword and reads "= value".
  virtual bool Parse(sParticleTokenCursor& cursor) = 0;
  virtual void Apply(sParticle& particle) const = 0;

  // Seconds from this event's resolved time to its fade target's; a span of exactly 0 counts as 1.
  float FadeSpan() const;

  // The first later event of the same class whose fade flag is set; not owned.
  const cParticleEvent* fadeTarget = nullptr;
  float timeMin = 0.0f;
  float timeMax = 0.0f;
  float resolvedTime = 0.0f;
  bool fade = false;
};

// One float of the particle, set directly and faded through its rate.
class cParticleEventFloat : public cParticleEvent {
 public:
  bool SupportsFade() const override { return true; }
  bool Parse(sParticleTokenCursor& cursor) override;
  void Apply(sParticle& particle) const override;

  sMinMaxFloat value;

 protected:
  cParticleEventFloat(const char* keyword, const char* message) : keyword_(keyword), message_(message) {}
  virtual float& Value(sParticle& particle) const = 0;
  virtual float& Rate(sParticle& particle) const = 0;

 private:
  const char* keyword_;
  const char* message_;
};

class cParticleEventSize final : public cParticleEventFloat {
 public:
  cParticleEventSize() : cParticleEventFloat("SIZE", "Expecting Size!") {}

 protected:
  float& Value(sParticle& p) const override { return p.size; }
  float& Rate(sParticle& p) const override { return p.sizeRate; }
};

// The four colour channels in script order: red, green, blue, alpha.
inline constexpr const char* kColorChannelKeywords[4][2] = {{"COLORRED", "Expecting RedColor!"},
                                                             {"COLORGREEN", "Expecting GreenColor!"},
                                                             {"COLORBLUE", "Expecting BlueColor!"},
                                                             {"COLORALPHA", "Expecting Alpha!"}};
inline constexpr const char* kVelocityAxisKeywords[3][2] = {
    {"VELOCITYX", "Expecting VelocityX!"}, {"VELOCITYY", "Expecting VelocityY!"}, {"VELOCITYZ", "Expecting VelocityZ!"}};

template <int kChannel>
class cParticleEventColorChannel final : public cParticleEventFloat {
 public:
  cParticleEventColorChannel()
      : cParticleEventFloat(kColorChannelKeywords[kChannel][0], kColorChannelKeywords[kChannel][1]) {}

 protected:
  float& Value(sParticle& p) const override { return p.colour.c[kChannel]; }
  float& Rate(sParticle& p) const override { return p.colourRate.c[kChannel]; }
};

using cParticleEventColorRed = cParticleEventColorChannel<0>;
using cParticleEventColorGreen = cParticleEventColorChannel<1>;
using cParticleEventColorBlue = cParticleEventColorChannel<2>;
using cParticleEventColorAlpha = cParticleEventColorChannel<3>;

// The three velocity components: x, y, z.
template <int kAxis>
class cParticleEventVelocityAxis final : public cParticleEventFloat {
 public:
  cParticleEventVelocityAxis()
      : cParticleEventFloat(kVelocityAxisKeywords[kAxis][0], kVelocityAxisKeywords[kAxis][1]) {}

 protected:
  static float& Axis(sVector3& v) { return kAxis == 0 ? v.x : kAxis == 1 ? v.y : v.z; }
  float& Value(sParticle& p) const override { return Axis(p.velocity); }
  float& Rate(sParticle& p) const override { return Axis(p.velocityRate); }
};

using cParticleEventVelocityX = cParticleEventVelocityAxis<0>;
using cParticleEventVelocityY = cParticleEventVelocityAxis<1>;
using cParticleEventVelocityZ = cParticleEventVelocityAxis<2>;

class cParticleEventColor final : public cParticleEvent {
 public:
  bool SupportsFade() const override { return true; }
  bool Parse(sParticleTokenCursor& cursor) override;
  void Apply(sParticle& particle) const override;

  sMinMaxColor value;
};

class cParticleEventVelocity final : public cParticleEvent {
 public:
  bool SupportsFade() const override { return true; }
  bool Parse(sParticleTokenCursor& cursor) override;
  void Apply(sParticle& particle) const override;

  sMinMaxVector value;
};

// Sets the particle's event clock; never fades.
class cParticleEventEventTimer final : public cParticleEvent {
 public:
  bool Parse(sParticleTokenCursor& cursor) override;
  void Apply(sParticle& particle) const override;

  sMinMaxFloat value;
};

// The event class named by an upper-cased event keyword, or null.
std::unique_ptr<cParticleEvent> CreateParticleEvent(const std::string& keyword);
