// Textures: one level kept in GL; managed ones keep a CPU copy that LockRect reads and writes, uploaded when drawn.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

#include "platform/d3d9/device.h"
#include "platform/d3d9/dxt.h"

namespace zd3d {

namespace {

// Backs each Direct3D 9 texture with one GL texture object and, for pools or usages that need it,
// a CPU copy in pixels_. Create checks the arguments, then either makes GL storage at once or
// marks the texture stale. A writable LockRect and UnlockRect pair changes the copy and sets
// gl_stale_, and Upload later sends the whole level. Render targets work the other way round: the
// lock reads pixels back from GL and the unlock writes them out and frees them. The zeroed-memory
// helpers at the top stand apart from the class.
constexpr uint64_t kMaxTextureBytes = 1ull << 30;

// Meant for block formats only: DXT4 and DXT5 both arrive at the default. DXT2 and DXT4 share the
// encodings of DXT3 and DXT5, differing only in premultiplied colour.
GLenum CompressedFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  }
}

constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kMappedFrom = size_t(8) << 20;

// Rounds up to whole 2 MiB pages, so 9 MiB becomes 10 MiB. AllocateZeroed and FreeZeroed both use
// it and so agree on the length.
size_t MappedLength(size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

// Returns null on failure. The block must go back through FreeZeroed with the same byte count.
void* AllocateZeroed(size_t bytes) {
  // A zero-byte request asks for one byte, because calloc(0) may return null and look like a
  // failure.
  if (bytes < kMappedFrom) return std::calloc(bytes ? bytes : 1, 1);
  // Over-map by one large page and trim, so the block starts on a large-page boundary.
  const size_t length = MappedLength(bytes);
  void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t base = reinterpret_cast<uintptr_t>(mapped);
  // With a base 1 MiB past a boundary, start moves up 1 MiB, the head trim is 1 MiB and the tail
  // trim the other 1 MiB. An aligned base has no head, and the whole extra page is the tail.
  const uintptr_t start = (base + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
  if (start > base) munmap(mapped, start - base);
  const size_t tail = kLargePage - (start - base);
  if (tail) munmap(reinterpret_cast<void*>(start + length), tail);
  // Only a hint: its result is ignored because the mapping works with ordinary pages too.
  madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

// The size picks between free and munmap, so a different value from the one allocated with would
// release the block the wrong way.
void FreeZeroed(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kMappedFrom) std::free(p);
  else munmap(p, MappedLength(bytes));
}

Texture::Texture(Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                 const FormatInfo& info)
    : Resource(device, pool, pool == D3DPOOL_DEFAULT),
      width_(width),
      height_(height),
      usage_(usage),
      format_(format),
      info_(info) {}

// Writes *out only on success. Once the object exists, the failure paths handled here give it up
// through Release.
HRESULT Texture::Create(Device* device, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        Texture** out) {
  FormatInfo info;
  if (width == 0 || height == 0 || !LookupFormat(format, &info)) return D3DERR_INVALIDCALL;
  if (width > device->caps().MaxTextureWidth || height > device->caps().MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  if (pool > D3DPOOL_SCRATCH || (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0) return D3DERR_INVALIDCALL;
  const bool rt = usage & D3DUSAGE_RENDERTARGET;
  // Render targets must be default-pool, non-dynamic and of a format marked render_target.
  if (rt && (pool != D3DPOOL_DEFAULT || !info.render_target || (usage & D3DUSAGE_DYNAMIC)))
    return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // Multiplied in 64 bits: 16384 x 16384 at 16 bytes a pixel is 2^32, which would wrap to 0 in 32
  // bits and pass the limit.
  const uint64_t bytes = uint64_t(RowPitch(info, width)) * RowCount(info, height);
  if (bytes > kMaxTextureBytes) return D3DERR_OUTOFVIDEOMEMORY;

  Texture* t = new Texture(device, width, height, usage, format, pool, info);
  const bool keeps_copy = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
  const bool s3tc = info.block_bytes && device->has_s3tc();
  try {
    // Without a lasting copy, an S3TC texture still needs this buffer briefly as the initial data
    // for its compressed storage.
    if (keeps_copy || s3tc) t->pixels_.resize(size_t(bytes));
  } catch (const std::bad_alloc&) {
    t->Release();
    return E_OUTOFMEMORY;
  }
  device->MakeCurrent();
  glGenTextures(1, &t->gl_texture_);
  device->BindUploadTexture(t->gl_texture_);
  // There is only level 0. Without this limit, a mipmapping minification filter would find the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle);
  if (keeps_copy) {
    // GL storage comes with the first upload: the zeroed copy, if drawn before it is ever written.
    t->gl_stale_ = true;
  } else if (s3tc) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedFormat(format), GLsizei(width), GLsizei(height), 0,
                           GLsizei(bytes), t->pixels_.data());
    // Swapping with an empty temporary gives the memory back, where clear() could keep the
    // capacity.
    PixelBytes().swap(t->pixels_);
  } else if (info.block_bytes) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.internal_format), GLsizei(width), GLsizei(height), 0, info.gl_format,
                 info.gl_type, nullptr);
  }
  if (glGetError() == GL_OUT_OF_MEMORY) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (rt && !device->CreateTargetGl(&t->rt_, t->gl_texture_, width, height)) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (rt) {
    // A new render target reads as transparent black until drawn into.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Made last, so the failure paths above leave level0_ null, which the destructor allows for.
  t->level0_ = Surface::ForTexture(device, t);
  *out = t;
  return D3D_OK;
}

