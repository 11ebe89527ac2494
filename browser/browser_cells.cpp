// The pieces the browser's pages, page turning, folder scans and dialogs share.
#include "browser/browser_cells.h"

#include <algorithm>
#include <cstring>

#include "app/browser_globals.h"
#include "app/documents.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "browser/album_scan.h"
#include "browser/browser_frame.h"
#include "engine/event_receiver.h"
#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/skin_folder.h"

// Turns the shown page and a display index into a list entry, a picture and a caption, and puts
// them into the page's numbered cells. FillCell is the centre: it finds the cell, loads through
// LoadPicture or an album folder walk, and passes the handle to SetCellPicture, which settles who
// holds the texture reference. Page arithmetic rests on the shared g_pageIndex, g_itemsPerPage and
// g_selectedIndex. The rest serves dialogs over a page: raising the shield, disabling what lies
// behind, then on closing sliding away, enabling again and lowering the shield.
cUiContainer* CurrentPage() {
  switch (g_browserPage) {
    case kBrowserPageAlbums: return g_albumPage;
    case kBrowserPageFavourites: return g_favouritePage;
    case kBrowserPageRecent: return g_recentPage;
    default: return nullptr;
  }
}

int PageListCount(int page) {
  switch (page) {
    case kBrowserPageAlbums: return g_albums ? int(g_albums->size()) : 0;
    case kBrowserPageFavourites: return g_favourites ? int(g_favourites->size()) : 0;
    case kBrowserPageRecent: return g_imageHistory ? int(g_imageHistory->size()) : 0;
    default: return 0;
  }
}

// Albums give null here because they are not sListEntry objects; FillCell and ShowSelectionTitle
// read g_albums themselves. The pointer leads into the list itself, so use it before the list
// changes.
sListEntry* PageEntry(int page, int displayIndex) {
  const int count = PageListCount(page);
  if (displayIndex < 0 || displayIndex >= count) return nullptr;
  if (page == kBrowserPageFavourites) return &(*g_favourites)[size_t(displayIndex)];
  // The recent list keeps its newest entry last, so the index is mirrored: with 12 entries,
  // display index 0 reads element 11 and display index 11 reads element 0.
  if (page == kBrowserPageRecent) return &(*g_imageHistory)[size_t(count - 1 - displayIndex)];
  return nullptr;
}

cUiButton* FindCell(cUiContainer* page, int cellIndex) {
  return page ? page->FindButton(kBrowserCellId + cellIndex) : nullptr;
}

// A non-zero result carries one texture reference that the caller must hand to SetCellPicture or
// release.
int LoadPicture(const char* path) {
  if (!g_textureManager || !path || !*path) return 0;
  return g_textureManager->LoadTexture(g_graphics, path, D3DFORMAT(kPictureFormat), false);
}

// Takes over the caller's reference on every path: it is stored in the cell, or given back when
// there is no cell or the cell already holds that picture. Callers must not release the handle
// afterwards.
void SetCellPicture(cUiButton* cell, int handle) {
  if (!cell) {
    if (handle && g_textureManager) g_textureManager->Release(handle);
    return;
  }
  if (handle && handle == cell->overlay) {
    // The manager handed out one more reference to the picture the cell already holds.
    if (g_textureManager) g_textureManager->Release(handle);
    return;
  }
  // The old picture is released only after the cell has let go of it, so the cell is not left
  // naming a released texture.
  const int previous = cell->SetOverlayTexture(handle);
  if (previous && g_textureManager) g_textureManager->Release(previous);
}

void ClearCell(cUiButton* cell) {
  if (!cell) return;
  cell->SetText(nullptr);
  // Going through SetCellPicture with 0 gives the old picture's reference back to the manager.
  SetCellPicture(cell, 0);
  if (cell->IsVisible()) cell->SetVisible(false);
}

void FillCell(int page, int cellIndex, int displayIndex) {
  cUiContainer* container = page == kBrowserPageAlbums ? g_albumPage
                            : page == kBrowserPageFavourites ? g_favouritePage
                            : page == kBrowserPageRecent ? g_recentPage
                                                         : nullptr;
  // The cell is looked up in the page given by number, which need not be the one on screen.
  // Without that page or cell nothing is loaded.
  cUiButton* cell = FindCell(container, cellIndex);
  if (!cell) return;
  const char* caption = nullptr;
  if (page == kBrowserPageAlbums) {
    if (!g_albums || displayIndex < 0 || displayIndex >= int(g_albums->size())) {
      ClearCell(cell);
      return;
    }
    sAlbum& album = (*g_albums)[size_t(displayIndex)];
    // ScanAlbumFolder adds to the album's count and size, so it runs only while the count is zero;
    // later fills load the picture alone and leave the totals as they are. An album without
    // supported images is walked again at each fill.
    if (album.imageCount == 0) {
      ScanAlbumFolder(&album, cellIndex, true);
    } else {
      LoadAlbumThumbnail(&album, cellIndex);
    }
    caption = album.name.c_str();
  } else {
    sListEntry* entry = PageEntry(page, displayIndex);
    if (!entry) {
      ClearCell(cell);
      return;
    }
    SetCellPicture(cell, LoadPicture(entry->path.c_str()));
    caption = entry->name.c_str();
  }
  if (!cell->IsVisible()) cell->SetVisible(true);
  cell->SetText(caption);
}

