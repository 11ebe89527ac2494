// Scenes, Clear, Present (the back buffer blitted to the window), Reset and device loss.
#include <algorithm>

#include "platform/d3d9/device.h"

namespace zd3d {

HRESULT Device::TestCooperativeLevel() {
  NoteCall("TestCooperativeLevel");
  if (!lost_) return D3D_OK;
  if (lost_polls_ > 0) {
    --lost_polls_;
    return D3DERR_DEVICELOST;
  }
  return D3DERR_DEVICENOTRESET;
}

HRESULT Device::BeginScene() {
  NoteCall("BeginScene");
  if (in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  NoteCall("EndScene");
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
  NoteCall("Clear", {(long long)count, (long long)(rects != nullptr), (long long)flags, (long long)colour,
                     (long long)stencil});
  if ((count > 0 && !rects) || (flags & D3DCLEAR_STENCIL) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)))
    return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && (!depth_buffer() || !(z >= 0.0f && z <= 1.0f))) return D3DERR_INVALIDCALL;
  MakeCurrent();
  RenderTargetGl* target = CurrentTarget();
  BindDrawFbo(target->fbo);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    glClearColor(((colour >> 16) & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f, (colour & 0xff) / 255.0f,
                 (colour >> 24) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(z);
    if (gl_.depth_mask != 1) {
      glDepthMask(GL_TRUE);
      gl_.depth_mask = 1;
      dirty_ |= kDirtyDepth;
    }
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  // Clear covers the viewport, cut by each rectangle (rows counted from the top, as stored).
  const D3DVIEWPORT9& vp = state_.viewport;
  LONG vx1 = LONG(vp.X), vy1 = LONG(vp.Y), vx2 = LONG(vp.X + vp.Width), vy2 = LONG(vp.Y + vp.Height);
  glEnable(GL_SCISSOR_TEST);
  auto clear_box = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max(x1, vx1);
    y1 = std::max(y1, vy1);
    x2 = std::min(x2, vx2);
    y2 = std::min(y2, vy2);
    if (x2 <= x1 || y2 <= y1) return;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(mask);
  };
  if (count == 0) {
    clear_box(vx1, vy1, vx2, vy2);
  } else {
    for (DWORD i = 0; i < count; ++i) clear_box(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND override_window, const void* dirty_region) {
  NoteCall("Present");
  if (source || dest || override_window || dirty_region) NoteLimited("Present rectangles and override window");
  if (in_scene_) return D3DERR_INVALIDCALL;
  if (lose_next_present_) {
    lose_next_present_ = false;
    lost_ = true;
    lost_polls_ = pending_lost_polls_;
  }
  if (lost_) return D3DERR_DEVICELOST;
  MakeCurrent();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // The back buffer keeps its size while the window changes; it is stretched over the whole client area, so
  // nothing of the window needs clearing first. The GL storage holds the top row first, so the blit turns it the
  // right way up on the window.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_buffer_.fbo);
  BindDrawFbo(0);
  bool same = UINT(w) == back_buffer_.width && UINT(h) == back_buffer_.height;
  glBlitFramebuffer(0, 0, GLint(back_buffer_.width), GLint(back_buffer_.height), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  if (DiscardOnPresent()) {
    // A discarding swap leaves the back buffer undefined: tests get it filled with a colour nothing draws.
    BindDrawFbo(back_buffer_.fbo);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  BindDrawFbo(CurrentTarget()->fbo);
  NotePresented();
  KeepPresentInterval();
  return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  NoteCall("Reset");
  if (!params || in_scene_) return D3DERR_INVALIDCALL;
  if (lost_ && lost_polls_ > 0) return D3DERR_DEVICELOST;
  // A failed reset leaves the device lost until a reset succeeds, as on the platform.
  if (StrictReset() && default_pool_count_ > 0) {
    lost_ = true;
    lost_polls_ = 0;
    return D3DERR_INVALIDCALL;
  }
  if (!params->Windowed) {
    lost_ = true;
    return D3DERR_INVALIDCALL;
  }
  HRESULT hr = ApplyPresentParameters(params);
  if (FAILED(hr)) {
    lost_ = true;
    lost_polls_ = 0;
    return hr;
  }
  ResetStateToDefaults();
  lost_ = false;
  lose_next_present_ = false;
  return D3D_OK;
}

}  // namespace zd3d
