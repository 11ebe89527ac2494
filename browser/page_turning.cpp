// Turning the pages of the library, refilling a page after a new page or entry was chosen, and deleting the
// selected entry.
#include "browser/page_turning.h"

#include "app/browser_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/pages.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"

namespace {

// The first cell, in row order, that exists, filled with the page's first entry; the others follow one per
// frame.
void FillFirstCellAndStartLoading(int pageKind, cUiContainer* page) {
  for (int i = 0; i < g_itemsPerPage; ++i) {
    if (FindCell(page, i)) {
      // The cell number counts within the page and the entry number through the whole list: on
      // page 2 with 12 entries per page, cell 0 takes entry 24.
      FillCell(pageKind, i, g_pageIndex * g_itemsPerPage + i);
      break;
    }
  }
  g_thumbnailsLoading = true;
  g_nextThumbnail = 1;
}

// Moves one page and keeps the selection at the same place in the grid; count is the length of the
// list. At either end nothing changes, and with g_pageCount 0 both directions stop there too.
void Turn(int pageKind, cUiContainer* page, int count, bool forward) {
  if (g_itemsPerPage <= 0) return;
  if (forward ? g_pageIndex >= g_pageCount - 1 : g_pageIndex <= 0) return;
  // Tested before g_pageIndex moves: leaving the first page is what makes going back possible, and
  // the next line does the same for leaving the last page.
  if (forward && g_pageIndex == 0) EnablePageButton(page, kPreviousPageButton, true);
  if (!forward && g_pageIndex == g_pageCount - 1) EnablePageButton(page, kNextPageButton, true);
  // The old cell must be unchecked while g_selectedIndex still names it.
  CheckCell(page, g_selectedIndex, false);
  g_pageIndex += forward ? 1 : -1;
  // With 12 entries per page and entry 17 selected, going forward to page 2 gives 17 % 12 + 12 * 2
  // = 29.
  g_selectedIndex = g_selectedIndex % g_itemsPerPage + g_itemsPerPage * g_pageIndex;
  // The last page may be short: with 27 entries, 29 becomes 26, the last entry.
  if (g_selectedIndex >= count) g_selectedIndex = count - 1;
  CheckCell(page, g_selectedIndex, true);
  ShowSelectionTitle(pageKind);
  FillFirstCellAndStartLoading(pageKind, page);
  if (forward && g_pageIndex == g_pageCount - 1) EnablePageButton(page, kNextPageButton, false);
  if (!forward && g_pageIndex == 0) EnablePageButton(page, kPreviousPageButton, false);
}

// Redraws the page for a g_pageIndex set by the caller. Without keepSelection the selection goes
// to the first entry of the page.
void Refresh(int pageKind, cUiContainer* page, bool keepSelection, int oldSelected) {
  if (g_itemsPerPage <= 0) return;
  EnablePageButton(page, kPreviousPageButton, g_pageIndex != 0);
  CheckCell(page, keepSelection ? oldSelected : g_selectedIndex, false);
  if (!keepSelection) g_selectedIndex = g_pageIndex * g_itemsPerPage;
  // An empty list leaves no entry to check or to name in the title.
  if (g_selectedIndex >= 0 && g_selectedIndex < PageListCount(pageKind)) {
    CheckCell(page, keepSelection ? g_selectedIndex : 0, true);
    ShowSelectionTitle(pageKind);
  }
  FillFirstCellAndStartLoading(pageKind, page);
  // With g_pageCount 0 the comparison is 0 < -1, so the button is disabled.
  EnablePageButton(page, kNextPageButton, g_pageIndex < g_pageCount - 1);
}

// Deleting the selected entry of the album or favourite page; erase(i) takes the entry out of the list.
template <typename Erase>
void DeleteSelected(int pageKind, cUiContainer* page, Erase erase, bool* changed) {
  int count = PageListCount(pageKind);
  if (count > 0 && g_selectedIndex >= 0 && g_selectedIndex < count && g_itemsPerPage > 0) {
    // Taken before the erase, because count and the list change after it. When another entry
    // follows, the index stays and now names that follower.
    const bool wasLast = g_selectedIndex == count - 1;
    erase(g_selectedIndex);
    count -= 1;
    if (wasLast && count > 0) {
      CheckCell(page, g_selectedIndex, false);
      g_selectedIndex -= 1;
      CheckCell(page, g_selectedIndex, true);
    }
    // Index of the last page after the deletion: 13 entries at 12 per page become 12, and (12 - 1)
    // / 12 = 0, so a selection alone on page 1 pulls the view back to page 0.
    const int last = count > 0 ? (count - 1) / g_itemsPerPage : 0;
    if (g_pageIndex >= last) {
      g_pageIndex = last;
      EnablePageButton(page, kNextPageButton, false);
    }
    if (g_pageIndex == 0) EnablePageButton(page, kPreviousPageButton, false);
    // The selection's cell, wherever the page moved.
    CheckCell(page, g_selectedIndex, count > 0);
    if (count > 0) ShowSelectionTitle(pageKind);
    // Erasing moves up the entries behind the deleted one, so the cells are refilled together,
    // after g_pageIndex has its final value.
    FillAllCells(pageKind);
    *changed = true;
    g_pageCount = last + 1;
  }
  // Reached also when the list was empty from the start. It resets the page state, including the
  // g_pageCount of 1 that the block above leaves after the last entry goes.
  if (PageListCount(pageKind) == 0) {
    if (cUiButton* first = FindCell(page, 0)) {
      first->SetText(nullptr);
      SetButtonChecked(false, first);
    }
    EnablePageButton(page, kDeleteButton, false);
    EnablePageButton(page, kCubeButton, false);
    g_pageCount = 0;
    g_selectedIndex = 0;
    g_pageIndex = 0;
    SetWindowTitle(nullptr);
  }
}

}  // namespace

