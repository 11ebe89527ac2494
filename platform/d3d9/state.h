// The shadow of all Direct3D 9 device state: what the setters store, the getters return and state blocks copy.
#pragma once

#include <cstdint>

#include "platform/d3d9.h"

namespace zd3d {

class Texture;
class VertexBuffer;
class IndexBuffer;

constexpr DWORD kMaxLights = 8;

struct LightSlot {
  D3DLIGHT9 light;
  bool set;
  BOOL enabled;
};

// Plain data; the pointer slots hold a reference each (see CopyState / ReleaseBindings).
struct DeviceState {
  DWORD render[D3DRS_MAX_STATE];
  DWORD stage[D3DTSS_MAX_STAGES][D3DTSS_MAX_STATE];
  DWORD sampler[D3DSAMP_MAX_SAMPLERS][D3DSAMP_MAX_STATE];
  D3DMATRIX world, view, projection;
  D3DMATRIX texture_transform[8];
  D3DVIEWPORT9 viewport;
  D3DMATERIAL9 material;
  LightSlot lights[kMaxLights];
  DWORD fvf;
  Texture* textures[D3DTSS_MAX_STAGES];
  VertexBuffer* stream;
  UINT stream_offset;
  UINT stream_stride;
  IndexBuffer* indices;
};

// Groups of state applied together at a draw; a setter marks the groups its value feeds.
enum DirtyGroup : uint32_t {
  kDirtyProgram = 1u << 0,   // the states of the ShaderKey: which fixed-function program draws
  kDirtyUniforms = 1u << 1,  // transforms, viewport, light and material values, ambient, point sizes, alpha ref
  kDirtyBlend = 1u << 2,
  kDirtyDepth = 1u << 3,
  kDirtyRaster = 1u << 4,  // cull and fill
  kDirtyTexture = 1u << 5,
  kDirtySampler = 1u << 6,
  kDirtyViewport = 1u << 7,
  kDirtyAll = 0xffu,
};

// D3D9's documented defaults; `viewport` covers the given target; ZENABLE follows the auto depth buffer.
void SetDefaultState(DeviceState* state, UINT target_width, UINT target_height, bool depth_buffer);
// dst := src, taking references on src's objects and dropping dst's old ones.
void CopyState(DeviceState* dst, const DeviceState& src);
void ReleaseBindings(DeviceState* state);
uint32_t DirtyGroupsOfRenderState(DWORD state);
uint32_t DirtyGroupsOfStageState(DWORD stage, DWORD type);

D3DMATRIX IdentityMatrix();
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);  // row vectors: a applied first

inline DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}
inline float BitsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

}  // namespace zd3d
