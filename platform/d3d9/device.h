// The Direct3D 9 device on OpenGL 3.3 core, and the resources it owns.
//
// Calls the layer honours only in part (each says so once on stderr when first used):
//   - one directional light (index 0) is lit; other lights and light types are stored only;
//   - texture stage 0 is the only stage drawn (later stages must be D3DTOP_DISABLE), with the operations DISABLE,
//     SELECTARG1/2, MODULATE(2X/4X) and ADD of TEXTURE, DIFFUSE, CURRENT and SPECULAR; others draw as MODULATE;
//   - textures have one level (Levels > 1 or 0 make one); D3DRS_ANTIALIASEDLINEENABLE, fog, point scaling and
//     the other states the system never sets are stored and returned but not drawn;
//   - pixel and vertex state blocks capture everything, as D3DSBT_ALL does; stream 0 is the only stream;
//   - Present draws the whole back buffer over the whole window (rectangles and an override window ignored).
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9/com_object.h"
#include "platform/d3d9/state.h"
#include "platform/d3d9/stream_ring.h"
#include "platform/d3d9/translate.h"

namespace zd3d {

class Device;
class Surface;

// A colour target OpenGL can draw into: the back buffer or a render-target texture. Rows are kept top row first
// (D3D order) in GL storage, so sampling, uploads and read-backs need no flip; the projection flips instead.
struct RenderTargetGl {
  GLuint fbo = 0;
  GLuint colour = 0;  // texture
  GLuint depth = 0;   // renderbuffer
  UINT width = 0;
  UINT height = 0;
};

// Zeroed memory for pixel copies; blocks of many megabytes are whole pages fresh from the system, asked for in
// large pages, so that neither a zeroing pass nor a page fault per 4 KiB precedes the caller's own writes.
void* AllocateZeroed(size_t bytes);  // null when out of memory
void FreeZeroed(void* p, size_t bytes);

// Memory that reads as zero when first allocated. Elements added by a later resize within the capacity are left
// as they were.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if (void* p = AllocateZeroed(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t n) { FreeZeroed(p, n * sizeof(T)); }
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const { return true; }
};
using PixelBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// Everything the device made; the device frees the GL side of each when it goes, leaving the object usable only
// for Release (calls then fail with D3DERR_INVALIDCALL).
class Resource {
 public:
  Resource(Device* device, D3DPOOL pool, bool counts_for_reset);
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  Device* device() const { return device_; }
  void Orphan();
  // GetDevice of every resource: a new reference, or D3DERR_INVALIDCALL once the device is gone.
  HRESULT DeviceRef(IDirect3DDevice9** out) const;

 protected:
  virtual void DropGl() = 0;
  Device* device_;
  D3DPOOL pool_;
  bool counts_for_reset_;
};

class Texture final : public ComObject<IDirect3DTexture9>, public Resource {
 public:
  static HRESULT Create(Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        Texture** out);
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  GLuint gl_texture() const { return gl_texture_; }
  // Brings the GL texture up to date with the CPU copy; draws that sample the texture call it first.
  void Sync() {
    if (gl_stale_) Upload();
  }
  RenderTargetGl* render_target() { return (usage_ & D3DUSAGE_RENDERTARGET) && rt_.fbo ? &rt_ : nullptr; }
  D3DSURFACE_DESC Desc() const;

 private:
  Texture(Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
          const FormatInfo& info);
  ~Texture() override;
  void DropGl() override;
  void Upload();

  UINT width_, height_;
  DWORD usage_;
  D3DFORMAT format_;
  FormatInfo info_;
  GLuint gl_texture_ = 0;
  RenderTargetGl rt_;
  PixelBytes pixels_;  // the CPU copy (managed and dynamic textures; render targets while locked)
  // The CPU copy is written to GL when a draw first needs it, as the platform does for its managed pool, so a
  // texture that is filled and never drawn costs no upload.
  bool gl_stale_ = false;
  bool gl_allocated_ = false;  // GL storage exists (allocated with the first upload of a texture with a copy)
  bool locked_ = false;
  DWORD lock_flags_ = 0;
  Surface* level0_ = nullptr;
};

