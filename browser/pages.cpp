// The album, favourite and recent pages: building and deleting them, their buttons and cells, and the
// selection status the favourite and recent pages publish.
#include "browser/pages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/image_cube.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/item_dialogs.h"
#include "browser/page_turning.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/skin_folder.h"

// Shows the albums, favourite images or image history as a grid of cells with a column of buttons,
// and handles the clicks on them. Opening a page resets the shared selection and page numbers,
// computes the cell size, makes cells and buttons, and then registers the page for its message id.
// A click is tried as a cell first and as a button second; buttons lead to page turning, deletion,
// the edit dialog, the image cube or back to the document. These three variables hold the picture
// and file size of the selected favourite or recent entry, and are zero when none is known.
int g_selectionWidth = 0;
int g_selectionHeight = 0;
float g_selectionSizeKb = 0.0f;

namespace {

// One ARGB colour per button state, copied in this order to stateColors of the edit, new and
// delete buttons. The top byte is alpha, so the last colour is about half transparent.
constexpr D3DCOLOR kEditColours[5] = {0xFFFFFFFF, 0xFF6699FF, 0xFF909090, 0xFFD6D6D6, 0x80FFFFCC};

struct sPageButton {
  int id;
  const char* image;
  int fromBottom;  // the top edge is the page's height less this
  // The recent page uses the album tips too, since DecorateButtons picks favouriteTip just for the
  // favourite page.
  const char* albumTip;
  const char* favouriteTip;
};

// Bottom up, the order they are made in.
constexpr sPageButton kPageButtons[] = {
    {kBackButton, "exit.png", 50, "返回浏览窗口(Ctrl+C)", "返回浏览窗口(Ctrl+C)"},
    {kCubeButton, "image-magic.png", 100, "图像魔方(G)", "图像魔方(G)"},
    {kNextPageButton, "page-down.png", 160, "下一页(Page Down)", "下一页(Page Down)"},
    {kPreviousPageButton, "page-up.png", 210, "上一页(Page Up)", "上一页(Page Up)"},
    {kDeleteButton, "minus.png", 270, "删除选定专题(Delete)", "删除选定项目(Delete)"},
    {kNewButton, "plus.png", 320, "添加新专题(N)", "添加新项目(N)"},
    {kEditButton, "edit.png", 370, "编辑选定专题(M)", "编辑选定项目(M)"},
};

int ClientWidth() { return int(g_clientRect.right - g_clientRect.left); }
int ClientHeight() { return int(g_clientRect.bottom - g_clientRect.top); }

// Makes one cell and hands it to the page. Null means that the button could not be created or the
// page did not take it; callers must allow for such a gap in the grid.
cUiButton* MakeCell(cUiContainer* page, int index, const RECT& place, const char* picture, const char* caption) {
  cUiButton* cell = CreateUiButton(kBrowserCellId + index);
  if (!cell) return nullptr;
  // An empty picture path counts as no picture, so an entry without an image still gets its pane
  // and caption.
  cell->Create(g_graphics, g_font12, &place, SkinFilePath("pane.png").c_str(), picture && *picture ? picture : nullptr,
               true, true);
  cell->SetMargins(8, 8, 8, 8);
  cell->textColor = g_textColour;
  cell->textFormat = 5;
  cell->stateColors[kUiStateNormal] = g_normalColour;
  cell->stateColors[kUiStateHover] = g_hoverColour;
  cell->stateColors[kUiStatePressed] = g_pressedColour;
  cell->stateColors[kUiStateDisabled] = g_disabledColour;
  cell->stateColors[4] = 0x80FFFFCC;
  cell->checkedColor = g_selectedColour;
  // The caption lies in a strip of 25 pixels below the cell, outside its own rectangle. MakeCells
  // steps its rows by g_cellHeight + 25 to keep that strip free.
  const RECT caption_rect{place.left, place.bottom, place.right, place.bottom + 25};
  cell->SetTextRect(&caption_rect);
  if (caption) cell->SetText(caption);
  // A cell that was not added has no owner, so it is deleted here.
  if (!page->AddChild(cell)) {
    delete cell;
    return nullptr;
  }
  return cell;
}

// The cells of a page; picture and caption of cell i, and whether the cell has an entry.
template <typename Entry>
void MakeCells(cUiContainer* page, int top, Entry entry) {
  // Makes the whole grid, even for a short list: cells without an entry are hidden, and later page
  // turns reuse the same cells. The size in g_cellWidth and g_cellHeight must be set before.
  for (int r = 0; r < g_libRows; ++r) {
    for (int c = 0; c < g_libCols; ++c) {
      // Cells are numbered row by row: with 3 columns, row 1 and column 2 give cell 5. Pages open
      // at page 0, so this is also the entry number.
      const int i = r * g_libCols + c;
      // A margin of 60 and gaps of 20: with cells 200 wide, column 2 starts at 60 + 2 * 220 = 500.
      const int x = 60 + c * (g_cellWidth + 20);
      const int y = top + r * (g_cellHeight + 25);
      const RECT place{x, y, x + g_cellWidth, y + g_cellHeight};
      // The strings must outlive the MakeCell call, which gets pointers into them.
      std::string picture, caption;
      const bool has = entry(i, &picture, &caption);
      cUiButton* cell = MakeCell(page, i, place, has ? picture.c_str() : nullptr, has ? caption.c_str() : nullptr);
      if (cell && !has) cell->SetVisible(false);
    }
  }
}

void MakeButtons(cUiContainer* page, int pageKind, int count) {
  const int w = ClientWidth();
  // PlaceAndRegister leaves 35 pixels above the page and 32 below it, so the page is 67 lower than
  // the client area.
  const int h = ClientHeight() - 67;
  for (const sPageButton& b : kPageButtons) {
    const bool editing = b.id == kEditButton || b.id == kNewButton || b.id == kDeleteButton;
    // The history offers no editing, so these three buttons do not exist on the recent page and
    // later lookups of them give null.
    if (editing && pageKind == kBrowserPageRecent) continue;
    cUiButton* button = CreateUiButton(b.id);
    if (!button) continue;
    // For a page 700 high, the back button (fromBottom 50) covers 650 to 674.
    const RECT place{w - 42, h - b.fromBottom, w - 18, h - b.fromBottom + 24};
    button->Create(g_graphics, nullptr, &place, SkinFilePath(b.image).c_str(), nullptr, false, false);
    button->eventMask = kUiEventClicked;
    if (!page->AddChild(button)) {
      delete button;
      continue;
    }
    // The starting state suits page 0: going back a page is impossible, and going on needs more
    // entries than one page holds. The turning functions update both buttons later.
    bool enabled = true;
    if (b.id == kBackButton) enabled = g_documentKind != kDocNone;
    if (b.id == kCubeButton || b.id == kDeleteButton) enabled = count > 0;
    if (b.id == kNextPageButton) enabled = count > g_itemsPerPage;
    if (b.id == kPreviousPageButton) enabled = false;
    if (!enabled) button->SetEnabled(false);
  }
}

// A second pass over the finished buttons, found again by id; those that were not made are
// skipped.
void DecorateButtons(cUiContainer* page, int pageKind) {
  for (const sPageButton& b : kPageButtons) {
    cUiButton* button = page->FindButton(b.id);
    if (!button) continue;
    button->SetTooltipSkin(SkinFilePath("tooltip.png").c_str());
    button->tooltipFont = g_font12;
    button->SetTooltipText(pageKind == kBrowserPageFavourites ? b.favouriteTip : b.albumTip);
    button->tooltipsEnabled = g_showTooltips;
    if (b.id == kEditButton || b.id == kNewButton || b.id == kDeleteButton) {
      for (int i = 0; i < 5; ++i) button->stateColors[i] = kEditColours[i];
    }
  }
}

// Accepts null, so callers can pass a lookup result directly, and calls SetVisible just when the
// state really changes.
void ShowWidget(cUiWindow* widget, bool shown) {
  if (widget && widget->IsVisible() != shown) widget->SetVisible(shown);
}

// The page combo: emptied, placed with its left edge `fromRight` + the suffix width from the bar's right end,
// and numbered 1 ... g_pageCount.
void SetUpPageCombo(int fromRight, int count) {
  cUiComboBox* combo = BrowserBarCombo(kPageCombo);
  if (!combo) return;
  combo->Clear();
  const int barWidth = int(g_browserBar->rect.right - g_browserBar->rect.left);
  const int barHeight = int(g_browserBar->rect.bottom - g_browserBar->rect.top);
  // With a bar 1200 wide, a suffix of 30 and fromRight 245, the combo starts at 925. It is 65 wide
  // and 24 high, ending 4 above the bar's bottom edge.
  const int left = barWidth - g_gotoSuffixWidth - fromRight;
  const RECT place{left, barHeight - 28, left + 65, barHeight - 4};
  combo->SetRect(&place);
  // An empty list has no page to choose, so the combo stays empty and hidden.
  if (count == 0) {
    ShowWidget(combo, false);
    return;
  }
  char text[49];
  for (int i = 1; i <= g_pageCount; ++i) {
    std::snprintf(text, sizeof text, "%d", i);
    // The text counts from 1 for the reader, while the item's value is the page index counted from
    // 0.
    combo->AddItem(text, i - 1);
  }
  combo->SetSelectedIndex(0);
  ShowWidget(combo, true);
}

void PlaceAndRegister(cUiContainer* page, int messageId) {
  const RECT place{g_clientRect.left, g_clientRect.top + 35, g_clientRect.right, g_clientRect.bottom - 32};
  page->SetRect(&place);
  page->Register(messageId, kOrderMiddle);
  page->visible = true;
}

// The first cell of the favourite or recent page checked, with the status taken from its picture.
void TakeFirstCellStatus(cUiContainer* page) {
  cUiButton* cell = FindCell(page, 0);
  if (!cell) return;
  SetButtonChecked(true, cell);
  cTexture* texture = g_textureManager ? g_textureManager->GetTexture(cell->overlay) : nullptr;
  // Without a loaded picture the cell stays checked, and the size values keep the zeros that the
  // caller has just set.
  if (!texture) return;
  g_selectionWidth = int(texture->width);
  g_selectionHeight = int(texture->height);
  const char* file = texture->fileName;
  // Bytes to kilobytes: a file of 153600 bytes gives 150.
  g_selectionSizeKb = float(QueryFileSize(file)) / 1024.0f;
  SetWindowTitle(file);
}

// Run after the favourite and recent cells are made, so it replaces the shared cell size without
// moving that grid. For a page 700 high and 3 rows, the height is (700 - 60 - 70) / 3 = 190. A
// zero row or column count leaves the old value.
void SetCubeCellSize() {
  const int h = ClientHeight() - 67;
  if (g_libCols > 0) g_cellWidth = (g_clientWidth - 20 * g_libCols - 110) / g_libCols;
  if (g_libRows > 0) g_cellHeight = (h - 20 * g_libRows - 70) / g_libRows;
}

// Must run before MakeCells. For a width of 1000 and 4 columns, (1000 - 80 - 100) / 4 = 205, and
// the last cell ends at 940, clear of the buttons starting at 958. With extra 127 and top 30,
// about 30 pixels stay free under the last caption; with 97 and 20, about 10.
void SetGridCellSize(int extra) {
  if (g_libCols > 0) g_cellWidth = (ClientWidth() - 20 * g_libCols - 100) / g_libCols;
  if (g_libRows > 0) g_cellHeight = (ClientHeight() - 25 * g_libRows - extra) / g_libRows;
}

// Sets the state shared with page turning and must come before SetUpPageCombo, which numbers its
// items from g_pageCount.
void StartPage(int pageKind, int count) {
  g_browserPage = pageKind;
  g_selectedIndex = 0;
  g_pageIndex = 0;
  g_pageCount = CountPages(count);
}

// Cell click on any page: the selection moves to the clicked entry.
bool SelectClickedCell(int pageKind, int control) {
  // False means that the control is no cell and the caller should try its buttons. A cell click
  // gives true even when nothing changes.
  if (control < kBrowserCellId || control >= kBrowserCellId + g_itemsPerPage) return false;
  // On page 2 with 12 entries per page, cell 5 is entry 29.
  const int d = g_pageIndex * g_itemsPerPage + (control - kBrowserCellId);
  // A cell past the end of the list, or the entry already selected, needs no work.
  if (d >= PageListCount(pageKind) || d == g_selectedIndex) return true;
  cUiContainer* page = CurrentPage();
  CheckCell(page, g_selectedIndex, false);
  g_selectedIndex = d;
  if (pageKind == kBrowserPageAlbums) {
    CheckCell(page, d, true);
    ShowSelectionTitle(pageKind);
  } else if (pageKind == kBrowserPageFavourites) {
    // This checks the new cell as well as publishing its size and title, so CheckCell is not
    // called here; UpdateRecentSelection does the same.
    UpdateFavouriteSelection();
  } else {
    UpdateRecentSelection();
  }
  return true;
}

// Opens the add or edit dialog for an album or, with favourites set, for a favourite image. Both
// use g_albumDialog, and while it exists a further request is ignored.
void OpenAlbumDialog(cUiContainer* page, int id, bool favourites) {
  if (g_albumDialog) return;
  RaiseModalShield();
  g_albumDialog = BuildItemDialog(0x200A, id == kEditButton);
  if (!g_albumDialog) {
    // Nothing to wait for: the shield goes again at once.
    LowerModalShield();
    return;
  }
  const char* title = favourites ? (id == kNewButton ? "添加新项" : "编辑所选")
                                 : (id == kNewButton ? "新建专题" : "编辑专题");
  if (cUiWindow* titleWindow = g_albumDialog->FindChild(515)) titleWindow->SetText(title);
  if (favourites) {
    if (cUiWindow* label = g_albumDialog->FindChild(514)) label->SetText("位置：");
  }
  if (id == kEditButton) {
    // A null name means there is no selected entry to show, and the inputs stay as they were
    // built.
    const char* name = nullptr;
    const char* second = nullptr;
    if (!favourites && g_albums && g_selectedIndex >= 0 && g_selectedIndex < int(g_albums->size())) {
      // These pointers reach into the list's own strings and hold just as long as the list is
      // unchanged, so they are used right below.
      name = (*g_albums)[size_t(g_selectedIndex)].name.c_str();
      second = (*g_albums)[size_t(g_selectedIndex)].folder.c_str();
    } else if (favourites) {
      if (sListEntry* entry = PageEntry(kBrowserPageFavourites, g_selectedIndex)) {
        name = entry->name.c_str();
        second = entry->path.c_str();
      }
    }
    if (name) {
      if (cUiWindow* input = g_albumDialog->FindChild(516)) input->SetText(name);
      if (cUiWindow* input = g_albumDialog->FindChild(517)) input->SetText(second);
    }
  }
  DisableBehindDialog(page);
}

void BackToDocument() {
  // Ignored while a zoom is running, so a second click cannot restart the clock, and when there is
  // no document to return to.
  if (g_zoomRunning || g_documentKind == kDocNone) return;
  const char* name = nullptr;
  if (g_savedTitle) {
    const size_t n = std::strlen(g_windowTitle);
    // The saved title is split as window title, " - " and name: with "Viewer" and "Viewer -
    // a.jpg", n is 6 and the name starts at 9. The second comparison runs after the first has
    // matched, so the offset n lies within the saved title. Without a match the name stays null.
    if (std::strncmp(g_savedTitle, g_windowTitle, n) == 0 && std::strncmp(g_savedTitle + n, " - ", 3) == 0) {
      name = g_savedTitle + n + 3;
    }
  }
  SetWindowTitle(name);
  // The zoom is only set up here, not carried out: kind, phase, duration and start are filled in
  // before g_zoomRunning is set.
  g_zoomKind = 2;
  g_zoomPhase = 1;
  g_zoomDuration = 1200;
  g_zoomStart = PlatformClock();
  g_zoomRunning = true;
}

void EnterCube(int pageKind) {
  // An empty list has nothing for the cube, and an existing g_cubeBar blocks a second entry.
  if (PageListCount(pageKind) > 0 && !g_cubeBar) EnterImageCube();
}

// Width, height and size of the selected entry of the favourite or recent page; its cell checked and its path
// in the title.
void UpdateSelection(int pageKind, cUiContainer* page) {
  // Cleared first, so that an early return does not leave the values of the entry selected before.
  g_selectionWidth = g_selectionHeight = 0;
  g_selectionSizeKb = 0.0f;
  if (PageListCount(pageKind) == 0 || g_itemsPerPage <= 0) return;
  // Cells count within the page: entry 29 at 12 per page is cell 5.
  cUiButton* cell = FindCell(page, g_selectedIndex % g_itemsPerPage);
  sListEntry* entry = PageEntry(pageKind, g_selectedIndex);
  if (!cell || !entry) return;
  // The picture size comes from the loaded texture. Without one the three values stay zero, but
  // the cell is still checked and the path shown.
  if (cTexture* texture = g_textureManager ? g_textureManager->GetTexture(cell->overlay) : nullptr) {
    g_selectionWidth = int(texture->width);
    g_selectionHeight = int(texture->height);
    g_selectionSizeKb = float(QueryFileSize(entry->path.c_str())) / 1024.0f;
  }
  SetButtonChecked(true, cell);
  SetWindowTitle(entry->path.c_str());
}

}  // namespace

