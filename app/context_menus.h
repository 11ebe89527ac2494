// The context menus: the library pages' item menu 304, the favourite-model menu 288 of the browser bar and the
// thumbnail-count menu 1536 of the strip; how they open at a right click and what their items do.
#pragma once

struct sEvent;

void OpenLibraryItemMenu(sEvent* event);       // right click on an album or favourite cell
void OpenFavouriteModelMenu(sEvent* event);    // right click on the favourite-model combo
void OpenThumbnailCountMenu(sEvent* event);    // right click on a strip cell
void ChooseLibraryItemMenuEntry(int item);     // menu 304
void ChooseFavouriteModelMenuEntry(int item);  // menu 288
void ChooseThumbnailCount(int item);           // menu 1536
