// The one Direct3D 9 device of the main window: frames, device loss and reset, the render-settings cache,
// texture binding, 2-D drawing, the shared sprite batch, point sprites, render targets and screenshots.
#pragma once

#include "engine/event_receiver.h"
#include "engine/render_settings.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"

class cTexture;
class cTextureManager;

// Pre-transformed screen vertices: z 0 and reciprocal w 1.
struct sColorVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
struct sTexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(sColorVertex) == 20, "D3DFVF_XYZRHW | D3DFVF_DIFFUSE");
static_assert(sizeof(sTexturedVertex) == 28, "D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1");

constexpr DWORD kColorVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kTexturedVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A receiver list node; the list does not own the receiver.
struct sDeviceReceiverNode {
  cEventReceiver* receiver;
  sDeviceReceiverNode* next;
};

class cGraphics {
 public:
  cGraphics();
  virtual ~cGraphics();
  cGraphics(const cGraphics&) = delete;
  cGraphics& operator=(const cGraphics&) = delete;

  // Device, frames, loss and reset.
  bool CreateDevice(HWND window, int width, int height, cTextureManager* manager);
  bool ReleaseDevice();
  bool SetDefaultStates();
  // False: draw nothing this pass and do not call EndFrame.
  bool BeginFrame(D3DCOLOR colour);
  bool EndFrame();
  // Ends the scene and presents without EndFrame's clean-up.
  bool Present();
  // As Present, unless the last present came less than one refresh period ago: a frame shown sooner would never
  // reach the screen, so the scene is only ended and the frame stays in the back buffer. False without a device.
  bool PresentWhenDue();
  // The number BeginFrame gave the frame it began last (counted from 1).
  unsigned FrameNumber() const { return frameNumber_; }
  // As BeginFrame, except when the frame numbered `last` is the last one begun and PresentWhenDue kept it in the
  // back buffer, and the depth test as set cannot tell a depth drawn again from a cleared one (off, not written,
  // or passing or failing alike: always, never, less-or-equal, greater): then the depth buffer is left as that
  // frame left it. For a caller whose frames test and write every fragment at one and the same depth, each frame
  // comes out as it would over a cleared depth buffer.
  bool BeginFrameOver(unsigned last, D3DCOLOR colour);
  // Whether the frame numbered `last` is the last one begun and PresentWhenDue kept it, not yet shown, in the
  // back buffer.
  bool HoldsKeptFrame(unsigned last) const {
    return device && !deviceLost && frameKept_ && last == frameNumber_;
  }
  // Shows the frame PresentWhenDue kept, as the back buffer holds it, once a present is due; nothing happens
  // without a kept frame or before then. False without a device.
  bool PresentKeptWhenDue();
  bool Resize();
  bool NotifyLostDevice();
  bool ResetDevice();
  bool NotifyResetDevice();
  static int GetFormatBitDepth(D3DFORMAT format);
  // Test seam: how the Direct3D object is made; Direct3DCreate9 unless a test puts its own in.
  static IDirect3D9* (*createDirect3D)(UINT sdkVersion);

  bool AddDeviceReceiver(cEventReceiver* receiver, bool toLostList);
  bool RemoveLostReceiver(cEventReceiver* receiver);
  bool RemoveResetReceiver(cEventReceiver* receiver);

  bool SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane);
  void GetClientRect(int& left, int& top, int& right, int& bottom) const;
  bool ApplyRenderSettings(const sRenderSettings* settings);
  bool SetTexture(cTexture* texture);
  bool SaveStates();
  bool RestoreStates();

  // 2-D drawing in screen pixels.
  void DrawTexture(cTexture* texture, float left, float top, float right, float bottom, D3DCOLOR colour);
  void DrawTextureInRect(cTexture* texture, const RECT& rect, D3DCOLOR colour);
  void DrawTextureRegion(cTexture* texture, float left, float top, float right, float bottom, float sourceLeft,
                         float sourceTop, float sourceRight, float sourceBottom, D3DCOLOR colour);
  void DrawTextureRegionInRect(cTexture* texture, const RECT& source, const RECT& destination, D3DCOLOR colour);
  void DrawLines(const POINT* points, int lineCount, D3DCOLOR colour);
  void DrawRectOutline(int x1, int y1, int x2, int y2);
  void FillRectLines(int x1, int y1, int x2, int y2, D3DCOLOR colour);
  void DrawCirclePoints(int radius, int centreX, int centreY);
  void SetTransform2D(const D3DXMATRIX& matrix);

  bool BeginSprite();
  bool EndSprite();

  void SetPointSize(float size, float minimum, float maximum);
  void SetPointSpriteParams(float size, float minimum, float maximum, float scaleA, float scaleB, float scaleC);
  void EnablePointSprites();
  void DisablePointSprites();

  bool SetRenderTarget(cTexture* texture);
  bool SaveScreenshot(const char* file, D3DXIMAGE_FILEFORMAT format);

  // Written by the application after CreateDevice: re-lays out the screen after every reset.
  void (*restoreCallback)() = nullptr;
  HWND window = nullptr;
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  ID3DXSprite* sprite = nullptr;
  IDirect3DStateBlock9* stateBlock = nullptr;
  cTextureManager* textureManager = nullptr;
  IDirect3DSurface9* savedBackBuffer = nullptr;
  IDirect3DSurface9* renderTargetSurface = nullptr;
  D3DPRESENT_PARAMETERS presentParams{};
  D3DCAPS9 caps{};
  sRenderSettings renderSettingsCache{};
  bool lightingEnabled = true;
  bool hardwareDevice = false;
  bool deviceLost = false;
  bool forceApply = false;
  int targetWidth = 0;
  int targetHeight = 0;
  int displayBitDepth = 0;
  int spriteNesting = 0;
  sDeviceReceiverNode* lostList = nullptr;
  sDeviceReceiverNode* resetList = nullptr;
  CRITICAL_SECTION lostListLock{};
  CRITICAL_SECTION resetListLock{};
  bool transform2DOn = false;
  D3DXMATRIX transform2D{};
  sTexturedVertex quad[4]{};

 private:
  bool ChooseDepthFormat(D3DDEVTYPE type, D3DFORMAT backBufferFormat, D3DFORMAT* depthFormat);
  bool ResetToClientSize();
  void PlaceQuad(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                 D3DCOLOR colour);
  void DrawQuad(cTexture* texture, D3DCOLOR colour);
  void DrawColorVertices(D3DPRIMITIVETYPE type, sColorVertex* vertices, UINT vertexCount, UINT primitiveCount);
  // Presents the back buffer, notes a lost device, and starts the next refresh period from now.
  void ShowBackBuffer();
  // No present yet, or one refresh period has passed since the last.
  bool PresentIsDue() const;
  D3DDEVTYPE deviceType_ = D3DDEVTYPE_HAL;
  // The display's refresh rate (60 when it reports none) and when the last present returned (timeGetTime).
  UINT refreshRate_ = 60;
  DWORD lastPresentTime_ = 0;
  bool presentedOnce_ = false;
  unsigned frameNumber_ = 0;
  // The last frame begun was ended by PresentWhenDue without a present and the back buffer still holds it.
  bool frameKept_ = false;
};

// The application's one device object.
extern cGraphics* g_graphics;
