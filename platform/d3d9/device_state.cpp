// The device's state setters and getters: compare, store, mark the group dirty; the getters return the shadow.
// No setter calls OpenGL.
#include "platform/d3d9/device.h"

namespace zd3d {

namespace {

// Reduces a pointer to set (1) or null (0), so the arguments passed to NoteCall do not vary with
// addresses from run to run.
long long Ptr(const void* p) { return p ? 1 : 0; }

// Accepts the same transforms as TransformSlot has slots for, and the two must stay in step:
// SetTransform and GetTransform dereference the slot without a null test once this returns true.
// World matrices other than D3DTS_WORLD are refused.
bool ValidTransform(D3DTRANSFORMSTATETYPE t) {
  return t == D3DTS_VIEW || t == D3DTS_PROJECTION || t == D3DTS_WORLD || (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7);
}

D3DMATRIX* TransformSlot(DeviceState* s, D3DTRANSFORMSTATETYPE t) {
  switch (t) {
    case D3DTS_VIEW: return &s->view;
    case D3DTS_PROJECTION: return &s->projection;
    case D3DTS_WORLD: return &s->world;
    default:
      // The enum values of the texture transforms are consecutive, so D3DTS_TEXTURE3 gives index
      // 3.
      if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &s->texture_transform[t - D3DTS_TEXTURE0];
      return nullptr;
  }
}

}  // namespace

// The call is noted before any check, so refused and redundant calls are noted too.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  NoteCall("SetRenderState", {(long long)state, (long long)value});
  // The bound keeps the index inside the shadow array; the cast to unsigned also turns a negative
  // enum value into a large one that fails here.
  if (DWORD(state) >= D3DRS_MAX_STATE) return D3DERR_INVALIDCALL;
  // A repeated value returns before dirty_ is touched, so setting the same state again causes no
  // later work.
  if (state_.render[state] == value) return D3D_OK;
  state_.render[state] = value;
  // Groups are added with |= so that those marked by earlier setters stay pending.
  dirty_ |= DirtyGroupsOfRenderState(state);
  if (state == D3DRS_ANTIALIASEDLINEENABLE && value) NoteLimited("D3DRS_ANTIALIASEDLINEENABLE (lines stay sharp)");
  if (state == D3DRS_FOGENABLE && value) NoteLimited("D3DRS_FOGENABLE");
  if (state == D3DRS_POINTSCALEENABLE && value) NoteLimited("D3DRS_POINTSCALEENABLE");
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  NoteCall("GetRenderState", {(long long)state});
  if (!value || DWORD(state) >= D3DRS_MAX_STATE) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  NoteCall("SetTextureStageState", {(long long)stage, (long long)type, (long long)value});
  // Stage state types start at 1, so 0 is refused although the array could be indexed with it.
  if (stage >= D3DTSS_MAX_STAGES || type == 0 || DWORD(type) >= D3DTSS_MAX_STATE) return D3DERR_INVALIDCALL;
  if (state_.stage[stage][type] == value) return D3D_OK;
  state_.stage[stage][type] = value;
  dirty_ |= DirtyGroupsOfStageState(stage, type);
  // D3DTOP_DISABLE on a later stage matches what is drawn anyway, so only other operations are
  // reported.
  if (stage > 0 && type == D3DTSS_COLOROP && value != D3DTOP_DISABLE) NoteLimited("texture stages after stage 0");
  // Relies on the numeric order of D3DTOP: DISABLE is 1 and ADD is 7, so D3DTOP_ADDSIGNED, 8, is
  // the first to be reported.
  if (stage == 0 && (type == D3DTSS_COLOROP || type == D3DTSS_ALPHAOP) && value > D3DTOP_ADD)
    NoteLimited("texture operations past D3DTOP_ADD (drawn as D3DTOP_MODULATE)");
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  NoteCall("GetTextureStageState", {(long long)stage, (long long)type});
  if (!value || stage >= D3DTSS_MAX_STAGES || type == 0 || DWORD(type) >= D3DTSS_MAX_STATE)
    return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  NoteCall("SetSamplerState", {(long long)sampler, (long long)type, (long long)value});
  if (sampler >= D3DSAMP_MAX_SAMPLERS || type == 0 || DWORD(type) >= D3DSAMP_MAX_STATE) return D3DERR_INVALIDCALL;
  if (state_.sampler[sampler][type] == value) return D3D_OK;
  state_.sampler[sampler][type] = value;
  // Only stage 0 is drawn, so the states of other samplers are stored for the getter without
  // marking anything.
  if (sampler == 0) dirty_ |= kDirtySampler;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  NoteCall("GetSamplerState", {(long long)sampler, (long long)type});
  if (!value || sampler >= D3DSAMP_MAX_SAMPLERS || type == 0 || DWORD(type) >= D3DSAMP_MAX_STATE)
    return D3DERR_INVALIDCALL;
  *value = state_.sampler[sampler][type];
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* matrix) {
  NoteCall("SetTransform", {(long long)t, Ptr(matrix)});
  if (!matrix || !ValidTransform(t)) return D3DERR_INVALIDCALL;
  // Cannot be null here, because ValidTransform has already passed t.
  D3DMATRIX* slot = TransformSlot(&state_, t);
  // The comparison is by bytes, not by float value: 0.0 against -0.0 counts as a change and costs
  // one extra store, nothing more.
  if (std::memcmp(slot, matrix, sizeof(D3DMATRIX)) == 0) return D3D_OK;
  *slot = *matrix;
  // Texture transforms are stored and returned but mark nothing dirty.
  if (t == D3DTS_VIEW || t == D3DTS_PROJECTION || t == D3DTS_WORLD) dirty_ |= kDirtyUniforms;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* matrix) {
  NoteCall("GetTransform", {(long long)t});
  if (!matrix || !ValidTransform(t)) return D3DERR_INVALIDCALL;
  *matrix = *TransformSlot(&state_, t);
  return D3D_OK;
}

