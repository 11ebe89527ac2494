// The device's life: the GL context on the window, the back buffer, the registry of resources, resource creation.
#include "platform/d3d9/device.h"

#include <algorithm>

namespace zd3d {

// Registration lets the device find every living resource when it is destroyed. The counting flag
// is stored so that the destructor undoes exactly what was counted here.
Resource::Resource(Device* device, D3DPOOL pool, bool counts_for_reset)
    : device_(device), pool_(pool), counts_for_reset_(counts_for_reset) {
  if (device_) device_->Register(this, counts_for_reset_);
}

Resource::~Resource() {
  if (device_) device_->Unregister(this, counts_for_reset_);
}

// The caller receives its own reference to the device and must release it. An orphaned resource
// has no device to hand out and fails.
HRESULT Resource::DeviceRef(IDirect3DDevice9** out) const {
  if (!out || !device_) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *out = device_;
  return D3D_OK;
}

// Cuts the resource loose from a dying device while the application may still hold it. DropGl must
// run first because it reaches the device through the pointer cleared afterwards. A second call
// does nothing.
void Resource::Orphan() {
  if (!device_) return;
  DropGl();
  device_ = nullptr;
}

void Device::Register(Resource* r, bool counts) {
  resources_.insert(r);
  if (counts) ++default_pool_count_;
}

void Device::Unregister(Resource* r, bool counts) {
  // The count falls only if the resource was really in the set, so a repeated call cannot push it
  // below the number registered.
  if (resources_.erase(r) && counts) --default_pool_count_;
}

Device::Device(Direct3D* parent, SDL_Window* window) : parent_(parent), window_(window) { parent_->AddRef(); }

HRESULT Device::Create(Direct3D* parent, SDL_Window* window, D3DPRESENT_PARAMETERS* params, Device** out) {
  // Only windowed mode is accepted; a fullscreen request fails before anything is allocated.
  if (!window || !params || !params->Windowed) return D3DERR_INVALIDCALL;
  Device* d = new Device(parent, window);
  HRESULT hr = d->Init(params);
  if (FAILED(hr)) {
    // Dropping the only reference runs the destructor, which tests context_ and so copes with an
    // Init that failed before a context existed.
    d->Release();
    return hr;
  }
  *out = d;
  return D3D_OK;
}

// The order matters: attributes shape the context created after them, caps must be filled before
// ApplyPresentParameters checks sizes against them, and the back buffer must exist before its
// surface and the default state are set up.
HRESULT Device::Init(D3DPRESENT_PARAMETERS* params) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return D3DERR_NOTAVAILABLE;
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy reports the version as ten times major plus minor, so 33 is OpenGL 3.3 and the 44 below
  // is 4.4.
  if (epoxy_gl_version() < 33) return D3DERR_NOTAVAILABLE;
  has_s3tc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  has_mirror_once_ = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                     epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp");
  has_anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                    epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  GLint max_texture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  GLfloat point_range[2] = {1, 64};
  glGetFloatv(GL_POINT_SIZE_RANGE, point_range);
  max_point_size_ = point_range[1];
  // Texture size is capped at 16384: a driver offering 32768 is reported as 16384, while one
  // offering 8192 stays at 8192.
  FillCaps(&caps_, UINT(std::min(max_texture, 16384)), max_point_size_);

  // A core profile context cannot draw without a vertex array object bound. This one is bound here
  // and kept until the device is destroyed.
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  GLint uniform_alignment = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniform_alignment);
  vertex_ring_.Init(GL_ARRAY_BUFFER, 8u << 20, 64);
  index_ring_.Init(GL_ELEMENT_ARRAY_BUFFER, 2u << 20, 64);
  // Uniform ranges must start at multiples of the driver's alignment, so the queried value is used
  // in place of the fixed 64 of the other two rings.
  uniform_ring_.Init(GL_UNIFORM_BUFFER, 1u << 20, size_t(uniform_alignment));
  glGenSamplers(1, &sampler_);
  // A sampler bound to unit 0 overrides the filtering and wrapping parameters stored in whichever
  // texture is bound there.
  glBindSampler(0, sampler_);
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Direct3D takes flat-shaded values from a primitive's first vertex, whereas GL defaults to the
  // last.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // GL pads rows to 4 bytes by default. A tightly packed row of three 16-bit pixels is 6 bytes and
  // would otherwise be read as 8, skewing the following rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE1);
  if (!BuildPrograms()) return D3DERR_NOTAVAILABLE;

  HRESULT hr = ApplyPresentParameters(params);
  if (FAILED(hr)) return hr;
  back_buffer_surface_ = Surface::ForBackBuffer(this);
  ResetStateToDefaults();
  return D3D_OK;
}