void ShowAlbumPage() {
  // A page already shown is left alone, with its selection and page number; the list is checked
  // before StartPage changes any state.
  if (g_browserPage == kBrowserPageAlbums && g_albumPage) return;
  if (!g_albums) return;
  const int count = int(g_albums->size());
  StartPage(kBrowserPageAlbums, count);
  cUiContainer* page = new cUiContainer;
  g_albumPage = page;
  SetGridCellSize(127);
  MakeCells(page, 30, [&](int i, std::string* picture, std::string* caption) {
    if (i >= count) return false;
    const sAlbum& album = (*g_albums)[size_t(i)];
    *picture = FirstAlbumImage(album);
    *caption = album.name;
    return true;
  });
  if (count > 0) {
    // StartPage has selected entry 0, so its cell and the title are set to match.
    SetButtonChecked(true, FindCell(page, 0));
    SetWindowTitle((*g_albums)[0].folder.c_str());
  }
  MakeButtons(page, kBrowserPageAlbums, count);
  ShowWidget(BrowserBarCombo(kRecentModelCombo), false);
  ShowWidget(BrowserBarCombo(kFavouriteModelCombo), false);
  if (count == 0) SetWindowTitle(nullptr);
  // The page is placed, registered and made visible after its cells and buttons exist.
  PlaceAndRegister(page, 0x2005);
  DecorateButtons(page, kBrowserPageAlbums);
  SetUpPageCombo(245, count);
}

