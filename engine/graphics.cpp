// The graphics device: creation, frames, device loss and reset, receiver lists, render settings, binding.
#include "engine/graphics.h"

#include "engine/texture.h"
#include "engine/texture_manager.h"

namespace {

// Creates a Direct3D 9 device for a window and carries it through frames, loss and reset.
// CreateDevice picks device type, depth format and vertex processing, then sets default states;
// BeginFrame opens a scene, and EndFrame, Present or PresentWhenDue closes it. ShowBackBuffer
// raises deviceLost when a present reports the loss, and the next BeginFrame answers with
// NotifyLostDevice, ResetDevice and NotifyResetDevice, in that order. Receivers sit in two lists,
// one for each notice, each with its own lock. renderSettingsCache holds the settings last
// applied, so ApplyRenderSettings can leave out unchanged states and SetDefaultStates can send
// them again after a reset.
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};

// Modes other than 1, 3 and 4, including 0, fall back to Gouraud.
DWORD ToShadeMode(int mode) {
  if (mode == 1) return D3DSHADE_FLAT;
  if (mode == 3 || mode == 4) return D3DSHADE_PHONG;
  return D3DSHADE_GOURAUD;
}

DWORD ToFillMode(int mode) {
  if (mode == 1) return D3DFILL_POINT;
  if (mode == 2) return D3DFILL_WIREFRAME;
  return D3DFILL_SOLID;
}

DWORD ToCullMode(int mode) {
  if (mode == 1) return D3DCULL_NONE;
  if (mode == 2) return D3DCULL_CW;
  return D3DCULL_CCW;
}

// Mode 0, 1 and values above 5 become wrap, so a texture with no mode set tiles.
DWORD ToAddressMode(DWORD mode) {
  switch (mode) {
    case 2: return D3DTADDRESS_MIRROR;
    case 3: return D3DTADDRESS_CLAMP;
    case 4: return D3DTADDRESS_BORDER;
    case 5: return D3DTADDRESS_MIRRORONCE;
    default: return D3DTADDRESS_WRAP;
  }
}

DWORD ToFilter(DWORD filter) {
  switch (filter) {
    case 1: return D3DTEXF_POINT;
    case 2: return D3DTEXF_LINEAR;
    case 3: return D3DTEXF_ANISOTROPIC;
    default: return D3DTEXF_NONE;
  }
}

// Taking the pointer by reference leaves the member null, so ReleaseDevice can run twice, as from
// CreateDevice and later from the destructor.
template <typename T>
void ReleaseAndNull(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

void FreeList(sDeviceReceiverNode*& head) {
  while (head) {
    sDeviceReceiverNode* next = head->next;
    delete head;
    head = next;
  }
}

// The first node holding the receiver is unlinked and freed.
bool UnlinkReceiver(sDeviceReceiverNode*& head, cEventReceiver* receiver) {
  // The link is the pointer that leads to the node, so the head is unlinked in the same way as a
  // later node. Stopping at the first match is enough because AddDeviceReceiver refuses a receiver
  // that is already in the list.
  for (sDeviceReceiverNode** link = &head; *link; link = &(*link)->next) {
    if ((*link)->receiver == receiver) {
      sDeviceReceiverNode* node = *link;
      *link = node->next;
      delete node;
      return true;
    }
  }
  return false;
}

// From the head, under the list's lock; the first receiver that fails stops the walk.
bool TellReceivers(sDeviceReceiverNode* head, CRITICAL_SECTION& lock, bool (cEventReceiver::*notice)()) {
  bool result = true;
  EnterCriticalSection(&lock);
  // A receiver must not remove itself from this list inside its notice: a critical section lets
  // its own thread in again, and the walk still reads next from the node afterwards.
  for (sDeviceReceiverNode* node = head; node; node = node->next) {
    if (!(node->receiver->*notice)()) {
      result = false;
      break;
    }
  }
  LeaveCriticalSection(&lock);
  return result;
}

}  // namespace

IDirect3D9* (*cGraphics::createDirect3D)(UINT sdkVersion) = Direct3DCreate9;

cGraphics::cGraphics() {
  // Through the mapping functions these give Gouraud shading, solid fill and counter-clockwise
  // culling; SetDefaultStates sends them to each new device.
  renderSettingsCache.shadeMode = 2;
  renderSettingsCache.fillMode = 3;
  renderSettingsCache.cullMode = 3;
  renderSettingsCache.material = D3DMATERIAL9{};
  renderSettingsCache.material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  renderSettingsCache.material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  InitializeCriticalSection(&lostListLock);
  InitializeCriticalSection(&resetListLock);
  D3DXMatrixIdentity(&transform2D);
  for (sTexturedVertex& v : quad) {
    v = sTexturedVertex{};
    v.rhw = 1.0f;
  }
}

