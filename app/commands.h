// The click handlers of the viewer's own containers and the viewer actions of the image panel (previous and next
// image, slide show, zoom, rotation, file actions, favourites, the side panels). Keys post the same clicks, so
// each of these also runs from its shortcut.
#pragma once

struct sEvent;

// Moves the current image so that the strip cell targetCell shows it (middleCell shows the current image) and
// refills the strip, the file list's selection, the title and the image size.
void ScrollThumbnailStrip(int targetCell, int middleCell);

void OnMainMenuClick(sEvent* event);         // container 0x2000
void OnThumbnailClick(sEvent* event);        // container 0x2001
void OnToolDialogClick(sEvent* event);       // container 0x2008, by the open tool dialog
void OnWallpaperDialogClick(sEvent* event);  // the wallpaper dialog within 0x2008
void OnModelPanelClick(sEvent* event);       // container 0x200c
void OnMiniPanelClick(sEvent* event);        // container 0x200f, the compact view

// The viewer actions (ViewerActionTable); the event is not read.
void ToggleSlideShow(sEvent* event);           // 769
void ShowPreviousImage(sEvent* event);         // 770
void ShowNextImage(sEvent* event);             // 771
void ZoomIn(sEvent* event);                    // 776
void ZoomOut(sEvent* event);                   // 777
void RotateImageClockwise(sEvent* event);      // 778
void RotateImageAnticlockwise(sEvent* event);  // 779
void RecycleCurrentImage(sEvent* event);       // 780
void CopyCurrentImage(sEvent* event);          // 781
void MoveCurrentImage(sEvent* event);          // 782
void AddImageToFavourites(sEvent* event);      // 784
void ToggleFileList(sEvent* event);            // 785
void ToggleThumbnailStrip(sEvent* event);      // 786

// Ends a running slide show whole: both flags, the timer, the play look and the previous / next buttons.
void StopSlideShow();
