// Stand-ins for the event, command and viewer-action handlers until their definitions land.
#include "app/commands.h"
#include "app/event_handlers.h"

__attribute__((weak)) void OnButtonPressed(sEvent*) {}
__attribute__((weak)) void OnItemDoubleClick(sEvent*) {}
__attribute__((weak)) void OnContextMenu(sEvent*) {}
__attribute__((weak)) void OnListKey(sEvent*) {}
__attribute__((weak)) void OnValueChanged(sEvent*) {}
__attribute__((weak)) void OnMenuCommand(sEvent*) {}
__attribute__((weak)) cUiMenu* BuildItemMenu() { return nullptr; }
__attribute__((weak)) void CaptureViewTransitionFrom() {}
__attribute__((weak)) void RunViewTransition() {}

__attribute__((weak)) void ScrollThumbnailStrip(int, int) {}
__attribute__((weak)) void OnMainMenuClick(sEvent*) {}
__attribute__((weak)) void OnThumbnailClick(sEvent*) {}
__attribute__((weak)) void OnToolDialogClick(sEvent*) {}
__attribute__((weak)) void OnWallpaperDialogClick(sEvent*) {}
__attribute__((weak)) void OnModelPanelClick(sEvent*) {}
__attribute__((weak)) void OnMiniPanelClick(sEvent*) {}
__attribute__((weak)) void ToggleSlideShow(sEvent*) {}
__attribute__((weak)) void ShowPreviousImage(sEvent*) {}
__attribute__((weak)) void ShowNextImage(sEvent*) {}
__attribute__((weak)) void ZoomIn(sEvent*) {}
__attribute__((weak)) void ZoomOut(sEvent*) {}
__attribute__((weak)) void RotateImageClockwise(sEvent*) {}
__attribute__((weak)) void RotateImageAnticlockwise(sEvent*) {}
__attribute__((weak)) void RecycleCurrentImage(sEvent*) {}
__attribute__((weak)) void CopyCurrentImage(sEvent*) {}
__attribute__((weak)) void MoveCurrentImage(sEvent*) {}
__attribute__((weak)) void AddImageToFavourites(sEvent*) {}
__attribute__((weak)) void ToggleFileList(sEvent*) {}
__attribute__((weak)) void ToggleThumbnailStrip(sEvent*) {}
