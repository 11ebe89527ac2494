// The context menus of the library pages, the favourite-model combo and the thumbnail strip: built on demand,
// opened at the pointer, and their items' effects.
#include "app/context_menus.h"

#include <cstring>
#include <utility>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/event_handlers.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/list_files.h"
#include "app/list_selection.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "app/window_proc.h"
#include "browser/confirm_box.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/input_box.h"
#include "ui/list_box.h"
#include "ui/menu.h"

namespace {

constexpr int kItemMenuId = 304;
constexpr int kFavouriteModelMenuId = 288;
constexpr int kFavouriteModelComboId = 269;
constexpr int kThumbnailMenuId = 1536;

// The shared look of the application's pop-up menus: panel skin, margins, skins of the separator and highlight.
bool CreatePopupMenu(cUiMenu* menu, D3DCOLOR colour) {
  char path[520];
  std::strcpy(path, g_skinFolder);
  // On failure the menu is not freed here; the caller that created it deletes it.
  if (!menu->Create(g_graphics, g_font12, nullptr, SkinPath("menu-panel.png", path), nullptr, true, false))
    return false;
  menu->kind = kUiMenuPopup;
  menu->SetMargins(15, 15, 15, 15);
  menu->SetDefaultPadding();
  menu->SetDefaultMargins();
  menu->SetColor(colour, true);
  return true;
}

// The separator skin first: setting it drops the highlight skin.
void SkinPopupMenu(cUiMenu* menu) {
  char path[520];
  std::strcpy(path, g_skinFolder);
  menu->SetSeparatorSkin(SkinPath("dot.png", path));
  menu->SetHighlightSkin(SkinPath("menu-highlight.png", path));
  menu->highlightMargin = 8;
}

// The menu placed at the packed client position, relative to its container, and shown.
void ShowMenuAt(cUiMenu* menu, cUiContainer* container, int packed) {
  // The packed position counts from the client area, a child's position from its container. A
  // click at 300, 200 in a container whose corner is at 100, 150 puts the menu at 200, 50.
  menu->positionX = PackedX(packed) - container->rect.left;
  menu->positionY = PackedY(packed) - container->rect.top;
  menu->SetVisible(true);
}

void SetItemEnabled(cUiMenu* menu, int itemId, bool enabled) {
  sUiMenuItem* item = menu->FindItemById(itemId);
  if (!item) return;
  if (enabled) {
    item->flags |= kUiMenuItemEnabled;
  } else {
    // Clears just the enabled bit, so the item's other flags, such as a check, stay as they were.
    item->flags &= ~unsigned(kUiMenuItemEnabled);
  }
}

bool OnAlbumPage() { return g_browserPage == 1; }
// Whatever page is not the album page is taken for the favourites here and in the two functions
// that follow, so they are meant for those two pages.
cUiContainer* ShownPageContainer() { return OnAlbumPage() ? g_albumPage : g_favouritePage; }
int ShownListSize() {
  if (OnAlbumPage()) return g_albums ? int(g_albums->size()) : 0;
  return g_favourites ? int(g_favourites->size()) : 0;
}

cUiButton* LibraryCell(cUiContainer* page, int index) {
  if (g_itemsPerPage <= 0 || index < 0) return nullptr;
  // The remainder turns a list index into a cell: index 6 with 4 per page is cell 2. Whether that
  // index lies on the page now shown is not checked, so the caller has to know it. The test above
  // keeps a page size of zero from being divided by.
  return FindButtonWidget(page, kBrowserCellId + index % g_itemsPerPage);
}

void PostToShownPage(int control, int kind) {
  if (!g_messageQueue) return;
  const int container = OnAlbumPage() ? 0x2005 : 0x2006;
  // The event is queued, not handled at once, so the page's own handler does the work just as for
  // a real click on the control.
  g_messageQueue->Post(sEvent{container, control, kind, 0, 0, timeGetTime()});
}

// Entries index and index + step change places, in the list and in their cells when both are on the page shown;
// the selection then follows the moved entry as the arrow key would move it.
void MoveEntry(int step) {
  const int index = g_selectedIndex;
  const int other = index + step;
  const int size = ShownListSize();
  // The first entry cannot move up and the last cannot move down. An empty list ends here too,
  // since no index is below a size of zero.
  if (index < 0 || index >= size || other < 0 || other >= size) return;
  if (OnAlbumPage()) {
    std::swap((*g_albums)[size_t(index)], (*g_albums)[size_t(other)]);
  } else {
    std::swap((*g_favourites)[size_t(index)], (*g_favourites)[size_t(other)]);
  }
  cUiContainer* page = ShownPageContainer();
  // Whole division gives each entry's page. With 4 per page, moving entry 3 down to 4 crosses from
  // page 0 to page 1, so the lists are swapped but no cells are; the key sent below then moves the
  // selection on.
  const bool bothShown = g_itemsPerPage > 0 && index / g_itemsPerPage == g_pageIndex && other / g_itemsPerPage == g_pageIndex;
  cUiButton* a = bothShown ? LibraryCell(page, index) : nullptr;
  cUiButton* b = bothShown ? LibraryCell(page, other) : nullptr;
  if (a && b) {
    // The text of the first cell is copied before it is overwritten; a plain pointer to it could
    // no longer be relied on after SetText. The rectangles and the overlay handle are saved for
    // the same reason.
    const std::string textA = a->GetText() ? a->GetText() : "";
    a->SetText(b->GetText());
    b->SetText(textA.c_str());
    const RECT rectA = a->overlayRect, rectB = b->overlayRect;
    const int handleA = a->overlay;
    a->SetOverlayTexture(b->overlay);
    b->SetOverlayTexture(handleA);
    a->SetOverlayRect(&rectB);
    b->SetOverlayRect(&rectA);
  }
  // The selection index is not changed in this function. It moves through the key handler, and
  // only while the bar is enabled, so the lists have to be swapped before this call.
  if (g_browserBar && g_browserBar->enabled) OnBrowserKey(step < 0 ? VK_LEFT : VK_RIGHT);
  if (OnAlbumPage()) {
    g_albumsChanged = true;
  } else {
    g_favouritesChanged = true;
  }
}

// The modal shield and the dimming behind a dialog of the browser bar.
void RaiseShield() {
  if (!g_overlayContainer) return;
  AddEventReceiver(g_overlayContainer);
  g_overlayContainer->visible = true;
}

// A dialog that could not be built leaves no shield behind.
void DropShield() {
  if (!g_overlayContainer) return;
  RemoveEventReceiver(g_overlayContainer);
  g_overlayContainer->visible = false;
}

void DisableBehindDialog() {
  for (cUiContainer* container : {g_menuContainer, g_browserBar, g_favouritePage})
    if (container) container->enabled = false;
  // The flag, the fading state and the start time belong together: the fade is measured from this
  // moment, so the function is called once the dialog stands and not before.
  g_overlayShown = true;
  g_overlayFading = true;
  g_overlayFadeStart = PlatformClock();
}

cUiComboBox* FavouriteModelCombo() {
  return FindWidget<cUiComboBox>(g_browserBar, kFavouriteModelComboId, kUiTypeComboBox);
}

void CloseComboList(cUiComboBox* combo) {
  if (combo && combo->open) combo->SetOpen(false);
}

void EditFavouriteModel(bool edit) {
  // A choice queued behind the one that opened the dialog leaves the open dialog as it is.
  if (g_itemDialog) return;
  // The shield goes up before the dialog is built, and each way out without a dialog has to take
  // it down again, or the screen would stay blocked.
  RaiseShield();
  g_itemDialog = BuildItemDialog(0x200b, edit);
  if (!g_itemDialog) {
    DropShield();
    return;
  }
  if (cUiWindow* title = g_itemDialog->FindAnyChild(515)) title->SetText(edit ? "编辑所选(3D模型)" : "添加新项(3D模型)");
  cUiComboBox* combo = FavouriteModelCombo();
  CloseComboList(combo);
  // The fields are filled for an edit with a valid selection. When adding, or when nothing is
  // selected, the dialog opens without values from the list.
  if (edit && g_modelFavourites && !g_modelFavourites->empty() && combo) {
    const int s = combo->GetSelectedIndex();
    if (s >= 0 && size_t(s) < g_modelFavourites->size()) {
      const sListEntry& entry = (*g_modelFavourites)[size_t(s)];
      if (cUiWindow* name = g_itemDialog->FindAnyChild(516)) name->SetText(entry.name.c_str());
      if (cUiWindow* path = g_itemDialog->FindAnyChild(517)) path->SetText(entry.path.c_str());
    }
  }
  DisableBehindDialog();
}

void DeleteFavouriteModel() {
  cUiComboBox* combo = FavouriteModelCombo();
  if (!combo) return;
  const int s = combo->GetSelectedIndex();
  if (s < 0 || s >= combo->GetItemCount()) return;
  // The combo box, the favourites and the list box keep the same order, so one index removes the
  // entry from all three. The favourites have their own bounds test, because the first test covers
  // only the combo box.
  combo->RemoveItem(s);
  if (g_modelFavourites && size_t(s) < g_modelFavourites->size()) {
    g_modelFavourites->erase(g_modelFavourites->begin() + s);
    g_modelFavouritesChanged = true;
  }
  if (cUiListBox* list = FindListBoxWidget(g_modelListContainer, 1793)) list->RemoveItem(s);
}

void ClearFavouriteModels() {
  if (!g_modelFavourites || g_modelFavourites->empty()) return;
  RaiseShield();
  // Nothing is deleted here: the function just asks, and the favourites stay whole until the box
  // is answered.
  if (!BuildConfirmBox(0x2011)) {
    DropShield();
    return;
  }
  CloseComboList(FavouriteModelCombo());
  DisableBehindDialog();
}

}  // namespace

