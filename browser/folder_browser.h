// The folder picker behind the image-search dialog's browse button.
#pragma once

#include "platform/win32/types.h"

// Puts the chosen folder into the search dialog's folder input.
void BrowseSearchFolder();
// The picker's callback: centres it and starts it in the folder searched last.
int CALLBACK CenterSearchFolderDialog(HWND window, UINT message, LPARAM parameter, LPARAM data);
