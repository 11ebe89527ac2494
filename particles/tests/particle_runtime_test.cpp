// Particle runtime: emission, ageing, fades, timed events and gravity through fixed steps with a seeded rand,
// point batches on the device, the drawn sprites in a read-back, and device loss.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "particles/particle_system.h"
#include "particles/tests/particle_scripts.h"
#include "platform/win32.h"

namespace {

class ParticleTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    PlatformSeedRand(7);
    system_ = std::make_unique<cParticleSystem>();
  }
  void TearDown() override {
    system_.reset();  // before the device goes
    GraphicsTest::TearDown();
  }
  // One sequence compiled in world space; the first sequence of the system.
  cParticleEventSequence& CompileOne(const std::string& body) {
    EXPECT_TRUE(system_->Compile(graphics_, OneSequenceScript(body).c_str(), "", true)) << g_particleScriptError;
    return *system_->sequences.at(0);
  }
  static const sParticle* FirstAlive(const cParticleEventSequence& s) {
    for (const sParticle& p : s.particles)
      if (p.alive) return &p;
    return nullptr;
  }

  std::unique_ptr<cParticleSystem> system_;
};

}  // namespace

TEST_F(ParticleTest, EmissionFollowsTheRateAndTheCapAndThePool) {
  cParticleEventSequence& s = CompileOne("numparticles = 100 emitrate = 3 lifetime = 1000");
  int spawnUpdate[3] = {0, 0, 0};
  for (int update = 1; update <= 200; ++update) {  // 10 s in steps of 50 ms
    const int before = s.LivingParticles();
    s.Update(0.05f);
    EXPECT_LE(s.LivingParticles() - before, 1);
    if (before < 3 && s.LivingParticles() > before) spawnUpdate[before] = update;
  }
  // 0.15 a step: one particle every seventh update, close to three a second.
  EXPECT_EQ(spawnUpdate[0], 7);
  EXPECT_EQ(spawnUpdate[1], 14);
  EXPECT_NEAR(spawnUpdate[2], 20, 1);  // the float sum of 0.15 may stop just short of 3
  EXPECT_NEAR(s.LivingParticles(), 30, 1);

  // One long step spawns at most twice the rate, and the remainder does not grow.
  cParticleEventSequence& t = CompileOne("numparticles = 100 emitrate = 3 lifetime = 1000");
  t.Update(10.0f);
  EXPECT_EQ(t.LivingParticles(), 6);
  EXPECT_EQ(t.emissionRemainder, 0.0f);

  // A full pool spawns nothing until its particles die.
  cParticleEventSequence& u = CompileOne("numparticles = 30 emitrate = 100 lifetime = 1");
  u.Update(0.5f);
  EXPECT_EQ(u.LivingParticles(), 30);
  u.Update(0.5f);
  EXPECT_EQ(u.LivingParticles(), 30);
  EXPECT_EQ(FirstAlive(u)->age, 0.5f);
  u.Update(0.5f);  // they die at age 1 and are spawned again in the same update
  EXPECT_EQ(u.LivingParticles(), 30);
  EXPECT_EQ(FirstAlive(u)->age, 0.0f);

  // Without an emit rate nothing ever shows.
  cParticleEventSequence& v = CompileOne("numparticles = 10 lifetime = 1");
  for (int i = 0; i < 20; ++i) v.Update(0.5f);
  EXPECT_EQ(v.LivingParticles(), 0);
}

TEST_F(ParticleTest, ParticlesAgeAndDieAtTheirLifetime) {
  cParticleEventSequence& s = CompileOne("numparticles = 1 emitrate = 1 lifetime = 4.5");
  s.Update(1.0f);
  ASSERT_EQ(s.LivingParticles(), 1);
  s.emitRate = sMinMaxFloat{};  // no second particle
  sParticle& p = s.particles[0];
  EXPECT_EQ(p.lifetime, 4.5f);
  s.Update(0.0f);  // steps below 0.0001 s count as 0.0001 s
  EXPECT_FLOAT_EQ(p.age, 0.0001f);
  p.age = 0.0f;
  s.Update(4.49f);
  EXPECT_TRUE(p.alive);
  s.Update(0.01f);
  EXPECT_FALSE(p.alive);
  EXPECT_FLOAT_EQ(p.age, 4.5f);
}

