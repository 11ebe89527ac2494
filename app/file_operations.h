// The viewer's file-level actions: screenshots and image exports in nine formats, the texture chooser of a
// model, recycling, copying and moving the current image file, the slide show's step, the wallpaper tool dialog
// with the desktop call behind it, and the open dialog for models and images.
#pragma once

#include "platform/win32/types.h"

// Folder of the last copy or move destination with its trailing separator; kept only while the program runs.
extern char* g_lastCopyFolder;

// path: a writable 520-byte buffer. Keeps a name that already ends in ".ext" or ".altExt" (any case); otherwise
// replaces the extension of the path's last component, or appends one. altExt may be null.
void FixFileExtension(char* path, const char* ext, const char* altExt);

// The open document alone, saved from the back buffer under a name chosen in a save dialog.
void SaveScreenshot();
// The current image of the image list in one of the nine save formats.
void ExportImage();
// A texture file chosen for the open model becomes g_modelTexture.
void OpenTextureFile();
// The open dialog for models and images; the chosen file is opened.
void OpenFileDialog();
// Shows the wallpaper tool dialog, or slides it out when it is the one shown.
void BuildWallpaperDialog();

// Moves the file to the trash; true only when it went there (never deletes for good).
bool RecycleFile(const char* path);
// operation FO_COPY or FO_MOVE. 0 done, 1 cancelled in the dialog, -1 not done.
int CopyOrMoveFile(const char* path, int operation);
// Brings the viewer up to date after the current image's file was recycled or moved away.
void RefreshAfterRemove();
// The slide-show timer's callback: the next image, or the first after the last.
void SlideShowNextImage();
// style 0 centre, 1 tile, 2 stretch. False when any step fails.
bool SetDesktopWallpaper(const char* path, int style);
