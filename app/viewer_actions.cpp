// The viewer actions of the image panel: the strip scrolled to another image, previous and next, the slide show,
// zoom and rotation, the file actions on the current image, the favourite images and the two side panels.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/file_operations.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/thumbnail_strip.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/model_view_camera.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "engine/timer_task.h"
#include "platform/shell.h"
#include "platform/win32/file_open.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/list_box.h"

namespace {

// Carries out the viewer's commands on the current image, with g_imageManager holding which entry
// that is. A step to another image has a fixed order: BeginImageTransition, then
// ScrollThumbnailStrip, which moves the image list and brings the file list, history, strip cells,
// title and buttons in line with it, and last CaptureNewImage. Zoom and rotation work on shared
// globals. The slide show is driven by two flags, which must be set before the panels and the
// timer are updated from them.
constexpr float kPi = 3.14159265358979f;
constexpr int kPreviousButton = 770;
constexpr int kNextButton = 771;
constexpr int kSlideShowButton = 769;
constexpr long kNoticeShowMs = 3000;

using Position = cImageManager::Position;

// Null covers a position past the end, an entry whose handle is 0 and a missing manager, so
// callers need just one test.
cTexture* EntryTexture(Position position) {
  if (!g_imageManager || !g_textureManager || position >= g_imageManager->End()) return nullptr;
  const int handle = g_imageManager->entries[position].textureHandle;
  return handle ? g_textureManager->GetTexture(handle) : nullptr;
}

void ShowWidget(cUiWindow* widget) {
  if (widget && !widget->IsVisible()) widget->SetVisible(true);
}

// Background and button share the cell index as an offset from two id bases, so both must be
// looked up and hidden.
void HideCell(int k) {
  if (!g_stripContainer) return;
  if (cUiWindow* back = g_stripContainer->FindAnyChild(kStripCellBackId + k)) back->SetVisible(false);
  if (cUiWindow* button = g_stripContainer->FindAnyChild(kStripCellButtonId + k)) button->SetVisible(false);
}

// Cell k shows the entry: its background and button shown, the button's overlay the entry's texture (which
// stays the list's), or none without a texture.
void FillCell(int k, Position position) {
  if (!g_stripContainer) return;
  ShowWidget(g_stripContainer->FindAnyChild(kStripCellBackId + k));
  cUiWindow* button = g_stripContainer->FindAnyChild(kStripCellButtonId + k);
  if (!button) return;
  ShowWidget(button);
  cTexture* texture = EntryTexture(position);
  if (!texture) {
    button->SetOverlayTexture(0);
    return;
  }
  const int handle = g_imageManager->entries[position].textureHandle;
  // A button that already carries this texture is left alone. For a new one the overlay rectangle
  // has to be set too, as textures differ in size.
  if (button->overlay != handle) {
    button->SetOverlayTexture(handle);
    const RECT whole{0, 0, LONG(texture->width), LONG(texture->height)};
    button->SetOverlayRect(&whole);
  }
}

// The cells around the middle one show the loaded window; the cells beyond it are hidden.
void RefillStrip() {
  // Example with a window of 7: middle is 3. If entry 1 is current and entry 0 is the first
  // loaded, cell 3 shows entry 1, cell 2 shows entry 0, and cells 1 and 0 are hidden.
  const int w = int(g_imageManager->windowSize);
  const int middle = w / 2;
  const Position current = g_imageManager->current;
  const Position first = g_imageManager->firstLoaded;
  const Position last = g_imageManager->lastLoaded;
  int k = middle;
  for (Position p = current;; --p) {
    if (k < 0) break;
    FillCell(k--, p);
    // Tested before the loop steps p down, so entry 0 is still shown and p does not go below it. k
    // is left at the first cell without an entry, where the hiding loop starts.
    if (p == first || p == 0) break;
  }
  for (; k >= middle - w / 2; --k) HideCell(k);
  k = middle + 1;
  for (Position p = current + 1; p <= last && p < g_imageManager->End(); ++p) {
    if (k >= w) break;
    FillCell(k++, p);
  }
  for (; k <= middle + w / 2; ++k) HideCell(k);
}

// The button exists in the mini panel and in the image panel; both are set so that they agree when
// the view changes.
void SetPanelButtonEnabled(int id, bool enabled) {
  for (cUiContainer* panel : {g_miniPanel, g_imagePanel}) {
    if (cUiButton* button = FindButtonWidget(panel, id)) button->SetEnabled(enabled);
  }
}

// An empty list counts as its start and its end at once, so stepping is refused in both
// directions.
bool AtListStart() {
  return g_imageManager->entries.empty() || g_imageManager->current == g_imageManager->Begin();
}
bool AtListEnd() {
  return g_imageManager->entries.empty() || g_imageManager->current + 1 >= g_imageManager->End();
}

// The button shows what a click would do next: the stop skin while the show runs, the play skin
// otherwise.
void SetSlideShowSkins() {
  const int skin = g_slideShowRunning ? g_stopSkin : g_playSkin;
  for (cUiContainer* panel : {g_imagePanel, g_miniPanel}) {
    if (cUiButton* button = FindButtonWidget(panel, kSlideShowButton)) button->SetSkinTexture(skin);
  }
}

void StartOrStopSlideTimer() {
  if (!g_slideShowTimer) return;
  if (g_slideShowRunning) {
    // The time stamp is renewed before the timer is enabled and registered, so a show does not
    // begin with the stamp of an earlier run.
    g_slideShowTimer->last = timeGetTime();
    g_slideShowTimer->enabled = true;
    AddEventReceiver(g_slideShowTimer);
  } else {
    g_slideShowTimer->enabled = false;
    RemoveEventReceiver(g_slideShowTimer);
  }
}

void UpdateSlideShowPanels() {
  SetSlideShowSkins();
  StartOrStopSlideTimer();
  UpdatePrevNextButtons(g_imagePanel);
  if (g_miniPanel) UpdatePrevNextButtons(g_miniPanel);
}

bool FlatImageDocument() { return g_documentKind == kDocImage && g_viewMode != kView3D; }

// Changes the radius by a share of its own size: 10 with a factor of -0.15 becomes 8.5. The
// absolute value makes the sign of the factor alone decide the direction of the change.
void ChangeCameraDistance(float factor) {
  if (!g_viewerCamera) return;
  g_viewerCamera->radius += std::fabs(g_viewerCamera->radius) * factor;
  g_viewerCamera->dirty = true;
}

float ZoomStep() { return g_zoomPercent < 100.0f ? 0.1f : 0.2f; }

// In the flat view the angle keeps its sign through the remainder: 315 + 45 gives 0, while turns
// the other way run from -45 to -315 and then 0. That is why -180 is tested beside 180. A 3D view
// turns the camera by an eighth of a circle instead, with the opposite sign.
void Rotate(int degrees) {
  if (FlatImageDocument()) {
    g_imageRotation = (g_imageRotation + degrees) % 360;
    g_imageAngle = float(g_imageRotation) * kPi / 180.0f;
    if (g_imageRotation == 0 || g_imageRotation == 180 || g_imageRotation == -180) ClampPanOffsets();
  } else if (g_viewerCamera) {
    g_viewerCamera->RotateZ(degrees > 0 ? -kPi / 4 : kPi / 4);
  }
}

// The result points into the given string and is valid only as long as that string lives
// unchanged. A path without a separator is returned whole.
const char* FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return path.c_str() + (cut == std::string::npos ? 0 : cut + 1);
}