Texture::~Texture() {
  DropGl();
  if (level0_) level0_->DestroyByOwner();
}

// Leaves pixels_ alone. gl_texture_ is zeroed after deletion so that a repeated call does not
// delete the name again.
void Texture::DropGl() {
  if (!device_) return;
  device_->Forget(this);
  device_->DestroyTargetGl(&rt_);
  if (gl_texture_) {
    device_->MakeCurrent();
    glDeleteTextures(1, &gl_texture_);
    gl_texture_ = 0;
  }
}

D3DSURFACE_DESC Texture::Desc() const {
  D3DSURFACE_DESC d{};
  d.Format = format_;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = usage_;
  d.Pool = pool_;
  d.MultiSampleType = D3DMULTISAMPLE_NONE;
  d.Width = width_;
  d.Height = height_;
  return d;
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device) { return DeviceRef(device); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0 || !desc) return D3DERR_INVALIDCALL;
  *desc = Desc();
  return D3D_OK;
}

// The caller receives its own reference to the surface; a bad level leaves *surface null.
HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level != 0 || !level0_) return D3DERR_INVALIDCALL;
  level0_->AddRef();
  *surface = level0_;
  return D3D_OK;
}

// One lock at a time. Checks come before locked_ is set, so a failed call leaves the texture
// unlocked. Pitch is that of the full row even for a partial rectangle.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level != 0 || !locked || !device_ || locked_) return D3DERR_INVALIDCALL;
  const bool rt = usage_ & D3DUSAGE_RENDERTARGET;
  // A plain default-pool texture lives only on the GPU, as on the platform.
  if (pool_ == D3DPOOL_DEFAULT && !rt && !(usage_ & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  size_t offset = 0;
  HRESULT hr = LockOffset(info_, width_, height_, rect, &offset);
  if (FAILED(hr)) return hr;
  if (rt) {
    if (!rt_.fbo) return D3DERR_OUTOFVIDEOMEMORY;
    try {
      // Four bytes a pixel matches RowPitch, since both render-target formats are 32-bit. The
      // whole target is read even for a small rectangle, because UnlockRect writes all of it back.
      pixels_.resize(size_t(width_) * height_ * 4);
    } catch (const std::bad_alloc&) {
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    device_->ReadTargetInto(rt_, pixels_.data());
  }
  locked_ = true;
  // Kept because UnlockRect is given no flags and must know whether the lock was read-only.
  lock_flags_ = flags;
  locked->Pitch = INT(RowPitch(info_, width_));
  locked->pBits = pixels_.data() + offset;
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // With the device gone the lock still ends, but there is nothing to write to.
  if (!device_) return D3D_OK;
  const bool rt = usage_ & D3DUSAGE_RENDERTARGET;
  if (!(lock_flags_ & D3DLOCK_READONLY)) {
    if (rt) {
      device_->WriteTarget(rt_, pixels_.data());
    } else {
      // Nothing is sent to GL here, so several locks before the next Upload cost one transfer.
      gl_stale_ = true;
      device_->MarkDirty(kDirtyTexture);
    }
  }
  if (rt) PixelBytes().swap(pixels_);
  return D3D_OK;
}

// Sends the full level, whatever rectangle was locked. The stale flag is cleared even when there
// is nothing to upload.
void Texture::Upload() {
  gl_stale_ = false;
  if (!device_ || !gl_texture_ || pixels_.empty()) return;
  device_->MakeCurrent();
  device_->BindUploadTexture(gl_texture_);
  const GLsizei w = GLsizei(width_), h = GLsizei(height_);
  // The first upload creates the storage; later ones refill it in place, which avoids
  // reallocating.
  auto put = [&](GLint internal_format, GLenum format, GLenum type, const void* data) {
    if (gl_allocated_) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, type, data);
    else glTexImage2D(GL_TEXTURE_2D, 0, internal_format, w, h, 0, format, type, data);
  };
  if (info_.block_bytes && device_->has_s3tc()) {
    if (gl_allocated_)
      glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, CompressedFormat(format_), GLsizei(pixels_.size()),
                                pixels_.data());
    else
      glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedFormat(format_), w, h, 0, GLsizei(pixels_.size()),
                             pixels_.data());
  } else if (info_.block_bytes) {
    // Without S3TC support the blocks are expanded to 4 bytes a pixel on each upload, while
    // pixels_ stays compressed for the next lock.
    std::vector<uint8_t> bgra(size_t(width_) * height_ * 4);
    DecodeDxt(format_, pixels_.data(), width_, height_, bgra.data());
    put(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra.data());
  } else {
    put(GLint(info_.internal_format), info_.gl_format, info_.gl_type, pixels_.data());
  }
  gl_allocated_ = true;
}

}  // namespace zd3d