class Surface final : public ComObject<IDirect3DSurface9>, public Resource {
 public:
  enum class Kind { kTextureLevel, kBackBuffer, kOffscreen };
  static Surface* ForTexture(Device* device, Texture* texture);
  static Surface* ForBackBuffer(Device* device);
  static HRESULT CreateOffscreen(Device* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                 Surface** out);
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  Kind kind() const { return kind_; }
  Texture* texture() const { return texture_; }
  RenderTargetGl* render_target();  // null when the surface cannot be drawn into
  std::vector<uint8_t>* cpu_pixels() { return kind_ == Kind::kOffscreen ? &pixels_ : nullptr; }
  void DestroyByOwner() { delete this; }

 private:
  Surface(Device* device, Kind kind, Texture* texture, D3DPOOL pool);
  ~Surface() override = default;
  void DropGl() override {}

  Kind kind_;
  Texture* texture_;  // the container of a texture level
  UINT width_ = 0, height_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  std::vector<uint8_t> pixels_;  // offscreen memory, or the back buffer while locked
  bool locked_ = false;
  DWORD lock_flags_ = 0;
  friend class Texture;
};

// Vertex and index buffers: a CPU copy written through Lock, uploaded to a GL buffer on Unlock.
class BufferStore {
 public:
  HRESULT InitStore(Device* device, UINT length);
  HRESULT LockRange(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT UnlockRange(Device* device);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  GLuint gl_buffer() const { return gl_buffer_; }

 protected:
  std::vector<uint8_t> bytes_;
  GLuint gl_buffer_ = 0;
  bool locked_ = false;
  bool read_only_ = false;
  bool uploaded_ = false;
};

// What vertex and index buffers share; the two differ only in how they are made.
template <class Interface>
class GpuBuffer : public ComObject<Interface>, public Resource, public BufferStore {
 public:
  HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceRef(device); }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;

 protected:
  GpuBuffer(Device* device, D3DPOOL pool) : Resource(device, pool, pool == D3DPOOL_DEFAULT) {}
  ~GpuBuffer() override;
  void DropGl() override;
};

class VertexBuffer final : public GpuBuffer<IDirect3DVertexBuffer9> {
 public:
  static HRESULT Create(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** out);

 private:
  using GpuBuffer::GpuBuffer;
};

class IndexBuffer final : public GpuBuffer<IDirect3DIndexBuffer9> {
 public:
  static HRESULT Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IndexBuffer** out);
  UINT index_size() const { return index_size_; }

 private:
  using GpuBuffer::GpuBuffer;
  UINT index_size_ = 2;
};

class StateBlock final : public ComObject<IDirect3DStateBlock9>, public Resource {
 public:
  explicit StateBlock(Device* device);
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT Capture() override;
  HRESULT Apply() override;

 private:
  ~StateBlock() override;
  void DropGl() override;
  DeviceState saved_;
};

// What a vertex of an FVF holds and where.
struct VertexLayout {
  bool rhw = false;
  bool has_normal = false, has_psize = false, has_diffuse = false, has_specular = false, has_tex = false;
  UINT normal = 0, psize = 0, diffuse = 0, specular = 0, tex = 0;
  UINT tex_components = 2;
  UINT size = 0;
};
bool LayoutFromFvf(DWORD fvf, VertexLayout* layout);

// What picks the code of a fixed-function program: the states that decide which parts of the pipeline run,
// reduced to those that matter for the draw (an unlit draw keeps no light or material sources, an untextured one
// no stage operations), so that equal pictures share one program. Values that only feed the arithmetic
// (transforms, colours, sizes, the alpha reference) are uniforms instead.
struct ShaderKey {
  bool flat, pretransformed, lighting, light, specular, local_viewer, normalize;
  bool specular_out;  // the pixel stage reads a specular colour
  bool specular_add;  // ... and adds it
  bool textured, sprite, points, vertex_point_size;
  uint8_t diffuse_source, ambient_source, specular_source, emissive_source;  // 0 material, 1 diffuse, 2 specular
  uint8_t colour_op, colour_arg1, colour_arg2, alpha_op, alpha_arg1, alpha_arg2;  // D3DTOP_*, D3DTA_*; 0 unused
  uint8_t alpha_func;  // D3DCMP_NEVER ... GREATEREQUAL; 0 when every pixel passes
  uint64_t Packed() const {
    uint64_t v = 0;
    for (bool b : {flat, pretransformed, lighting, light, specular, local_viewer, normalize, specular_out,
                   specular_add, textured, sprite, points, vertex_point_size})
      v = v << 1 | uint64_t(b);
    for (uint8_t f : {diffuse_source, ambient_source, specular_source, emissive_source, colour_op, colour_arg1,
                      colour_arg2, alpha_op, alpha_arg1, alpha_arg2, alpha_func})
      v = v << 3 | uint64_t(f & 7);
    return v;
  }
};

