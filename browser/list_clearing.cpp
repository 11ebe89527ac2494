// Emptying a whole list of the library at once: the albums, the favourite images, the favourite models and the
// model history, with the page, combo box and list that show them.
#include "app/list_files.h"

#include <string>

#include "app/browser_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "engine/texture_manager.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/list_box.h"

namespace {

// A list emptied by the person: its file is emptied at once.
void EmptyProgramFile(const char* name) {
  char path[520];
  if (ProgramFilePath(name, path)) WriteWholeFile(path, std::string());
}

// The page turning and cube buttons disabled; every cell without text and picture, and hidden.
void ClearPageCells(cUiContainer* page) {
  if (!page) return;
  for (int id : {kPreviousPageButton, kNextPageButton, kCubeButton}) {
    if (cUiButton* button = page->FindButton(id)) button->SetEnabled(false);
  }
  const int cells = g_libRows * g_libCols;
  for (int i = 0; i < cells; ++i) ClearCell(page->FindButton(kBrowserCellId + i));
}

// After the albums or favourite images were emptied: no page combo, the first page, the plain title.
void ResetClearedPage() {
  if (cUiComboBox* combo = BrowserBarCombo(kPageCombo)) {
    combo->Clear();
    if (combo->IsVisible()) combo->SetVisible(false);
  }
  g_pageCount = 0;
  g_pageIndex = 0;
  g_selectedIndex = 0;
  SetWindowTitle(nullptr);
}

}  // namespace

void ClearAlbums() {
  if (!g_albums || g_albums->empty()) return;
  EmptyProgramFile("albums.dat");
  g_albums->clear();
  ClearPageCells(g_albumPage);
  ResetClearedPage();
}

void ClearFavourites() {
  if (!g_favourites || g_favourites->empty()) return;
  EmptyProgramFile("favorite.dat");
  g_favourites->clear();
  ClearPageCells(g_favouritePage);
  ResetClearedPage();
}

void ClearModelFavourites() {
  if (!g_modelFavourites || g_modelFavourites->empty()) return;
  EmptyProgramFile("xfavorite.dat");
  g_modelFavourites->clear();
  if (cUiComboBox* combo = BrowserBarCombo(kFavouriteModelCombo)) combo->Clear();
  if (g_modelListContainer) {
    cUiWindow* widget = g_modelListContainer->FindAnyChild(kModelListBox);
    if (widget && widget->type == kUiTypeListBox) static_cast<cUiListBox*>(widget)->Clear();
  }
}

void ClearModelHistory() {
  if (!g_modelHistory || g_modelHistory->empty()) return;
  g_modelHistory->clear();
  if (cUiComboBox* combo = BrowserBarCombo(kRecentModelCombo)) combo->Clear();
}
