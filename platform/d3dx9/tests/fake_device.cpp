// The in-memory device of the D3DX tests.
#include "platform/d3dx9/tests/fake_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace fake {
namespace {

// Stands in for a Direct3D 9 device in memory: it stores states, records draws and paints sprite
// quads into an array of pixels. Textures keep their texels in a plain vector that LockRect
// exposes and the rasteriser samples. State setters write to members inherited from Device, and
// DrawPrimitiveUP copies the relevant ones into its record before it paints. Textures hold a plain
// pointer to their device, so they must be released before the device goes.
class Texture;

// The single level of a texture, seen as a surface. It is a member of its texture and has no count
// of its own: AddRef and Release go to the owner, so a held surface keeps the whole texture alive.
class Surface final : public IDirect3DSurface9 {
 public:
  explicit Surface(Texture* owner) : owner_(owner) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Defined below Texture, because the bodies need its complete type.
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

 private:
  Texture* owner_;
};

// A texture of one level with 32-bit texels. It starts with one reference, which belongs to the
// caller of CreateTexture, and counts itself in the device's live_textures, so a leaked texture
// shows up there.
class Texture final : public IDirect3DTexture9 {
 public:
  Texture(Device* device, UINT w, UINT h, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : device_(device), surface_(this), width(w), height(h), usage_(usage), format_(format), pool_(pool),
        pixels(size_t(w) * h, 0) {
    ++device_->live_textures;
  }
  ~Texture() { --device_->live_textures; }
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    // The count is copied first, because after the delete the member can no longer be read.
    const ULONG left = --count_;
    if (!left) delete this;
    return left;
  }
  // Like the other getters that hand out an object, this adds a reference that the caller must
  // release.
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level) return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, width, height};
    return D3D_OK;
  }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override {
    if (level) return D3DERR_INVALIDCALL;
    // This reference is counted on the texture; releasing the surface gives it back.
    AddRef();
    *surface = &surface_;
    return D3D_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
    // Only a lock of the whole level is accepted, and only one at a time. A rectangle is refused
    // rather than ignored, so a caller never gets a pointer to the wrong texel.
    if (level || rect || locked_) return D3DERR_INVALIDCALL;
    locked_ = true;
    locked->pBits = pixels.data();
    // Bytes per row without padding: 512 for a width of 128. The pointer leads straight into
    // pixels, so writes count at once and unlocking only clears the flag.
    locked->Pitch = INT(width * 4);
    return D3D_OK;
  }
  HRESULT UnlockRect(UINT level) override {
    if (level || !locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
  }
  // Nearest texel, clamped at the edges whatever the sampler states say. At width 128, u = 0.5
  // reads column 64, and u = 1.0 gives 128, which is clamped to 127. The X8 format has no alpha of
  // its own and reads as opaque.
  uint32_t Sample(float u, float v) const {
    const int x = std::clamp(int(std::floor(u * width)), 0, int(width) - 1);
    const int y = std::clamp(int(std::floor(v * height)), 0, int(height) - 1);
    const uint32_t p = pixels[size_t(y) * width + x];
    return format_ == D3DFMT_X8R8G8B8 ? p | 0xFF000000u : p;
  }
  Device* device_;
  Surface surface_;
  UINT width, height;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<uint32_t> pixels;

 private:
  std::atomic<ULONG> count_{1};
  bool locked_ = false;
};

ULONG Surface::AddRef() { return owner_->AddRef(); }
ULONG Surface::Release() { return owner_->Release(); }
HRESULT Surface::GetDevice(IDirect3DDevice9** device) { return owner_->GetDevice(device); }
HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) { return owner_->GetLevelDesc(0, desc); }
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return owner_->LockRect(0, locked, rect, flags);
}
HRESULT Surface::UnlockRect() { return owner_->UnlockRect(0); }

// The cast keeps the low eight bits after the shift: 0xC04020 shifted by 8 gives 0x40.
uint8_t Channel(uint32_t p, int shift) { return uint8_t(p >> shift); }

