// The click handlers of the main menu bar, the thumbnail strip, the tool-dialog container with the wallpaper
// dialog, the model panel and the compact view's mini panel.
#include "app/commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/event_handlers.h"
#include "app/event_pump.h"
#include "app/file_operations.h"
#include "app/handler_support.h"
#include "app/image_manager.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "app/view_modes.h"
#include "app/welcome.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/help_screen.h"
#include "browser/tool_dialogs.h"
#include "engine/event_receiver.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/timer_task.h"
#include "models/mesh/model_ms3d.h"
#include "models/mesh/zelmora.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/menu.h"

namespace {

constexpr int kToolsMenuId = 1280;
// Limits the text shown in the model list box; the favourite itself keeps the whole file name.
constexpr size_t kModelNameLimit = 100;

void OpenFromMenu() {
  // The show stops whole, so that a cancelled dialog leaves nothing that looks running.
  if (g_documentKind == kDocImage && g_slideShowRunning) {
    StopSlideShow();
  } else if (g_slideShowTimer) {
    // Reached also when no show is running, so the timer is switched off and taken out of the
    // event receivers whatever state it was in.
    g_slideShowTimer->enabled = false;
    g_slideTimerActive = false;
    RemoveEventReceiver(g_slideShowTimer);
  }
  OpenFileDialog();
}

void GoHome() {
  // The browser bar exists while the library is open, so a second click on the home button does
  // nothing.
  if (g_browserBar) return;
  OpenLibraryBrowser();
  if (g_documentKind != kDocNone) {
    // With a document open, the library is built first but its bar and album page are hidden, so
    // they do not cover the document while the zoom of 1200 ms runs. Without one there is nothing
    // to zoom, and the welcome screen comes at once.
    g_zoomKind = 1;
    g_zoomPhase = 1;
    g_zoomStart = PlatformClock();
    g_zoomDuration = 1200;
    g_zoomRunning = true;
    if (g_browserBar) g_browserBar->visible = false;
    if (g_albumPage) g_albumPage->visible = false;
  } else {
    ShowWelcomeScreen();
    if (g_headerWindow) g_headerWindow->SetColor(0xA0FFFFFF, true);
  }
}

void ToggleToolsMenu() {
  cUiMenu* menu = FindMenuWidget(g_menuContainer, kToolsMenuId);
  if (!menu) return;
  if (menu->IsVisible()) {
    menu->SetVisible(false);
    return;
  }
  cUiWindow* button = g_menuContainer->FindAnyChild(3);
  if (!button) return;
  const RECT& b = button->rect;
  // Centres the menu under the button. A button from 100 to 160 and a menu 180 wide give 100 -
  // (180 - 60) / 2 = 40, so the menu spans 40 to 220 and both have their centre at 130.
  menu->positionX = b.left - (menu->Width() - (b.right - b.left)) / 2;
  menu->positionY = b.bottom;
  menu->SetVisible(true);
}

void ChangeCameraDistance(float factor) {
  if (!g_viewerCamera) return;
  // The step is a share of the present distance, so it shrinks as the camera comes closer: 10 with
  // -0.1 becomes 9, and 9 with 0.1 becomes 9.9, not 10 again. The absolute value keeps the
  // direction of the step the same for a negative radius.
  g_viewerCamera->radius += std::fabs(g_viewerCamera->radius) * factor;
  g_viewerCamera->dirty = true;
}

void ToggleModelAnimation() {
  // The range is set at the first play; later clicks find the model already animated and just flip
  // the running flag.
  if (g_frameModel && !g_frameModel->animated) {
    if (g_animationKind == kAnimMd2) {
      const int count = int(g_frameModel->meshCount);
      // An MD2 model holds one mesh per frame, so the last frame is count - 1. With 100 frames the
      // range is 0 to 99 and the third argument is 2 * 100 / 25 = 8.
      g_frameModel->SetAnimationRange(0, count - 1, 2.0f * float(count) / 25.0f, 1.0f, true);
    } else if (g_animationKind == kAnimMs3d) {
      auto* ms3d = dynamic_cast<cModelMS3D*>(g_frameModel);
      if (ms3d) ms3d->SetAnimationInterval(0.0f, ms3d->totalTime, 0.5f, true);
    }
  }
  g_slideShowRunning = !g_slideShowRunning;
  if (cUiButton* button = FindButtonWidget(g_modelPanel, 787)) {
    // The button shows what the next click does: the stop skin while the animation runs, the play
    // skin while it stands.
    const int old = button->SetSkinTexture(g_slideShowRunning ? g_stopSkin : g_playSkin);
    (void)old;
  }
}

// The open model joins the favourite models, under its file name.
void AddModelToFavourites() {
  const char* path = g_documentPath;
  if (!path || !*path || !g_modelFavourites) return;
  const char* slash = std::strrchr(path, '/');
  // A path may mix both kinds of separator, so the later one wins: "C:/models\a.obj" gives
  // "a.obj". A path with neither is not added.
  if (const char* back = std::strrchr(path, '\\'); back && (!slash || back > slash)) slash = back;
  if (!slash) return;
  const char* name = slash + 1;
  g_modelFavourites->push_back(sListEntry{name, path});
  if (cUiListBox* list = FindListBoxWidget(g_modelListContainer, 1793)) {
    const std::string shown = std::string(name).substr(0, kModelNameLimit);
    // The item's data is the favourite's index in the list of favourite models.
    list->AddItem(shown.c_str(), int(g_modelFavourites->size() - 1));
  }
  g_modelFavouritesChanged = true;
}

void CloseWallpaperDialog() {
  cUiContainer* dialog = g_toolDialogContainer;
  if (!dialog) return;
  const POINT start{dialog->rect.left, dialog->rect.top};
  // The dialog slides from its place to the lower right corner and half its height beyond. In a
  // client area of 800 by 600, a dialog 200 high ends with its corner at 800, 700, out of view.
  const POINT end{g_clientRect.right, g_clientRect.bottom + (dialog->rect.bottom - dialog->rect.top) / 2};
  dialog->Slide(end, start, true, 800);
  // The container is not deleted here, because its slide still has to run; it is handed on and
  // g_toolDialogContainer is left as it is.
  AddClosingDialog(dialog);
}

}  // namespace