TEST_F(ParticleTest, FadesReachTheirTargetsAndTimedEventsFireAtTheirTimes) {
  cParticleEventSequence& s = CompileOne(R"(
      numparticles = 1 emitrate = 1 lifetime = 100
      initial size = 1
      fade so at 2 size = 5
      at 1 colorred = 0.25
      at 1 colorblue = 3
      fade so at 3 colorblue = 1
      at 1 colorgreen = 0
      fade so at 1 colorgreen = 0.5
      )");
  s.Update(1.0f);
  s.emitRate = sMinMaxFloat{};
  const sParticle& p = s.particles[0];
  ASSERT_TRUE(p.alive);
  EXPECT_EQ(p.size, 1.0f);
  EXPECT_EQ(p.sizeRate, 2.0f);  // toward 5 over 2 s
  struct sStep {
    float clock, size, red, green, blue;
  };
  // Green fades toward a target of its own time: over one second.
  const sStep steps[] = {
      {0.5f, 2.0f, 1.0f, 1.0f, 1.0f},  // before 1 the colour is the reset white
      {1.0f, 3.0f, 0.25f, 0.0f, 3.0f},
      {2.0f, 5.0f, 0.25f, 0.5f, 2.0f},  // the size arrives at its target at 2 ...
      {3.0f, 7.0f, 0.25f, 1.0f, 1.0f},  // ... and goes on at the same rate; the blue fade ends on 1 at 3
  };
  for (const sStep& step : steps) {
    while (p.eventClock < step.clock - 1e-4f) s.Update(0.25f);
    EXPECT_NEAR(p.eventClock, step.clock, 1e-4f);
    EXPECT_NEAR(p.size, step.size, 1e-4f) << step.clock;
    EXPECT_NEAR(p.colour.c[0], step.red, 1e-4f) << step.clock;
    EXPECT_NEAR(p.colour.c[1], step.green, 1e-4f) << step.clock;
    EXPECT_NEAR(p.colour.c[2], step.blue, 1e-4f) << step.clock;
  }
}

TEST_F(ParticleTest, WelcomeSwirlTurnsItsVelocityAndSendsItsClockBack) {
  ASSERT_TRUE(system_->Compile(graphics_, WelcomeScript(80, 60).c_str(), "", false));
  cParticleEventSequence& s = *system_->sequences[0];
  // Steps of 0.25 s: 0.75 particle an update, the first one in the second update.
  system_->Update(0.25f);
  EXPECT_EQ(s.LivingParticles(), 0);
  system_->Update(0.25f);
  ASSERT_EQ(s.LivingParticles(), 1);
  s.emitRate = sMinMaxFloat{};
  const sParticle& p = *FirstAlive(s);
  EXPECT_EQ(p.position.x, 80.0f);
  EXPECT_GE(p.size, 20.0f);
  EXPECT_LE(p.size, 50.0f);
  EXPECT_GE(p.velocity.x, -20.0f);
  EXPECT_LE(p.velocity.x, 0.0f);
  EXPECT_EQ(p.nextEvent, 2u);  // the two initial events fired at spawn
  for (int i = 0; i < 4; ++i) system_->Update(0.25f);
  EXPECT_EQ(p.eventClock, 1.0f);
  EXPECT_NEAR(p.velocity.x, -170.0f, 1e-3f);  // the first corner, reached at 1
  EXPECT_NEAR(p.velocity.y, 120.0f, 1e-3f);
  for (int i = 0; i < 12; ++i) system_->Update(0.25f);
  EXPECT_NEAR(p.velocity.x, 170.0f, 1e-3f);  // the fourth, at 4 ...
  EXPECT_NEAR(p.velocity.y, 120.0f, 1e-3f);
  EXPECT_NEAR(p.eventClock, 0.001f, 1e-6f);  // ... where the timer sent the clock back
  EXPECT_EQ(p.nextEvent, 2u);
  system_->Update(0.25f);
  EXPECT_NEAR(p.velocity.y, 180.0f, 1e-3f);  // it keeps the rate of the last turn
  EXPECT_TRUE(p.alive);
  system_->Update(0.25f);
  EXPECT_FALSE(p.alive);  // at 4.5 s
}

TEST_F(ParticleTest, GravityAndEmitterMovesCarryLivingParticles) {
  cParticleEventSequence& s = CompileOne("numparticles = 2 emitrate = 1 lifetime = 100 gravity = XYZ(0,10,0)");
  s.Update(1.0f);
  s.emitRate = sMinMaxFloat{};
  const sParticle& p = *FirstAlive(s);
  for (int i = 0; i < 10; ++i) s.Update(0.1f);
  EXPECT_NEAR(p.velocity.y, 10.0f, 1e-4f);
  EXPECT_NEAR(p.position.y, 4.5f, 1e-4f);  // each step moves by the velocity before that step's change
  system_->SetPosition(5.0f, 0.0f, 0.0f);
  EXPECT_NEAR(p.position.x, 5.0f, 1e-4f);
  EXPECT_EQ(s.particles[1].position.x, 0.0f);  // the dead one follows at its next spawn
  EXPECT_EQ(s.emitterPosition.x, 5.0f);
}