void ShowFavouritePage() {
  if (g_browserPage == kBrowserPageFavourites && g_favouritePage) return;
  // The model favourites are required as well, although the cells show images, because their combo
  // box is shown along with this page.
  if (!g_favourites || !g_modelFavourites) return;
  const int count = int(g_favourites->size());
  StartPage(kBrowserPageFavourites, count);
  SetWindowTitle(nullptr);
  cUiContainer* page = new cUiContainer;
  g_favouritePage = page;
  SetGridCellSize(127);
  MakeCells(page, 30, [&](int i, std::string* picture, std::string* caption) {
    if (i >= count) return false;
    *picture = (*g_favourites)[size_t(i)].path;
    *caption = (*g_favourites)[size_t(i)].name;
    return true;
  });
  g_selectionWidth = g_selectionHeight = 0;
  g_selectionSizeKb = 0.0f;
  // The sizes were zeroed just before, so an empty list or a picture that is not loaded gives
  // zeros.
  if (count > 0) TakeFirstCellStatus(page);
  MakeButtons(page, kBrowserPageFavourites, count);
  ShowWidget(BrowserBarCombo(kRecentModelCombo), false);
  ShowWidget(BrowserBarCombo(kFavouriteModelCombo), true);
  PlaceAndRegister(page, 0x2006);
  DecorateButtons(page, kBrowserPageFavourites);
  SetUpPageCombo(320, count);
  // Must follow MakeCells, which needs the grid size that this call overwrites.
  SetCubeCellSize();
}

