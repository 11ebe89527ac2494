// The main screen: its objects in creation order, the device's default states and the device callback that lays
// the whole screen out again.
#include "app/main_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/thumbnail_strip.h"
#include "app/view_geometry.h"
#include "app/view_modes.h"
#include "app/welcome.h"
#include "app/image_cube.h"
#include "app/image_manager.h"
#include "app/transitions.h"
#include "app/file_operations.h"
#include "app/home_mode.h"
#include "app/model_viewer.h"
#include "app/image_viewer.h"
#include "app/viewer_frame.h"
#include "browser/browser_frame.h"
#include "browser/image_search.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/render_settings.h"
#include "engine/renderer.h"
#include "engine/sky_dome.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "engine/timer_task.h"
#include "models/scene/model.h"
#include "particles/particle_system.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/skin_folder.h"
#include "ui/tab_bar.h"

// Zero until TakeClientRect fills it. The placing functions below read this rectangle, so it has
// to be refreshed before any of them runs; g_currentClientRect gets the same value at the same
// moment.
RECT g_clientRect = {};
RECT g_currentClientRect = {};
int g_clientWidth = 0;
int g_clientHeight = 0;
float g_uiScale = 1.0f;
// Starting values for a wide client area: (42 - 24) / 2 = 9 px on each side of a 24 px button.
// TakeClientRect(false) leaves them alone above 800 px, so creation relies on them being set here.
int g_panelButtonSlot = 42;
int g_panelButtonInset = (42 - 24) / 2;
int g_gotoPrefixWidth = 0;
int g_gotoSuffixWidth = 0;
sRenderSettings* g_renderSettings = nullptr;
// SetDefaultMaterial joins these four alphas with the red, green and blue globals of the same
// material part.
float g_matDiffuseAlpha = 1.0f;
float g_matAmbientAlpha = 1.0f;
float g_matSpecularAlpha = 1.0f;
float g_matEmissiveAlpha = 1.0f;