// Where the vertex attributes point: a buffer, a stride, the offset of vertex 0, and the format laid out there.
struct VertexBinding {
  GLuint buffer;
  UINT stride;
  uintptr_t base;
  DWORD fvf;
  bool operator==(const VertexBinding&) const = default;
};

// OpenGL state as last applied, so that only changes reach GL.
struct GlCache {
  GLuint program = 0;
  GLuint draw_fbo = ~0u;
  int blend = -1;
  GLenum blend_src = 0, blend_dst = 0, blend_eq = 0;
  int depth_test = -1, depth_mask = -1;
  GLenum depth_func = 0;
  int cull = -1;
  GLenum front_face = 0, polygon = 0;
  GLuint texture0 = ~0u;
  GLint sampler[6] = {-1, -1, -1, -1, -1, -1};  // wrap s, wrap t, min, mag, anisotropy, unused
  DWORD border = 0xffffffff;
  bool border_set = false;
  GLint viewport[4] = {-1, -1, -1, -1};
  float depth_range[2] = {-1, -1};
  std::vector<uint8_t> uniforms;
  VertexBinding vertices{};
  bool vertices_set = false;
};

class Direct3D;

class Device final : public ComObject<IDirect3DDevice9> {
 public:
  static HRESULT Create(Direct3D* parent, SDL_Window* window, D3DPRESENT_PARAMETERS* params, Device** out);

