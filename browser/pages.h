// The three pages of the library browser, albums, favourite images and recent images: grids of thumbnail cells
// with a column of buttons at the right edge, their handlers and the selection status they publish.
#pragma once

struct sEvent;

// The selected entry of the favourite or recent page, for the browser status bar.
extern int g_selectionWidth;
extern int g_selectionHeight;
extern float g_selectionSizeKb;

// Each builds and shows its page; nothing when the page is already shown or its list does not exist.
void ShowAlbumPage();
void ShowFavouritePage();
void ShowRecentPage();
// Each deletes its page and the item dialogs that belong to it; g_browserPage becomes 0.
void CloseAlbumPage();
void CloseFavouritePage();
void CloseRecentPage();
// The pages' clicked events; each acts only while its page is the current one.
void OnAlbumPageClick(sEvent* event);
void OnFavouritePageClick(sEvent* event);
void OnRecentPageClick(sEvent* event);
// Check the selected cell and publish the selection status and the window title.
void UpdateFavouriteSelection();
void UpdateRecentSelection();