void OnMainMenuClick(sEvent* event) {
  if (!event) return;
  switch (event->control) {
    case 1: OpenFromMenu(); break;
    case 2: GoHome(); break;
    case 3: ToggleToolsMenu(); break;
    case 4:
      // The help screen lives in the configuration screen's container: a choice queued behind the opening of
      // either screen does not open the other over it.
      if (!g_helpOpen && !g_configOpen) {
        ShowHelp(event);
        DrawHelp();
      }
      break;
    default: break;
  }
}

void OnThumbnailClick(sEvent* event) {
  if (!event || !g_imageManager) return;
  const int cells = int(g_imageManager->windowSize);
  if (event->control < kBrowserCellId || event->control >= kBrowserCellId + cells) return;
  // The order matters: the transition begins while the old image is current, the scroll changes
  // the image, and the capture then takes the new one. With 5 cells the middle passed on is
  // kBrowserCellId + 2.
  BeginImageTransition();
  ScrollThumbnailStrip(event->control, kBrowserCellId + cells / 2);
  CaptureNewImage();
}

void OnToolDialogClick(sEvent* event) {
  switch (g_toolDialog) {
    case 1: OnWallpaperDialogClick(event); break;
    case 2: OnFindDialogClick(event); break;
    case 3: OnLightingDialogClick(event); break;
    case 4: OnMaterialDialogClick(event); break;
    default: break;
  }
}

void OnWallpaperDialogClick(sEvent* event) {
  if (!event) return;
  switch (event->control) {
    case 800: case 801: case 802:
      if (const std::string path = CurrentImagePath(); !path.empty()) SetDesktopWallpaper(path.c_str(), event->control - 800);
      break;
    case 519: CloseWallpaperDialog(); break;
    default: break;
  }
}

void OnModelPanelClick(sEvent* event) {
  if (!event) return;
  switch (event->control) {
    case 776: ChangeCameraDistance(-0.1f); break;
    case 777: ChangeCameraDistance(0.1f); break;
    case 787: ToggleModelAnimation(); break;
    case 788: AddModelToFavourites(); break;
    case 789:
      g_modelListShown = !g_modelListShown;
      if (g_modelListContainer) g_modelListContainer->visible = g_modelListShown;
      break;
    case 790: OpenTextureFile(); break;
    case 778: case 779: case 791: case 792: case 793: case 794: {
      // The turn keys post clicks, the buttons presses: both turn the model the same way.
      sEvent press = *event;
      // The press is made on a copy, so the caller's event keeps its own code.
      press.code = kUiEventPressed;
      OnButtonPressed(&press);
      break;
    }
    default: break;
  }
}

void OnMiniPanelClick(sEvent* event) {
  if (!event) return;
  switch (event->control) {
    case 769: case 770: case 771: case 783: DispatchViewerAction(event); break;
    case 795: {
      sEvent open = *event;
      // Control 795 takes the path of the main menu's open entry, which also stops a running slide
      // show first.
      open.control = 1;
      OnMainMenuClick(&open);
      break;
    }
    case 796:
      // The starting picture has to be taken before LeaveCompactMode changes the layout;
      // afterwards the compact view could no longer be captured.
      CaptureViewTransitionFrom();
      LeaveCompactMode();
      g_transitionSubKind = 0;
      g_transitionDuration = 600;
      RunViewTransition();
      break;
    default: break;
  }
}