void PreviousAlbumPage() {
  if (!g_albums) return;
  Turn(kBrowserPageAlbums, g_albumPage, int(g_albums->size()), false);
  // The page combo follows the turn; for the favourite page the click handler does this after
  // TurnFavouritePage.
  SelectPageComboItem();
}

void NextAlbumPage() {
  if (!g_albums) return;
  Turn(kBrowserPageAlbums, g_albumPage, int(g_albums->size()), true);
  SelectPageComboItem();
}

void TurnFavouritePage(cUiContainer* page, sEntryList* list, bool forward) {
  if (!page || !list || list->empty()) return;
  Turn(kBrowserPageFavourites, page, int(list->size()), forward);
}

void TurnRecentPage(cUiContainer* page, sEntryList* list, bool forward) {
  if (!page || !list || list->empty()) return;
  Turn(kBrowserPageRecent, page, int(list->size()), forward);
}

void RefreshAlbumPage(bool keepSelection, int oldSelected) {
  if (!g_albumPage) return;
  Refresh(kBrowserPageAlbums, g_albumPage, keepSelection, oldSelected);
}

void RefreshFavouritePage(bool keepSelection, int oldSelected) {
  if (!g_favouritePage || PageListCount(kBrowserPageFavourites) == 0) return;
  Refresh(kBrowserPageFavourites, g_favouritePage, keepSelection, oldSelected);
}

void RefreshRecentPage(int oldSelected) {
  if (!g_recentPage || PageListCount(kBrowserPageRecent) == 0) return;
  // The recent page has no variant that resets the selection, so the caller must have set
  // g_selectedIndex beforehand.
  Refresh(kBrowserPageRecent, g_recentPage, true, oldSelected);
}

void DeleteSelectedAlbum() {
  if (!g_albums) return;
  DeleteSelected(
      kBrowserPageAlbums, g_albumPage, [](int i) { g_albums->erase(g_albums->begin() + i); }, &g_albumsChanged);
  RefreshPageCombo();
}

void DeleteSelectedFavourite() {
  if (!g_favourites) return;
  DeleteSelected(
      kBrowserPageFavourites, g_favouritePage, [](int i) { g_favourites->erase(g_favourites->begin() + i); },
      &g_favouritesChanged);
  // DeleteSelected handles the cells and the title; the picture size and file size of the newly
  // selected entry are published here.
  if (!g_favourites->empty()) UpdateFavouriteSelection();
  RefreshPageCombo();
}
