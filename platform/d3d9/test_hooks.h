// Seams for tests of the Direct3D 9 device: call log, GL state-call count, back-buffer read-back, loss injection.
// All are off unless a test turns them on; the shipped program never calls them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9.h"

// Every IDirect3DDevice9 method call (of any device) adds one to the count. While logging is on, each call is
// also appended to the log as "Name(arg,arg,...)" with integer arguments in decimal, e.g.
// "SetRenderState(137,0)", "SetTexture(0,null)", "DrawPrimitiveUP(5,2,28)".
void D3D9TestEnableCallLog(bool on);
void D3D9TestClearCallLog();  // empties the log and zeroes the count
uint64_t D3D9TestCallCount();
const std::vector<std::string>& D3D9TestCallLog();

// OpenGL calls made to apply device state at draws (render target binding, program, uniforms, blend, depth, cull,
// fill, texture binding, sampler parameters, viewport). Counted always; vertex uploads, the draws themselves and
// the calls of Clear, Present and resource creation are not included.
uint64_t D3D9TestGlStateCallCount();

// Presents that reached the window (of any device) since the program started; never reset.
uint64_t D3D9TestPresentCount();

// The clock by which presents of D3DPRESENT_INTERVAL_DEFAULT and _ONE keep one refresh period apart: while set,
// `now_ns` gives the time in nanoseconds and `sleep_ns` is called for the wait instead of the system's monotonic
// clock and sleep. Null arguments restore the system's. While the platform's fake time is on and no clock is set
// here, presents are not paced.
void D3D9TestSetPresentClock(uint64_t (*now_ns)(), void (*sleep_ns)(uint64_t ns));

// The current contents of the device's back buffer, top row first, one 0xAARRGGBB word per pixel.
// False for a device not made by this layer.
bool D3D9TestReadBackBuffer(IDirect3DDevice9* device, std::vector<uint32_t>* pixels, UINT* width, UINT* height);

// Device loss: the next Present returns D3DERR_DEVICELOST; TestCooperativeLevel then returns D3DERR_DEVICELOST
// `lost_polls` times and D3DERR_DEVICENOTRESET after that, until a Reset succeeds. While lost, Present keeps
// returning D3DERR_DEVICELOST and Reset fails with D3DERR_DEVICELOST during the lost polls.
bool D3D9TestLoseDevice(IDirect3DDevice9* device, UINT lost_polls = 0);

// While on, Reset fails with D3DERR_INVALIDCALL (and the device stays lost) as long as any D3DPOOL_DEFAULT
// texture, surface, vertex or index buffer made through the device is alive, as the real platform does.
// D3DX meshes keep their data in memory and never count.
void D3D9TestSetStrictReset(bool on);
// The number of live D3DPOOL_DEFAULT resources of the device.
UINT D3D9TestDefaultPoolCount(IDirect3DDevice9* device);

// While on, every Present leaves the back buffer filled with opaque magenta, as the contents a discarding swap
// leaves behind are undefined.
void D3D9TestSetDiscardOnPresent(bool on);

// While set, CreateTexture of that format fails with D3DERR_NOTAVAILABLE, as on hardware without it;
// D3DFMT_UNKNOWN turns it off. Up to two formats can be refused at once (the second argument).
void D3D9TestRefuseTextureFormats(D3DFORMAT format, D3DFORMAT other = D3DFMT_UNKNOWN);