TEST_F(ParticleTest, SixHundredParticlesDrawInThreeBatches) {
  cParticleEventSequence& s = CompileOne("numparticles = 600 emitrate = 1000 lifetime = 100");
  s.Update(1.0f);
  ASSERT_EQ(s.LivingParticles(), 600);
  D3D9TestEnableCallLog(true);
  D3D9TestClearCallLog();
  ASSERT_TRUE(graphics_->BeginFrame(0));
  system_->Render();
  graphics_->EndFrame();
  EXPECT_EQ(CountCalls("SetStreamSource(0,"), 2);
  EXPECT_EQ(CountCalls("SetStreamSource(0,0,0,0)"), 1);  // unbound at the end, so that a reset can go ahead
  EXPECT_EQ(CountCalls("SetFVF(98)"), 1);
  EXPECT_EQ(CountCalls("DrawPrimitive(1,0,200)"), 3);
  EXPECT_EQ(CountCalls("DrawPrimitive("), 3);
}

TEST_F(GraphicsTest, DrawnBatchShowsTheSpritePixelsWhereTheParticlesAre) {
  // Left half red, right half green, so the sprite's texture coordinates show.
  std::vector<uint32_t> sprite(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) sprite[size_t(y) * 16 + x] = x < 8 ? 0xFFFF0000 : 0xFF00FF00;
  const std::string path = SaveImage("sprite.png", 16, 16, sprite, D3DXIFF_PNG);
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string body = R"(
      numparticles = 1 emitrate = 1 lifetime = 100
      emitradius = XYZ(-40,0,0)
      texture = "sprite.png"
      initial size = 20
      }
      eventsequence "plain" {
      numparticles = 1 emitrate = 1 lifetime = 100
      emitradius = XYZ(40,0,0)
      initial size = 10
      initial color = RGBA(1,0,0,1)
      )";
  PlatformSeedRand(3);
  cParticleSystem system;
  ASSERT_TRUE(system.Compile(graphics_, OneSequenceScript(body, "position = XYZ(80,60,0)").c_str(), folder.c_str(),
                             false))
      << g_particleScriptError;
  EXPECT_NE(system.sequences[0]->textureHandle, 0);
  EXPECT_EQ(system.sequences[1]->textureHandle, 0);  // no file: drawn untextured
  system.Update(1.0f);

  auto draw = [&] {
    EXPECT_TRUE(graphics_->BeginFrame(0xFF000000));
    graphics_->EnablePointSprites();
    system.Render();
    graphics_->DisablePointSprites();
    const std::vector<uint32_t> p = Pixels();
    graphics_->EndFrame();
    return p;
  };
  auto at = [](const std::vector<uint32_t>& p, int x, int y) { return p.at(size_t(y) * kWidth + size_t(x)); };
  auto check = [&](const std::vector<uint32_t>& p) {
    // The sprite of 20 pixels about (40, 60), red on its left and green on its right.
    EXPECT_TRUE(ColourNear(at(p, 34, 60), 0xFFFF0000, 8));
    EXPECT_TRUE(ColourNear(at(p, 46, 60), 0xFF00FF00, 8));
    EXPECT_TRUE(ColourNear(at(p, 40, 74), 0xFF000000, 8));
    EXPECT_TRUE(ColourNear(at(p, 26, 60), 0xFF000000, 8));
    // RGBA(1,0,0,1) lands in the blue byte.
    EXPECT_TRUE(ColourNear(at(p, 120, 60), 0xFF0000FF, 8));
    EXPECT_TRUE(ColourNear(at(p, 120, 68), 0xFF000000, 8));
    EXPECT_TRUE(ColourNear(at(p, 80, 60), 0xFF000000, 8));
  };
  check(draw());

  // Moved, the particles are drawn at the new place.
  system.SetPosition(80, 30, 0);
  const std::vector<uint32_t> moved = draw();
  EXPECT_TRUE(ColourNear(at(moved, 46, 30), 0xFF00FF00, 8));
  EXPECT_TRUE(ColourNear(at(moved, 46, 60), 0xFF000000, 8));
  system.SetPosition(80, 60, 0);

  // The point buffer follows a device loss and reset, and the effect goes on.
  D3D9TestSetStrictReset(true);
  ASSERT_TRUE(LoseAndRecover());
  ASSERT_NE(system.renderer.vertexBuffer, nullptr);
  system.Update(0.05f);
  check(draw());
}