// Returns a menu the caller owns until a container accepts it as a child, or null when any step of
// the building fails; a half-built menu is deleted before returning.
cUiMenu* BuildItemMenu() {
  cUiMenu* menu = CreateUiMenu(kItemMenuId);
  if (!menu) return nullptr;
  if (!CreatePopupMenu(menu, 0xFFE0E0E0)) {
    delete menu;
    return nullptr;
  }
  // The shared look already gives it padding 10, 6, 10, 6 and outer margins 0, 0, 5, 5.
  const bool built = menu->AppendItem(2, "上移", false) && menu->AppendItem(3, "下移", false) && menu->AddSeparator() &&
                     menu->AppendItem(4, "编辑", false) && menu->AppendItem(5, "删除", false) && menu->AddSeparator() &&
                     menu->AppendItem(1, "打开", false);
  if (!built) {
    delete menu;
    return nullptr;
  }
  SkinPopupMenu(menu);
  return menu;
}

void OpenLibraryItemMenu(sEvent* event) {
  const bool albums = event->id == 0x2005;
  cUiContainer* page = albums ? g_albumPage : g_favouritePage;
  if (!IsLibraryCell(event->control) || !page || !g_browserBar) return;
  const int size = albums ? (g_albums ? int(g_albums->size()) : 0) : (g_favourites ? int(g_favourites->size()) : 0);
  // The clicked cell's place in the whole list: page 1, 4 per page and cell 2 give 6. An empty
  // cell gives a number past the end; the selection then stays, and the menu opens for the entry
  // already selected.
  const int d = g_pageIndex * g_itemsPerPage + (event->control - kBrowserCellId);
  if (d < size && d != g_selectedIndex) {
    // The old cell has to be unchecked before g_selectedIndex changes, since that index is what
    // finds it.
    if (cUiButton* old = LibraryCell(page, g_selectedIndex)) SetButtonChecked(false, old);
    g_selectedIndex = d;
    if (albums) {
      if (cUiButton* cell = FindButtonWidget(page, event->control)) SetButtonChecked(true, cell);
      SetWindowTitle((*g_albums)[size_t(d)].folder.c_str());
    } else {
      UpdateFavouriteSelection();
    }
  }
  // The menu is built at the first right click and then found again as a child of the bar.
  cUiMenu* menu = FindMenuWidget(g_browserBar, kItemMenuId);
  if (!menu) {
    menu = BuildItemMenu();
    if (!menu) return;
    if (!g_browserBar->AddChild(menu)) {
      // A refused child still belongs to this function, so it is deleted here.
      delete menu;
      return;
    }
  }
  ShowMenuAt(menu, g_browserBar, event->param1);
  // Set at each opening, because the same menu serves different entries. The first entry cannot go
  // up and the last cannot go down; in a list of one, both items are off.
  SetItemEnabled(menu, 2, g_selectedIndex != 0);
  SetItemEnabled(menu, 3, g_selectedIndex < size - 1);
}

