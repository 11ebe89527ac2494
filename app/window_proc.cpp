// The main window's procedure: widgets first, then shortcuts, the mouse work of the image view, the cube and the
// library pages, dropped files, size and activation changes and the cursor.
#include "app/window_proc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/event_pump.h"
#include "app/main_loop.h"
#include "app/helpers.h"
#include "app/home_mode.h"
#include "app/image_cube.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/view_modes.h"
#include "app/viewer_frame.h"
#include "browser/browser_cells.h"
#include "browser/pages.h"
#include "engine/event_receiver.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/texture.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"

// Turns window messages into changes of the shared view state or into events on g_messageQueue.
// MainWndProc notes the cursor, offers mouse and key messages to the widgets, and sends what
// DispatchGuiMessage did not take through its switch. RouteKey picks one shortcut table from the
// open dialogs, the library and the document kind, and most table entries post the event of a
// control instead of acting themselves. Mouse handlers are chosen by g_modeFunction and g_viewMode
// and write the pan, zoom and scroll globals. WM_SIZE only notes a new size for the device;
// FollowClientSize, run once per frame pass, applies it.
int g_mouseX = 0;
int g_mouseY = 0;
int g_hoverIndex = -1;
int g_dragX = 0;
int g_dragY = 0;

namespace {

constexpr int kToolsMenu = 1280;
constexpr int kResetItem = 1282;
constexpr int kViewModeItem = 1286;
constexpr int kSystemConfigItem = 1287;
constexpr float kTurnStep = 0.2617993f;  // 15 degrees

// Events are dropped silently while there is no queue. The time stays 0 except for the Ctrl
// shortcuts, which pass timeGetTime.
void Post(int id, int control, int kind, int param1 = 0, DWORD time = 0) {
  if (!g_messageQueue) return;
  sEvent event{id, control, kind, param1, 0, time};
  g_messageQueue->Post(event);
}

void PostClick(int id, int control) { Post(id, control, kUiEventClicked); }
void PostPress(int id, int control) { Post(id, control, kUiEventPressed); }
void PostMenuChoice(int item, int param1) { Post(kMenuBarId, item, kUiEventSelected, param1); }

// A null container or an unknown button counts as disabled, so callers may pass a page or panel
// that does not exist.
bool IsEnabledButton(cUiContainer* container, int id) {
  cUiButton* button = container ? container->FindButton(id) : nullptr;
  return button && button->IsEnabled();
}

bool IsShownEnabledButton(cUiContainer* container, int id) {
  cUiButton* button = container ? container->FindButton(id) : nullptr;
  return button && button->IsVisible() && button->IsEnabled();
}

bool IsImageDocument() { return g_documentKind == kDocImage; }

// The id is set from the page number alone, so it can be nonzero while the returned pointer is
// null; code that uses the page has to test the pointer.
cUiContainer* ShownPage(int* id) {
  switch (g_browserPage) {
    case 1: *id = 0x2005; return g_albumPage;
    case 2: *id = 0x2006; return g_favouritePage;
    case 3: *id = 0x2007; return g_recentPage;
    default: *id = 0; return nullptr;
  }
}

// The floor of 1 keeps the divisions and remainders by this value valid before a page layout is
// known.
int ItemsPerPage() { return g_itemsPerPage > 0 ? g_itemsPerPage : 1; }

// The arrow keys move the page's selection; a move onto another page becomes a page key (0 when handled here).
int MoveBrowserSelection(int key) {
  int pageId = 0;
  cUiContainer* page = ShownPage(&pageId);
  int next = g_selectedIndex;
  switch (key) {
    case VK_LEFT: next -= 1; break;
    case VK_RIGHT: next += 1; break;
    case VK_UP: next -= g_libCols; break;
    default: next += g_libCols; break;
  }
  // A move past either end of the list is refused but still returns 0, so the key counts as
  // handled and the selection stays.
  if (!page || next < 0 || next >= PageListCount(g_browserPage)) return 0;
  // Cells are numbered within a page: with 12 items per page, item 14 sits on page 1 in cell 2.
  // The old cell must be unchecked before g_selectedIndex changes.
  SetButtonChecked(false, page->FindButton(kBrowserCellId + g_selectedIndex % ItemsPerPage()));
  g_selectedIndex = next;
  // The new index is already stored when the page key is returned, so the selection survives the
  // page turn. With 12 per page on page 0, Right from item 11 gives 12, 12 / 12 is 1, and VK_NEXT
  // goes back to OnBrowserKey.
  if (next / ItemsPerPage() != g_pageIndex) return key == VK_LEFT || key == VK_UP ? VK_PRIOR : VK_NEXT;
  switch (g_browserPage) {
    case 1:
      SetButtonChecked(true, page->FindButton(kBrowserCellId + next % ItemsPerPage()));
      SetWindowTitle((*g_albums)[size_t(next)].folder.c_str());
      break;
    case 2: UpdateFavouriteSelection(); break;
    default: UpdateRecentSelection(); break;
  }
  return 0;
}

// A page button's click, only while the button is there and enabled.
bool PostPageButton(int pageId, cUiContainer* page, int control) {
  if (!IsEnabledButton(page, control)) return false;
  PostClick(pageId, control);
  return true;
}

// Only at these angles do DragPan and RotateImageView apply the pan limits. RotateImageView keeps
// the angle between -359 and 359, so the three values cover every upright or upside-down case it
// can produce.
bool UnrotatedOrUpsideDown() { return g_imageRotation == 0 || g_imageRotation == 180 || g_imageRotation == -180; }

// The radians are recomputed from whole degrees each time, so repeated turns add up no rounding
// error. From -350 a turn of -15 gives -365, which the remainder makes -5.
void RotateImageView(int degrees) {
  g_imageRotation = (g_imageRotation + degrees) % 360;  // the remainder keeps its sign
  g_imageAngle = float(g_imageRotation) * float(M_PI) / 180.0f;
  if (UnrotatedOrUpsideDown()) ClampPanOffsets();
}

// The order of the tests sets the priority: F11 works even in the cube or under a dialog, and the
// cube swallows all other keys. Ctrl combinations come before the dialog test because OnCtrlKey
// has its own rule for open dialogs.
void RouteKey(int key) {
  if (key == VK_F11) {
    g_fullScreen = !g_fullScreen;
    if (g_fullScreen) {
      EnterFullScreen();
    } else {
      LeaveFullScreen();
    }
    return;
  }
  if (g_cubeActive) return;
  if (GetKeyState(VK_CONTROL) < 0) {
    OnCtrlKey(key);
    return;
  }
  if (g_configOpen || g_helpOpen) return;
  if (g_libraryOpen) {
    OnBrowserKey(key);
    return;
  }
  if (IsImageDocument()) {
    // Each row pairs a digit with its numeric pad key, and the row number plus 1 becomes the
    // event's parameter, so either 2 key posts kViewModeItem with 2. Testing them before the
    // tables makes them work in every view mode.
    const int modes[][2] = {{'1', VK_NUMPAD1}, {'2', VK_NUMPAD2}, {'3', VK_NUMPAD3}};
    for (int i = 0; i < 3; ++i) {
      if (key == modes[i][0] || key == modes[i][1]) {
        PostMenuChoice(kViewModeItem, i + 1);
        return;
      }
    }
    bool taken = g_viewMode == 2 ? OnCompactViewKey(key) : OnImageKey(key);
    if (!taken && key == VK_HOME) OnHomeKey();
    return;
  }
  if (g_documentKind != kDocNone) {
    if (!OnModelKey(key) && key == VK_HOME) OnHomeKey();
    return;
  }
  if (key == VK_HOME) OnHomeKey();
}

void OnDroppedFiles(HDROP drop) {
  // The drop handle has to be released on this path too, although the files are ignored while a
  // dialog is open.
  if (g_configOpen || g_helpOpen) {
    DragFinish(drop);
    return;
  }
  g_windowInactive = true;
  char name[520] = "";
  // Only index 0 is asked for, so a drop of several files opens just the first.
  DragQueryFileA(drop, 0, name, sizeof(name));
  DragFinish(drop);
  OpenOutsideFile(name);
  // The later of the two separators wins, so a path that mixes them is cut correctly: "C:/a\b.png"
  // leaves "C:/a\" with the separator kept. The name is cut in place, so this must follow
  // OpenOutsideFile.
  char* cut = std::strrchr(name, '/');
  char* back = std::strrchr(name, '\\');
  if (back && (!cut || back > cut)) cut = back;
  if (cut) {
    cut[1] = '\0';
    SetOptionText(g_lastPath, name);
  }
  g_windowInactive = false;
}

// The current mode is recognised by comparing the frame function pointer; there is no separate
// mode number to keep in step.
bool InViewer() { return g_modeFunction == ViewerModeFrame; }
bool InCube() { return g_modeFunction == DrawImageCube; }
int ImageWidth() { return g_imageWidth; }
int ImageHeight() { return g_imageHeight; }

bool InCubeViewport(int x, int y) {
  int left = 0, top = 0, right = 0, bottom = 0;
  GetCubeViewport(&left, &top, &right, &bottom);
  return x >= left && x <= right && y >= top && y <= bottom;
}

// All four edges count as inside, unlike PtInRect, which leaves out the right and bottom ones.
bool InRect(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Positive amounts push an edge outward and negative ones pull it inward, as UseCrossCursor does
// with -10.
RECT Grown(const RECT& r, int left, int top, int right, int bottom) {
  return RECT{r.left - left, r.top - top, r.right + right, r.bottom + bottom};
}

// Compact view: the mini panel reacts to the circle inscribed in the top of its rectangle.
void TestMiniPanelFade(int x, int y) {
  if (!g_miniPanel) return;
  const RECT& panel = g_miniPanel->rect;
  // The radius is half the panel's width and the height plays no part: a panel 100 wide has its
  // centre 50 right of and 50 below its top left corner. Comparing squares avoids a square root.
  const long r = (panel.right - panel.left) / 2;
  const long dx = x - panel.left - r;
  const long dy = y - panel.top - r;
  const bool inside = dx * dx + dy * dy <= r * r;
  // Only states 0 and 1 start a fade: 0 with the cursor outside goes to 2, and 1 with it inside
  // goes to 3. States 2 and 3 pass through unchanged, so further mouse moves do not restart a
  // running fade.
  int next = g_miniPanelFade;
  if (g_miniPanelFade == 0 && !inside) next = 2;
  if (g_miniPanelFade == 1 && inside) next = 3;
  if (next == g_miniPanelFade) return;
  g_miniPanelFade = next;
  g_miniPanelFadeRunning = true;
  g_miniPanelFadeDuration = 800;
  g_miniPanelFadeStart = PlatformClock();
}

// Runs before the widgets are offered the move, so the navigator and the mini panel react even
// when a widget takes the message.
void OnMouseMoveFirst(int x, int y) {
  if (!IsImageDocument()) return;
  if (g_viewMode == 0) {
    UpdateNavigatorVisibility();
  } else if (g_viewMode == 2) {
    TestMiniPanelFade(x, y);
  }
}

// One pan axis of the right drag: toward the limit the image may reach on that side, never beyond it.
float DragPan(float pan, int step, float limitLow, float limitHigh, long edge) {
  // With a high limit of 200 and an edge of 50 the pan may reach 150, so 145 plus a step of 10
  // stops at 150. The low side mirrors this with the sign turned. A pan already at or past its
  // limit is returned unchanged.
  if (step < 0) {
    if (-pan < limitLow - float(edge)) return std::max(pan + float(step), -(limitLow - float(edge)));
  } else if (pan < limitHigh - float(edge)) {
    return std::min(pan + float(step), limitHigh - float(edge));
  }
  return pan;
}

void OnImageRightDrag(int x, int y) {
  // g_moveSpeed is a percentage and the result is cut to whole pixels: a 7 pixel move at 50 pans
  // by 3.
  const int sx = int(float(x - g_dragX) * float(g_moveSpeed) / 100.0f);
  const int sy = int(float(y - g_dragY) * float(g_moveSpeed) / 100.0f);
  // At other angles the drag is added without limits.
  if (!UnrotatedOrUpsideDown()) {
    g_panX += float(sx);
    g_panY += float(sy);
  } else {
    const long left = g_imageRect.left - g_clientRect.left;
    const long top = g_imageRect.top - g_clientRect.top;
    const float panX = DragPan(g_panX, sx, g_panLimits[0], g_panLimits[1], left);
    const float panY = DragPan(g_panY, sy, g_panLimits[2], g_panLimits[3], top);
    if (panX != g_panX || panY != g_panY) {
      g_panX = panX;
      g_panY = panY;
      ClampPanOffsets();
      PlaceNavigatorFrame();
    }
  }
  // The drag point follows every move, even one the limits blocked, so each step is measured from
  // the previous message and not from the button press.
  g_dragX = x;
  g_dragY = y;
}

// The right drag relies on g_dragX and g_dragY having been set by WM_RBUTTONDOWN. The cube gets
// moves only inside its viewport, together with the state of the left button.
void OnMouseMove(WPARAM wParam, int x, int y) {
  if (InCube()) {
    if (InCubeViewport(x, y)) OnCubeMouseMove(x, y, (wParam & MK_LBUTTON) != 0);
  } else if (InViewer() && IsImageDocument() && g_viewMode == 0 && (wParam & MK_RBUTTON)) {
    OnImageRightDrag(x, y);
  }
}

// The part of the image a scroll bar shows, from the press position along one axis.
int ScrollTarget(int press, long imageStart, long clientStart, int scaled, int shown, int clientSize) {
  // The press is scaled from the shown image to the scrolled one, then half the client is taken
  // off to centre it. With both starts at 0, a press at 300, 2000 scaled, 800 shown and 800 of
  // client, this gives 750 - 400 = 350. The result may be negative near the start, and shown must
  // not be 0.
  return int(float(press - imageStart + clientStart) * float(scaled) / float(shown)) - clientSize / 2;
}

void ToggleCompactScrollBars(int x, int y) {
  const int iw = ImageWidth();
  const int ih = ImageHeight();
  if ((iw <= g_clientWidth && ih <= g_clientHeight) || !g_viewerVScroll || !g_viewerHScroll) return;
  // With the bars out, a press on a visible bar or in the 14 pixel strips beside it, including the
  // corner next to the other bar, must not switch them off.
  if (g_compactScrollBars) {
    if (g_viewerVScroll->IsVisible() && InRect(Grown(g_viewerVScroll->rect, 14, 0, 0, 14), x, y)) return;
    if (g_viewerHScroll->IsVisible() && InRect(Grown(g_viewerHScroll->rect, 0, 14, 14, 0), x, y)) return;
  }
  g_compactScrollBars = !g_compactScrollBars;
  // Switching off restores the fitted rectangle and shows the whole image in it again.
  if (!g_compactScrollBars) {
    if (g_viewerVScroll->IsVisible()) g_viewerVScroll->SetVisible(false);
    if (g_viewerHScroll->IsVisible()) g_viewerHScroll->SetVisible(false);
    if (g_imageViewWindow) {
      g_imageViewWindow->SetRect(&g_imageRect);
      RECT whole{0, 0, iw, ih};
      g_imageViewWindow->SetOverlayRect(&whole);
    }
    return;
  }
  const RECT& c = g_clientRect;
  // The minimum of 1 protects the division in ScrollTarget from an empty image rectangle.
  const int shownW = std::max<int>(1, g_imageRect.right - g_imageRect.left);
  const int shownH = std::max<int>(1, g_imageRect.bottom - g_imageRect.top);
  RECT view{c.left, c.top, 0, 0};
  RECT source{0, 0, 0, 0};
  // The bar's own width is added because one bar takes room from the other axis: an image slightly
  // narrower than the client but too tall still gets both bars. The single-bar branches below
  // therefore have a second axis that fits even beside the bar.
  const bool wider = iw + kScrollBarWidth > g_clientWidth;
  const bool taller = ih + kScrollBarWidth > g_clientHeight;
  if (wider && taller) {
    view = c;
    g_viewerVScroll->SetPosition(ScrollTarget(y, g_imageRect.top, c.top, ih + kScrollBarWidth, shownH, g_clientHeight));
    g_viewerVScroll->SetVisible(true);
    // The position is read back from the bar after SetPosition, so the picture and the bar agree.
    source.top = g_viewerVScroll->position;
    source.bottom = source.top - view.top + view.bottom;
    // Where the source would run past the image, view and source lose the same amount, which keeps
    // the scale at one to one. With an image 1000 high, a view of 600 and position 416, the source
    // would end at 1016, so both give up 16 and show 584 rows.
    if (source.bottom > ih) {
      view.bottom -= source.bottom - ih;
      source.bottom = ih;
    }
    g_viewerHScroll->SetPosition(ScrollTarget(x, g_imageRect.left, c.left, iw + kScrollBarWidth, shownW, g_clientWidth));
    g_viewerHScroll->SetVisible(true);
    source.left = g_viewerHScroll->position;
    source.right = source.left - view.left + view.right;
    if (source.right > iw) {
      view.right -= source.right - iw;
      source.right = iw;
    }
  } else if (iw + kScrollBarWidth > g_clientWidth) {
    g_viewerHScroll->SetPosition(ScrollTarget(x, g_imageRect.left, c.left, iw, shownW, g_clientWidth));
    g_viewerHScroll->SetVisible(true);
    // The axis without a bar is centred in the client and shown whole.
    view.top = c.top + (g_clientHeight - ih) / 2;
    view.bottom = view.top + ih;
    view.right = c.right;
    source = RECT{g_viewerHScroll->position, 0, g_viewerHScroll->position - view.left + view.right, ih};
  } else {
    g_viewerVScroll->SetPosition(ScrollTarget(y, g_imageRect.top, c.top, ih, shownH, g_clientHeight));
    g_viewerVScroll->SetVisible(true);
    view.left = c.left + (g_clientWidth - iw) / 2;
    view.right = view.left + iw;
    view.bottom = c.bottom;
    source = RECT{0, g_viewerVScroll->position, iw, g_viewerVScroll->position - view.top + view.bottom};
  }
  if (g_imageViewWindow) {
    g_imageViewWindow->SetRect(&view);
    g_imageViewWindow->SetOverlayRect(&source);
  }
}

// The press in the view jumps to the image point it stands for in the navigator, animated.
void JumpToNavigatorPoint(int x, int y) {
  if (!g_navigatorWindow) return;
  const int vh = int(float(g_imageRect.bottom - g_imageRect.top) * g_zoomY);
  const int vw = int(float(g_imageRect.right - g_imageRect.left) * g_zoomX);
  const RECT& n = g_navigatorWindow->rect;
  const float startX = g_panX;
  const float startY = g_panY;
  // The bottom limit of the view leaves 72 pixels of the client height out of account, here and in
  // the duration below.
  const int viewHeight = g_clientHeight - 72;
  bool movedX = false, movedY = false;
  if (vh > viewHeight) {
    const float span = float(n.bottom - 11 - (n.top + 1));
    // The press is taken as a fraction of the navigator's inner span, and its middle means no
    // offset. At a quarter of the span with vh at 2000, the pan becomes 2000 * (0.5 - 0.25) = 500.
    // An axis that already fits the view is left alone.
    if (span > 0.0f) g_panY = float(vh) * (0.5f - float(y - (n.top + 1)) / span);
    ClampPanOffsets();
  }
  if (vw > g_clientWidth) {
    const float span = float(n.right - 11 - (n.left + 1));
    if (span > 0.0f) g_panX = float(vw) * (0.5f - float(x - (n.left + 1)) / span);
    ClampPanOffsets();
  }
  // Compared after clamping, so a press that the limits cancel starts no animation and only puts
  // the frame back.
  movedX = g_panX != startX;
  movedY = g_panY != startY;
  if (!movedX && !movedY) {
    PlaceNavigatorFrame();
    return;
  }
  // The time follows the axis whose offset changed (the horizontal one when both did and the view is wider).
  const bool horizontal = movedX && (!movedY || vw > vh);
  // The span is the whole travel of the axis at this zoom, and the divisor is the travel at five
  // times the image size, which takes 1000 ms. For an image 1000 wide, a client of 800 and vw
  // 4000, 3200 / 4200 gives 761 ms; moving 1600 of the 3200 takes 380 ms. Short moves are raised
  // to 100 ms.
  const float span = horizontal ? float(vw - g_clientWidth) : float(vh - viewHeight);
  const float divisor = horizontal ? float(5 * ImageWidth() - g_clientWidth) : float(5 * ImageHeight() - viewHeight);
  long duration = 100;
  if (span > 0.0f && divisor > 0.0f) {
    const long full = long(span / divisor * 1000.0f);
    const float moved = std::max(std::fabs(startX - g_panX), std::fabs(startY - g_panY));
    duration = std::max(100L, long(moved / span * float(full)));
  }
  g_panAnimDuration = int(duration);
  if (g_navigatorFrame) g_navigatorFrame->SetColor(0x80E0E0E0, true);
  // g_panX and g_panY already hold the clamped end point, so the start has to come from the values
  // saved before the change.
  g_panAnimTarget[0] = g_panX;
  g_panAnimTarget[1] = g_panY;
  g_panAnimFrom[0] = startX;
  g_panAnimFrom[1] = startY;
  g_panAnimating = true;
  g_panAnimStart = int(PlatformClock());
}

// In the cube the drag point is noted even for a press outside the viewport. In the viewer, view
// mode 1 does nothing here.
void OnLeftButtonDown(int x, int y) {
  if (InCube()) {
    g_dragX = x;
    g_dragY = y;
    if (InCubeViewport(x, y)) OnCubeLeftButtonDown(x, y);
  } else if (InViewer() && IsImageDocument()) {
    if (g_viewMode == 2) {
      ToggleCompactScrollBars(x, y);
    } else if (g_viewMode == 0 && g_navigatorShown) {
      JumpToNavigatorPoint(x, y);
    }
  }
}

void OnLeftDoubleClick(int x, int y) {
  // The tests run left to right, so OnCubeDoubleClick is called only inside the cube's viewport,
  // and the model panel is hidden only when it returns true.
  if (InCube() && InCubeViewport(x, y) && OnCubeDoubleClick(x, y) && g_modelPanel) g_modelPanel->visible = false;
}

void WheelZoom(int notches) {
  if (!g_imagePanel || !g_imagePanel->visible) return;
  // At a limit only the steps that lead further out are refused; the wheel can still turn back.
  if ((notches > 0 && g_zoomPercent >= 500.0f) || (notches < 0 && g_zoomPercent <= 0.0f)) return;
  const float before = g_zoomX;
  g_zoomX += 0.02f * float(notches);
  g_zoomY += 0.02f * float(notches);
  if (g_zoomX <= 0.0f) {
    g_zoomX = g_zoomY = g_zoomPercent = 0.0f;
  } else {
    const float shown = float(g_imageRect.right - g_imageRect.left);
    // The percentage compares the width on screen with the image's own: 800 shown at a zoom of 1.5
    // for an image 1600 wide gives 75.
    g_zoomPercent = ImageWidth() > 0 ? g_zoomX * shown / float(ImageWidth()) * 100.0f : 0.0f;
    if (g_zoomPercent > 500.0f && shown > 0.0f) {
      // An overshoot is taken back to exactly 500 percent, and g_zoomY loses the same excess as
      // g_zoomX. With shown and image width equal, 4.99 plus 0.02 gives 5.01, so both drop by 0.01
      // and any difference between the two scales is kept.
      g_zoomX = 5.0f * float(ImageWidth()) / shown;
      g_zoomY -= (before + 0.02f * float(notches)) - g_zoomX;
      g_zoomPercent = 500.0f;
    }
  }
  ClampPanOffsets();
  UpdateNavigatorVisibility();
}

// Library pages: a wheel step turns the page, at most once every 600 ms.
void WheelLibraryPage(int notches) {
  static bool first = true;
  static long lastStep = 0;
  const long now = PlatformClock();
  if (first) {
    first = false;
    // Back-dating by more than the pause lets the very first wheel step through.
    lastStep = now - 800;
  }
  // Steps dropped here do not lengthen the pause, because lastStep is written only further down.
  if (now - lastStep <= 600) return;
  if (notches != 0 && g_browserBar && g_browserBar->enabled) {
    int pageId = 0;
    cUiContainer* page = ShownPage(&pageId);
    PostPageButton(pageId, page, notches < 0 ? 260 : 259);
  }
  lastStep = now;
}

LRESULT OnWheel(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The high word is signed, so it passes through short: 0xFF88 becomes -120, one notch toward the
  // user. A delta below 120 gives 0 notches, while the cube receives the raw delta.
  const int delta = int(short(HIWORD(wParam)));
  const int notches = delta / 120;
  if (InCube()) {
    OnCubeMouseWheel(delta);
    return 1;
  }
  if (g_modeFunction == HomeModeFrame) {
    WheelLibraryPage(notches);
    return 1;
  }
  if (InViewer() && IsImageDocument() && g_viewMode != 1) {
    if (g_viewMode == 2) {
      if (g_viewerVScroll && g_viewerVScroll->IsVisible()) {
        const int before = g_viewerVScroll->position;
        // Turning the wheel away from the user scrolls up by 20 per notch. The view is laid out
        // again only if the bar's position really changed.
        g_viewerVScroll->SetPosition(before - 20 * notches);
        if (g_viewerVScroll->position != before) PlaceViewerScrollBars();
      }
    } else {
      WheelZoom(notches);
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The cross marks places where a left press acts on the image: the compact view of an image larger
// than the client with its bars off, or the navigator. It tests the position stored by the last
// mouse move, since WM_SETCURSOR carries only a hit test code.
bool UseCrossCursor(int hitTest) {
  if (!InViewer() || hitTest != HTCLIENT || !IsImageDocument()) return false;
  if (g_viewMode == 2) {
    if (ImageWidth() <= g_clientWidth && ImageHeight() <= g_clientHeight) return false;
    if (g_compactScrollBars) return false;
    if (g_miniPanel && InRect(Grown(g_miniPanel->rect, 5, 5, 5, 5), g_mouseX, g_mouseY)) return false;
    if (g_toolDialogContainer && g_toolDialogContainer->visible &&
        InRect(g_toolDialogContainer->rect, g_mouseX, g_mouseY)) {
      return false;
    }
    return true;
  }
  if (g_viewMode == 0 && g_navigatorShown && g_navigatorWindow) {
    return InRect(Grown(g_navigatorWindow->rect, 0, 0, -10, -10), g_mouseX, g_mouseY);
  }
  return false;
}

}  // namespace

bool OnCtrlKey(int key) {
  // The compact view swallows every Ctrl shortcut but O, which goes on to the tests below.
  if (IsImageDocument() && g_viewMode == 2 && key != 'O') return true;
  if (g_configOpen || g_helpOpen) {
    // Either dialog answers Ctrl+C with the same control of kConfigId; other Ctrl keys are taken
    // without effect.
    if (key == 'C') PostClick(kConfigId, 519);
    return true;
  }
  if (g_libraryOpen && key == 'C') {
    int pageId = 0;
    ShownPage(&pageId);
    // Needs an open document, an enabled browser bar and a page between 1 and 3; otherwise the key
    // is still taken.
    if (g_documentKind != kDocNone && g_browserBar && g_browserBar->enabled && pageId) PostClick(pageId, 266);
    return true;
  }
  const DWORD now = timeGetTime();
  switch (key) {
    case 'O': Post(kMenuBarId, 1, kUiEventClicked, 0, now); return true;
    case 'L': Post(kMenuBarId, 2, kUiEventClicked, 0, now); return true;
    case 'T': Post(kMenuBarId, 3, kUiEventClicked, 0, now); return true;
    case 'H': Post(kMenuBarId, 4, kUiEventClicked, 0, now); return true;
    case 'X': Post(kMenuBarId, kToolsMenu, kUiEventSelected, kSystemConfigItem, now); return true;
    default: return false;
  }
}

bool OnBrowserKey(int key) {
  if (!g_browserBar || !g_browserBar->enabled) return false;
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    // An arrow that leaves the page comes back as VK_PRIOR or VK_NEXT and runs through the switch
    // below like the real page key, so it also needs the page button enabled.
    key = MoveBrowserSelection(key);
    if (!key) return true;
  }
  int pageId = 0;
  cUiContainer* page = ShownPage(&pageId);
  // Page 3 has no M, N or Delete shortcut; those keys are reported as not taken there.
  const bool editable = g_browserPage == 1 || g_browserPage == 2;
  switch (key) {
    case 'M': return editable && PostPageButton(pageId, page, 256);
    case 'N': return editable && PostPageButton(pageId, page, 257);
    case VK_DELETE: return editable && PostPageButton(pageId, page, 258);
    case VK_PRIOR: return page && PostPageButton(pageId, page, 259);
    case VK_NEXT: return page && PostPageButton(pageId, page, 260);
    case 'G': return page && PostPageButton(pageId, page, 276);
    case VK_RETURN:
      if (!page) return false;
      // Return stands for a double click on the selected item's cell, counted within the page.
      Post(pageId, kBrowserCellId + g_selectedIndex % ItemsPerPage(), kUiEventDoubleClick);
      return true;
    case 'S': PostPress(kBrowserBarId, 273); return true;
    case 'H': PostPress(kBrowserBarId, 274); return true;
    case 'E': PostPress(kBrowserBarId, 275); return true;
    case VK_HOME: PostMenuChoice(kToolsMenu, kResetItem); return true;
    default: return false;
  }
}

// Only the arrows, B and Q are passed to the image table; the rest of its keys are reported as not
// taken.
bool OnCompactViewKey(int key) {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case 'B':
    case 'Q': return OnImageKey(key);
    case 'F': PostClick(kMiniPanelId, 796); return true;
    default: return false;
  }
}

bool OnImageKey(int key) {
  const bool view3D = g_viewMode == 1;
  switch (key) {
    case 'A': PostPress(kImagePanelId, 772); return true;
    case 'D': PostPress(kImagePanelId, 773); return true;
    case 'W': PostPress(kImagePanelId, 774); return true;
    case 'S': PostPress(kImagePanelId, 775); return true;
    case 'M': PostClick(kImagePanelId, 776); return true;
    case 'N': PostClick(kImagePanelId, 777); return true;
    case 'Q':
      if (IsEnabledButton(g_imagePanel, 769)) PostClick(kImagePanelId, 769);
      return true;
    // With the button disabled a click on control 0 is posted instead, and the key still counts as
    // taken.
    case VK_LEFT: PostClick(kImagePanelId, IsEnabledButton(g_imagePanel, 770) ? 770 : 0); return true;
    case VK_RIGHT: PostClick(kImagePanelId, IsEnabledButton(g_imagePanel, 771) ? 771 : 0); return true;
    case VK_DELETE: PostClick(kImagePanelId, 780); return true;
    case 'C': PostClick(kImagePanelId, 781); return true;
    case 'V': PostClick(kImagePanelId, 782); return true;
    case 'B': PostClick(kImagePanelId, 783); return true;
    case 'O': PostClick(kImagePanelId, 784); return true;
    case 'L': PostClick(kImagePanelId, 785); return true;
    case 'P': PostClick(kImagePanelId, 786); return true;
    case 'Z':
    case 'X':
      // In view mode 1 the camera turns; otherwise the flat image turns by the same 15 degrees,
      // given in degrees and with the opposite sign.
      if (view3D) {
        if (g_viewerCamera) g_viewerCamera->RotateZ(key == 'Z' ? -kTurnStep : kTurnStep);
      } else {
        RotateImageView(key == 'Z' ? 15 : -15);
      }
      return true;
    case 'H':
    case 'J':
      // Outside view mode 1 these keys are taken but change nothing.
      if (view3D && g_viewerCamera) g_viewerCamera->RotateX(key == 'H' ? kTurnStep : -kTurnStep);
      return true;
    case 'Y':
    case 'U':
      if (view3D && g_viewerCamera) g_viewerCamera->RotateY(key == 'Y' ? kTurnStep : -kTurnStep);
      return true;
    default: return false;
  }
}

bool OnModelKey(int key) {
  switch (key) {
    case 'A': PostPress(kModelPanelId, 772); return true;
    case 'D': PostPress(kModelPanelId, 773); return true;
    case 'W': PostPress(kModelPanelId, 774); return true;
    case 'S': PostPress(kModelPanelId, 775); return true;
    case 'M': PostClick(kModelPanelId, 776); return true;
    case 'N': PostClick(kModelPanelId, 777); return true;
    // Here the turning keys are posted as clicks on the model panel, whereas the image table turns
    // its camera directly.
    case 'Z': PostClick(kModelPanelId, 778); return true;
    case 'X': PostClick(kModelPanelId, 779); return true;
    case 'H': PostClick(kModelPanelId, 791); return true;
    case 'J': PostClick(kModelPanelId, 792); return true;
    case 'Y': PostClick(kModelPanelId, 793); return true;
    case 'U': PostClick(kModelPanelId, 794); return true;
    case 'O': PostClick(kModelPanelId, 788); return true;
    case 'L': PostClick(kModelPanelId, 789); return true;
    case 'T':
      if (g_animationKind == kAnimMs3d || g_animationKind == kAnimMd2) PostClick(kModelPanelId, 790);
      return true;
    case 'Q':
      // Unlike the image table's Q, this one also requires the button to be visible.
      if (IsShownEnabledButton(g_modelPanel, 787)) PostClick(kModelPanelId, 787);
      return true;
    default: return false;
  }
}

bool OnHomeKey() {
  PostMenuChoice(kToolsMenu, kResetItem);
  return true;
}

namespace {

// A size change not yet given to the device, and whether one came since the last frame pass.
bool g_clientSizePending = false;
bool g_clientSizeMoved = false;

void NoteClientSize() {
  g_clientSizePending = true;
  g_clientSizeMoved = true;
}

}  // namespace

// Each WM_SIZE raises both flags. If sizes arrive before passes 1, 2 and 3, each of those passes
// only clears g_clientSizeMoved, and pass 4 finds nothing new and resets the device once.
void FollowClientSize() {
  if (!g_clientSizePending) return;
  if (g_clientSizeMoved) {
    g_clientSizeMoved = false;  // this frame is drawn scaled; the next one resets if nothing moves meanwhile
    return;
  }
  // Cleared before the checks, so a request that one of them turns down is dropped and not tried
  // again each frame.
  g_clientSizePending = false;
  // A lost device is reset to the client size by the next frame's loss handling.
  if (!g_graphics || !g_graphics->device || g_graphics->deviceLost || !g_mainWindow) return;
  RECT client{};
  GetClientRect(g_mainWindow, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  if (width == g_graphics->targetWidth && height == g_graphics->targetHeight) return;
  // A failed reset leaves the device lost; the next frame's loss handling takes it from there.
  g_graphics->Resize();
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read for every message but meaningful only for those that carry client coordinates. The macros
  // keep the sign, which a plain low or high word would lose for positions left of or above the
  // client area.
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  if (message == WM_MOUSEMOVE) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, HOVER_DEFAULT};
    // A tracking request ends once WM_MOUSELEAVE has been delivered, so it is renewed on each
    // move.
    TrackMouseEvent(&track);
    g_hoverIndex = -1;
    g_mouseX = x;
    g_mouseY = y;
    OnMouseMoveFirst(x, y);
  }
  // The ranges cover the mouse and keyboard messages; WM_MOUSELEAVE lies outside both and is named
  // separately so that widgets learn that the cursor has gone.
  if ((message >= 0x200 && message <= 0x20D) || (message >= 0x100 && message <= 0x109) ||
      message == WM_MOUSELEAVE) {
    // A message taken here ends the procedure, so no shortcut or image action follows it. The
    // dispatch after it has no such effect: the switch below still runs.
    if (DispatchGuiMessage(window, message, wParam, lParam)) return 0;
    DispatchWindowMessage(window, message, wParam, lParam);
    if (g_miniPanel) {
      // The viewer's scroll bars get their input here through the mini panel, and only while that
      // panel exists.
      if (g_viewerVScroll) g_miniPanel->HandleScrollBar(g_viewerVScroll, message, wParam, lParam);
      if (g_viewerHScroll) g_miniPanel->HandleScrollBar(g_viewerHScroll, message, wParam, lParam);
    }
  }
  switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        g_windowInactive = true;
      } else {
        // The window's own size handling runs at once, while the device waits for
        // FollowClientSize. Minimising notes no size.
        OnWindowSize();
        g_windowInactive = false;
        NoteClientSize();
      }
      return 0;
    case WM_ERASEBKGND:
      if (g_eraseBackground) return DefWindowProcA(window, message, wParam, lParam);
      return 0;
    case WM_ACTIVATEAPP:
      if (!wParam) {
        // Asks for a repaint with erasing; the flag set below then lets WM_ERASEBKGND reach the
        // default handler while the application is inactive.
        InvalidateRect(window, nullptr, TRUE);
        g_windowInactive = true;
        g_eraseBackground = true;
      } else {
        g_windowInactive = false;
        g_eraseBackground = false;
      }
      return 0;
    case WM_SETCURSOR:
      // A null instance selects the shared system cursors, which need no freeing. Returning 1
      // stops further processing that could put another cursor in place.
      SetCursor(LoadCursorA(nullptr, UseCrossCursor(LOWORD(lParam)) ? IDC_CROSS : IDC_ARROW));
      return 1;
    case WM_NCRBUTTONDOWN:
      // Swallowing the right press on the caption or the system menu icon keeps the default
      // handler from acting on it.
      if (wParam == HTCAPTION || wParam == HTSYSMENU) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN: RouteKey(int(wParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, x, y); return 0;
    case WM_LBUTTONDOWN: OnLeftButtonDown(x, y); return 0;
    case WM_LBUTTONDBLCLK: OnLeftDoubleClick(x, y); return 0;
    case WM_RBUTTONDOWN:
      // Sets the starting point that OnImageRightDrag measures its first step from.
      if (g_modeFunction == ViewerModeFrame && IsImageDocument() && g_viewMode != 1) {
        g_dragX = x;
        g_dragY = y;
      }
      return 0;
    case WM_MOUSEWHEEL: return OnWheel(window, message, wParam, lParam);
    case WM_DROPFILES: OnDroppedFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