void ShowAddedNotice() {
  if (!g_noticeWindow || !g_font12) return;
  static const char kText[] = "成功添加";
  int tw = 0, th = 0;
  g_font12->MeasureText(kText, int(std::strlen(kText)), tw, th);
  const int w = tw + 16, h = th + 10;
  const RECT b = GetFavoriteButtonScreenRect();
  RECT notice;
  // Centres the notice on the button: for a button from 100 to 140 and a notice 80 wide, left is
  // 100 + (20 - 40) = 80 and right is 160.
  notice.left = b.left + ((b.right - b.left) / 2 - w / 2);
  notice.right = notice.left + w;
  notice.bottom = b.top;
  notice.top = b.top - h;
  g_noticeWindow->SetRect(&notice);
  g_noticeWindow->SetText(kText);
  ShowWidget(g_noticeWindow);
  // AdvanceNoticeFade takes over from here. Adding another favourite during the fade overwrites
  // the start time and so begins the fade again.
  g_noticeFadeDuration = kNoticeShowMs;
  g_noticeFading = true;
  g_noticeFadeStart = PlatformClock();
}

// A side panel slides between its place, named by the edge that leads, and the point outside the client area.
void SlidePanel(cUiContainer* panel, bool shown, POINT outside, POINT home) {
  // The panel must be made visible before it slides in. On the way out the two points change
  // places and visible is not cleared here.
  if (shown) {
    panel->visible = true;
    panel->Slide(home, outside, false, 300);
  } else {
    panel->Slide(outside, home, true, 300);
  }
}

}  // namespace