void OpenFavouriteModelMenu(sEvent* event) {
  // Opens a menu that is already a child of the bar and builds none. The position comes from
  // param2 here, while the other two menus read param1.
  if (cUiMenu* menu = FindMenuWidget(g_browserBar, kFavouriteModelMenuId)) ShowMenuAt(menu, g_browserBar, event->param2);
}

void OpenThumbnailCountMenu(sEvent* event) {
  if (!g_imageManager || !g_stripContainer) return;
  const int cells = int(g_imageManager->windowSize);
  // The strip has as many cells as the image manager's window, so clicks on its other controls are
  // turned away here.
  if (event->control < kBrowserCellId || event->control >= kBrowserCellId + cells) return;
  cUiMenu* menu = FindMenuWidget(g_stripContainer, kThumbnailMenuId);
  if (!menu) {
    menu = CreateUiMenu(kThumbnailMenuId);
    if (!menu) return;
    bool built = CreatePopupMenu(menu, 0xE0E0E0E0);
    if (built) {
      menu->AddThumbnailCountCaption();
      built = menu->AddSeparator() && menu->AppendItem(1, "3 张", true) && menu->AppendItem(2, "5 张", true) &&
              menu->AppendItem(3, "7 张", true) && menu->AppendItem(4, "9 张", true);
    }
    if (built) SkinPopupMenu(menu);
    // Covers both failures, a menu that could not be built and one the strip did not take; in each
    // case it is still owned here.
    if (!built || !g_stripContainer->AddChild(menu)) {
      delete menu;
      return;
    }
  }
  // Checks the item that matches the present count. A count outside these four leaves the menu
  // without a new check.
  switch (g_thumbnailCount) {
    case 3: menu->CheckItemById(1); break;
    case 5: menu->CheckItemById(2); break;
    case 7: menu->CheckItemById(3); break;
    case 9: menu->CheckItemById(4); break;
    default: break;
  }
  ShowMenuAt(menu, g_stripContainer, event->param1);
}