// The locks are deleted last because ReleaseDevice enters both of them to free the lists.
cGraphics::~cGraphics() {
  ReleaseDevice();
  DeleteCriticalSection(&lostListLock);
  DeleteCriticalSection(&resetListLock);
}

// Counts the bits a pixel occupies, unused ones included: X8R8G8B8 gives 32 and X1R5G5B5 gives 16.
// A format not listed gives 0, on which CreateDevice gives up.
int cGraphics::GetFormatBitDepth(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return 16;
    case D3DFMT_A8P8:
    case D3DFMT_P8: return 8;
    default: return 0;
  }
}

// Takes the first format the adapter accepts, trying 32 bits, then 24, then 16. When none fits,
// *depthFormat keeps its old value.
bool cGraphics::ChooseDepthFormat(D3DDEVTYPE type, D3DFORMAT backBufferFormat, D3DFORMAT* depthFormat) {
  for (D3DFORMAT candidate : kDepthFormats) {
    if (SUCCEEDED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, type, backBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                              D3DRTYPE_SURFACE, candidate))) {
      *depthFormat = candidate;
      return true;
    }
  }
  return false;
}

// ReleaseDevice also drops both receiver lists and restoreCallback, so these must be set up after
// this call, not before. A failure part-way can leave direct3D or the device in place; the next
// CreateDevice or the destructor releases them.
bool cGraphics::CreateDevice(HWND targetWindow, int width, int height, cTextureManager* manager) {
  if (!targetWindow) return false;
  ReleaseDevice();

  direct3D = createDirect3D(D3D_SDK_VERSION);
  if (!direct3D) return false;
  window = targetWindow;
  textureManager = manager;

  D3DDISPLAYMODE mode{};
  if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;

  RECT client{};
  ::GetClientRect(window, &client);
  // Each side falls back on its own: width 0 and height 600 on an 800 by 500 client area give 800
  // by 600.
  targetWidth = width > 0 ? width : client.right - client.left;
  targetHeight = height > 0 ? height : client.bottom - client.top;

  displayBitDepth = GetFormatBitDepth(mode.Format);
  if (displayBitDepth == 0) return false;
  // PresentIsDue multiplies by this rate; with 0 no present after the first would ever come due.
  refreshRate_ = mode.RefreshRate > 0 ? mode.RefreshRate : 60;

  presentParams = D3DPRESENT_PARAMETERS{};
  // In windowed mode a zero size makes Direct3D take the client area's size, and the null
  // hDeviceWindow below makes it present to the focus window given to CreateDevice.
  presentParams.BackBufferWidth = 0;
  presentParams.BackBufferHeight = 0;
  presentParams.BackBufferFormat = mode.Format;
  presentParams.BackBufferCount = 1;
  presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParams.hDeviceWindow = nullptr;
  presentParams.Windowed = TRUE;
  presentParams.EnableAutoDepthStencil = TRUE;
  presentParams.Flags = 0;
  presentParams.FullScreen_RefreshRateInHz = 0;
  presentParams.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

  // The reference rasteriser is tried only when the adapter has no hardware support for the
  // display format in a window.
  if (SUCCEEDED(direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE))) {
    deviceType_ = D3DDEVTYPE_HAL;
    hardwareDevice = true;
  } else if (SUCCEEDED(
                 direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, mode.Format, mode.Format, TRUE))) {
    deviceType_ = D3DDEVTYPE_REF;
    hardwareDevice = false;
  } else {
    return false;
  }

  if (FAILED(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, deviceType_, &caps))) return false;
  if (!ChooseDepthFormat(deviceType_, presentParams.BackBufferFormat, &presentParams.AutoDepthStencilFormat)) {
    return false;
  }

  // Hardware vertex processing needs both transform and lighting on the adapter and vertex shaders
  // of at least 1.1; otherwise vertices are processed on the CPU.
  const DWORD flags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && caps.VertexShaderVersion >= D3DVS_VERSION(1, 1)
                          ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                          : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, deviceType_, window, flags, &presentParams, &device))) {
    device = nullptr;
    return false;
  }
  // The adapter's caps served to choose the flags; from here on caps describes the device as it
  // was created.
  device->GetDeviceCaps(&caps);

  SetDefaultStates();
  SetPerspective(D3DX_PI / 4.0f, static_cast<float>(targetWidth) / static_cast<float>(targetHeight), 1.0f,
                 10000.0f);
  // The loss and reset notices both fail without a sprite, so a device without one counts as a
  // failed creation.
  if (FAILED(D3DXCreateSprite(device, &sprite))) {
    sprite = nullptr;
    return false;
  }
  return true;
}