// Implements the device interface on top of the public members of Device, where tests can read the
// states, the draws and the screen directly. Calls that need nothing here succeed without effect;
// others answer E_NOTIMPL.
class DeviceImpl final : public Device {
 public:
  DeviceImpl(UINT w, UINT h) {
    screen_width = w;
    screen_height = h;
    // Opaque black, so an untouched pixel does not count as lit.
    screen.assign(size_t(w) * h, 0xFF000000u);
    // Start values as a real device has them. Several differ from what a sprite batch sets,
    // lighting and culling among them, so a batch that fails to restore them can be noticed.
    render_states[D3DRS_LIGHTING] = TRUE;
    render_states[D3DRS_ZENABLE] = TRUE;
    render_states[D3DRS_CULLMODE] = D3DCULL_CCW;
    render_states[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    render_states[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    for (auto& stage : stage_states) stage[D3DTSS_COLOROP] = D3DTOP_DISABLE;
    // Has to follow the loop, which disables every stage including this one.
    stage_states[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    for (auto& sampler : sampler_states) {
      sampler[D3DSAMP_MINFILTER] = sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
      sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    }
  }
  // Gives back the references SetTexture took. The textures lower live_textures as they go, which
  // still works here because the members of the base class outlive this destructor's body.
  ~DeviceImpl() {
    for (auto*& t : textures)
      if (t) t->Release();
  }
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (!left) delete this;
    return left;
  }
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    // Only the size limits are filled in; other capabilities read as zero. The value matches the
    // limit in CreateTexture.
    caps->MaxTextureWidth = caps->MaxTextureHeight = 8192;
    return D3D_OK;
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3D_OK; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  // Fills the whole screen whatever the rectangles and flags say; depth and stencil are not kept.
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR colour, float, DWORD) override {
    std::fill(screen.begin(), screen.end(), colour);
    return D3D_OK;
  }
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE*) override {
    // A test can set fail_create_texture to follow the failure path. Level counts 0 and 1 both
    // give one level; a larger count is refused, as there is no mip chain.
    if (fail_create_texture || !w || !h || w > 8192 || h > 8192 || levels > 1) return D3DERR_INVALIDCALL;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    *texture = new Texture(this, w, h, usage, format, pool);
    return D3D_OK;
  }
  // The calls that answer E_NOTIMPL leave their output arguments untouched, so a caller must check
  // the result before it uses them.
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override { return E_NOTIMPL; }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override { return E_NOTIMPL; }
  HRESULT CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*) override { return E_NOTIMPL; }
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override { return E_NOTIMPL; }
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override { return E_NOTIMPL; }
  HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return E_NOTIMPL; }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
  HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return E_NOTIMPL; }
  HRESULT StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    // As an unsigned number a negative state becomes very large, so this one comparison guards
    // both ends of the array.
    if (UINT(state) >= D3DRS_MAX_STATE) return D3DERR_INVALIDCALL;
    render_states[state] = value;
    return D3D_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    if (UINT(state) >= D3DRS_MAX_STATE) return D3DERR_INVALIDCALL;
    *value = render_states[state];
    return D3D_OK;
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    // Both indices are checked before the table is touched, and a refused call changes nothing.
    if (stage >= D3DTSS_MAX_STAGES || UINT(type) >= D3DTSS_MAX_STATE) return D3DERR_INVALIDCALL;
    stage_states[stage][type] = value;
    return D3D_OK;
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    if (stage >= D3DTSS_MAX_STAGES || UINT(type) >= D3DTSS_MAX_STATE) return D3DERR_INVALIDCALL;
    *value = stage_states[stage][type];
    return D3D_OK;
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
    if (sampler >= D3DSAMP_MAX_SAMPLERS || UINT(type) >= D3DSAMP_MAX_STATE) return D3DERR_INVALIDCALL;
    sampler_states[sampler][type] = value;
    return D3D_OK;
  }
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
    if (sampler >= D3DSAMP_MAX_SAMPLERS || UINT(type) >= D3DSAMP_MAX_STATE) return D3DERR_INVALIDCALL;
    *value = sampler_states[sampler][type];
    return D3D_OK;
  }
  // Transforms, viewport, materials and lights are accepted and dropped, since painting here uses
  // vertices already in screen space.
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override {
    *viewport = {0, 0, screen_width, screen_height, 0, 1};
    return D3D_OK;
  }
  HRESULT SetMaterial(const D3DMATERIAL9*) override { return D3D_OK; }
  HRESULT GetMaterial(D3DMATERIAL9*) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return D3D_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT9*) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // The new texture is referenced before the old one is released. If the same texture is bound
    // again and the device holds its last reference, the other order would delete it while it is
    // being bound.
    if (texture) texture->AddRef();
    if (textures[stage]) textures[stage]->Release();
    textures[stage] = texture;
    return D3D_OK;
  }
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    *texture = textures[stage];
    // The caller gets its own reference and must release it; an empty stage gives null and adds
    // none.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
  }
  HRESULT SetFVF(DWORD value) override {
    fvf = value;
    return D3D_OK;
  }
  HRESULT GetFVF(DWORD* value) override {
    *value = fvf;
    return D3D_OK;
  }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return E_NOTIMPL; }
  HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return E_NOTIMPL; }
  HRESULT GetIndices(IDirect3DIndexBuffer9**) override { return E_NOTIMPL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                 UINT) override {
    return E_NOTIMPL;
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices, UINT stride) override {
    // Vertices to copy: four triangles need 12 as a list but 6 as a strip, where each triangle
    // after the first adds one vertex.
    UINT count = type == D3DPT_TRIANGLELIST ? primitives * 3 : type == D3DPT_TRIANGLESTRIP ? primitives + 2 : primitives;
    // States are copied at the moment of the draw, so a test can check what was in force then even
    // after the batch has restored them.
    Draw d{type, primitives, stride, fvf, textures[0], {}, render_states[D3DRS_LIGHTING],
           render_states[D3DRS_ALPHABLENDENABLE], sampler_states[0][D3DSAMP_MINFILTER],
           stage_states[0][D3DTSS_COLOROP], stage_states[0][D3DTSS_ALPHAOP]};
    // The caller's vertices are only sure to exist during the call, so the record keeps its own
    // copy.
    d.vertices.assign(static_cast<const uint8_t*>(vertices), static_cast<const uint8_t*>(vertices) + size_t(count) * stride);
    draws.push_back(d);
    // Only triangle lists in the sprite's vertex format are painted; other draws are just
    // recorded. Triangles are taken in pairs of six vertices, so the second quad starts at 2 * 3 *
    // 28 = 168 bytes. A single triangle left over is not painted.
    if (type == D3DPT_TRIANGLELIST && fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) && stride == 28)
      for (UINT q = 0; q + 1 < primitives; q += 2) RasteriseQuad(d.vertices.data() + size_t(q) * 3 * 28);
    return D3D_OK;
  }

 private:
  // Two triangles spanning an axis-aligned rectangle; pixel centres on integers as the platform defines them.
  void RasteriseQuad(const uint8_t* v) {
    // The quad is reduced to its bounds, starting from values that any real corner replaces.
    // Rotated or mirrored quads therefore come out upright and unmirrored.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    uint32_t colour = 0;
    for (int i = 0; i < 6; ++i) {
      float f[7];
      // Position fills f[0] to f[3], the colour sits at byte 16, and the texture coordinates from
      // byte 20 go to f[4] and f[5]. The colour of the last vertex is used for the whole quad, so
      // the corners should share one.
      std::memcpy(f, v + i * 28, 16);
      std::memcpy(&colour, v + i * 28 + 16, 4);
      std::memcpy(f + 4, v + i * 28 + 20, 8);
      x0 = std::min(x0, f[0]); x1 = std::max(x1, f[0]);
      y0 = std::min(y0, f[1]); y1 = std::max(y1, f[1]);
      u0 = std::min(u0, f[4]); u1 = std::max(u1, f[4]);
      v0 = std::min(v0, f[5]); v1 = std::max(v1, f[5]);
    }
    // The cast holds only for textures made by this device's CreateTexture. An empty stage stays
    // null and is handled below.
    auto* texture = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(textures[0]));
    // Rounding up both ends makes the top and left edges inclusive and the others exclusive, so
    // quads that touch neither overlap nor leave a gap. From 9.5 to 49.5 the columns run from 10
    // to 49, which is 40 pixels. Bounds of no width or height give no pixels, so the divisions
    // below never see zero.
    for (int py = int(std::ceil(y0)); py < int(std::ceil(y1)); ++py) {
      for (int px = int(std::ceil(x0)); px < int(std::ceil(x1)); ++px) {
        if (px < 0 || py < 0 || px >= int(screen_width) || py >= int(screen_height)) continue;
        // With x from 9.5 to 49.5 and u from 0 to 0.3125, pixel 10 gets u = 0.5 / 40 * 0.3125 =
        // 0.5 / 128, the centre of texel 0 in a texture 128 wide.
        const float u = u0 + (float(px) - x0) / (x1 - x0) * (u1 - u0);
        const float t = v0 + (float(py) - y0) / (y1 - y0) * (v1 - v0);
        // Without a texture the texel is white, so the vertex colour shows unchanged.
        const uint32_t texel = texture ? texture->Sample(u, t) : 0xFFFFFFFFu;
        uint32_t src = 0;
        // Texel times colour for each channel, alpha included: 192 * 128 / 255 gives 96, and 255
        // leaves the other factor as it is. The stage operations are recorded but not consulted
        // here.
        for (int s = 0; s < 32; s += 8) src |= uint32_t(Channel(texel, s) * Channel(colour, s) / 255) << s;
        uint32_t& dst = screen[size_t(py) * screen_width + px];
        // With blending off the source counts as fully opaque and replaces what was there.
        const uint32_t a = render_states[D3DRS_ALPHABLENDENABLE] ? Channel(src, 24) : 255;
        uint32_t out = 0xFF000000u;
        // Source alpha against its inverse, whatever blend factors are set: 192 over 0 at alpha
        // 128 gives 96. The two weights add up to 255, so a result cannot spill into the next
        // channel. The stored alpha is 255 in each case.
        for (int s = 0; s < 24; s += 8)
          out |= uint32_t((Channel(src, s) * a + Channel(dst, s) * (255 - a)) / 255) << s;
        dst = out;
      }
    }
  }
  std::atomic<ULONG> count_{1};
};

}  // namespace

// The device starts with one reference, which belongs to the caller; the last Release deletes it.
Device* CreateDevice(UINT w, UINT h) { return new DeviceImpl(w, h); }

// Counts pixels with any colour, ignoring alpha. The rectangle is cut to the screen first, so one
// that reaches outside is allowed, and one that is empty or wholly outside gives 0.
int Device::LitPixels(const RECT& rect) const {
  int lit = 0;
  for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, LONG(screen_height)); ++y)
    for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, LONG(screen_width)); ++x)
      if (screen[size_t(y) * screen_width + x] & 0x00FFFFFF) ++lit;
  return lit;
}

}  // namespace fake