namespace {

constexpr int kWideClient = 800;
constexpr char kLoadingText[] = "请稍候，正在加载..";

std::string Skin(const char* name) { return SkinFilePath(name); }

RECT MakeRect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

// Full client width and kTopBandHeight tall; the header and feedback windows are both given this
// rectangle.
RECT TopBand() { return MakeRect(g_clientRect.left, g_clientRect.top, g_clientRect.right, g_clientRect.top + kTopBandHeight); }

// The client rectangle of the main window, its size and the panel scale of a narrow client area.
void TakeClientRect(bool restoreWide) {
  // Stays all zero when there is no main window, so width and height become 0 instead of keeping
  // stale values.
  RECT client = {};
  if (g_mainWindow) GetClientRect(g_mainWindow, &client);
  g_clientRect = client;
  g_currentClientRect = client;
  g_clientWidth = client.right - client.left;
  g_clientHeight = client.bottom - client.top;
  // A width of 800 gives a scale of 800 / 1024 = 0.78125, a slot of int(32.8) = 32 and an inset of
  // (32 - 24) / 2 = 4. At 801 the slot is the full 42 again, so the size jumps at the limit and
  // does not grow smoothly.
  if (g_clientWidth <= kWideClient) {
    g_uiScale = float(g_clientWidth) / 1024.0f;
    g_panelButtonSlot = int(42.0f * g_uiScale);
    g_panelButtonInset = (g_panelButtonSlot - 24) / 2;
  } else if (restoreWide) {
    // Needed after a resize, because an earlier narrow layout may have shrunk both values. The
    // inset is written out as 9, so it must be changed together with the slot.
    g_panelButtonSlot = 42;
    g_panelButtonInset = 9;
  }
}

// The viewer camera takes input between the top band and the panels.
void PlaceViewerCameraWindow() {
  if (!g_viewerCamera) return;
  // For a 1024 x 768 client this is (0, 35, 1024, 732). The rectangle is a copy, so it must be set
  // again whenever g_clientRect changes.
  g_viewerCamera->trackball.windowRect =
      MakeRect(g_clientRect.left, g_clientRect.top + kTopBandHeight, g_clientRect.right, g_clientRect.bottom - 36);
}

// 360 x 100 centred, its text centred on the client centre at its measured size.
void PlaceSplashWindow() {
  if (!g_splashWindow) return;
  int cx = (g_clientRect.left + g_clientRect.right) / 2;
  int cy = (g_clientRect.top + g_clientRect.bottom) / 2;
  // In a 1024 x 768 client the centre is (512, 384) and the window becomes (332, 334, 692, 434).
  RECT place = MakeRect(cx - 180, cy - 50, cx + 180, cy + 50);
  g_splashWindow->SetRect(&place);
  int w = 0, h = 0;
  // The length passed is in bytes, not characters, which matters because the text is not ASCII.
  // Without the font the size stays 0 x 0 and the text rectangle collapses to the centre point.
  if (g_font30Bold) g_font30Bold->MeasureText(kLoadingText, int(std::strlen(kLoadingText)), w, h);
  // Right and bottom are built from left and top plus the full size, so an odd size loses nothing
  // to the halving: with w = 201 and cx = 512 the text runs from 412 to 613.
  RECT text = MakeRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
  g_splashWindow->SetTextRect(&text);
}

// The list column: the container under the top band and its one list box.
void PlaceListColumn(cUiContainer* container, int listId) {
  if (!container) return;
  RECT place = MakeRect(g_clientRect.left, g_clientRect.top + kTopBandHeight, g_clientRect.left + kListColumnWidth,
                        g_clientRect.bottom);
  container->SetRect(&place);
  if (cUiWindow* list = container->FindChild(listId)) {
    // The child's rectangle is relative to its container, so it starts at 0, 0. With a client
    // height of 768 the container runs from 35 to 768 and the list is 733 px tall.
    RECT inside = MakeRect(0, 0, kListColumnWidth, place.bottom - place.top);
    list->SetRect(&inside);
  }
}

// Builds the list box with its look, events and scroll bar, then hands it to the container. False
// means that the container has gained nothing.
bool MakeListBox(cUiContainer* container, int id) {
  cUiListBox* list = CreateUiListBox(id);
  if (!list) return false;
  RECT place = MakeRect(0, 0, kListColumnWidth, g_clientHeight - kTopBandHeight);
  list->Create(g_graphics, g_font12, &place, Skin("listback.png").c_str(), nullptr, true, false);
  list->SetColor(0x80E0E0E0, true);
  list->SetMargins(6, 6, 6, 6);
  list->SetItemMargins(6, 6, 6, 6);
  list->eventMask = kUiEventClicked | kUiEventListKey | kUiEventFocusIn | kUiEventFocusOut;
  list->SetItemHeight(24);
  list->selectionMode = 0;  // single selection
  // The scroll step equals the 24 px item height set above, so one step moves the list by exactly
  // one row. Change the two together.
  if (list->scrollBar) {
    list->scrollBar->step = 24;
    list->SetScrollBarSkins(g_skinFolder, "scrollbar-thumb.png", 5);
    list->scrollBar->SetPartColors(0x80E0E0E0);
    list->scrollBar->arrowsShown = false;
    list->scrollBar->LayoutArrows();
  }
  // The look is set either way, so that tooltips turned on later show properly.
  list->tooltipsEnabled = g_showTooltips;
  list->SetTooltipSkin(Skin("tooltip.png").c_str());
  list->tooltipFont = g_font12;
  list->tooltipColor = 0xC0E0E0E0;
  // Until AddChild succeeds the list still belongs to this function, so a refusal has to free it
  // here.
  if (!container->AddChild(list)) {
    delete list;
    return false;
  }
  return true;
}

// The list box must be in the container before PlaceListColumn runs, since that function finds it
// by its id. The column starts hidden. On failure the container has not been registered for the
// message.
bool MakeListColumn(cUiContainer* container, int listId, int messageId) {
  if (!MakeListBox(container, listId)) return false;
  container->Register(messageId, kOrderMiddle);
  PlaceListColumn(container, listId);
  container->visible = false;
  return true;
}

void CreateScreenWindows() {
  RECT band = TopBand();
  // Created 1 px wider than the band on each side, then set to the exact band below: for a 1024 px
  // client, -1 to 1025 first and 0 to 1024 at the end.
  RECT header = MakeRect(g_clientRect.left - 1, band.top, g_clientRect.right + 1, band.bottom);
  g_headerWindow->Create(g_graphics, nullptr, &header, Skin("header.png").c_str(), nullptr, false, false);
  g_headerWindow->SetColor(0xA0FFFFFF, true);
  g_headerWindow->tile = true;
  g_headerWindow->scrollSpeed = 10;
  header.left = g_clientRect.left;
  header.right = g_clientRect.right;
  g_headerWindow->SetRect(&header);

  g_feedbackWindow->Create(g_graphics, g_font14Bold, &band, Skin("feedback.png").c_str(), nullptr, true, false);
  g_feedbackWindow->SetMargins(15, 15, 15, 15);
  g_feedbackWindow->textFormat = DT_CENTER | DT_VCENTER;
  g_feedbackWindow->textColor = 0xFFFF0000;
  g_feedbackWindow->SetVisible(false);

  // Gets no rectangle at creation, only its look. The two navigator windows below are made the
  // same way.
  g_noticeWindow->Create(g_graphics, g_font12, nullptr, Skin("tooltip.png").c_str(), nullptr, true, false);
  g_noticeWindow->SetMargins(10, 10, 10, 10);
  g_noticeWindow->textColor = 0xFFFFFFFF;
  g_noticeWindow->textFormat = DT_CENTER | DT_VCENTER;
  g_noticeWindow->SetVisible(false);

  g_fadeWindow->Create(g_graphics, nullptr, &g_clientRect, Skin("dot.png").c_str(), nullptr, true, false);
  // Colour 0 has zero alpha as well as zero red, green and blue, so the full-client window starts
  // out with no visible tint.
  g_fadeWindow->SetColor(0, true);

  g_imageViewWindow->Create(g_graphics, nullptr, &g_clientRect, nullptr, nullptr, false, false);

  g_navigatorWindow->Create(g_graphics, nullptr, nullptr, Skin("shadow.png").c_str(), nullptr, true, true);
  g_navigatorWindow->SetColor(0xCCFFFFFF, true);
  g_navigatorWindow->SetMargins(1, 1, 11, 11);

  g_navigatorFrame->Create(g_graphics, nullptr, nullptr, Skin("view.png").c_str(), nullptr, true, true);
  g_navigatorFrame->SetColor(0xC0E0E0E0, true);
  g_navigatorFrame->SetMargins(1, 1, 1, 1);
}

// Covers the client area with one container at the back order, holding a single window with id 0.
// OnDeviceResize looks that child up by the same id to stretch it again.
void CreateOverlay() {
  g_overlayContainer->order = kOrderBack;
  RECT place = MakeRect(0, 0, g_clientRect.right, g_clientRect.bottom);
  g_overlayContainer->SetRect(&place);
  if (cUiWindow* shield = CreateUiWidget(kUiTypeWindow, 0)) {
    RECT inside = MakeRect(0, 0, place.right - place.left, place.bottom - place.top);
    shield->Create(g_graphics, nullptr, &inside, Skin("dot.png").c_str(), nullptr, true, false);
    shield->SetColor(0, true);
    // The container takes the window over only when AddChild succeeds; otherwise it is freed here
    // and the overlay stays empty.
    if (!g_overlayContainer->AddChild(shield)) delete shield;
  }
}

// Created without a rectangle, because PlaceSplashWindow works out both the window and the text
// position and is also used after a resize.
void CreateSplashWindow() {
  g_splashWindow->Create(g_graphics, g_font30Bold, nullptr, Skin("splash.png").c_str(), nullptr, true, false);
  g_splashWindow->SetColor(0x80FFFFFF, true);
  g_splashWindow->SetMargins(20, 20, 20, 20);
  g_splashWindow->textColor = 0xFFFFFFFF;
  g_splashWindow->textFormat = DT_CENTER | DT_VCENTER;
  g_splashWindow->SetText(kLoadingText);
  PlaceSplashWindow();
}

// Writes through g_renderSettings without a check, so it may run only after CreateMainScreen has
// confirmed that the object exists.
void SetDefaultMaterial() {
  D3DMATERIAL9& m = g_renderSettings->material;
  m.Diffuse = {g_matDiffuseRed, g_matDiffuseGreen, g_matDiffuseBlue, g_matDiffuseAlpha};
  m.Ambient = {g_matAmbientRed, g_matAmbientGreen, g_matAmbientBlue, g_matAmbientAlpha};
  m.Specular = {g_matSpecularRed, g_matSpecularGreen, g_matSpecularBlue, g_matSpecularAlpha};
  m.Emissive = {g_matEmissiveRed, g_matEmissiveGreen, g_matEmissiveBlue, g_matEmissiveAlpha};
  m.Power = 0.0f;
}

void SetupHeadLight() {
  // The whole structure is cleared before the type and colours are set; clearing it later would
  // wipe them.
  g_light = D3DLIGHT9{};
  g_light.Type = D3DLIGHT_DIRECTIONAL;
  SetLightDiffuse(1.0f);
  SetLightAmbient(1.0f);
  SetLightSpecular(1.0f);
  g_light.Attenuation0 = 1.0f;
}

// Centres a container of the given half-sizes on the client centre.
void CentreContainer(cUiContainer* container, int halfWidth, int halfHeight) {
  if (!container) return;
  int cx = (g_clientRect.left + g_clientRect.right) / 2;
  int cy = (g_clientRect.top + g_clientRect.bottom) / 2;
  RECT place = MakeRect(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
  container->SetRect(&place);
}

// Keeps the panel's size, centred horizontally with its bottom 4 px above the client bottom.
void PlaceBottomPanel(cUiContainer* panel) {
  if (!panel) return;
  // The size comes from the panel's present rectangle, so the panel must have been sized before. A
  // 600 x 60 panel in a 1024 x 768 client lands at (212, 704, 812, 764).
  int w = panel->rect.right - panel->rect.left;
  int h = panel->rect.bottom - panel->rect.top;
  int left = (g_clientRect.left + g_clientRect.right - w) / 2;
  RECT place = MakeRect(left, g_clientRect.bottom - 4 - h, left + w, g_clientRect.bottom - 4);
  panel->SetRect(&place);
}

// Takes the pointer by reference and clears it, so a second call for the same target does nothing.
// The handle is read before the texture is deleted, because the object must not be touched
// afterwards.
void DeleteRenderTarget(cTexture*& target) {
  if (!target) return;
  if (g_textureManager) g_textureManager->DeleteTexture(target->handle);
  target = nullptr;
}

// The widget by id among the normal widgets, then the pop-ups.
cUiWindow* FindWidget(cUiContainer* container, int id) {
  if (!container) return nullptr;
  cUiWindow* w = container->FindChild(id);
  return w ? w : container->FindPopup(id);
}

// Accepts null so that the result of a lookup can be passed straight in; a widget that a screen
// does not have is simply skipped.
void PlaceWidget(cUiWindow* widget, long left, long top, long right, long bottom) {
  if (!widget) return;
  RECT place = MakeRect(left, top, right, bottom);
  widget->SetRect(&place);
}

// The configuration or help screen's buttons and line, in the container's own size.
void LayoutConfigButtons() {
  cUiContainer* c = g_configContainer;
  int w = c->rect.right - c->rect.left;
  int h = c->rect.bottom - c->rect.top;
  // The three buttons are 64 x 24 px and stand 84 px apart, counted from the right edge. In a 1024
  // x 768 container they start at x = 824, 740 and 656 and run from y = 718 to 742; the line above
  // them is at y = 708.
  PlaceWidget(FindWidget(c, 519), w - 200, h - 50, w - 136, h - 26);
  PlaceWidget(FindWidget(c, 523), w - 284, h - 50, w - 220, h - 26);
  PlaceWidget(FindWidget(c, 522), w - 368, h - 50, w - 304, h - 26);
  PlaceWidget(FindWidget(c, 525), 2, h - 60, w - 2, h - 59);
}

void LayoutConfigScreen(const RECT& previous) {
  if (g_configOpen) {
    // Half of the growth on each axis keeps the contents centred: going from 1024 x 768 to 1280 x
    // 1024 moves the children by 128 px both ways. This is why the caller must save the previous
    // rectangle.
    int dx = ((g_clientRect.right - g_clientRect.left) - (previous.right - previous.left)) / 2;
    int dy = ((g_clientRect.bottom - g_clientRect.top) - (previous.bottom - previous.top)) / 2;
    g_configContainer->OffsetChildren(dx, dy);
    CentreContainer(g_colourEditor, 238, 140);
  }
  RECT place = g_clientRect;
  // The container gets its new size before LayoutConfigButtons reads it. The buttons are then
  // placed from the edges, which overrides the shift they received with the other children.
  g_configContainer->SetRect(&place);
  LayoutConfigButtons();
  DeleteRenderTarget(g_splashTarget);
  g_zoomRunning = false;
  if (!g_backdropCamera) return;
  // Saves the camera before its view is changed. OnDeviceResize has already dropped the state
  // saved by the layout before, so repeated resizes do not pile up states.
  g_backdropCamera->PushState();
  if (g_skyDome) {
    // The longer client side sets the scale: for 1280 x 1024 the camera stands at z = -1280
    // looking at the origin, the far plane is at 128000, and the dome is built with the same 1280.
    float d = float(std::max(g_clientWidth, g_clientHeight));
    g_backdropCamera->SetViewParams({0.0f, 0.0f, -d}, {0.0f, 0.0f, 0.0f});
    // A client area of zero height would divide by zero here, so the aspect falls back to 1.
    float aspect = g_clientHeight > 0 ? float(g_clientWidth) / float(g_clientHeight) : 1.0f;
    if (g_graphics) g_graphics->SetPerspective(float(M_PI) / 4.0f, aspect, 1.0f, 100.0f * d);
    g_skyDome->Build(d, 12.0f, 10.0f, Skin("clouds.jpg").c_str());
  }
}

// Runs both when the device is lost and at the end of OnDeviceResize. A re-creation is queued only
// for a target that existed, and the pointer is cleared at once, so a second run before the queue
// is worked off queues nothing twice.
void ReleaseSizedTargets() {
  if (g_miniPanelSnapshot) {
    DeleteRenderTarget(g_miniPanelSnapshot);
    g_deferredCalls.push_back(SnapshotMiniPanel);
  }
  if (g_cubeFrameTarget) {
    DeleteRenderTarget(g_cubeFrameTarget);
    g_deferredCalls.push_back(CreateCubeFrameTarget);
  }
  DeleteRenderTarget(g_splashTarget);
  g_zoomRunning = false;
  // A running transition is stopped and its step function cleared together with its two textures,
  // so that no later frame steps a transition whose pictures are gone. Unlike the two targets
  // above, these are not queued for re-creation.
  g_transitionRunning = false;
  g_transitionStep = nullptr;
  DeleteRenderTarget(g_transitionFrom);
  DeleteRenderTarget(g_transitionTo);
}

// The render targets sized for the client area live in the device's default pool, which the texture manager
// deletes when the device is lost (before every reset): they are let go just before, their re-creation queued,
// so that the layout after the reset never follows a pointer to a target already freed.
class cSizedTargetKeeper : public cEventReceiver {
 public:
  bool OnLostDevice() override {
    ReleaseSizedTargets();
    return true;
  }
};

// A static object, because g_graphics is given its address and it is never taken off again. It
// outlives g_graphics, which ShutdownApplication deletes.
cSizedTargetKeeper g_sizedTargetKeeper;

// Deleting null is harmless and the pointer is null afterwards, so shut-down can use this on
// objects that were never made. T must be a complete type here, or its destructor would not run,
// which is why the full headers are included.
template <typename T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

// Allocates all objects first, checks them together, then sets them up in order of need: client
// size, device, vertex buffers, fonts, panels, windows, first screen. The main window and the
// option values for speeds and cache time must be in place before the call.
bool CreateMainScreen() {
  g_graphics = new (std::nothrow) cGraphics;
  g_textureManager = new (std::nothrow) cTextureManager;
  g_renderContext = new (std::nothrow) sRenderContext{nullptr, nullptr};
  g_viewerCamera = new (std::nothrow) cModelViewCamera;
  g_backdropCamera = new (std::nothrow) cModelViewCamera;
  g_cubeCamera = new (std::nothrow) cModelViewCamera;
  g_font12 = new (std::nothrow) cFont;
  g_font14 = new (std::nothrow) cFont;
  g_fontArial14 = new (std::nothrow) cFont;
  g_font18 = new (std::nothrow) cFont;
  g_font14Bold = new (std::nothrow) cFont;
  g_font30Bold = new (std::nothrow) cFont;
  g_messageQueue = new (std::nothrow) cMessageQueue;
  g_menuContainer = new (std::nothrow) cUiContainer;
  g_imagePanel = new (std::nothrow) cUiContainer;
  g_modelPanel = new (std::nothrow) cUiContainer;
  g_fileListContainer = new (std::nothrow) cUiContainer;
  g_modelListContainer = new (std::nothrow) cUiContainer;
  g_overlayContainer = new (std::nothrow) cUiContainer;
  g_splashWindow = new (std::nothrow) cUiWindow;
  g_noticeWindow = new (std::nothrow) cUiWindow;
  g_headerWindow = new (std::nothrow) cUiWindow;
  g_feedbackWindow = new (std::nothrow) cUiWindow;
  g_fadeWindow = new (std::nothrow) cUiWindow;
  g_imageViewWindow = new (std::nothrow) cUiWindow;
  g_navigatorWindow = new (std::nothrow) cUiWindow;
  g_navigatorFrame = new (std::nothrow) cUiWindow;
  g_slideShowTimer = new (std::nothrow) cTimerTask;
  g_imageRenderer = new (std::nothrow) cRenderer;
  g_transitionRenderer = new (std::nothrow) cRenderer;
  g_documentLock = new (std::nothrow) CRITICAL_SECTION;
  // Initialised as soon as it is allocated, even if another allocation failed. ShutdownApplication
  // deletes the critical section whenever the pointer is set, so the two must go together.
  if (g_documentLock) InitializeCriticalSection(g_documentLock);
  g_renderSettings = new (std::nothrow) sRenderSettings;
  if (g_renderSettings) InitRenderSettings(*g_renderSettings);
  g_light = D3DLIGHT9{};
  if (!g_graphics || !g_textureManager || !g_renderContext || !g_viewerCamera || !g_backdropCamera ||
      !g_cubeCamera || !g_font12 || !g_font14 || !g_fontArial14 || !g_font18 || !g_font14Bold || !g_font30Bold ||
      !g_messageQueue || !g_menuContainer || !g_imagePanel || !g_modelPanel || !g_fileListContainer ||
      !g_modelListContainer || !g_overlayContainer || !g_splashWindow || !g_noticeWindow || !g_headerWindow ||
      !g_feedbackWindow || !g_fadeWindow || !g_imageViewWindow || !g_navigatorWindow || !g_navigatorFrame ||
      !g_slideShowTimer || !g_imageRenderer || !g_transitionRenderer || !g_documentLock || !g_renderSettings) {
    return false;
  }

  // Comes before the device, which is created with this width and height, and before every panel
  // and window placed below.
  TakeClientRect(false);

  g_viewerCamera->order = kOrderFront;
  PlaceViewerCameraWindow();
  // The option is a percentage-like whole number: 150 becomes a pan speed of 1.5. The cube camera
  // gets the same speed but, unlike this one, is not added as an event receiver here.
  g_viewerCamera->trackball.panSpeed = float(g_moveSpeed) / 100.0f;
  AddEventReceiver(g_viewerCamera);
  g_cubeCamera->trackball.panSpeed = float(g_moveSpeed) / 100.0f;
  g_textureManager->purgeInterval = DWORD(g_cacheTime);

  if (!g_graphics->CreateDevice(g_mainWindow, g_clientWidth, g_clientHeight, g_textureManager)) return false;

  *g_renderContext = sRenderContext{g_graphics, g_textureManager};
  g_imageRenderer->graphics = g_graphics;
  g_imageRenderer->Register();
  g_transitionRenderer->graphics = g_graphics;
  g_transitionRenderer->Register();
  // Image vertices carry a position, a normal and one texture coordinate pair, 12 + 12 + 8 = 32
  // bytes each. Transition vertices have no normal and take 20 bytes. Code that fills either
  // buffer must match its format.
  if (!g_imageRenderer->CreateVertexBuffer(384, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1)) return false;
  if (!g_transitionRenderer->CreateVertexBuffer(240, 0, D3DFVF_XYZ | D3DFVF_TEX1)) return false;

  SetupSceneGeometry();

  const char* song = "宋体";
  // Each font needs its graphics object before Create is called below.
  for (cFont* font : {g_font14, g_font12, g_fontArial14, g_font18, g_font14Bold, g_font30Bold}) {
    font->graphics = g_graphics;
  }
  g_font14->Create(song, 14, false);
  g_font12->Create(song, 12, false);
  g_fontArial14->Create("Arial", 14, false);
  g_font18->Create(song, 18, false);
  g_font14Bold->Create(song, 14, true);
  g_font30Bold->Create(song, 30, true);
  int h = 0;
  // Both texts can be measured only once the font exists. Their inner spaces are part of the
  // measured width. The height is not used.
  g_font12->MeasureText("转到第 ", int(std::strlen("转到第 ")), g_gotoPrefixWidth, h);
  g_font12->MeasureText(" 页", int(std::strlen(" 页")), g_gotoSuffixWidth, h);

  // Called directly for the fresh device; after a reset OnDeviceResize calls it, because a
  // Direct3D 9 reset puts render states back to their defaults.
  SetDefaultRenderStates();

  g_graphics->restoreCallback = OnDeviceResize;
  g_graphics->AddDeviceReceiver(&g_sizedTargetKeeper, true);
  // Only sets the timer up; it is not enabled here. The period is copied from g_slideSpeed, so a
  // later change of that option has to be copied across as well.
  g_slideShowTimer->callback = SlideShowNextImage;
  g_slideShowTimer->period = DWORD(g_slideSpeed);
  g_slideShowTimer->oneShot = false;

  // Evaluated from left to right and stopped at the first failure, so the later panels are not
  // built then. The two viewer panels start hidden.
  if (!BuildMainMenu() || !BuildImagePanel() || !BuildModelPanel()) return false;
  g_imagePanel->visible = false;
  g_modelPanel->visible = false;

  // The list ids 0x700 and 0x701 are used again in OnDeviceResize to find and resize the lists, so
  // they must stay the same in both places.
  if (!MakeListColumn(g_fileListContainer, 0x700, 0x2003)) return false;
  if (!MakeListColumn(g_modelListContainer, 0x701, 0x200d)) return false;

  CreateScreenWindows();
  CreateOverlay();
  SetDefaultMaterial();
  SetupHeadLight();
  CreateSplashWindow();

  // The mode function and the first screen come last, when the device, fonts, panels and windows
  // they may draw with are all in place.
  g_modeFunction = HomeModeFrame;
  ShowWelcomeScreen();
  OpenLibraryBrowser();
  return true;
}

void SetDefaultRenderStates() {
  if (!g_graphics || !g_graphics->device) return;
  IDirect3DDevice9* device = g_graphics->device;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // With these factors the result is source x alpha + target x (1 - alpha): a pixel with alpha
  // 0.25 keeps three quarters of what was there.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
  // The flag follows the device: it is set only when the device accepted the state, so it does not
  // claim lighting that was refused.
  if (SUCCEEDED(device->SetRenderState(D3DRS_LIGHTING, TRUE))) g_graphics->lightingEnabled = true;
  device->LightEnable(0, TRUE);
  // A dim grey: 0x19 is 25 of 255, about a tenth of full brightness on each channel.
  device->SetRenderState(D3DRS_AMBIENT, 0xFF191919);
}

// Restores the device states, takes the new client size, then places everything from it. Most
// steps skip objects that do not exist, so this can run on any screen.
void OnDeviceResize() {
  SetDefaultRenderStates();
  // Must be copied before TakeClientRect overwrites g_clientRect; LayoutConfigScreen needs the old
  // size to work out how far to move its contents.
  const RECT previous = g_clientRect;
  TakeClientRect(true);

  if (g_menuContainer) {
    int w = g_menuContainer->rect.right - g_menuContainer->rect.left;
    // The menu keeps its width and sits 20 px from the right edge. One that is 300 px wide in a
    // 1024 px client runs from x = 704 to 1004 and from y = 5 to 30.
    RECT place = MakeRect(g_clientRect.right - 20 - w, g_clientRect.top + 5, g_clientRect.right - 20,
                          g_clientRect.top + 30);
    g_menuContainer->SetRect(&place);
    // In client coordinates, as at creation: a window away from the screen's left edge keeps its header.
    if (g_headerWindow) {
      RECT band = TopBand();
      g_headerWindow->SetRect(&band);
    }
  }
  PlaceListColumn(g_fileListContainer, 0x700);
  PlaceListColumn(g_modelListContainer, 0x701);
  if (g_stripContainer) LayoutThumbnailStrip();
  PlaceBottomPanel(g_imagePanel);
  PlaceBottomPanel(g_modelPanel);

  SetupSceneGeometry();
  LayoutMiniPanel();
  LayoutBrowserBar();
  LayoutDialog(g_albumDialog);
  LayoutDialog(g_itemDialog);

  // The half-sizes depend on which tool dialog is open: 260 x 160 for 1, 280 x 190 for 2, and 456
  // x 230 for 3 and 4. Other values leave the container where it is.
  switch (g_toolDialog) {
    case 1: CentreContainer(g_toolDialogContainer, 130, 80); break;
    case 2: CentreContainer(g_toolDialogContainer, 140, 95); break;
    case 3:
    case 4: CentreContainer(g_toolDialogContainer, 228, 115); break;
    default: break;
  }
  CentreContainer(g_imageSearchDialog, 280, 120);

  // The backdrop's saved state is dropped unrestored: the screen below sets the camera up afresh.
  if (g_configContainer && g_backdropCamera && !g_backdropCamera->stateStack.empty()) {
    // Popping the stacks directly discards the state without applying it. The trackball has a
    // stack of its own, which must shrink with the camera's. LayoutConfigScreen then pushes a new
    // state, so the depth stays as it was.
    g_backdropCamera->stateStack.pop_back();
    if (!g_backdropCamera->trackball.stateStack.empty()) g_backdropCamera->trackball.stateStack.pop_back();
  }
  if (g_documentKind == kDocImage) SetupImageCamera();

  // Only one of the three may set the projection: the configuration screen goes first because it
  // can be open over the others, then the library, then the document.
  if (g_configContainer) {
    LayoutConfigScreen(previous);
  } else if (g_libraryOpen) {
    float aspect = g_clientHeight > 0 ? float(g_clientWidth) / float(g_clientHeight) : 1.0f;
    if (g_graphics) g_graphics->SetPerspective(float(M_PI) / 4.0f, aspect, 1.0f, 100.0f * g_cubeBaseDistance);
  } else {
    SetProjection(g_documentSize);
  }

  if (g_fadeWindow) g_fadeWindow->SetRect(&g_clientRect);
  if (g_imageViewWindow) g_imageViewWindow->SetRect(&g_clientRect);
  if (g_feedbackWindow) {
    RECT band = TopBand();
    g_feedbackWindow->SetRect(&band);
  }
  PlaceViewerCameraWindow();
  PlaceSplashWindow();
  if (g_overlayContainer) {
    RECT place = g_clientRect;
    g_overlayContainer->SetRect(&place);
    // The child is placed relative to the container, so it starts at 0, 0 and takes only the
    // container's width and height.
    PlaceWidget(g_overlayContainer->FindChild(0), 0, 0, place.right - place.left, place.bottom - place.top);
  }
  // Drops targets that are still alive at this point, since they were sized for an earlier layout,
  // and queues the ones to be made again.
  ReleaseSizedTargets();
}

// Without the mini panel nothing here runs, so the scroll bars and the overlay rectangle are left
// alone too.
void LayoutMiniPanel() {
  if (!g_miniPanel) return;
  int w = g_miniPanel->rect.right - g_miniPanel->rect.left;
  int h = g_miniPanel->rect.bottom - g_miniPanel->rect.top;
  int left = (g_clientRect.left + g_clientRect.right - w) / 2;
  RECT place = MakeRect(left, g_clientRect.top + 5, left + w, g_clientRect.top + 5 + h);
  g_miniPanel->SetRect(&place);
  const int imageWidth = g_imageWidth;
  const int imageHeight = g_imageHeight;
  if (g_viewerVScroll && g_viewerHScroll) {
    const RECT& c = g_clientRect;
    bool wider = imageWidth > g_clientWidth;
    bool taller = imageHeight > g_clientHeight;
    // When both bars show, each stops 14 px short to leave the corner free. For a 2000 x 1500
    // image in a 1024 x 768 client the vertical bar ends at y = 754 and the horizontal one at x =
    // 1010. An image exactly as large as the client needs neither bar.
    if (wider && taller) {
      PlaceWidget(g_viewerVScroll, c.right - kScrollBarWidth, c.top, c.right, c.bottom - kScrollBarWidth);
      PlaceWidget(g_viewerHScroll, c.left, c.bottom - kScrollBarWidth, c.right - kScrollBarWidth, c.bottom);
    } else if (wider) {
      PlaceWidget(g_viewerHScroll, c.left, c.bottom - kScrollBarWidth, c.right, c.bottom);
    } else if (taller) {
      PlaceWidget(g_viewerVScroll, c.right - kScrollBarWidth, c.top, c.right, c.bottom);
    }
    // The page size is the client size whether or not a bar was placed, so both bars stay in step
    // with the window.
    g_viewerVScroll->SetPageSize(g_clientHeight);
    g_viewerHScroll->SetPageSize(g_clientWidth);
  }
  if (g_imageViewWindow) {
    RECT source = MakeRect(0, 0, imageWidth, imageHeight);
    g_imageViewWindow->SetOverlayRect(&source);
  }
}

// Lays out a 400 x 230 dialog centred on the client; all the widget positions are relative to its
// top left corner. Missing widgets are skipped, so dialogs with different contents can share it.
void LayoutDialog(cUiContainer* dialog) {
  if (!dialog) return;
  int cx = (g_clientRect.left + g_clientRect.right) / 2;
  int cy = (g_clientRect.top + g_clientRect.bottom) / 2;
  RECT place = MakeRect(cx - 200, cy - 115, cx + 200, cy + 115);
  dialog->SetRect(&place);
  PlaceWidget(FindWidget(dialog, 0x200), 0, 0, 400, 230);
  if (cUiWindow* title = FindWidget(dialog, 0x203)) {
    PlaceWidget(title, 5, 45, 395, 46);
    RECT text = MakeRect(100, 10, 300, 40);
    title->SetTextRect(&text);
  }
  PlaceWidget(FindWidget(dialog, 0x201), 20, 60, 70, 100);
  PlaceWidget(FindWidget(dialog, 0x202), 20, 100, 70, 140);
  cUiWindow* first = FindWidget(dialog, 0x204);
  // The type is checked as well as the id, so another kind of widget under the same id keeps its
  // place. The buttons below are treated the same way.
  if (first && first->type == kUiTypeInputBox) PlaceWidget(first, 80, 68, 320, 92);
  cUiWindow* second = FindWidget(dialog, 0x205);
  if (second && second->type == kUiTypeInputBox) PlaceWidget(second, 80, 108, 320, 132);
  cUiWindow* browse = FindWidget(dialog, 0x10e);
  if (browse && browse->type == kUiTypeButton) PlaceWidget(browse, 330, 108, 360, 132);
  cUiWindow* apply = FindWidget(dialog, 522);
  bool withApply = apply && apply->type == kUiTypeButton;
  const int withApplyRow[] = {262, 524, 521, 522};
  const int plainRow[] = {261, 524, 521};
  const int* row = withApply ? withApplyRow : plainRow;
  int count = withApply ? 4 : 3;
  // The row is centred in the 400 px dialog: four 50 px buttons with 10 px gaps take 230 px and
  // start at (400 - 230) / 2 = 85; three take 170 px and start at 115.
  int left = withApply ? 85 : 115;
  // The position moves on even when a button is missing, so its gap stays and the others do not
  // shift.
  for (int i = 0; i < count; ++i, left += 60) {
    cUiWindow* button = FindWidget(dialog, row[i]);
    if (button && button->type == kUiTypeButton) PlaceWidget(button, left, 190, left + 50, 214);
  }
}

void LayoutBrowserGrid(cUiContainer* page) {
  if (!page) return;
  const RECT area = MakeRect(g_clientRect.left, g_clientRect.top + kTopBandHeight, g_clientRect.right,
                             g_clientRect.bottom - kBrowserBarHeight);
  int w = area.right - area.left;
  int h = area.bottom - area.top;
  // At least one column and one row, since both are divisors below.
  int cols = std::max(g_libCols, 1);
  int rows = std::max(g_libRows, 1);
  // With 4 columns and 3 rows in a 1024 x 768 client the area is 1024 x 701, and a cell is (1024 -
  // 80 - 100) / 4 = 211 wide and (701 - 75 - 60) / 3 = 188 high. The last column then ends at x =
  // 964, left of the button column at 982.
  g_cellWidth = (w - cols * 20 - 100) / cols;
  g_cellHeight = (h - rows * 25 - 60) / rows;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      // Cells are numbered row by row: with 4 columns, row 1 and column 2 is kBrowserCellId + 6.
      // The numbering depends on the column count, so the page must have been filled with the same
      // one.
      cUiWindow* cell = page->FindChild(kBrowserCellId + row * cols + col);
      if (!cell || cell->type != kUiTypeButton) continue;
      int x = 60 + col * (g_cellWidth + 20);
      int y = 30 + row * (g_cellHeight + 25);
      PlaceWidget(cell, x, y, x + g_cellWidth, y + g_cellHeight);
      // The caption fills the 25 px gap kept below each row, outside the cell's own rectangle.
      RECT text = MakeRect(x, y + g_cellHeight, x + g_cellWidth, y + g_cellHeight + 25);
      cell->SetTextRect(&text);
    }
  }
  const struct {
    int id;
    int bottomFromEnd;
  } column[] = {{266, 26}, {276, 76}, {260, 136}, {259, 186}, {258, 246}, {257, 296}, {256, 346}};
  for (const auto& button : column) {
    PlaceWidget(page->FindChild(button.id), w - 42, h - button.bottomFromEnd - 24, w - 18, h - button.bottomFromEnd);
  }
  RECT place = area;
  page->SetRect(&place);
  if (g_cubeActive) {
    // The cell size is replaced for the cube only after the buttons have been placed, so they keep
    // the grid size. It must be set before LayoutImageCube is called. In the example above it
    // becomes 208 x 190.
    g_cellWidth = (g_clientWidth - cols * 20 - 110) / cols;
    g_cellHeight = (h - rows * 20 - 70) / rows;
    LayoutImageCube();
    // The stored angle is in degrees and the camera takes radians: 90 becomes about 1.57.
    if (g_cubeCamera) g_cubeCamera->RotateY(float(g_cubeState.angle) * float(M_PI) / 180.0f);
    if (g_cubeBar) {
      RECT bar = MakeRect(g_clientRect.right - 64, g_clientRect.bottom - 34, g_clientRect.right - 40,
                          g_clientRect.bottom - 10);
      g_cubeBar->SetRect(&bar);
    }
  }
}