// Only the difference between the two cells matters, so callers may pass cell indices or widget
// ids. Equal cells change nothing.
void ScrollThumbnailStrip(int targetCell, int middleCell) {
  if (!g_imageManager || targetCell == middleCell) return;
  cUiListBox* list = FindListBoxWidget(g_fileListContainer, kFileListId);
  // Kept to measure the real movement afterwards: if three steps are asked for and the image list
  // moves by one, the file list selection also moves by one.
  const Position before = g_imageManager->current;
  if (targetCell < middleCell) {
    for (int i = 0; i < middleCell - targetCell; ++i) g_imageManager->Previous();
  } else {
    for (int i = 0; i < targetCell - middleCell; ++i) g_imageManager->Next();
  }
  const Position current = g_imageManager->current;
  // The list follows the steps the image list really took, so that the two stay in line at either end.
  if (list && current < g_imageManager->End() && before < g_imageManager->End())
    list->SetSelection(list->selectedIndex + int(current) - int(before));
  // Guards the uses of entries[current] below, for instance with an empty list.
  if (current >= g_imageManager->End()) return;
  if (list && list->IsValidIndex(list->selectedIndex)) {
    if (const char* text = list->GetItemText(list->selectedIndex))
      AddHistoryEntry(g_imageHistory, text, g_imageManager->entries[current].path);
  }
  RefillStrip();
  // Without a loaded texture the title, image size and file size keep their previous values. A
  // zero dimension is stored as 1 because the zoom percentage divides by the image width.
  if (cTexture* texture = EntryTexture(current)) {
    SetWindowTitle(g_imageManager->entries[current].path);
    g_imageWidth = texture->width ? int(texture->width) : 1;
    g_imageHeight = texture->height ? int(texture->height) : 1;
    g_imageFileSizeKb = float(QueryFileSize(texture->fileName)) / 1024.0f;
  }
  if (g_miniPanel) UpdatePrevNextButtons(g_miniPanel);
  UpdatePrevNextButtons(g_imagePanel);
  SetupImageCamera();
}

// Can be called at any time: with both flags already clear it leaves timer and buttons untouched.
void StopSlideShow() {
  if (!g_slideShowRunning && !g_slideTimerActive) return;
  g_slideShowRunning = false;
  g_slideTimerActive = false;
  UpdateSlideShowPanels();
}

void ToggleSlideShow(sEvent*) {
  // Without an image list there is nothing to show; a running show can always be stopped.
  if (!g_imageManager && !g_slideShowRunning) return;
  g_slideShowRunning = !g_slideShowRunning;
  // Both flags must be settled before the update, which reads g_slideShowRunning to choose the
  // skin and to start or stop the timer.
  g_slideTimerActive = g_slideShowRunning;
  UpdateSlideShowPanels();
}

// At the first entry it returns before a transition is begun, so no transition is left without its
// new image. Otherwise the old state is handed to the transition before the list moves, and the
// new image is captured last.
void ShowPreviousImage(sEvent*) {
  if (!g_imageManager) return;
  if (AtListStart()) {
    SetPanelButtonEnabled(kPreviousButton, false);
    return;
  }
  // With a window of 7 this is the id of cell 3; passing middle - 1 as the target asks for one
  // step back.
  const int middle = kStripCellButtonId + int(g_imageManager->windowSize) / 2;
  BeginImageTransition();
  ScrollThumbnailStrip(middle - 1, middle);
  SetPanelButtonEnabled(kNextButton, true);
  if (AtListStart()) SetPanelButtonEnabled(kPreviousButton, false);
  CaptureNewImage();
}

void ShowNextImage(sEvent*) {
  if (!g_imageManager) return;
  if (AtListEnd()) {
    SetPanelButtonEnabled(kNextButton, false);
    return;
  }
  const int middle = kStripCellButtonId + int(g_imageManager->windowSize) / 2;
  BeginImageTransition();
  ScrollThumbnailStrip(middle + 1, middle);
  // After a step forward there is an entry behind the current one, so the previous button can be
  // enabled without a test. The next button needs one, since the step may have reached the last
  // entry.
  SetPanelButtonEnabled(kPreviousButton, true);
  if (AtListEnd()) SetPanelButtonEnabled(kNextButton, false);
  CaptureNewImage();
}

void ZoomIn(sEvent*) {
  if (g_viewMode == kView3D) {
    ChangeCameraDistance(-0.15f);
    return;
  }
  if (g_documentKind != kDocImage || g_zoomPercent >= 500.0f) return;
  const float s = ZoomStep();
  g_zoomX += s;
  g_zoomY += s;
  const float width = float(g_imageRect.right - g_imageRect.left);
  const float imageWidth = float(g_imageWidth > 0 ? g_imageWidth : 1);
  // Shown width as a percentage of the image's own width: a rectangle 800 wide at zoom 1.2 with an
  // image 1600 wide gives 60.
  g_zoomPercent = 100.0f * width * g_zoomX / imageWidth;
  // Stops at exactly 500 percent. With the same 800 and 1600, a zoom of 10.1 would be 505 percent,
  // so z is 10 and g_zoomY loses the same 0.1 as g_zoomX, which preserves the difference between
  // them.
  if (g_zoomPercent > 500.0f && width > 0.0f) {
    const float z = 5.0f * imageWidth / width;
    g_zoomY -= g_zoomX - z;
    g_zoomX = z;
    g_zoomPercent = 500.0f;
  }
  ClampPanOffsets();
  UpdateNavigatorVisibility();
}