// Tests a viewport against the target bound at the time of the call: it must have an area, lie
// wholly inside, and keep both depths in 0 to 1. On a target 640 wide, X 600 with Width 40 ends at
// 640 and fits; Width 41 does not. A NaN depth fails the comparisons, while MinZ above MaxZ is
// accepted.
bool Device::ViewportFits(const D3DVIEWPORT9& vp) {
  RenderTargetGl* target = CurrentTarget();
  // Summed in 64 bits because 32 would wrap: X 0xFFFFFFFF with Width 2 would come to 1 and seem to
  // fit.
  uint64_t right = uint64_t(vp.X) + vp.Width, bottom = uint64_t(vp.Y) + vp.Height;
  return vp.Width > 0 && vp.Height > 0 && right <= target->width && bottom <= target->height && vp.MinZ >= 0.0f &&
         vp.MinZ <= 1.0f && vp.MaxZ >= 0.0f && vp.MaxZ <= 1.0f;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
  NoteCall("SetViewport", {Ptr(vp)});
  if (!vp) return D3DERR_INVALIDCALL;
  // A viewport meant for a larger target has to be set after that target is bound, or it is
  // refused here and the old one stays.
  if (!ViewportFits(*vp)) return D3DERR_INVALIDCALL;
  if (std::memcmp(&state_.viewport, vp, sizeof(*vp)) == 0) return D3D_OK;
  state_.viewport = *vp;
  dirty_ |= kDirtyViewport | kDirtyUniforms;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp) {
  NoteCall("GetViewport");
  if (!vp) return D3DERR_INVALIDCALL;
  *vp = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
  NoteCall("SetMaterial", {Ptr(material)});
  if (!material) return D3DERR_INVALIDCALL;
  if (std::memcmp(&state_.material, material, sizeof(*material)) == 0) return D3D_OK;
  state_.material = *material;
  // Material colours feed the shader arithmetic as uniforms and do not pick the program, so
  // kDirtyProgram is not needed.
  dirty_ |= kDirtyUniforms;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) {
  NoteCall("GetMaterial");
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

// Stores the light's description only. The enabled flag is left as it was, so replacing a light
// that is on keeps it on.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  NoteCall("SetLight", {(long long)index, Ptr(light)});
  if (!light || index >= kMaxLights || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  LightSlot& slot = state_.lights[index];
  // Equal bytes are not enough to return early: a slot not yet set must still become set, or
  // GetLight and GetLightEnable would go on refusing it.
  if (slot.set && std::memcmp(&slot.light, light, sizeof(*light)) == 0) return D3D_OK;
  slot.light = *light;
  slot.set = true;
  if (index == 0) dirty_ |= kDirtyUniforms | kDirtyProgram;  // its type decides whether it lights
  if (light->Type != D3DLIGHT_DIRECTIONAL) NoteLimited("point and spot lights");
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
  NoteCall("GetLight", {(long long)index});
  if (!light || index >= kMaxLights || !state_.lights[index].set) return D3DERR_INVALIDCALL;
  *light = state_.lights[index].light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  NoteCall("LightEnable", {(long long)index, (long long)enable});
  if (index >= kMaxLights) return D3DERR_INVALIDCALL;
  LightSlot& slot = state_.lights[index];
  // Runs for a disabling call too, so after LightEnable(3, FALSE) on an unset slot GetLight(3)
  // succeeds and returns the default light.
  if (!slot.set) {
    // Enabling a light never set gives the default light: white, directional, along +z.
    slot.light = D3DLIGHT9{};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
    slot.light.Direction = D3DVECTOR{0, 0, 1};
    slot.set = true;
  }
  // Any nonzero value becomes TRUE, so enabling with 5 and then with 1 counts as no change, and
  // GetLightEnable returns TRUE or FALSE alone.
  BOOL on = enable ? TRUE : FALSE;
  if (slot.enabled == on) return D3D_OK;
  slot.enabled = on;
  if (index == 0) dirty_ |= kDirtyUniforms | kDirtyProgram;
  if (index > 0 && on) NoteLimited("lights other than light 0");
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  NoteCall("GetLightEnable", {(long long)index});
  // A light that was not set is an error, not a light that is off.
  if (!enable || index >= kMaxLights || !state_.lights[index].set) return D3DERR_INVALIDCALL;
  *enable = state_.lights[index].enabled;
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  NoteCall("SetTexture", {(long long)stage, Ptr(texture)});
  if (stage >= D3DTSS_MAX_STAGES) return D3DERR_INVALIDCALL;
  Texture* t = texture ? FromInterface(texture) : nullptr;
  // A null texture is valid and clears the stage; one that FromInterface does not know, or that
  // belongs to another device, is refused and leaves the binding alone.
  if (texture && (!t || t->device() != this)) return D3DERR_INVALIDCALL;
  if (state_.textures[stage] == t) return D3D_OK;
  Rebind(state_.textures[stage], t);
  if (stage == 0) dirty_ |= kDirtyTexture | kDirtyProgram;  // textured or not picks the program
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  NoteCall("GetTexture", {(long long)stage});
  if (!texture || stage >= D3DTSS_MAX_STAGES) return D3DERR_INVALIDCALL;
  *texture = state_.textures[stage];
  // The caller receives its own reference and must release it. An empty stage returns null with
  // D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// Takes any value without checking that it describes a usable layout.
HRESULT Device::SetFVF(DWORD fvf) {
  NoteCall("SetFVF", {(long long)fvf});
  if (state_.fvf == fvf) return D3D_OK;
  state_.fvf = fvf;
  // The vertex format takes part in choosing the program, for instance whether vertices are
  // pretransformed.
  dirty_ |= kDirtyProgram;
  return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
  NoteCall("GetFVF");
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

// Unlike most setters here, this neither compares with the stored values nor marks a dirty group.
// A null buffer unbinds the stream, and the offset and stride are stored even then.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  NoteCall("SetStreamSource", {(long long)stream, Ptr(buffer), (long long)offset, (long long)stride});
  if (stream != 0) return D3DERR_INVALIDCALL;
  VertexBuffer* vb = buffer ? FromInterface(buffer) : nullptr;
  if (buffer && (!vb || vb->device() != this)) return D3DERR_INVALIDCALL;
  Rebind(state_.stream, vb);
  state_.stream_offset = offset;
  state_.stream_stride = stride;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
  NoteCall("GetStreamSource", {(long long)stream});
  // All three outputs are required, and on failure none of them is written.
  if (stream != 0 || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
  *buffer = state_.stream;
  if (*buffer) (*buffer)->AddRef();
  *offset = state_.stream_offset;
  *stride = state_.stream_stride;
  return D3D_OK;
}

// Stores the buffer without marking a dirty group, as SetStreamSource does; null unbinds it.
HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
  NoteCall("SetIndices", {Ptr(buffer)});
  IndexBuffer* ib = buffer ? FromInterface(buffer) : nullptr;
  if (buffer && (!ib || ib->device() != this)) return D3DERR_INVALIDCALL;
  Rebind(state_.indices, ib);
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** buffer) {
  NoteCall("GetIndices");
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = state_.indices;
  // As with GetTexture, the returned buffer carries a reference the caller must release.
  if (*buffer) (*buffer)->AddRef();
  return D3D_OK;
}

}  // namespace zd3d