// Places the bar, then the grid of the page that is open, then the welcome particles. Without a
// bar none of this happens. It relies on the text widths measured in CreateMainScreen.
void LayoutBrowserBar() {
  if (!g_browserBar) return;
  const int w = g_clientWidth;
  RECT place = MakeRect(g_clientRect.left, g_clientRect.bottom - kBrowserBarHeight, g_clientRect.right,
                        g_clientRect.bottom);
  g_browserBar->SetRect(&place);
  cUiWindow* tabs = FindWidget(g_browserBar, 0x109);
  if (tabs && tabs->type == kUiTypeTabBar) {
    PlaceWidget(tabs, 0, 0, w, kBrowserBarHeight);
    // The cast is valid only because the type was checked just before. The third piece takes what
    // the other two leave: 100 and 80 in a 1024 px bar give 844.
    cUiTabBar* bar = static_cast<cUiTabBar*>(tabs);
    bar->pieceWidths[2] = w - bar->pieceWidths[0] - bar->pieceWidths[1];
  }
  PlaceWidget(FindWidget(g_browserBar, 0x20d), 0, 0, w, 1);
  PlaceWidget(g_browserBar->FindPopup(0x10b), w - 160, 4, w - 95, 28);
  // 0x10d and 0x10c share one place, so only one of them can usefully be shown at a time.
  PlaceWidget(g_browserBar->FindPopup(0x10d), w - 235, 4, w - 170, 28);
  PlaceWidget(g_browserBar->FindPopup(0x10c), w - 235, 4, w - 170, 28);
  // Leaves room for the suffix text and 20 px before the next button. Page 1 leaves room for one
  // button slot, the others for two. With a suffix of 18 px and a width of 1024 the field starts
  // at 761 on page 1 and at 686 elsewhere.
  int gotoLeft = w - (g_browserPage == 1 ? 245 : 320) - g_gotoSuffixWidth;
  PlaceWidget(g_browserBar->FindPopup(0x10f), gotoLeft, 4, gotoLeft + 65, 28);
  PlaceWidget(FindWidget(g_browserBar, 0x20c), w - 85, 4, w - 20, 28);
  switch (g_browserPage) {
    case 1: LayoutBrowserGrid(g_albumPage); break;
    case 2: LayoutBrowserGrid(g_favouritePage); break;
    case 3: LayoutBrowserGrid(g_recentPage); break;
    default: break;
  }
  if (g_welcomeParticles) {
    g_welcomeParticles->SetPosition(float(g_clientRect.left + g_clientRect.right) / 2.0f,
                                    float(g_clientRect.top + g_clientRect.bottom) / 2.0f - 20.0f, 0.0f);
  }
}

