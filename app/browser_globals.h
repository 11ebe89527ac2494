// The library browser's state: the page shown, the selection and paging, and the cell size shared with the cube.
#pragma once

extern int g_browserPage;    // 0 none, 1 albums, 2 favourites, 3 recent
extern int g_selectedIndex;  // in the list of the page shown
extern int g_pageIndex;
extern int g_pageCount;
extern int g_findPosition;
extern int g_nextThumbnail;
extern char* g_savedTitle;
extern int g_cellWidth;  // pixel size of one thumbnail cell
extern int g_cellHeight;
extern bool g_albumsChanged;
extern bool g_favouritesChanged;
extern bool g_modelFavouritesChanged;
// The lists themselves (g_albums, g_favourites, the histories) are declared with the list files.
