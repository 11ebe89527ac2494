// The one model vertex of both model families (position, normal, one texture coordinate), drawn from memory;
// the scene-graph records and the sky dome share it.
#pragma once

#include "platform/d3d9.h"

namespace SCENE {

struct sVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(sVertex) == 32, "D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1");

constexpr DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

}  // namespace SCENE
