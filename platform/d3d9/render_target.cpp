// Render targets: the back buffer, drawing into textures, copying targets to memory and between each other.
#include <algorithm>

#include "platform/d3d9/device.h"

namespace zd3d {

// Hands out the back buffer and the current render target, switches targets, and moves pixels from
// a target to memory or to another target. Surface::render_target() decides what counts as a
// target: it gives null for an offscreen surface, and the methods that need a target turn that
// into D3DERR_INVALIDCALL. The two getters clear the out pointer before checking the index, so a
// refused call leaves null there, and on success the caller owns one added reference.
HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  NoteCall("GetBackBuffer", {(long long)swap_chain, (long long)index, (long long)type});
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  back_buffer_surface_->AddRef();
  *surface = back_buffer_surface_;
  return D3D_OK;
}

// Index 0 is the only slot and can't be emptied: a null surface is refused and the old target
// stays. Nothing changes until all checks have passed.
HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  NoteCall("SetRenderTarget", {(long long)index, (long long)(surface != nullptr)});
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  Surface* s = FromInterface(surface);
  if (!s || s->device() != this) return D3DERR_INVALIDCALL;
  RenderTargetGl* target = s->render_target();
  if (!target) return D3DERR_INVALIDCALL;
  Rebind(render_target_, s);
  // The viewport follows the new target.
  state_.viewport = D3DVIEWPORT9{0, 0, target->width, target->height, 0.0f, 1.0f};
  // The viewport also feeds uniform values, so both groups must be marked for the next draw to see
  // the new size.
  dirty_ |= kDirtyViewport | kDirtyUniforms;
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  NoteCall("GetRenderTarget", {(long long)index});
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0) return D3DERR_INVALIDCALL;
  render_target_->AddRef();
  *surface = render_target_;
  return D3D_OK;
}

// Copies a whole target into another surface's memory without scaling or format conversion, so the
// sizes must match and the destination must be one of the two 32-bit formats.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) {
  NoteCall("GetRenderTargetData");
  Surface* src = render_target ? FromInterface(render_target) : nullptr;
  Surface* dst = dest ? FromInterface(dest) : nullptr;
  if (!src || !dst || src->device() != this || dst->device() != this) return D3DERR_INVALIDCALL;
  RenderTargetGl* target = src->render_target();
  std::vector<uint8_t>* memory = dst->cpu_pixels();
  D3DSURFACE_DESC sd, dd;
  src->GetDesc(&sd);
  dst->GetDesc(&dd);
  if (!target || !memory || sd.Width != dd.Width || sd.Height != dd.Height ||
      (dd.Format != D3DFMT_A8R8G8B8 && dd.Format != D3DFMT_X8R8G8B8))
    return D3DERR_INVALIDCALL;
  // Reads into a local buffer first: if ReadTarget fails, the destination's pixels are still as
  // they were.
  std::vector<uint8_t> bgra;
  if (!ReadTarget(*target, &bgra)) return D3DERR_OUTOFVIDEOMEMORY;
  if (sd.Format != D3DFMT_A8R8G8B8)  // no alpha of its own: read as opaque, as LockRect does
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xff;
  *memory = std::move(bgra);
  return D3D_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                            const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
  NoteCall("StretchRect", {(long long)filter});
  Surface* src = source ? FromInterface(source) : nullptr;
  Surface* dst = dest ? FromInterface(dest) : nullptr;
  // Source and destination must differ and the call must come outside BeginScene/EndScene.
  if (!src || !dst || src == dst || src->device() != this || dst->device() != this || in_scene_)
    return D3DERR_INVALIDCALL;
  RenderTargetGl* from = src->render_target();
  RenderTargetGl* to = dst->render_target();
  if (!from || !to) return D3DERR_INVALIDCALL;
  // Turns a null rectangle into the whole target and accepts only non-empty boxes inside it. On a
  // 640x480 target, 0,0,640,480 passes, a right edge of 641 fails, and so does left 10 with right
  // 10 or less, which rules out mirrored copies.
  auto resolve = [](const RECT* r, const RenderTargetGl& t, RECT* out) {
    *out = r ? *r : RECT{0, 0, LONG(t.width), LONG(t.height)};
    return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
           out->right <= LONG(t.width) && out->bottom <= LONG(t.height);
  };
  RECT s, d;
  if (!resolve(source_rect, *from, &s) || !resolve(dest_rect, *to, &d)) return D3DERR_INVALIDCALL;
  MakeCurrent();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from->fbo);
  BindDrawFbo(to->fbo);
  // Both targets store the top row first, so the rows are passed in the same order on both sides,
  // unlike the flipped blit in Present.
  glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                    filter == D3DTEXF_POINT || filter == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
  // The blit left the destination bound for drawing; put the current target back as Present does.
  BindDrawFbo(CurrentTarget()->fbo);
  return D3D_OK;
}

}  // namespace zd3d