void ShowRecentPage() {
  if (g_browserPage == kBrowserPageRecent && g_recentPage) return;
  if (!g_imageHistory) return;
  const int count = int(g_imageHistory->size());
  StartPage(kBrowserPageRecent, count);
  SetWindowTitle(nullptr);
  cUiContainer* page = new cUiContainer;
  g_recentPage = page;
  SetGridCellSize(97);
  MakeCells(page, 20, [&](int i, std::string* picture, std::string* caption) {
    if (i >= count) return false;
    // The history is shown from its end: with 10 entries, cell 0 shows entry 9 and cell 9 shows
    // entry 0.
    const sListEntry& entry = (*g_imageHistory)[size_t(count - 1 - i)];
    *picture = entry.path;
    *caption = entry.name;
    return true;
  });
  g_selectionWidth = g_selectionHeight = 0;
  g_selectionSizeKb = 0.0f;
  if (count > 0) TakeFirstCellStatus(page);
  MakeButtons(page, kBrowserPageRecent, count);
  if (g_browserBar) ShowWidget(g_browserBar->FindChild(kClearButton), true);
  ShowWidget(BrowserBarCombo(kRecentModelCombo), true);
  ShowWidget(BrowserBarCombo(kFavouriteModelCombo), false);
  // This page has no page combo, so its click handler turns pages without updating one.
  ShowWidget(BrowserBarCombo(kPageCombo), false);
  PlaceAndRegister(page, 0x2007);
  DecorateButtons(page, kBrowserPageRecent);
  SetCubeCellSize();
}

