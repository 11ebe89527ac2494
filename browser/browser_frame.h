// The library browser as a whole: the bar along the bottom of the client area with its page buttons and combo
// boxes, opening and closing the browser, and the switch that shows or hides every browser container at once.
#pragma once

struct sEvent;

// Values of g_browserPage.
enum eBrowserPage : int {
  kBrowserPageNone = 0,
  kBrowserPageAlbums = 1,
  kBrowserPageFavourites = 2,
  kBrowserPageRecent = 3,
};

// Builds the bar and shows the album page; nothing while the browser is open.
void OpenLibraryBrowser();
// Closes the page and the bar and gives the screen back to the viewer; nothing while the browser is closed.
void CloseLibraryBrowser();
// The bar's clicked events: grid size, page, recent and favourite models, clear.
void OnBrowserFrameClick(sEvent* event);
// Brings the page combo in line with g_pageCount.
void RefreshPageCombo();
// Shows or hides the menu bar, the page, the bar and the dialogs that exist, in one step; returns shown.
bool SetBrowserVisible(bool shown);
