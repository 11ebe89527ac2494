// Defaults of the device state, copying it with its references, and which draw group each state feeds.
#include "platform/d3d9/state.h"

#include "platform/d3d9/device.h"

namespace zd3d {

// Fills, copies and releases DeviceState, and tells which draw groups a changed state feeds. The
// pointer slots own references, so SetDefaultState and CopyState release what the destination held
// before overwriting it. Their destination must therefore hold valid or null pointers on entry;
// StateBlock zeroes its copy before the first CopyState for this reason. The group functions only
// return bits, and the caller has to mark them dirty.
D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Each element is row i of a times column j of b, and order matters. A move by 5 in x followed by
// a scale of 2 gives _41 = 5 * 2 = 10; the scale followed by the move gives _41 = 5.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

void SetDefaultState(DeviceState* s, UINT width, UINT height, bool depth_buffer) {
  // Must come before the memset, which would wipe the pointers and leak their references.
  ReleaseBindings(s);
  // Zero is the default for everything not set below: blending and alpha test off, no lights set,
  // no FVF, nothing bound.
  std::memset(s, 0, sizeof(*s));
  DWORD* rs = s->render;
  rs[D3DRS_ZENABLE] = depth_buffer ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_TEXTUREFACTOR] = 0xffffffff;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  // Float states are kept as raw bits in the DWORD array: 1.0f is stored as 0x3f800000, not as 1.
  // BitsFloat turns them back.
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xf;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (DWORD i = 0; i < D3DTSS_MAX_STAGES; ++i) {
    DWORD* st = s->stage[i];
    // Only stage 0 starts active, multiplying the texture colour by the current colour; its alpha
    // comes from the texture alone.
    st[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage i reads texture coordinate set i, so this default differs per stage.
    st[D3DTSS_TEXCOORDINDEX] = i;
  }
  for (DWORD i = 0; i < D3DSAMP_MAX_SAMPLERS; ++i) {
    DWORD* sm = s->sampler[i];
    sm[D3DSAMP_ADDRESSU] = sm[D3DSAMP_ADDRESSV] = sm[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sm[D3DSAMP_MAGFILTER] = sm[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sm[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sm[D3DSAMP_MAXANISOTROPY] = 1;
  }
  s->world = s->view = s->projection = IdentityMatrix();
  for (auto& m : s->texture_transform) m = IdentityMatrix();
  s->viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
}

// References on src's objects are taken before dst's old ones are dropped. If both name a texture
// with a count of 1, it goes to 2 and back to 1; the other order would destroy it while still in
// use.
void CopyState(DeviceState* dst, const DeviceState& src) {
  for (Texture* t : src.textures)
    if (t) t->AddRef();
  if (src.stream) src.stream->AddRef();
  if (src.indices) src.indices->AddRef();
  DeviceState old = *dst;
  *dst = src;
  ReleaseBindings(&old);
}

// Clears each slot after releasing it, so a second call does nothing. The stream offset and stride
// are left alone.
void ReleaseBindings(DeviceState* s) {
  for (Texture*& t : s->textures) {
    if (t) t->Release();
    t = nullptr;
  }
  if (s->stream) s->stream->Release();
  s->stream = nullptr;
  if (s->indices) s->indices->Release();
  s->indices = nullptr;
}

// A state not listed returns 0 and marks no group.
uint32_t DirtyGroupsOfRenderState(DWORD state) {
  switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC: return kDirtyDepth;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP: return kDirtyBlend;
    case D3DRS_CULLMODE: return kDirtyRaster;
    case D3DRS_FILLMODE: return kDirtyRaster | kDirtyProgram;  // point fill turns sprites on
    // These select the program, while the values further down are only passed to it: a new
    // ALPHAFUNC marks the program, a new ALPHAREF just the uniforms.
    case D3DRS_SHADEMODE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_SPECULARENABLE:
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_POINTSPRITEENABLE: return kDirtyProgram;
    case D3DRS_ALPHAREF:
    case D3DRS_AMBIENT:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX: return kDirtyUniforms;
    default: return 0;
  }
}

uint32_t DirtyGroupsOfStageState(DWORD stage, DWORD type) {
  // Only stage 0 feeds a group: a COLOROP change there marks the program, on stage 1 it returns 0.
  if (stage != 0) return 0;
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2: return kDirtyProgram;
    default: return 0;
  }
}

}  // namespace zd3d
