// Showing another slice of a page's list in the same cells: turning pages, refilling the page after a new page
// or entry was chosen, and deleting the selected entry.
#pragma once

#include "app/list_files.h"  // sEntryList

class cUiContainer;

void PreviousAlbumPage();
void NextAlbumPage();
void TurnFavouritePage(cUiContainer* page, sEntryList* list, bool forward);
void TurnRecentPage(cUiContainer* page, sEntryList* list, bool forward);
// The caller has set g_pageIndex, and with keepSelection also g_selectedIndex; oldSelected names the cell to
// uncheck then.
void RefreshAlbumPage(bool keepSelection, int oldSelected);
void RefreshFavouritePage(bool keepSelection, int oldSelected);
void RefreshRecentPage(int oldSelected);
void DeleteSelectedAlbum();
void DeleteSelectedFavourite();