// Closes an open sprite batch first, then releases what was made from the device before the
// device, and the device before the Direct3D object. The list nodes are freed, but the receivers
// belong to others.
bool cGraphics::ReleaseDevice() {
  if (spriteNesting > 0 && sprite) sprite->End();
  spriteNesting = 0;
  ReleaseAndNull(stateBlock);
  ReleaseAndNull(savedBackBuffer);
  ReleaseAndNull(renderTargetSurface);
  ReleaseAndNull(sprite);
  ReleaseAndNull(device);
  ReleaseAndNull(direct3D);
  restoreCallback = nullptr;
  EnterCriticalSection(&lostListLock);
  FreeList(lostList);
  LeaveCriticalSection(&lostListLock);
  EnterCriticalSection(&resetListLock);
  FreeList(resetList);
  LeaveCriticalSection(&resetListLock);
  return true;
}

bool cGraphics::SetDefaultStates() {
  if (!device) return false;
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  if (SUCCEEDED(device->SetRenderState(D3DRS_LIGHTING, TRUE))) lightingEnabled = true;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  // A new or reset device holds Direct3D's own defaults while the cache still holds the last
  // settings. Comparing the cache with itself would find no change, so forceApply sends
  // everything.
  forceApply = true;
  const sRenderSettings cached = renderSettingsCache;
  ApplyRenderSettings(&cached);
  forceApply = false;

  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  return true;
}

bool cGraphics::BeginFrame(D3DCOLOR colour) {
  if (!device) return false;
  // The flag stays up until a full recovery succeeds, so a failed attempt is repeated on the next
  // call.
  if (deviceLost) {
    const HRESULT level = device->TestCooperativeLevel();
    // D3D_OK with the flag still set follows a reset whose notification failed: go through the whole
    // loss and reset again, which every receiver accepts.
    bool recovered = false;
    // The steps stop at the first failure: there is no reset when a receiver could not let go of
    // its resources. While the device still reports D3DERR_DEVICELOST, nothing is tried.
    if (level == D3DERR_DEVICENOTRESET || level == D3D_OK) {
      recovered = NotifyLostDevice() && ResetDevice() && NotifyResetDevice();
    }
    if (!recovered) {
      // Keeps a caller that loops on BeginFrame from spinning while the device cannot be
      // recovered.
      Sleep(50);
      return false;
    }
    deviceLost = false;
  }
  // Counted before BeginScene, so a number is used up even when the scene fails to open.
  ++frameNumber_;
  frameKept_ = false;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
  return SUCCEEDED(device->BeginScene());
}

bool cGraphics::BeginFrameOver(unsigned last, D3DCOLOR colour) {
  if (!device || deviceLost || !frameKept_ || last != frameNumber_) return BeginFrame(colour);
  // Reads the depth states from the device, since other code may have set them directly.
  DWORD enabled = TRUE, written = TRUE, test = D3DCMP_LESS;
  const bool read = SUCCEEDED(device->GetRenderState(D3DRS_ZENABLE, &enabled)) &&
                    SUCCEEDED(device->GetRenderState(D3DRS_ZWRITEENABLE, &written)) &&
                    SUCCEEDED(device->GetRenderState(D3DRS_ZFUNC, &test));
  // Take a fragment redrawn at depth 0.5. Less passes against a cleared 1.0 but fails against the
  // 0.5 left behind, so it needs the clear; less-or-equal passes both times and greater fails both
  // times, so the old depths do no harm.
  const bool alike = enabled == D3DZB_FALSE || !written || test == D3DCMP_ALWAYS || test == D3DCMP_NEVER ||
                     test == D3DCMP_LESSEQUAL || test == D3DCMP_GREATER;
  if (!read || !alike) return BeginFrame(colour);
  ++frameNumber_;
  frameKept_ = false;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
  return SUCCEEDED(device->BeginScene());
}

bool cGraphics::EndFrame() {
  if (!device) return false;
  device->EndScene();
  ShowBackBuffer();
  // Unbinds the textures before Purge, so that the device holds no reference to them through these
  // stages.
  for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
  if (textureManager) textureManager->Purge();
  return true;
}

