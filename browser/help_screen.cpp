// The help screen: the captured view drawn apart to the left and right over the turning cloud sky, the usage
// text and the close button; and the cloud backdrop the configuration screen shares.
#include "browser/help_screen.h"

#include <cmath>
#include <new>

#include "app/document_globals.h"
#include "app/helpers.h"
#include "app/home_mode.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "browser/browser_frame.h"
#include "browser/screen_capture.h"
#include "browser/screen_widgets.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/sky_dome.h"
#include "engine/texture.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

// Opens and draws the help screen and manages the sky-dome backdrop behind it. ShowHelp creates
// the backdrop, then the widgets, and installs HelpModeFrame as the mode function. DrawHelp draws
// backdrop, widgets with text, and curtain in that order, and tears the screen down when the
// curtain reports its end. The backdrop routines share g_skyDome and g_backdropCamera;
// CreateBackdrop also changes the projection, so it must be paired with DestroyBackdrop.
constexpr long kCurtainMs = 1200;
constexpr float kDegToRad = 0.0174532925f;
constexpr D3DCOLOR kHeading = 0xFFC00000;
constexpr D3DCOLOR kLine = 0xFFFFFFC0;

// `offset` counts down from the top of the text block. Lines are drawn with DT_SINGLELINE and do
// not wrap, so a longer text needs a larger `width`, as the 660 entry has.
struct sHelpLine {
  int offset;
  const char* text;
  bool heading;
  int width;
};

const sHelpLine kHelpText[] = {
    {0, ":::使用说明:::", true, 560},
    {20, "此软件可用于查看普通格式的3D模型和图像文件，目前支持以下格式：", false, 560},
    {40, ".3DS、.OBJ、.LWO、.MD2、.MD3、.MS3D、.X、.B3D、.STL、.PLY、.DAE、.TER", false, 560},
    {60, ".JPG、.PNG、.GIF、.BMP、.TGA、.DDS、.DIB、.HDR、.PFM、.PPM、.PCX、.ICO", false, 560},
    {80, ".CUR、.TIF、.WBMP", false, 560},
    {130, ":::温馨提示:::", true, 560},
    {150, "鼠标左键可旋转对象，鼠标滚轮可缩放对象，鼠标右键可平移对象。", false, 560},
    {170, "[F11]进入和退出全屏，[Home]复位对象；[1]3D模式，[2]2D模式，[3]精简模式(JJ)。", false, 660},
    {220, ":::问题反馈:::", true, 560},
    {240, "意见和问题请通过项目主页的问题列表反馈给开发者。", false, 560},
    {330, "Zelmora 三维模型与图像浏览器 1.0", false, 560},
    {350, "版权所有 (C) Zelmora 开发者，保留所有权利。", false, 560},
};

void DrawHelpText() {
  if (!g_configFont) return;
  const int cx = int(g_clientRect.left) + g_clientWidth / 2;
  const int cy = int(g_clientRect.top) + g_clientHeight / 2;
  for (const sHelpLine& line : kHelpText) {
    // In a 1024 x 768 client area at the origin, the block starts at x 252, y 144, and the line
    // with offset 20 lands at y 164.
    g_configFont->DrawTextAt(cx - 260, cy - 240 + line.offset, line.width, 20, line.text,
                             line.heading ? kHeading : kLine, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

}  // namespace

void ShowHelp(sEvent* click) {
  BeginScreenOpening("帮助主题", &g_helpOpen);
  CreateBackdrop();
  ClearForScreen(click);

  // The backdrop already exists here, so a failed container must take it down before the opening
  // is abandoned.
  if (!MakeScreenContainer()) {
    DestroyBackdrop();
    AbandonScreenOpening(&g_helpOpen);
    return;
  }
  cUiContainer* screen = g_configContainer;
  AddScreenCloseBar(screen);
  ShowScreenContainer(screen);
  g_modeFunction = HelpModeFrame;
  if (g_splashTarget) StartCurtain(5, kCurtainMs);
}

void DrawHelp() {
  if (!g_configContainer || !g_graphics) return;
  const long now = PlatformClock();
  if (!g_graphics->BeginFrame(0xFF000000)) return;
  ApplyHeadLight(g_backdropCamera);
  AnimateBackdrop(g_frameSeconds - g_prevFrameSeconds);
  DrawScreenWidgets(DrawHelpText);
  // The teardown happens inside the frame, so EndFrame still follows to match the successful
  // BeginFrame.
  if (DrawScreenCurtain(now, false, 5, 6)) TearDownScreen(&g_helpOpen);
  g_graphics->EndFrame();
}

bool CreateBackdrop() {
  if (g_skyDome) {
    FreeBackdrop(g_skyDome);
    g_skyDome = nullptr;
  }
  g_skyDome = new (std::nothrow) cSkyDome;
  if (!g_skyDome) return false;
  // A 1280 x 720 client area gives radius 1280, the camera at z -1280 and a far plane at 128000.
  const float radius = float(g_clientWidth > g_clientHeight ? g_clientWidth : g_clientHeight);
  if (g_backdropCamera) g_backdropCamera->SetViewParams(sVector3{0, 0, -radius}, sVector3{0, 0, 0});
  if (g_graphics && g_graphics->device) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_graphics->device->SetTransform(D3DTS_WORLD, &identity);
  }
  if (g_graphics && g_clientHeight > 0) {
    g_graphics->SetPerspective(float(M_PI) / 4, float(g_clientWidth) / float(g_clientHeight), 1.0f, 100.0f * radius);
  }
  // When Build fails the dome stays in g_skyDome, so DestroyBackdrop is still needed to free it.
  return g_skyDome->Build(radius, 12, 10, SkinFile("clouds.jpg"));
}

void AnimateBackdrop(float seconds) {
  if (!g_skyDome) return;
  if (g_backdropCamera) {
    // Scaling by the elapsed time keeps the speed independent of the frame rate: a 0.05 s frame
    // turns 0.3 degrees, a full turn takes 60 s.
    g_backdropCamera->RotateY(kDegToRad * -6.0f * seconds);
    const sMatrix& view = g_backdropCamera->UpdateViewMatrix();
    if (g_graphics && g_graphics->device) {
      g_graphics->device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&view));
    }
  }
  g_skyDome->Draw();
}

void DestroyBackdrop() {
  if (g_skyDome) {
    FreeBackdrop(g_skyDome);
    g_skyDome = nullptr;
  }
  if (!g_libraryOpen) SetProjection(g_documentSize);
}

void FreeBackdrop(cSkyDome* dome) {
  if (!dome) return;
  dome->Clear();
  delete dome;
}

void SetParticlePointStates() {
  if (g_graphics) g_graphics->SetPointSpriteParams(10, 0, 50, 0, 0, 1);
}
