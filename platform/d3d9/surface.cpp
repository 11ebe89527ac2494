// Surfaces: a texture's level, the back buffer (read back when locked) and offscreen memory surfaces.
#include "platform/d3d9/device.h"

namespace zd3d {

// Serves three kinds of surface through one interface, with kind_ choosing the path in each
// method. A texture level forwards its description, target and locks to its texture, using level
// 0. An offscreen surface keeps its pixels in pixels_ for its whole life. The back buffer fills
// pixels_ from GL on LockRect, and UnlockRect writes them back unless the lock was read-only.
// device_ can be null, so methods check it before use.
Surface::Surface(Device* device, Kind kind, Texture* texture, D3DPOOL pool)
    : ComObject<IDirect3DSurface9>(texture ? static_cast<IUnknown*>(texture) : nullptr),
      Resource(device, pool, kind == Kind::kOffscreen && pool == D3DPOOL_DEFAULT),
      kind_(kind),
      texture_(texture) {}

Surface* Surface::ForTexture(Device* device, Texture* texture) {
  return new Surface(device, Kind::kTextureLevel, texture, texture->Desc().Pool);
}

Surface* Surface::ForBackBuffer(Device* device) {
  return new Surface(device, Kind::kBackBuffer, nullptr, D3DPOOL_DEFAULT);
}

// On failure *out is not written; on success it receives the new surface with zeroed pixels.
HRESULT Surface::CreateOffscreen(Device* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                 Surface** out) {
  FormatInfo info;
  if (width == 0 || height == 0 || !LookupFormat(format, &info) || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (width > device->caps().MaxTextureWidth || height > device->caps().MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  // Widened before multiplying: a pitch of 65536 over 65536 rows would wrap to 0 in 32 bits.
  const uint64_t bytes = uint64_t(RowPitch(info, width)) * RowCount(info, height);
  Surface* s = new Surface(device, Kind::kOffscreen, nullptr, pool);
  s->width_ = width;
  s->height_ = height;
  s->format_ = format;
  // An allocation failure is turned into an HRESULT here, and the half-built surface is released,
  // so no exception reaches the caller.
  try {
    s->pixels_.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    s->Release();
    return E_OUTOFMEMORY;
  }
  *out = s;
  return D3D_OK;
}

HRESULT Surface::GetDevice(IDirect3DDevice9** device) { return DeviceRef(device); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  if (kind_ == Kind::kTextureLevel) {
    *desc = texture_->Desc();
    return D3D_OK;
  }
  *desc = D3DSURFACE_DESC{};
  desc->Type = D3DRTYPE_SURFACE;
  desc->Pool = pool_;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  // Format and size are asked from the device on each call, so they follow a Reset that changes
  // the back buffer.
  if (kind_ == Kind::kBackBuffer) {
    if (!device_) return D3DERR_INVALIDCALL;
    desc->Format = device_->back_buffer_format();
    desc->Usage = D3DUSAGE_RENDERTARGET;
    desc->Width = device_->back_buffer_gl().width;
    desc->Height = device_->back_buffer_gl().height;
  } else {
    desc->Format = format_;
    desc->Width = width_;
    desc->Height = height_;
  }
  return D3D_OK;
}

// Null means the surface can't be drawn to or its device is gone; callers rely on this to refuse
// it.
RenderTargetGl* Surface::render_target() {
  if (!device_) return nullptr;
  if (kind_ == Kind::kTextureLevel) return texture_->render_target();
  if (kind_ == Kind::kBackBuffer) return device_->back_buffer_target();
  return nullptr;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (kind_ == Kind::kTextureLevel) return texture_->LockRect(0, locked, rect, flags);
  if (!locked || !device_ || locked_) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC d;
  GetDesc(&d);
  FormatInfo info;
  // The back buffer is locked as 32-bit pixels whatever format it reports, matching the four bytes
  // per pixel that ReadTarget delivers.
  LookupFormat(kind_ == Kind::kBackBuffer ? D3DFMT_A8R8G8B8 : d.Format, &info);
  size_t offset = 0;
  // The rectangle is checked before the costly readback, and a failure leaves the surface
  // unlocked.
  HRESULT hr = LockOffset(info, d.Width, d.Height, rect, &offset);
  if (FAILED(hr)) return hr;
  if (kind_ == Kind::kBackBuffer) {
    // Reads the whole back buffer even for a partial lock, because UnlockRect writes the whole
    // image back.
    if (!device_->ReadTarget(*device_->back_buffer_target(), &pixels_)) return D3DERR_OUTOFVIDEOMEMORY;
    // The back buffer has no alpha of its own: it reads as opaque.
    if (d.Format != D3DFMT_A8R8G8B8)
      for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xff;
  }
  // The pitch is that of the full width, so rows of a partial rectangle are still a whole surface
  // row apart.
  const UINT pitch = RowPitch(info, d.Width);
  locked_ = true;
  lock_flags_ = flags;
  locked->Pitch = INT(pitch);
  locked->pBits = pixels_.data() + offset;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (kind_ == Kind::kTextureLevel) return texture_->UnlockRect(0);
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (kind_ == Kind::kBackBuffer) {
    if (device_ && !(lock_flags_ & D3DLOCK_READONLY)) device_->WriteTarget(*device_->back_buffer_target(), pixels_.data());
    // Swapping with an empty vector frees the memory, which clear() would keep; pBits is invalid
    // from here on.
    std::vector<uint8_t>().swap(pixels_);
  }
  return D3D_OK;
}

}  // namespace zd3d