namespace {

// Storage for the back buffer's colour, on the bound texture. Left to choose, the driver keeps it in the byte
// order of its data, B, G, R, A, which is the window's own on common displays: a present is then a straight
// copy rather than a drawn blit. A driver that would keep fewer than 8 bits a channel gets the sized format.
void AllocateBackBufferStorage(UINT width, UINT height) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  GLint bits[4] = {0, 0, 0, 0};
  const GLenum channels[4] = {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE};
  // Asks what the driver really allocated, since an unsized GL_RGBA leaves the channel depths to
  // it.
  for (int i = 0; i < 4; ++i) glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, channels[i], &bits[i]);
  if (bits[0] != 8 || bits[1] != 8 || bits[2] != 8 || bits[3] != 8)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

// Works on a copy of the parameters, so the caller's structure and params_ change only on success.
// Zero or unknown fields are filled in, and the caller gets the resolved values back.
HRESULT Device::ApplyPresentParameters(D3DPRESENT_PARAMETERS* params) {
  D3DPRESENT_PARAMETERS pp = *params;
  // Each zero dimension is filled separately: a request of 0 by 600 in a 1280 by 720 window
  // becomes 1280 by 600. The floor of 1 covers a window that reports no drawable area.
  if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (pp.BackBufferWidth == 0) pp.BackBufferWidth = UINT(std::max(w, 1));
    if (pp.BackBufferHeight == 0) pp.BackBufferHeight = UINT(std::max(h, 1));
  }
  if (pp.BackBufferWidth > caps_.MaxTextureWidth || pp.BackBufferHeight > caps_.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  if (pp.BackBufferFormat == D3DFMT_UNKNOWN) pp.BackBufferFormat = DesktopFormat();
  if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
  if (pp.EnableAutoDepthStencil && !IsDepthFormat(pp.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;

  MakeCurrent();
  GLuint colour = 0;
  glGenTextures(1, &colour);
  BindUploadTexture(colour);
  AllocateBackBufferStorage(pp.BackBufferWidth, pp.BackBufferHeight);
  // Only level 0 exists. Without this limit a mipmapping filter would treat the texture as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  RenderTargetGl target;
  // The new target is completed before the old one is destroyed, so a failure leaves the previous
  // back buffer in place. CreateTargetGl does not delete the colour texture on failure, so that is
  // done here.
  if (!CreateTargetGl(&target, colour, pp.BackBufferWidth, pp.BackBufferHeight)) {
    glDeleteTextures(1, &colour);
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  DestroyTargetGl(&back_buffer_);
  back_buffer_ = target;
  // A fresh back buffer starts black and opaque.
  BindDrawFbo(back_buffer_.fbo);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  // A depth clear obeys the depth mask, so writing must be on. The cached value is updated with it
  // to keep later state comparisons right.
  glDepthMask(GL_TRUE);
  gl_.depth_mask = 1;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Immediate presentation turns vertical sync off; every other interval, including two or more,
  // becomes one.
  SDL_GL_SetSwapInterval(pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  params_ = pp;
  *params = pp;
  return D3D_OK;
}

// Needs a finished back buffer, because the defaults take its dimensions. Rebind adds a reference
// for the render target slot, and marking everything dirty makes no earlier state count as already
// applied.
void Device::ResetStateToDefaults() {
  SetDefaultState(&state_, back_buffer_.width, back_buffer_.height, depth_buffer());
  Rebind(render_target_, back_buffer_surface_);
  dirty_ = kDirtyAll;
}

// Bindings are released first, then surviving resources are orphaned while the context is still
// current, and only then are the device's own GL objects and the context destroyed.
Device::~Device() {
  if (context_) MakeCurrent();
  ReleaseBindings(&state_);
  if (render_target_) render_target_->Release();
  render_target_ = nullptr;
  // Iterates over a copy, so a change to the registry during the loop cannot invalidate the
  // iteration.
  std::vector<Resource*> left(resources_.begin(), resources_.end());
  for (Resource* r : left) r->Orphan();
  resources_.clear();
  if (back_buffer_surface_) back_buffer_surface_->Release();
  if (context_) {
    DestroyTargetGl(&back_buffer_);
    for (const auto& [key, program] : programs_) glDeleteProgram(program);
    glDeleteSamplers(1, &sampler_);
    vertex_ring_.Destroy();
    index_ring_.Destroy();
    uniform_ring_.Destroy();
    // Must follow the orphan loop, because orphaned vertex and index buffers put their names into
    // this pool.
    if (!free_buffers_.empty()) glDeleteBuffers(GLsizei(free_buffers_.size()), free_buffers_.data());
    glDeleteVertexArrays(1, &vao_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  // Balances the AddRef in the constructor and comes last, after everything made on the parent's
  // behalf is gone.
  parent_->Release();
}

void Device::MakeCurrent() {
  if (context_ && SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

// Falls back to the device's back buffer when no surface is bound or when the bound surface has no
// target of its own, so the result is never null.
RenderTargetGl* Device::CurrentTarget() {
  RenderTargetGl* t = render_target_ ? render_target_->render_target() : nullptr;
  return t ? t : &back_buffer_;
}

void Device::BindDrawFbo(GLuint fbo) {
  // Skips redundant binds by trusting the cached name. Code that binds or deletes a draw
  // framebuffer directly must update the cache, as CreateTargetGl and DestroyTargetGl do.
  if (gl_.draw_fbo == fbo) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  gl_.draw_fbo = fbo;
}

// Unit 1 is the resting active unit: uploads bind there, so unit 0 keeps the texture the draws use.
void Device::BindUploadTexture(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void Device::Forget(Texture* texture) {
  // GL may reuse a deleted texture's name. A stale match would then skip a needed bind, so the
  // cache is set to a value that matches no real texture.
  if (gl_.texture0 == texture->gl_texture()) gl_.texture0 = ~0u;
}

// Wraps an existing colour texture in a framebuffer with its own depth buffer of the same size.
// The new framebuffer is left bound for drawing on success.
bool Device::CreateTargetGl(RenderTargetGl* target, GLuint colour, UINT width, UINT height) {
  MakeCurrent();
  target->colour = colour;
  target->width = width;
  target->height = height;
  glGenFramebuffers(1, &target->fbo);
  glGenRenderbuffers(1, &target->depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(width), GLsizei(height));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->fbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depth);
  bool ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl_.draw_fbo = target->fbo;
  if (!ok) {
    glDeleteFramebuffers(1, &target->fbo);
    glDeleteRenderbuffers(1, &target->depth);
    // Deleting a bound framebuffer reverts the binding to zero, so the cached name is made
    // unmatchable and the next BindDrawFbo really binds.
    gl_.draw_fbo = ~0u;
    *target = RenderTargetGl{};
  }
  return ok;
}

void Device::DestroyTargetGl(RenderTargetGl* target) {
  if (!target->fbo) return;
  MakeCurrent();
  if (gl_.draw_fbo == target->fbo) gl_.draw_fbo = ~0u;
  glDeleteFramebuffers(1, &target->fbo);
  glDeleteRenderbuffers(1, &target->depth);
  // Only the back buffer's colour texture is deleted here. For other targets the texture is left
  // alone, so whoever made it must delete it.
  if (target == &back_buffer_ && target->colour) glDeleteTextures(1, &target->colour);
  *target = RenderTargetGl{};
}

bool Device::ReadTarget(const RenderTargetGl& target, std::vector<uint8_t>* bgra) {
  if (!target.fbo) return false;
  MakeCurrent();
  try {
    // Four bytes per pixel: 640 by 480 needs 1,228,800. Widening the width first keeps the product
    // from overflowing 32 bits.
    bgra->resize(size_t(target.width) * target.height * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ReadTargetInto(target, bgra->data());
  return true;
}

// The caller must provide width times height times 4 bytes. Only the read framebuffer binding
// changes, so the cached draw framebuffer stays valid.
void Device::ReadTargetInto(const RenderTargetGl& target, uint8_t* bgra) {
  MakeCurrent();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
  glReadPixels(0, 0, GLsizei(target.width), GLsizei(target.height), GL_BGRA, GL_UNSIGNED_BYTE, bgra);
}

// Uploads through the colour texture and so leaves both framebuffer bindings alone. Rows go in the
// same order ReadTargetInto delivers them, so a read followed by a write restores the image.
void Device::WriteTarget(const RenderTargetGl& target, const uint8_t* bgra) {
  MakeCurrent();
  BindUploadTexture(target.colour);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(target.width), GLsizei(target.height), GL_BGRA, GL_UNSIGNED_BYTE,
                  bgra);
}

// A recycled name is handed out with its old storage still attached, so callers must specify
// storage again, as InitStore does.
GLuint Device::TakeBuffer() {
  MakeCurrent();
  if (!free_buffers_.empty()) {
    GLuint b = free_buffers_.back();
    free_buffers_.pop_back();
    return b;
  }
  GLuint b = 0;
  glGenBuffers(1, &b);
  return b;
}

void Device::GiveBackBuffer(GLuint buffer) {
  if (!buffer) return;
  // Without this, a new buffer under the same name could look like the vertex source already set
  // up.
  if (gl_.vertices.buffer == buffer) gl_.vertices_set = false;  // its name may come back for another buffer
  // Keep a modest pool: buffers re-created every frame reuse names instead of churning them.
  if (free_buffers_.size() < 256) {
    free_buffers_.push_back(buffer);
    return;
  }
  // Reached only when the pool already holds 256 names; pooling a name needs no GL call and so no
  // current context.
  MakeCurrent();
  glDeleteBuffers(1, &buffer);
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  NoteCall("GetDeviceCaps");
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

namespace {

// The common shape of the Create* calls: check the out pointer, refuse shared handles, hand out what `make` made.
template <class Made, class Interface, class Make>
HRESULT HandOut(Interface** out, HANDLE* shared, Make make) {
  // The out pointer is cleared before the shared handle is refused, so a caller never sees a stale
  // pointer after a failure. It is filled only on success.
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (shared) return D3DERR_INVALIDCALL;
  Made* made = nullptr;
  HRESULT hr = make(&made);
  if (SUCCEEDED(hr)) *out = made;
  return hr;
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* shared) {
  NoteCall("CreateTexture", {(long long)width, (long long)height, (long long)levels, (long long)usage,
                             (long long)format, (long long)pool});
  // The level count is not passed on to Texture::Create. Zero, which asks for a full mipmap chain,
  // is noted here too.
  if (levels != 1) NoteLimited("textures with more than one level");
  if (TextureFormatRefused(format)) {
    // This path returns before HandOut, so it has to clear the out pointer itself.
    if (texture) *texture = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  return HandOut<Texture>(texture, shared,
                          [&](Texture** t) { return Texture::Create(this, width, height, usage, format, pool, t); });
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  NoteCall("CreateVertexBuffer", {(long long)length, (long long)usage, (long long)fvf, (long long)pool});
  // The vertex format is passed along, but VertexBuffer::Create ignores it, so it never causes a
  // refusal.
  return HandOut<VertexBuffer>(
      buffer, shared, [&](VertexBuffer** b) { return VertexBuffer::Create(this, length, usage, fvf, pool, b); });
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  NoteCall("CreateIndexBuffer", {(long long)length, (long long)usage, (long long)format, (long long)pool});
  return HandOut<IndexBuffer>(
      buffer, shared, [&](IndexBuffer** b) { return IndexBuffer::Create(this, length, usage, format, pool, b); });
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* shared) {
  NoteCall("CreateOffscreenPlainSurface", {(long long)width, (long long)height, (long long)format, (long long)pool});
  return HandOut<Surface>(
      surface, shared, [&](Surface** s) { return Surface::CreateOffscreen(this, width, height, format, pool, s); });
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
  NoteCall("CreateStateBlock", {(long long)type});
  if (!block) return D3DERR_INVALIDCALL;
  *block = nullptr;
  // Other type values are refused before a block is allocated.
  if (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE) return D3DERR_INVALIDCALL;
  // Pixel and vertex blocks capture everything as well: restoring more than asked is harmless here.
  if (type != D3DSBT_ALL) NoteLimited("D3DSBT_PIXELSTATE / D3DSBT_VERTEXSTATE (captured as D3DSBT_ALL)");
  *block = new StateBlock(this);
  return D3D_OK;
}

// Only records the request; the device is not lost until a later present acts on it. A second call
// before then replaces the poll count.
void Device::LoseOnNextPresent(UINT lost_polls) {
  lose_next_present_ = true;
  pending_lost_polls_ = lost_polls;
}

}  // namespace zd3d
