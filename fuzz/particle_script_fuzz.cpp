// Compiles arbitrary text as a particle script on a real device, then advances and draws what compiles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/graphics.h"
#include "fuzz/fuzz_device.h"
#include "particles/particle_system.h"

namespace {

cGraphics* Graphics() { return FuzzGraphics("ZelmoraParticleFuzz"); }

// Two timer events of one sequence may send the event clock back and forth for ever; such a system is only
// compiled.
bool SafeToRun(const cParticleSystem& system) {
  for (const auto& sequence : system.sequences) {
    int timers = 0;
    for (const auto& e : sequence->events) {
      const cParticleEvent& event = *e;
      timers += typeid(event) == typeid(cParticleEventEventTimer);
    }
    if (timers > 1) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cGraphics* graphics = Graphics();
  if (!graphics) return 0;
  const std::string script(reinterpret_cast<const char*>(data), size);
  cParticleSystem system;
  if (!system.Compile(graphics, script.c_str(), "/nonexistent", size % 2 == 0) || !SafeToRun(system)) return 0;
  const float steps[] = {0.05f, 0.0f, 1.5f, 0.05f};
  for (float dt : steps) system.Update(dt);
  system.SetPosition(3.0f, 4.0f, 0.0f);
  if (SUCCEEDED(graphics->device->BeginScene())) {
    system.Render();
    graphics->device->EndScene();
  }
  return 0;
}
