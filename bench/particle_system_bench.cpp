// Speed of the particle runtime: update and draw of 10,000 living screen-space point sprites per frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "particles/particle_system.h"
#include "platform/win32.h"
#include "tools/plain_window.h"

namespace {

// Measures the particle runtime in four ways: the update alone, the draw calls alone, a whole
// frame with both, and a frame without particles to set against it. All four share one scene,
// built on first use with its pool already filled, and particles keep ageing from one benchmark to
// the next. Ready guards each of them, so nothing is timed with a pool that is not full.
constexpr int kWidth = 800, kHeight = 600;

// The position is the centre of the 800 x 600 window and the emit radius reaches its edges. The
// long lifetime keeps the count steady: in steps of 1/60 it takes 6,000,000 updates to reach
// 100000. The fades at 1000 likewise stay in progress for 60,000 updates, so their work is part of
// the measurement.
const char kScript[] = R"(particlesystem "bench" 1 {
  position = XYZ(400,300,0)
  eventsequence "cloud" {
    numparticles = 10000
    emitrate = 1000000
    lifetime = 100000
    emitradius = XYZ(minmax(-400,400),minmax(-300,300),0)
    gravity = XYZ(0,minmax(0,2),0)
    initial size = minmax(2,8)
    initial velocity = XYZ(minmax(-1,1),minmax(-1,1),0)
    fade so at 1000 velocity = XYZ(1,1,0)
    initial color = RGBA(1,1,1,1)
    fade so at 1000 color = RGBA(0,0,1,1)
  }
})";

struct sBenchScene {
  HWND window = nullptr;
  cGraphics graphics;
  cTextureManager textures;
  cParticleSystem* system = nullptr;

  sBenchScene() {
    window = tools::MakePlainWindow("ZelmoraParticleBench", kWidth, kHeight);
    // On this return, as after a failed Compile, system stays null; Living then gives 0 and the
    // benchmarks are skipped.
    if (!window || !graphics.CreateDevice(window, 0, 0, &textures)) return;
    system = new cParticleSystem;
    if (!system->Compile(&graphics, kScript, "", false)) {
      delete system;
      system = nullptr;
      return;
    }
    // Two updates fill the pool: the emission of one update is capped at twice the rate, and by the pool.
    system->Update(0.05f);
    system->Update(0.05f);
  }
  ~sBenchScene() {
    // Deleted while the device still exists, since the system was compiled against graphics.
    // Deleting null does nothing.
    delete system;
    graphics.ReleaseDevice();
    if (window) DestroyWindow(window);
  }
  // Index 0 is the script's only event sequence, "cloud".
  int Living() const { return system ? system->sequences[0]->LivingParticles() : 0; }
};

sBenchScene& Scene() {
  static sBenchScene scene;
  return scene;
}

void DrawFrame(sBenchScene& scene, bool particles) {
  // A frame that did not begin must not be ended, so nothing is drawn or presented.
  if (!scene.graphics.BeginFrame(0xFF000000)) return;
  if (particles) {
    scene.graphics.EnablePointSprites();
    scene.system->Render();
    scene.graphics.DisablePointSprites();
  }
  scene.graphics.EndFrame();
}

bool Ready(benchmark::State& state, sBenchScene& scene) {
  // Must equal numparticles in the script and the item count in BM_ParticleUpdate; with fewer
  // particles the rate per item would come out too high.
  if (scene.Living() != 10000) {
    state.SkipWithError("no device, or the pool did not fill");
    return false;
  }
  return true;
}

void BM_ParticleUpdate(benchmark::State& state) {
  sBenchScene& scene = Scene();
  if (!Ready(state, scene)) return;
  // A fixed step, so the simulated time does not depend on how fast the machine runs.
  for (auto _ : state) scene.system->Update(1.0f / 60.0f);
  // Read after the loop, so particles that died during the run would show as a count below 10000.
  state.counters["living"] = scene.Living();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

// The draw calls alone, inside a frame; the device finishes their work at the present, outside the timing.
void BM_ParticleRender(benchmark::State& state) {
  sBenchScene& scene = Scene();
  if (!Ready(state, scene)) return;
  for (auto _ : state) {
    if (!scene.graphics.BeginFrame(0xFF000000)) continue;
    scene.graphics.EnablePointSprites();
    // The clock starts after the point sprite state is set and stops before it is reset, leaving
    // Render alone in the figure.
    const auto start = std::chrono::steady_clock::now();
    scene.system->Render();
    const auto end = std::chrono::steady_clock::now();
    scene.graphics.DisablePointSprites();
    scene.graphics.EndFrame();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
// UseManualTime makes the library use the times given to SetIterationTime instead of its own
// clock.
BENCHMARK(BM_ParticleRender)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ParticleUpdateAndRenderFrame(benchmark::State& state) {
  sBenchScene& scene = Scene();
  if (!Ready(state, scene)) return;
  for (auto _ : state) {
    scene.system->Update(1.0f / 60.0f);
    // The timing here includes beginning and ending the frame; BM_EmptyFrame gives that share.
    DrawFrame(scene, true);
  }
  state.counters["living"] = scene.Living();
}
BENCHMARK(BM_ParticleUpdateAndRenderFrame)->Unit(benchmark::kMicrosecond);

// The same frame without particles: what the frame itself costs.
void BM_EmptyFrame(benchmark::State& state) {
  sBenchScene& scene = Scene();
  if (!Ready(state, scene)) return;
  for (auto _ : state) DrawFrame(scene, false);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