bool cGraphics::Present() {
  if (!device) return false;
  device->EndScene();
  ShowBackBuffer();
  return true;
}

// The unsigned subtraction stays right when timeGetTime wraps, and the 64-bit product cannot
// overflow. At 60 Hz, 16 ms gives 960, not yet due; 17 ms gives 1020, due.
bool cGraphics::PresentIsDue() const {
  return !presentedOnce_ || uint64_t(timeGetTime() - lastPresentTime_) * refreshRate_ >= 1000;
}

bool cGraphics::PresentWhenDue() {
  if (!device) return false;
  if (PresentIsDue()) return Present();
  device->EndScene();
  frameKept_ = true;
  return true;
}

// The scene was already ended by PresentWhenDue, so the back buffer is shown without another
// EndScene.
bool cGraphics::PresentKeptWhenDue() {
  if (!device) return false;
  if (frameKept_ && PresentIsDue()) ShowBackBuffer();
  return true;
}

void cGraphics::ShowBackBuffer() {
  if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) deviceLost = true;
  // Taken after Present returns, so time spent waiting in it for the display does not count
  // towards the next period.
  lastPresentTime_ = timeGetTime();
  presentedOnce_ = true;
  // With D3DSWAPEFFECT_DISCARD the back buffer's contents are undefined after a present, so no
  // frame can count as kept.
  frameKept_ = false;
}

bool cGraphics::NotifyLostDevice() {
  if (!sprite || FAILED(sprite->OnLostDevice())) return false;
  const bool result = TellReceivers(lostList, lostListLock, &cEventReceiver::OnLostDevice);
  // Reset fails while references to the back buffer or default-pool surfaces are held. This step
  // and the release after it run even when a receiver failed; the result still reports that
  // failure.
  SetRenderTarget(nullptr);
  if (textureManager) textureManager->ReleaseDefaultPool();
  return result;
}

// The back buffer follows the window's client area and the window stays where it is, after a loss as after a
// size change.
bool cGraphics::ResetToClientSize() {
  if (!device || !direct3D) return false;
  D3DDISPLAYMODE mode{};
  if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
  RECT client{};
  ::GetClientRect(window, &client);
  targetWidth = client.right - client.left;
  targetHeight = client.bottom - client.top;
  // A minimised window has an empty client area; the zeros then leave the size to Direct3D.
  presentParams.BackBufferWidth = static_cast<UINT>(targetWidth > 0 ? targetWidth : 0);
  presentParams.BackBufferHeight = static_cast<UINT>(targetHeight > 0 ? targetHeight : 0);
  presentParams.Windowed = TRUE;
  presentParams.BackBufferCount = 1;
  presentParams.BackBufferFormat = mode.Format;
  // The display format may have changed since creation, so the depth format is chosen again to
  // match it.
  if (!ChooseDepthFormat(deviceType_, presentParams.BackBufferFormat, &presentParams.AutoDepthStencilFormat)) {
    return false;
  }
  if (FAILED(device->Reset(&presentParams))) return false;
  // Reset puts all device states back to their defaults.
  SetDefaultStates();
  return true;
}

bool cGraphics::ResetDevice() {
  frameKept_ = false;
  return ResetToClientSize();
}

bool cGraphics::NotifyResetDevice() {
  if (!sprite || FAILED(sprite->OnResetDevice())) return false;
  const bool result = TellReceivers(resetList, resetListLock, &cEventReceiver::OnResetDevice);
  // Runs after the receivers, and also when one of them failed. Such a failure makes BeginFrame
  // keep deviceLost set and repeat the whole cycle.
  if (restoreCallback) restoreCallback();
  return result;
}

// Takes the same steps as recovery from a loss, because Reset makes the same demands on a working
// device.
bool cGraphics::Resize() {
  frameKept_ = false;
  if (!NotifyLostDevice()) return false;
  if (!ResetToClientSize()) return false;
  return NotifyResetDevice();
}

