// An in-memory Direct3D 9 device for D3DX tests: 32-bit textures in memory, state shadows, and a small
// rasteriser for the pre-transformed textured quads the sprite draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9.h"

namespace fake {

struct Draw {
  D3DPRIMITIVETYPE type;
  UINT primitives;
  UINT stride;
  DWORD fvf;
  IDirect3DBaseTexture9* texture;  // not held
  std::vector<uint8_t> vertices;
  DWORD lighting, alpha_blend, min_filter, colour_op, alpha_op;
};

class Device;
Device* CreateDevice(UINT screen_width = 256, UINT screen_height = 128);

class Device : public IDirect3DDevice9 {
 public:
  // The screen the rasteriser writes, 0xAARRGGBB, top row first; cleared to opaque black.
  std::vector<uint32_t> screen;
  UINT screen_width = 0, screen_height = 0;
  std::vector<Draw> draws;
  DWORD render_states[D3DRS_MAX_STATE] = {};
  DWORD stage_states[D3DTSS_MAX_STAGES][D3DTSS_MAX_STATE] = {};
  DWORD sampler_states[D3DSAMP_MAX_SAMPLERS][D3DSAMP_MAX_STATE] = {};
  IDirect3DBaseTexture9* textures[8] = {};
  DWORD fvf = 0;
  int live_textures = 0;
  bool fail_create_texture = false;

  // Opaque pixels of the screen inside the rectangle that differ from black.
  int LitPixels(const RECT& rect) const;
};

}  // namespace fake