void ChooseLibraryItemMenuEntry(int item) {
  switch (item) {
    case 1:
      if (g_itemsPerPage > 0 && g_selectedIndex >= 0)
        PostToShownPage(kBrowserCellId + g_selectedIndex % g_itemsPerPage, kUiEventDoubleClick);
      break;
    // Editing and deleting go through the page's own controls 256 and 258, so the menu and those
    // controls share one handler.
    case 4: PostToShownPage(256, kUiEventClicked); break;
    case 5: PostToShownPage(258, kUiEventClicked); break;
    case 2: MoveEntry(-1); break;
    case 3: MoveEntry(1); break;
    default: break;
  }
}

void ChooseFavouriteModelMenuEntry(int item) {
  switch (item) {
    // Item 1 edits the selected favourite and item 2 adds one; both use the same dialog, told
    // apart by the flag.
    case 1: case 2: EditFavouriteModel(item == 1); break;
    case 3: DeleteFavouriteModel(); break;
    case 4: ClearFavouriteModels(); break;
    default: break;
  }
}

void ChooseThumbnailCount(int item) {
  static constexpr int kCounts[4] = {3, 5, 7, 9};
  if (item >= 1 && item <= 4) {
    // Item numbers start at 1 and the table at 0, so item 3 gives 7 thumbnails.
    g_thumbnailCount = kCounts[item - 1];
    if (g_imageManager) SetThumbnailCount();
  }
  // Built anew at the next right click, with the new check.
  if (g_stripContainer) {
    if (cUiWindow* menu = g_stripContainer->FindPopup(kThumbnailMenuId)) g_stripContainer->RemoveChild(menu);
  }
}
