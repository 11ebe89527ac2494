// Full screen in and out, and the compact view of an image document: no menu bar, header or image panel, only
// the image with the round mini panel at the top, the file list when the user wants it and scroll bars on
// request. The key and menu handlers decide when to switch; the handler that chooses the compact view keeps the
// previous mode in g_viewModeBeforeCompact first.
#pragma once

class cTexture;

// The caller sets or clears g_fullScreen before the switch.
void EnterFullScreen();
void LeaveFullScreen();
void EnterCompactMode();
void LeaveCompactMode();
// Draws the mini panel into the render target "ImageMiniPanel", the picture its fades show.
void SnapshotMiniPanel();

// The picture of the mini panel; null outside the compact view or when the target could not be made.
extern cTexture* g_miniPanelSnapshot;