  // IDirect3DDevice9
  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND override_window, const void* dirty_region) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                      const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT num_vertices,
                               UINT start_index, UINT primitive_count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices, UINT primitive_count,
                                 const void* indices, D3DFORMAT index_format, const void* vertices,
                                 UINT stride) override;

  // For the resources and the test hooks.
  void MakeCurrent();
  bool valid_gl() const { return context_ != nullptr; }
  const D3DCAPS9& caps() const { return caps_; }
  bool has_s3tc() const { return has_s3tc_; }
  void Register(Resource* r, bool counts_for_reset);
  void Unregister(Resource* r, bool counts_for_reset);
  UINT default_pool_count() const { return default_pool_count_; }
  DeviceState* state() { return &state_; }
  void MarkDirty(uint32_t groups) { dirty_ |= groups; }
  void Forget(Texture* texture);  // a texture about to die leaves the GL texture cache
  bool ReadTarget(const RenderTargetGl& target, std::vector<uint8_t>* bgra);
  void ReadTargetInto(const RenderTargetGl& target, uint8_t* bgra);  // width x height x 4 bytes
  void WriteTarget(const RenderTargetGl& target, const uint8_t* bgra);
  bool CreateTargetGl(RenderTargetGl* target, GLuint colour_texture, UINT width, UINT height);
  void DestroyTargetGl(RenderTargetGl* target);
  GLuint TakeBuffer();                // a GL buffer name from the pool
  void GiveBackBuffer(GLuint buffer);  // ... returned for reuse
  void BindUploadTexture(GLuint texture);  // binds on a unit the draws never use
  void LoseOnNextPresent(UINT lost_polls);
  D3DFORMAT back_buffer_format() const { return params_.BackBufferFormat; }
  const RenderTargetGl& back_buffer_gl() const { return back_buffer_; }
  RenderTargetGl* back_buffer_target() { return &back_buffer_; }
  bool depth_buffer() const { return params_.EnableAutoDepthStencil != FALSE; }
  bool ViewportFits(const D3DVIEWPORT9& viewport);

 private:
  Device(Direct3D* parent, SDL_Window* window);
  ~Device() override;
  HRESULT Init(D3DPRESENT_PARAMETERS* params);
  HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS* params);
  void ResetStateToDefaults();
  RenderTargetGl* CurrentTarget();
  void BindDrawFbo(GLuint fbo);
  // Draw plumbing (draw.cpp / pipeline.cpp).
  HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitive_count, GLenum* mode, UINT* vertex_count,
                    VertexLayout* layout);
  bool ApplyState(GLenum mode, const VertexLayout& layout);  // false when the draw cannot be made
  void BindVertices(const VertexLayout& layout, GLuint buffer, UINT stride, uintptr_t base);
  bool BuildPrograms();
  ShaderKey CurrentShaderKey(GLenum mode, const VertexLayout& layout) const;
  GLuint ProgramFor(const ShaderKey& key);  // compiled at the first draw of its state; 0 when it fails
  void FillUniforms(std::vector<uint8_t>* out);
  void KeepPresentInterval();  // pacing.cpp

  Direct3D* parent_;
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
  D3DCAPS9 caps_{};
  DeviceState state_{};
  uint32_t dirty_ = kDirtyAll;
  RenderTargetGl back_buffer_;
  Surface* back_buffer_surface_ = nullptr;
  Surface* render_target_ = nullptr;  // holds a reference
  bool in_scene_ = false;
  bool lost_ = false;
  bool lose_next_present_ = false;
  UINT lost_polls_ = 0;
  UINT pending_lost_polls_ = 0;
  std::unordered_set<Resource*> resources_;
  UINT default_pool_count_ = 0;
  std::vector<GLuint> free_buffers_;
  // GL objects of the pipeline.
  GLuint vao_ = 0, sampler_ = 0;
  StreamRing vertex_ring_, index_ring_, uniform_ring_;
  std::unordered_map<uint64_t, GLuint> programs_;  // by ShaderKey::Packed
  bool has_s3tc_ = false, has_mirror_once_ = false, has_anisotropy_ = false;
  float max_point_size_ = 64.0f;
  GlCache gl_;
  std::vector<uint8_t> uniform_scratch_;
  bool last_points_ = false;
  // When the last present returned, on the pacing clock.
  uint64_t last_present_ns_ = 0;
  bool presented_before_ = false;
};

// The Direct3D object: adapter queries and device creation.
class Direct3D final : public ComObject<IDirect3D9> {
 public:
  Direct3D();
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT check_format) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behaviour_flags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

 private:
  ~Direct3D() override;
  bool video_ = false;
};

// The capabilities the layer reports; GL limits fill in the sizes when a context exists.
void FillCaps(D3DCAPS9* caps, UINT max_texture_size, float max_point_size);
D3DFORMAT DesktopFormat();

// Says once on stderr that `what` is honoured only in part.
void NoteLimited(const char* what);

// The clock presents keep their interval by (pacing.cpp): monotonic nanoseconds and a sleep. A test may set its
// own; null restores the system's.
struct PacingClock {
  uint64_t (*now_ns)();
  void (*sleep_ns)(uint64_t ns);
};
void SetPacingClock(const PacingClock* clock);
// One refresh of the display mode the adapter reports; 60 Hz when it gives no rate.
uint64_t RefreshPeriodNs();

// The test seams' shared counters (test_hooks.cpp).
void NoteCall(const char* name, std::initializer_list<long long> args = {});
void NoteGlStateCalls(uint64_t n);
void NotePresented();
bool StrictReset();
bool TextureFormatRefused(D3DFORMAT format);
bool DiscardOnPresent();

Device* FromInterface(IDirect3DDevice9* device);  // null for a device not made here
Texture* FromInterface(IDirect3DBaseTexture9* texture);
Surface* FromInterface(IDirect3DSurface9* surface);
VertexBuffer* FromInterface(IDirect3DVertexBuffer9* buffer);
IndexBuffer* FromInterface(IDirect3DIndexBuffer9* buffer);

}  // namespace zd3d