namespace {

// A dialog of the page deleted with it. One still shown (the browser closed under it, by a dropped file for
// one) takes its modal state along: the shield goes and the menu bar is enabled again; one already sliding away
// has done so.
void DeletePageDialog(cUiContainer*& dialog) {
  if (!dialog) return;
  // A dialog in g_closingDialogs is skipped here, so its modal state is not released twice.
  if (std::find(g_closingDialogs.begin(), g_closingDialogs.end(), dialog) == g_closingDialogs.end()) {
    LowerModalShield();
    EnableBehindDialog(nullptr);
  }
  DeleteDialog(dialog);
}

}  // namespace

void CloseAlbumPage() {
  // The dialog goes before the page it was opened from.
  DeletePageDialog(g_albumDialog);
  DeleteDialog(g_albumPage);
  g_browserPage = kBrowserPageNone;
}

void CloseFavouritePage() {
  DeletePageDialog(g_itemDialog);
  // The favourite page opens its add and edit dialog as g_albumDialog, so that one is deleted here
  // besides g_itemDialog.
  DeletePageDialog(g_albumDialog);
  DeleteDialog(g_favouritePage);
  g_browserPage = kBrowserPageNone;
}

void CloseRecentPage() {
  DeleteDialog(g_recentPage);
  g_browserPage = kBrowserPageNone;
}

