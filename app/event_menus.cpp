// The kind handlers of right clicks and menu choices: which context menu opens where, and what the items of the
// Tools menu tree and of the context menus do.
#include <cstring>

#include "app/browser_globals.h"
#include "app/context_menus.h"
#include "app/document_globals.h"
#include "app/event_handlers.h"
#include "app/file_operations.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/image_cube.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/view_modes.h"
#include "browser/config_screen.h"
#include "browser/item_dialogs.h"
#include "browser/tool_dialogs.h"
#include "engine/font.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/menu.h"

namespace {

// Both entry points switch on the container id first. A choice made under the main menu bar then
// goes by the menu's control id to one function per menu, with the chosen item in param1. These
// functions keep no state of their own: they write the shared option, transition and view globals
// and call the screen code. A change of view mode has a fixed order: capture the old picture,
// switch the mode with its layout and tooltips, then play the flip, which blocks.
constexpr int kToolsMenuId = 1280;

// Picks what to reset by what is on screen: the cube pages of the library, the flat image, or the
// camera view, which serves models and also images in view mode 1.
void ResetView() {
  if (g_libraryOpen) {
    // An active cube is left alone, so its faces and angle are not rewritten while g_cubeActive is
    // set.
    if (g_cubeActive) return;
    if (g_browserPage == 2 || g_browserPage == 3) {
      if (g_cubeCamera) g_cubeCamera->Reset();
      // Faces and angle are set together: face 0 in front, face 1 next, and no partial turn left
      // over.
      g_cubeState.current.face = 0;
      g_cubeState.next.face = 1;
      g_cubeState.angle = 0;
    }
    return;
  }
  if (g_documentKind == kDocImage && g_viewMode != 1) {
    FitImageToWindow();
    if (g_viewMode != 2) UpdateNavigatorVisibility();
  } else {
    if (g_viewerCamera) g_viewerCamera->Reset();
    // Just the buttons that are checked are changed, in step with the rotation axis cleared below.
    for (int id : {779, 792, 794}) {
      cUiButton* button = FindButtonWidget(g_modelPanel, id);
      if (button && button->checked) SetButtonChecked(false, button);
    }
  }
  // Reached for images and models alike; the library branch returns earlier and leaves the axis as
  // it is.
  g_autoRotateAxis = 0;
}

// The find dialog's title by what is shown; null when there is nothing to search.
const char* FindDialogTitle() {
  // The library wins over a document that is still open behind it. A page other than 1 to 3 gives
  // null and does not fall through to the document's title.
  if (g_libraryOpen) {
    if (g_browserPage == 1) return "查找专题";
    if (g_browserPage == 2 || g_browserPage == 3) return "查找图像";
    return nullptr;
  }
  if (g_documentKind == kDocImage) return "查找图像";
  if (g_documentKind != kDocNone) return "查找模型";
  return nullptr;
}

// Replaces whatever tool dialog is open. g_toolDialog 2 marks the find dialog, so choosing the
// item again does nothing. The title is settled before the old dialog is closed, so with nothing
// to search that dialog stays.
void OpenFindDialog() {
  if (g_toolDialog == 2) return;
  // With nothing to search no dialog is built, and none is left registered empty.
  const char* title = FindDialogTitle();
  if (!title) return;
  if (g_toolDialogContainer) CloseToolDialog();
  g_toolDialogContainer = new (std::nothrow) cUiContainer;
  if (!g_toolDialogContainer) return;
  BuildFindDialog(title);
  g_toolDialogContainer->Register(0x2008, 2);
  g_toolDialogContainer->visible = true;
  g_toolDialog = 2;
}

// The event is passed along for BuildSystemConfig alone; the other items need no more than their
// id.
void ChooseToolsItem(sEvent* event, int item) {
  switch (item) {
    case 1281: SaveScreenshot(); break;
    case 1288: ExportImage(); break;
    case 1282: ResetView(); break;
    case 1283: OpenFindDialog(); break;
    case 1284: BuildLightingDialog(); break;
    case 1285: BuildMaterialDialog(); break;
    case 1287:
      if (!g_configOpen && !g_helpOpen) BuildSystemConfig(event);  // not over the help screen's container
      break;
    case 1296:
      // Flipped before the call, so EnterFullScreen and LeaveFullScreen run with the flag already
      // at its new value.
      g_fullScreen = !g_fullScreen;
      if (g_fullScreen) {
        EnterFullScreen();
      } else {
        LeaveFullScreen();
      }
      break;
    // This just posts WM_QUIT; the program runs on until its message loop fetches it.
    case 1297: PostQuitMessage(0); break;
    default: break;
  }
}

// The effect number is item + 16: -15 gives 1, -11 gives 5, and -16 gives 0 for none. Other items
// change nothing.
void ChooseImageEffect(int item) {
  if (item == -16) {
    g_transitionEffect = -16;
    // Choosing none also drops the current step function, while g_transitionGroup keeps its last
    // value.
    g_transitionStep = nullptr;
    g_imageEffect = 0;
  } else if (item >= -15 && item <= -11) {
    g_transitionEffect = item;
    g_transitionGroup = item;
    g_imageEffect = item + 16;
  }
}

// Button 778 takes the first text and 779 the second. The texts change with the view mode because
// mode 1 turns about three axes and mode 0 about one.
void SetRotationTooltips(const char* clockwise, const char* anticlockwise) {
  const char* texts[2] = {clockwise, anticlockwise};
  for (int i = 0; i < 2; ++i) {
    cUiButton* button = FindButtonWidget(g_imagePanel, 778 + i);
    if (!button) continue;
    button->tooltipFont = g_font12;
    button->SetTooltipText(texts[i]);
  }
}

// The last step of a mode change. CaptureViewTransitionFrom must have run before the mode was
// touched, or the flip has no old picture to turn away from.
void PlayViewFlip(int variant) {
  g_transitionSubKind = variant;
  g_transitionDuration = 600;
  RunViewTransition();
}

// Items 1, 2 and 3 stand for view modes 1, 0 and 2. Choosing the mode already in force returns
// before the capture, so no flip plays.
void ChooseViewMode(int item) {
  if (g_documentKind != kDocImage) return;
  switch (item) {
    case 1:
      if (g_viewMode == 1) return;
      CaptureViewTransitionFrom();
      if (g_viewMode == 2) LeaveCompactMode();
      // Leaving compact mode can itself bring back mode 1, so the mode is tested again and the
      // setup runs just when it is still needed.
      if (g_viewMode != 1) {
        g_viewMode = 1;
        g_navigatorShown = false;
        SetupImageCamera();
        if (g_imageViewWindow) g_imageViewWindow->SetRect(&g_currentClientRect);
      }
      SetRotationTooltips("顺Z旋转(Z)\\顺X旋转(H)\\顺Y旋转(Y)", "逆Z旋转(X)\\逆X旋转(J)\\逆Y旋转(U)");
      PlayViewFlip(0);
      break;
    case 2: {
      if (g_viewMode == 0) return;
      CaptureViewTransitionFrom();
      // Coming from mode 1 plays variant 1, coming out of compact mode variant 0.
      int variant = 1;
      if (g_viewMode == 2) {
        variant = 0;
        LeaveCompactMode();
      }
      if (g_viewMode != 0) {
        g_viewMode = 0;
        g_navigatorShown = false;
        ComputeImageLayout();
        if (g_imageViewWindow) g_imageViewWindow->SetRect(&g_clientRect);
      }
      SetRotationTooltips("顺向旋转(Z)", "逆向旋转(X)");
      PlayViewFlip(variant);
      break;
    }
    case 3:
      if (g_viewMode == 2) return;
      CaptureViewTransitionFrom();
      // Saved before EnterCompactMode, while g_viewMode still holds the mode to return to; the
      // test above rules out 2.
      g_viewModeBeforeCompact = g_viewMode;
      g_navigatorShown = false;
      EnterCompactMode();
      PlayViewFlip(1);
      break;
    default: break;
  }
}

void ChooseTooltips(bool on) {
  if (g_showTooltips == on) return;
  for (cUiContainer* container : {g_menuContainer, g_imagePanel, g_modelPanel, g_fileListContainer,
                                  g_modelListContainer, g_browserBar, g_albumPage, g_favouritePage, g_recentPage})
    if (container) container->EnableTooltips(on);
  g_showTooltips = on;
}

// Runs one purge with the interval at 0, then puts the chosen cache time back for the purges that
// follow.
void PurgeTextures() {
  if (!g_textureManager) return;
  g_textureManager->purgeInterval = 0;
  g_textureManager->Purge();
  g_textureManager->purgeInterval = DWORD(g_cacheTime);
}

// Item 2, for example, gives 30000. The time is stored even without a texture manager; with one, a
// purge follows at once under the new interval.
void ChooseCacheTime(int item) {
  static constexpr int kTimes[3] = {120000, 30000, 10000};
  if (item < 1 || item > 3) return;
  g_cacheTime = kTimes[item - 1];
  if (!g_textureManager) return;
  g_textureManager->purgeInterval = DWORD(g_cacheTime);
  g_textureManager->Purge();
}

// The meaning of an item depends on its menu: item 1 is view mode 1 in menu 1286, "on" in 1289 and
// 1290, and 120000 in 1294. Hence the control is switched on first.
void ChooseMainMenuItem(sEvent* event) {
  const int item = event->param1;
  switch (event->control) {
    case kToolsMenuId: ChooseToolsItem(event, item); break;
    case 1291: ChooseImageEffect(item); break;
    case 1286: ChooseViewMode(item); break;
    case 1289:
      // The range test keeps any item other than 2 from counting as "off".
      if (item == 1 || item == 2) ChooseTooltips(item == 1);
      break;
    case 1290:
      if (item == 1 || item == 2) g_keepHistory = item == 1;
      break;
    case 1292:
      if (item == 1293) PurgeTextures();
      break;
    case 1294: ChooseCacheTime(item); break;
    default: break;
  }
}

}  // namespace

// In container 0x2009 just control 269 has a menu; the other containers pass the event on whatever
// control was clicked.
void OnContextMenu(sEvent* event) {
  if (!event) return;
  switch (event->id) {
    case 0x2005: case 0x2006: OpenLibraryItemMenu(event); break;
    case 0x2009:
      if (event->control == 269) OpenFavouriteModelMenu(event);
      break;
    case 0x2001: OpenThumbnailCountMenu(event); break;
    default: break;
  }
}

// Container 0x2009 receives choices from two menus, told apart by the menu ids 304 and 288.
void OnMenuCommand(sEvent* event) {
  if (!event) return;
  switch (event->id) {
    case 0x2000: ChooseMainMenuItem(event); break;
    case 0x2009:
      if (event->control == 304) ChooseLibraryItemMenuEntry(event->param1);
      if (event->control == 288) ChooseFavouriteModelMenuEntry(event->param1);
      break;
    case 0x2001:
      if (event->control == 1536) ChooseThumbnailCount(event->param1);
      break;
    default: break;
  }
}
