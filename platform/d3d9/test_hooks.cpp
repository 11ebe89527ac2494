// The device's test seams and the small shared helpers behind them: call log, GL call count, loss injection.
#include "platform/d3d9/test_hooks.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/d3d9/device.h"

namespace zd3d {

namespace {

// Keeps one process-wide set of switches and counters between the device code and its tests. The
// zd3d functions are the device's side: they report calls, presents and limits, or ask whether a
// switch is on. The global D3D9Test functions are the tests' side, setting the switches and
// reading the results. Some of those instead find the Device behind an interface and act on that
// one device. The state belongs to the process, so a switch stays as set until something sets it
// again.
struct Seams {
  std::mutex lock;  // guards the log and the set of limited calls
  std::atomic<bool> logging{false};
  std::atomic<uint64_t> calls{0};
  std::vector<std::string> log;
  std::atomic<uint64_t> gl_state_calls{0};
  std::atomic<uint64_t> presents{0};
  std::atomic<bool> strict_reset{false};
  std::atomic<bool> discard_on_present{false};
  std::atomic<int> refused_formats[2] = {D3DFMT_UNKNOWN, D3DFMT_UNKNOWN};
  std::set<std::string> limited;
};

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds it ready.
Seams& seams() {
  static Seams s;
  return s;
}

}  // namespace

// Builds the entry by hand: name "SetRenderState" with arguments 27 and 1 gives
// "SetRenderState(27,1)", and an empty list gives "Name()".
void NoteCall(const char* name, std::initializer_list<long long> args) {
  Seams& s = seams();
  ++s.calls;
  // Tested after the count and before the lock, so with logging off a call is still counted but
  // builds no string.
  if (!s.logging) return;
  std::lock_guard<std::mutex> g(s.lock);
  std::string entry = name;
  entry += '(';
  bool first = true;
  for (long long a : args) {
    if (!first) entry += ',';
    entry += std::to_string(a);
    first = false;
  }
  entry += ')';
  s.log.push_back(std::move(entry));
}

void NoteGlStateCalls(uint64_t n) { seams().gl_state_calls += n; }

void NotePresented() { ++seams().presents; }

bool StrictReset() { return seams().strict_reset; }

bool DiscardOnPresent() { return seams().discard_on_present; }

bool TextureFormatRefused(D3DFORMAT format) {
  // D3DFMT_UNKNOWN marks an empty slot; without this test it would match one and count as refused.
  if (format == D3DFMT_UNKNOWN) return false;
  for (const auto& refused : seams().refused_formats) {
    if (refused == int(format)) return true;
  }
  return false;
}

void NoteLimited(const char* what) {
  Seams& s = seams();
  std::lock_guard<std::mutex> g(s.lock);
  // insert reports true just the first time a text is added, so a repeated limit prints one line
  // per run.
  if (s.limited.insert(what).second) std::fprintf(stderr, "d3d9: %s: only partly supported\n", what);
}

// Each overload gives null when the object is of another class, which the tests' functions use to
// turn foreign devices away.
Device* FromInterface(IDirect3DDevice9* d) { return dynamic_cast<Device*>(d); }
Texture* FromInterface(IDirect3DBaseTexture9* t) { return dynamic_cast<Texture*>(t); }
Surface* FromInterface(IDirect3DSurface9* s) { return dynamic_cast<Surface*>(s); }
VertexBuffer* FromInterface(IDirect3DVertexBuffer9* b) { return dynamic_cast<VertexBuffer*>(b); }
IndexBuffer* FromInterface(IDirect3DIndexBuffer9* b) { return dynamic_cast<IndexBuffer*>(b); }

}  // namespace zd3d

void D3D9TestEnableCallLog(bool on) { zd3d::seams().logging = on; }

void D3D9TestClearCallLog() {
  std::lock_guard<std::mutex> g(zd3d::seams().lock);
  zd3d::seams().log.clear();
  zd3d::seams().calls = 0;
}

uint64_t D3D9TestCallCount() { return zd3d::seams().calls; }
const std::vector<std::string>& D3D9TestCallLog() { return zd3d::seams().log; }
uint64_t D3D9TestGlStateCallCount() { return zd3d::seams().gl_state_calls; }
uint64_t D3D9TestPresentCount() { return zd3d::seams().presents; }

void D3D9TestSetPresentClock(uint64_t (*now_ns)(), void (*sleep_ns)(uint64_t ns)) {
  const zd3d::PacingClock clock{now_ns, sleep_ns};
  zd3d::SetPacingClock(now_ns && sleep_ns ? &clock : nullptr);
}

bool D3D9TestReadBackBuffer(IDirect3DDevice9* device, std::vector<uint32_t>* pixels, UINT* width, UINT* height) {
  zd3d::Device* d = device ? zd3d::FromInterface(device) : nullptr;
  if (!d || !pixels || !d->valid_gl()) return false;
  std::vector<uint8_t> bgra;
  if (!d->ReadTarget(d->back_buffer_gl(), &bgra)) return false;
  pixels->resize(bgra.size() / 4);
  // Four bytes B, G, R, A read as a little-endian word give 0xAARRGGBB: 00 00 FF FF becomes
  // 0xFFFF0000.
  std::memcpy(pixels->data(), bgra.data(), pixels->size() * 4);
  if (width) *width = d->back_buffer_gl().width;
  if (height) *height = d->back_buffer_gl().height;
  return true;
}

bool D3D9TestLoseDevice(IDirect3DDevice9* device, UINT lost_polls) {
  zd3d::Device* d = device ? zd3d::FromInterface(device) : nullptr;
  if (!d) return false;
  d->LoseOnNextPresent(lost_polls);
  return true;
}

void D3D9TestSetStrictReset(bool on) { zd3d::seams().strict_reset = on; }
void D3D9TestSetDiscardOnPresent(bool on) { zd3d::seams().discard_on_present = on; }

UINT D3D9TestDefaultPoolCount(IDirect3DDevice9* device) {
  zd3d::Device* d = device ? zd3d::FromInterface(device) : nullptr;
  return d ? d->default_pool_count() : 0;
}

// Both slots are overwritten, so a call with one format also drops an earlier second one.
void D3D9TestRefuseTextureFormats(D3DFORMAT format, D3DFORMAT other) {
  zd3d::seams().refused_formats[0] = int(format);
  zd3d::seams().refused_formats[1] = int(other);
}