void OnAlbumPageClick(sEvent* event) {
  // A click that arrives when another page is current, or after this page was deleted, is dropped.
  if (!event || g_browserPage != kBrowserPageAlbums || !g_albumPage) return;
  if (SelectClickedCell(kBrowserPageAlbums, event->control)) return;
  switch (event->control) {
    case kNewButton:
    case kEditButton: OpenAlbumDialog(g_albumPage, event->control, false); break;
    case kPreviousPageButton: PreviousAlbumPage(); break;
    case kNextPageButton: NextAlbumPage(); break;
    case kCubeButton: EnterCube(kBrowserPageAlbums); break;
    case kDeleteButton: DeleteSelectedAlbum(); break;
    case kBackButton: BackToDocument(); break;
    default: break;
  }
}

void OnFavouritePageClick(sEvent* event) {
  if (!event || g_browserPage != kBrowserPageFavourites || !g_favouritePage) return;
  if (SelectClickedCell(kBrowserPageFavourites, event->control)) return;
  switch (event->control) {
    case kNewButton:
    case kEditButton: OpenAlbumDialog(g_favouritePage, event->control, true); break;
    case kPreviousPageButton:
    case kNextPageButton:
      TurnFavouritePage(g_favouritePage, g_favourites, event->control == kNextPageButton);
      // Turning has moved g_selectedIndex, so the sizes and title are read again for the new entry
      // before the combo follows. This also runs when the turn was refused at either end.
      UpdateFavouriteSelection();
      SelectPageComboItem();
      break;
    case kCubeButton: EnterCube(kBrowserPageFavourites); break;
    case kDeleteButton: DeleteSelectedFavourite(); break;
    case kBackButton: BackToDocument(); break;
    default: break;
  }
}

void OnRecentPageClick(sEvent* event) {
  if (!event || g_browserPage != kBrowserPageRecent || !g_recentPage) return;
  if (SelectClickedCell(kBrowserPageRecent, event->control)) return;
  switch (event->control) {
    case kPreviousPageButton:
    case kNextPageButton:
      TurnRecentPage(g_recentPage, g_imageHistory, event->control == kNextPageButton);
      // TurnRecentPage leaves the picture and file size to its caller, so they are renewed here.
      UpdateRecentSelection();
      break;
    case kCubeButton: EnterCube(kBrowserPageRecent); break;
    case kBackButton: BackToDocument(); break;
    default: break;
  }
}

void UpdateFavouriteSelection() { UpdateSelection(kBrowserPageFavourites, g_favouritePage); }
void UpdateRecentSelection() { UpdateSelection(kBrowserPageRecent, g_recentPage); }