void FillAllCells(int page) {
  // With 9 cells a page, page index 2 covers display indices 18 to 26. On a last page that is only
  // partly used, FillCell clears the cells past the end of the list.
  const int first = g_pageIndex * g_itemsPerPage;
  for (int i = 0; i < g_itemsPerPage; ++i) FillCell(page, i, first + i);
}

void CheckCell(cUiContainer* page, int cellIndex, bool checked) {
  if (g_itemsPerPage <= 0) return;
  // The remainder is taken twice because % keeps the sign in C++: with 9 cells, 20 gives 2, while
  // -1 gives -1, then 8 after adding 9. The check above keeps zero from being the divisor.
  SetButtonChecked(checked, FindCell(page, ((cellIndex % g_itemsPerPage) + g_itemsPerPage) % g_itemsPerPage));
}

void EnablePageButton(cUiContainer* page, int id, bool enabled) {
  cUiButton* button = page ? page->FindButton(id) : nullptr;
  if (button && button->IsEnabled() != enabled) button->SetEnabled(enabled);
}

void ShowSelectionTitle(int page) {
  if (page == kBrowserPageAlbums) {
    if (g_albums && g_selectedIndex >= 0 && g_selectedIndex < int(g_albums->size())) {
      SetWindowTitle((*g_albums)[size_t(g_selectedIndex)].folder.c_str());
      return;
    }
  } else if (sListEntry* entry = PageEntry(page, g_selectedIndex)) {
    SetWindowTitle(entry->path.c_str());
    return;
  }
  SetWindowTitle(nullptr);
}

int CountPages(int entries) {
  if (entries <= 0 || g_itemsPerPage <= 0) return 0;
  // Rounds up without counting an extra page for a full one: at 9 a page, 9 entries make 1 page
  // and 10 make 2.
  return (entries - 1) / g_itemsPerPage + 1;
}

void RaiseModalShield() {
  if (!g_overlayContainer) return;
  AddEventReceiver(g_overlayContainer);
  g_overlayContainer->visible = true;
}

void LowerModalShield() {
  if (g_overlayContainer) RemoveEventReceiver(g_overlayContainer);
  g_overlayShown = false;
}

void DisableBehindDialog(cUiContainer* page) {
  for (cUiContainer* c : {g_menuContainer, g_browserBar, page}) {
    if (c) c->enabled = false;
  }
  g_overlayShown = true;
  g_overlayFading = true;
  g_overlayFadeStart = PlatformClock();
}

void EnableBehindDialog(cUiContainer* page) {
  for (cUiContainer* c : {page, g_browserBar, g_menuContainer}) {
    if (c) c->enabled = true;
  }
}

void SlideDialogAway(cUiContainer* dialog) {
  if (!dialog) return;
  const POINT start{dialog->homeRect.left, dialog->homeRect.top};
  // The end position lies one dialog height above the client area: a dialog 200 high with the
  // client top at 0 ends at -200, its bottom edge just on the border. Slide takes the end before
  // the start.
  const POINT end{dialog->homeRect.left, g_clientRect.top - (dialog->homeRect.bottom - dialog->homeRect.top)};
  dialog->Slide(end, start, true, kDialogSlideMs);
  AddClosingDialog(dialog);
}

void AddClosingDialog(cUiContainer* dialog) {
  if (std::find(g_closingDialogs.begin(), g_closingDialogs.end(), dialog) == g_closingDialogs.end()) {
    g_closingDialogs.push_back(dialog);
  }
}

// Takes the pointer by reference so that the owner's variable becomes null; a second call then
// returns at once.
void DeleteDialog(cUiContainer*& dialog) {
  if (!dialog) return;
  g_closingDialogs.erase(std::remove(g_closingDialogs.begin(), g_closingDialogs.end(), dialog),
                         g_closingDialogs.end());
  dialog->visible = false;
  delete dialog;
  dialog = nullptr;
}

cUiComboBox* BrowserBarCombo(int id) {
  cUiWindow* widget = g_browserBar ? g_browserBar->FindAnyChild(id) : nullptr;
  // The lookup by id returns a plain window, so the type is checked before the downcast.
  return widget && widget->type == kUiTypeComboBox ? static_cast<cUiComboBox*>(widget) : nullptr;
}

void SelectPageComboItem() {
  cUiComboBox* combo = BrowserBarCombo(kPageCombo);
  if (combo && combo->GetSelectedIndex() != g_pageIndex) combo->SetSelectedIndex(g_pageIndex);
}

// The dialog must not be null. A window it refuses is deleted here, so a returned pointer always
// belongs to the dialog.
cUiWindow* AddPlainWindow(cUiContainer* dialog, int id, const RECT& place, const char* skin, cFont* font) {
  cUiWindow* window = CreateUiWidget(kUiTypeWindow, id);
  if (!window) return nullptr;
  // The temporary path string lives until the end of this statement, long enough for Create to
  // read it.
  window->Create(g_graphics, font, &place, skin ? SkinFilePath(skin).c_str() : nullptr, nullptr, true, false);
  if (!dialog->AddChild(window)) {
    delete window;
    return nullptr;
  }
  return window;
}

bool FitsInputBox(const char* path) {
  // A path of exactly kMaxInputText bytes still fits; a null path is turned down with the same
  // message.
  if (path && std::strlen(path) <= size_t(kMaxInputText)) return true;
  ShowFeedback("抱歉，所选路径太长，无法使用！^_^");
  return false;
}