bool cGraphics::AddDeviceReceiver(cEventReceiver* receiver, bool toLostList) {
  if (!receiver) return false;
  CRITICAL_SECTION& lock = toLostList ? lostListLock : resetListLock;
  sDeviceReceiverNode*& head = toLostList ? lostList : resetList;
  EnterCriticalSection(&lock);
  // Walking by link serves an empty list too: tail ends on the null pointer where the new node
  // goes. Appending makes notices arrive in the order of registration; a duplicate adds nothing
  // and returns false.
  sDeviceReceiverNode** tail = &head;
  bool listed = false;
  for (; *tail; tail = &(*tail)->next) {
    if ((*tail)->receiver == receiver) {
      listed = true;
      break;
    }
  }
  if (!listed) *tail = new sDeviceReceiverNode{receiver, nullptr};
  LeaveCriticalSection(&lock);
  return !listed;
}

bool cGraphics::RemoveLostReceiver(cEventReceiver* receiver) {
  if (!receiver || (!lostList && !resetList)) return false;
  EnterCriticalSection(&lostListLock);
  const bool found = UnlinkReceiver(lostList, receiver);
  LeaveCriticalSection(&lostListLock);
  return found;
}

bool cGraphics::RemoveResetReceiver(cEventReceiver* receiver) {
  if (!receiver || (!lostList && !resetList)) return false;
  EnterCriticalSection(&resetListLock);
  const bool found = UnlinkReceiver(resetList, receiver);
  LeaveCriticalSection(&resetListLock);
  return found;
}

bool cGraphics::SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
  if (!device) return false;
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, fieldOfView, aspect, nearPlane, farPlane);
  return SUCCEEDED(device->SetTransform(D3DTS_PROJECTION, &projection));
}

void cGraphics::GetClientRect(int& left, int& top, int& right, int& bottom) const {
  RECT client{};
  ::GetClientRect(window, &client);
  left = client.left;
  top = client.top;
  right = client.right;
  bottom = client.bottom;
}

// Sends just the groups that differ from the cache, so code that changes these states on the
// device directly leaves the cache out of step.
bool cGraphics::ApplyRenderSettings(const sRenderSettings* settings) {
  if (!settings || !device) return false;
  const sRenderSettings& cache = renderSettingsCache;
  if (forceApply || settings->GetDiffuse() != cache.GetDiffuse() || settings->GetAmbient() != cache.GetAmbient() ||
      settings->GetSpecular() != cache.GetSpecular() || settings->GetEmissive() != cache.GetEmissive() ||
      settings->material.Power != cache.material.Power) {
    // With power 0 the specular highlight is switched off altogether; any other power turns it on
    // and takes its colour from the material.
    if (settings->material.Power == 0.0f) {
      device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
      device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    } else {
      device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
      device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    }
    // Returning before the cache is written makes the next call with these settings try the
    // material again.
    if (FAILED(device->SetMaterial(&settings->material))) return false;
  }
  if (forceApply || settings->shadeMode != cache.shadeMode) {
    device->SetRenderState(D3DRS_SHADEMODE, ToShadeMode(settings->shadeMode));
  }
  if (forceApply || settings->fillMode != cache.fillMode) {
    device->SetRenderState(D3DRS_FILLMODE, ToFillMode(settings->fillMode));
  }
  if (forceApply || settings->cullMode != cache.cullMode) {
    device->SetRenderState(D3DRS_CULLMODE, ToCullMode(settings->cullMode));
  }
  renderSettingsCache = *settings;
  return true;
}

bool cGraphics::SetTexture(cTexture* texture) {
  if (!device) return false;
  if (!texture) return SUCCEEDED(device->SetTexture(0, nullptr));
  if (FAILED(device->SetTexture(0, texture->deviceTexture))) return false;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, ToAddressMode(texture->addressU));
  // The stage has one border colour for both directions, so it is sent when either of them uses
  // border addressing.
  if (texture->addressU == D3DTADDRESS_BORDER) device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, texture->borderColor);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, ToAddressMode(texture->addressV));
  if (texture->addressV == D3DTADDRESS_BORDER) device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, texture->borderColor);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, ToFilter(texture->minFilter));
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, ToFilter(texture->magFilter));
  return true;
}

// Creating the block captures the current states. There is one slot: a second save replaces the
// first, so saves do not nest.
bool cGraphics::SaveStates() {
  if (!device) return false;
  ReleaseAndNull(stateBlock);
  if (FAILED(device->CreateStateBlock(D3DSBT_ALL, &stateBlock))) {
    stateBlock = nullptr;
    return false;
  }
  return true;
}

// The block is used up even when Apply fails, so each restore needs its own save.
bool cGraphics::RestoreStates() {
  if (!stateBlock) return false;
  const HRESULT hr = stateBlock->Apply();
  ReleaseAndNull(stateBlock);
  return SUCCEEDED(hr);
}
