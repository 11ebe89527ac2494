// The Direct3D object: the adapter's display mode, device type and format checks, capabilities, device creation.
#include "platform/d3d9/device.h"
#include "platform/win32/hwnd.h"

namespace zd3d {

// Turns the pixel depth of display 0 into one of the three display formats that CheckDeviceType
// accepts. A failed query, and any depth other than 15 or 16 such as 24 or 32, counts as X8R8G8B8.
D3DFORMAT DesktopFormat() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return D3DFMT_X8R8G8B8;
  switch (SDL_BITSPERPIXEL(mode.format)) {
    case 16: return D3DFMT_R5G6B5;
    case 15: return D3DFMT_X1R5G5B5;
    default: return D3DFMT_X8R8G8B8;
  }
}

// Clears the structure first, so a capability that is not assigned below reads as zero, which
// tells a program it is not there. The two limits that depend on the driver come in as parameters.
void FillCaps(D3DCAPS9* c, UINT max_texture_size, float max_point_size) {
  std::memset(c, 0, sizeof(*c));
  c->DeviceType = D3DDEVTYPE_HAL;
  c->AdapterOrdinal = 0;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c->MaxTextureWidth = c->MaxTextureHeight = max_texture_size;
  c->MaxTextureRepeat = 8192;
  c->MaxTextureAspectRatio = max_texture_size;
  c->MaxAnisotropy = 16;
  c->MaxVertexW = 1e10f;
  // The low bits hold the number of texture coordinate sets a vertex may carry; LayoutFromFvf
  // refuses more than the same 8.
  c->FVFCaps = D3DFVFCAPS_PSIZE | 8;
  c->MaxTextureBlendStages = 8;
  c->MaxSimultaneousTextures = 8;
  c->MaxActiveLights = kMaxLights;
  c->MaxPointSize = max_point_size;
  // A triangle list of this many primitives needs 3 * 16777215 = 50331645 vertices, which still
  // fits a GLsizei.
  c->MaxPrimitiveCount = 0xFFFFFF;
  c->MaxVertexIndex = 0xFFFFFF;
  c->MaxStreams = 1;
  c->MaxStreamStride = 255;
  c->VertexShaderVersion = D3DVS_VERSION(1, 1);
  // Version 0.0 tells a program that there are no pixel shaders and that it has to use the texture
  // stages.
  c->PixelShaderVersion = D3DPS_VERSION(0, 0);
  c->NumberOfAdaptersInGroup = 1;
  c->NumSimultaneousRTs = 1;
}

// SDL counts the users of a subsystem, so the result is kept and the destructor gives back only a
// start that succeeded.
Direct3D::Direct3D() { video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

Direct3D::~Direct3D() {
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return D3DERR_NOTAVAILABLE;
  mode->Width = UINT(m.w);
  mode->Height = UINT(m.h);
  mode->RefreshRate = UINT(m.refresh_rate);
  mode->Format = DesktopFormat();
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back_buffer,
                                  BOOL windowed) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  bool display_ok = display == D3DFMT_X8R8G8B8 || display == D3DFMT_R5G6B5 || display == D3DFMT_X1R5G5B5;
  // Beyond an exact match, the back buffer may add alpha to a display format of the same layout:
  // A8R8G8B8 goes with X8R8G8B8 but not with R5G6B5. UNKNOWN stands for the display's own format
  // and is accepted in a window only.
  bool back_ok = back_buffer == display || (back_buffer == D3DFMT_A8R8G8B8 && display == D3DFMT_X8R8G8B8) ||
                 (back_buffer == D3DFMT_A1R5G5B5 && display == D3DFMT_X1R5G5B5) ||
                 (back_buffer == D3DFMT_UNKNOWN && windowed);
  return display_ok && back_ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                    D3DRESOURCETYPE resource_type, D3DFORMAT format) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // Depth use is settled here by IsDepthFormat alone, before the colour formats are looked up, and
  // only for surfaces: a depth texture is refused.
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    return resource_type == D3DRTYPE_SURFACE && IsDepthFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (resource_type != D3DRTYPE_TEXTURE && resource_type != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
  FormatInfo info;
  if (!LookupFormat(format, &info)) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_RENDERTARGET) && !info.render_target) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // Before a context exists the sizes are the ones every GL 3.3 driver offers; the device reports its own.
  FillCaps(caps, 8192, 64.0f);
  return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
  // The result is cleared before the other checks, so every later failure leaves the caller a null
  // pointer and not an old one.
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != 0 || !params) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // The window named in the parameters wins; the focus window stands in when there is none, and
  // without either there is nothing to draw to.
  HWND hwnd = params->hDeviceWindow ? params->hDeviceWindow : focus_window;
  if (!hwnd) return D3DERR_INVALIDCALL;
  Device* d = nullptr;
  HRESULT hr = Device::Create(this, SdlWindowFromHwnd(hwnd), params, &d);
  if (FAILED(hr)) return hr;
  *device = d;
  return D3D_OK;
}

}  // namespace zd3d

IDirect3D9* WINAPI Direct3DCreate9(UINT sdk_version) {
  if (sdk_version != D3D_SDK_VERSION) return nullptr;
  return new zd3d::Direct3D();
}