// Saves first, then frees. Objects go before the things they point to, with the texture manager
// and the graphics object near the end.
bool ShutdownApplication() {
  // Must come before FreeOptionTexts below, which releases option texts that still have to be
  // written.
  WriteOptions();
  CloseLibraryBrowser();
  CloseDocument();

  // Receivers are taken off before they are deleted further down, so that no event reaches a freed
  // object.
  if (g_viewerCamera) RemoveEventReceiver(g_viewerCamera);
  if (g_overlayContainer) g_overlayContainer->visible = false;
  if (g_fileListContainer) g_fileListContainer->visible = false;
  if (g_modelListContainer) g_modelListContainer->visible = false;
  if (g_slideShowTimer) {
    g_slideShowTimer->enabled = false;
    RemoveEventReceiver(g_slideShowTimer);
  }
  if (g_imagePanel) g_imagePanel->visible = false;
  if (g_modelPanel) g_modelPanel->visible = false;

  WriteAlbumsFile();
  WriteListFile("history.dat", &g_imageHistory);
  WriteListFile("xhistory.dat", &g_modelHistory);
  // The model favourites are written only when they changed; otherwise the list is just freed.
  // Both histories are written every time.
  if (g_modelFavouritesChanged) {
    WriteListFile("xfavorite.dat", &g_modelFavourites);
    g_modelFavouritesChanged = false;
  } else {
    FreeList(&g_modelFavourites);
  }

  DeleteAndClear(g_skyDome);
  DeleteAndClear(g_welcomeWindow);
  DeleteAndClear(g_welcomeParticles);
  CommandTable.clear();
  ViewerActionTable.clear();
  // Queued calls are dropped unrun, because they would work on objects that are about to be
  // deleted.
  g_deferredCalls.clear();

  FreeOptionTexts();
  SetOptionText(g_savedScreenTitle, nullptr);
  SetOptionText(g_savedTitle, nullptr);
  SetOptionText(g_lastCopyFolder, nullptr);
  SetOptionText(g_searchImagePath, nullptr);

  DeleteAndClear(g_renderSettings);
  g_light = D3DLIGHT9{};
  DeleteAndClear(g_imageManager);
  DeleteAndClear(g_imageRenderer);
  DeleteAndClear(g_transitionRenderer);
  DeleteAndClear(g_viewerVScroll);
  DeleteAndClear(g_viewerHScroll);
  DeleteAndClear(g_headerWindow);
  DeleteAndClear(g_feedbackWindow);
  DeleteAndClear(g_noticeWindow);
  DeleteAndClear(g_navigatorWindow);
  DeleteAndClear(g_navigatorFrame);
  DeleteAndClear(g_imageViewWindow);
  DeleteAndClear(g_fadeWindow);
  DeleteAndClear(g_slideShowTimer);
  DeleteAndClear(g_splashWindow);
  DeleteAndClear(g_messageQueue);
  // Takes the addresses of the pointers, so that each global is cleared and not just a copy of it.
  for (cUiContainer** container :
       {&g_confirmBox, &g_overlayContainer, &g_colourEditor, &g_imageSearchDialog, &g_cubeBar, &g_configContainer,
        &g_stripContainer, &g_modelListContainer, &g_fileListContainer, &g_miniPanel, &g_imagePanel, &g_modelPanel,
        &g_menuContainer}) {
    // A dialog may still be waiting in g_closingDialogs; its entry is removed first, so the list
    // keeps no pointer to a deleted container.
    if (*container) std::erase(g_closingDialogs, *container);
    DeleteAndClear(*container);
  }
  DeleteAndClear(g_cubeCamera);
  DeleteAndClear(g_backdropCamera);
  DeleteAndClear(g_viewerCamera);
  DeleteAndClear(g_configFont);
  DeleteAndClear(g_fontArial14);
  DeleteAndClear(g_font14Bold);
  DeleteAndClear(g_font18);
  DeleteAndClear(g_font14);
  DeleteAndClear(g_font12);
  DeleteAndClear(g_font30Bold);
  // The context, fonts and renderers hold pointers to the graphics object or the texture manager,
  // so those two are deleted after them.
  DeleteAndClear(g_renderContext);
  DeleteAndClear(g_textureManager);
  DeleteAndClear(g_graphics);
  if (g_documentLock) {
    // The system object is released before its memory. The document was closed at the start, so
    // nothing here needs the lock any more.
    DeleteCriticalSection(g_documentLock);
    DeleteAndClear(g_documentLock);
  }
  g_documentKind = kDocNone;
  return true;
}