void ZoomOut(sEvent*) {
  if (g_viewMode == kView3D) {
    ChangeCameraDistance(0.15f);
    return;
  }
  if (g_documentKind != kDocImage || g_zoomPercent <= 0.0f) return;
  const float s = ZoomStep();
  g_zoomX -= s;
  g_zoomY -= s;
  // At or below zero both factors and the percentage become exactly 0, and further calls return
  // early. ZoomIn can still leave this state, as it adds its step instead of multiplying.
  if (g_zoomX <= 0.0f) {
    g_zoomX = g_zoomY = g_zoomPercent = 0.0f;
  } else {
    const float width = float(g_imageRect.right - g_imageRect.left);
    g_zoomPercent = 100.0f * width * g_zoomX / float(g_imageWidth > 0 ? g_imageWidth : 1);
  }
  ClampPanOffsets();
  UpdateNavigatorVisibility();
}

void RotateImageClockwise(sEvent*) { Rotate(45); }
void RotateImageAnticlockwise(sEvent*) { Rotate(-45); }

void RecycleCurrentImage(sEvent*) {
  const std::string path = CurrentImagePath();
  if (path.empty()) return;
  // The history and the view are touched only after the file has gone; on failure they stay as
  // they were and the user gets a message.
  if (RecycleFile(path.c_str())) {
    RemoveHistoryEntry(path.c_str());
    RefreshAfterRemove();
  } else {
    ShowFeedback("未知错误，无法删除文件！^_^");
  }
}

void CopyCurrentImage(sEvent*) {
  const std::string path = CurrentImagePath();
  if (path.empty()) return;
  if (CopyOrMoveFile(path.c_str(), FO_COPY) == -1) ShowFeedback("未知错误，无法复制文件！^_^");
}

void MoveCurrentImage(sEvent*) {
  const std::string path = CurrentImagePath();
  if (path.empty()) return;
  // A result of 0 means the file has left its place, so its history entry goes and the view is
  // refreshed. Results other than 0 and -1 change nothing and show no message.
  switch (CopyOrMoveFile(path.c_str(), FO_MOVE)) {
    case 0:
      RemoveHistoryEntry(path.c_str());
      RefreshAfterRemove();
      break;
    case -1: ShowFeedback("未知错误，无法剪切文件！^_^"); break;
    default: break;
  }
}

void AddImageToFavourites(sEvent*) {
  const std::string path = CurrentImagePath();
  if (path.empty()) return;
  // A line break would split the entry's line in the list file.
  if (path.find_first_of("\r\n") != std::string::npos) return;
  char file[520];
  if (!ProgramFilePath("favorite.dat", file)) return;
  FILE* out = PlatformOpenFile(file, "ab");
  if (!out) return;
  // The entry's name is the file name without its last extension: "cat.1.png" becomes "cat.1".
  // Tabs in it turn into spaces because a tab separates name and path in the line.
  std::string name = FileNameOf(path);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  for (char& c : name)
    if (c == '\t') c = ' ';
  const std::string line = name + "\t" + path + "\r\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, since buffered data may fail to reach the disk until then.
  if (std::fclose(out) != 0 || !written) return;
  ShowAddedNotice();
}

void ToggleFileList(sEvent*) {
  cUiContainer* panel = g_fileListContainer;
  // A click during a slide is ignored, otherwise the shown flag would flip while the earlier
  // movement is still under way.
  if (!panel || panel->sliding) return;
  g_fileListShown = !g_fileListShown;
  // The list's right edge comes in from the client's left edge.
  SlidePanel(panel, g_fileListShown, POINT{0, panel->homeRect.top}, POINT{panel->homeRect.right, panel->homeRect.top});
}

void ToggleThumbnailStrip(sEvent*) {
  cUiContainer* panel = g_stripContainer;
  if (!panel || panel->sliding) return;
  g_stripShown = !g_stripShown;
  // Here the left edge leads: the strip travels between the client's right edge and its home
  // position, at an unchanged height.
  SlidePanel(panel, g_stripShown, POINT{g_clientRect.right, panel->homeRect.top},
             POINT{panel->homeRect.left, panel->homeRect.top});
}
