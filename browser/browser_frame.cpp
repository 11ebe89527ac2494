// The library browser's bar along the bottom of the client area, opening and closing the browser, the bar's
// handler, the page combo and the switch that shows or hides every browser container at once.
#include "browser/browser_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "app/welcome.h"
#include "browser/browser_cells.h"
#include "browser/confirm_box.h"
#include "browser/item_dialogs.h"
#include "browser/page_turning.h"
#include "browser/pages.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/timer_task.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/button_group.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/skin_folder.h"
#include "ui/tab_bar.h"

namespace {

// Builds the bar of tabs, combos and buttons under the library browser and switches the program
// between viewer and browser. OpenLibraryBrowser creates g_browserBar first, since the widget
// builders add to it, then saves the title, prepares the lists, restricts the tools menu and shows
// the album page; CloseLibraryBrowser takes this back and restores the viewer's panels and frame
// function. In between, OnBrowserFrameClick sends the bar's events to the grid, page, model and
// clear actions. g_libraryOpen keeps opening and closing in alternation.
constexpr const char* kPageNames[3] = {"专题分类", "我的收藏", "最近打开"};
constexpr int kToolsMenu = 1280;
// Items of the tools menu whose submenus are coloured along with it; ColourToolsMenu reaches the
// one nested deeper, under 1292, separately.
constexpr int kToolsSubmenuItems[] = {1286, 1289, 1290, 1291, 1292};

int TextWidth(cFont* font, const char* text) {
  if (!font || !text) return 0;
  int w = 0, h = 0;
  font->MeasureText(text, int(std::strlen(text)), w, h);
  return w;
}

// Hands a finished widget to the bar, which must exist by then. A widget the bar refuses is
// deleted, so callers complete their setup first and do not use their own pointer afterwards.
template <typename Widget>
Widget* Keep(Widget* widget) {
  if (!widget) return nullptr;
  if (!g_browserBar->AddChild(widget)) {
    delete widget;
    return nullptr;
  }
  return widget;
}

cUiComboBox* MakeCombo(int id, cFont* font, const RECT& place, const char* text, int visibleRows) {
  // BuildComboBox receives the bar as an argument, so combos do not pass through Keep as the other
  // widgets do.
  cUiComboBox* combo = BuildComboBox(id, font, 6, g_browserBar, place);
  if (!combo) return nullptr;
  if (text) combo->SetText(text);
  if (visibleRows) combo->visibleRows = visibleRows;
  return combo;
}

void BuildBarWidgets(int width) {
  int widest = 0;
  for (const char* name : kPageNames) widest = std::max(widest, TextWidth(g_font12, name));
  // One width serves all three names: the widest text plus 40, at most 120. A widest name of 50
  // gives 90, so the tab skin is made for 290 pixels; a widest name of 90 is held to 120.
  const int t = std::min(widest + 40, 120);
  const int s = g_gotoSuffixWidth;

  if (cUiTabBar* tabs = CreateUiTabBar(265)) {
    const RECT place{0, 0, width, 32};
    tabs->Create(g_graphics, g_font12, &place, nullptr, nullptr, true, false);
    tabs->LoadSkins(g_skinFolder, 3 * t + 20);
    tabs->SetColor(0xA0FFFFFF, true);
    tabs->eventMask = 0;
    Keep(tabs);
  }
  if (cUiWindow* line = CreateUiWidget(kUiTypeWindow, 525)) {
    const RECT place{0, 0, width, 1};
    line->Create(g_graphics, nullptr, &place, SkinFilePath("dot.png").c_str(), nullptr, true, false);
    line->SetColor(0x80909090, true);
    Keep(line);
  }
  if (cUiButtonGroup* group = CreateUiButtonGroup()) {
    const RECT place{20, 4, 3 * t, 28};
    group->Create(g_graphics, g_font12, &place, SkinFilePath("bg.png").c_str(), nullptr, true, false);
    group->SetMargins(12, 12, 12, 12);
    for (int& m : group->itemMargins) m = 10;
    group->eventMask = kUiEventPressed;
    group->SetColor(0xFFC0C0C0, true);
    group->SetColor(0xFFE0E0E0, false);
    const D3DCOLOR colours[5] = {0xA0E0E0E0, 0xA0FFFF99, 0xA0909090, 0xA0C0C0C0, 0x80FFFFCC};
    for (int i = 0; i < 5; ++i) group->itemColors[i] = colours[i];
    group->checkedColor = 0xA0909090;
    group->LoadSkins();
    group->SetSeparatorSkin(SkinFilePath("dot.png").c_str());
    group->InsertItem(0, 273, kPageNames[0]);
    group->InsertItem(1, 274, kPageNames[1]);
    group->InsertItem(2, 275, kPageNames[2]);
    group->SetItemChecked(0, true);
    Keep(group);
  }
  if (cUiComboBox* grid = MakeCombo(kGridCombo, g_font12, RECT{width - 160, 4, width - 95, 28}, nullptr, 0)) {
    for (const char* item : {"2 x 2", "3 x 3", "4 x 4", "5 x 5"}) grid->AddItem(item, 0);
    // The items start at 2 x 2, so 3 rows select index 1; ChangeGridSize adds the 2 back. The
    // fixed caption is set after the selection and is put back at each later choice.
    grid->SetSelectedIndex(g_libRows - 2);
    grid->SetText("行列");
    grid->eventMask = kUiEventClicked | kUiEventListKey;
  }
  // Starts without items; RefreshPageCombo adds one for each page once the number of pages is
  // known.
  if (cUiComboBox* pages =
          MakeCombo(kPageCombo, g_fontArial14, RECT{width - 245 - s, 4, width - 180 - s, 28}, nullptr, 20)) {
    pages->eventMask = kUiEventClicked | kUiEventListKey;
  }
  // Both model combos take this same place, so only one of them should be visible at a time; the
  // favourite one starts hidden.
  const RECT modelPlace{width - 235, 4, width - 170, 28};
  if (cUiComboBox* recent = MakeCombo(kRecentModelCombo, g_font12, modelPlace, "模型", 20)) {
    recent->eventMask = kUiEventClicked | kUiEventListKey;
    if (g_modelHistory) {
      // Newest (last) first.
      for (int i = int(g_modelHistory->size()) - 1; i >= 0; --i) {
        // The item's value is its index in the history: four models appear with the values 3, 2,
        // 1, 0. OpenChosenModel works from the position instead.
        recent->AddItem((*g_modelHistory)[size_t(i)].name.c_str(), i);
      }
    }
  }
  if (cUiComboBox* favourite = MakeCombo(kFavouriteModelCombo, g_font12, modelPlace, "模型", 20)) {
    favourite->SetVisible(false);
  }
  if (cUiMenu* menu = CreateUiMenu(288)) {
    menu->Create(g_graphics, g_font12, nullptr, SkinFilePath("menu-panel.png").c_str(), nullptr, true, false);
    menu->kind = kUiMenuPopup;
    menu->SetMargins(15, 15, 15, 15);
    menu->SetDefaultPadding();
    menu->SetDefaultMargins();
    menu->AppendItem(1, "编辑", false);
    menu->AppendItem(2, "新建", false);
    menu->AppendItem(3, "删除", false);
    menu->AppendItem(4, "清空", false);
    menu->SetHighlightSkin(SkinFilePath("menu-highlight.png").c_str());
    menu->highlightMargin = 8;
    menu->SetVisible(false);
    Keep(menu);
  }
  if (cUiButton* clear = CreateUiButton(kClearButton)) {
    const RECT place{width - 85, 4, width - 20, 28};
    clear->Create(g_graphics, g_font12, &place, SkinFilePath("button.png").c_str(), nullptr, true, false);
    clear->SetMargins(8, 8, 8, 8);
    clear->SetText("清空");
    clear->textFormat = 5;
    clear->eventMask = kUiEventClicked;
    const D3DCOLOR colours[5] = {0xFFEEEEEE, 0xFFFFFF99, 0xFFB0B0B0, 0xFFFFFFFF, 0x80FFFFCC};
    for (int i = 0; i < 5; ++i) clear->stateColors[i] = colours[i];
    Keep(clear);
  }
}

// Runs after BuildBarWidgets, as it finds the combo by id in the bar. Items keep the list's order,
// which lets OpenChosenModel use the position directly as the index.
void FillFavouriteModelCombo() {
  cUiComboBox* combo = BrowserBarCombo(kFavouriteModelCombo);
  if (!combo || !g_modelFavourites) return;
  for (size_t i = 0; i < g_modelFavourites->size(); ++i) combo->AddItem((*g_modelFavourites)[i].name.c_str(), int(i));
}

cUiMenu* ToolsMenu() {
  cUiWindow* widget = g_menuContainer ? g_menuContainer->FindAnyChild(kToolsMenu) : nullptr;
  return widget && widget->type == kUiTypeMenu ? static_cast<cUiMenu*>(widget) : nullptr;
}

// Changes only the enabled bit and keeps the item's other flags. A missing menu or item is passed
// over, so callers need not check ToolsMenu.
void SetItemEnabled(cUiMenu* menu, int id, bool enabled) {
  sUiMenuItem* item = menu ? menu->FindItemById(id) : nullptr;
  if (!item) return;
  if (enabled) {
    item->flags |= kUiMenuItemEnabled;
  } else {
    item->flags &= ~unsigned(kUiMenuItemEnabled);
  }
}

// Accepts a null menu, so calls can be nested to reach a deeper submenu; a gap at either level
// yields null.
cUiMenu* SubmenuOf(cUiMenu* menu, int id) {
  sUiMenuItem* item = menu ? menu->FindItemById(id) : nullptr;
  return item ? item->submenu : nullptr;
}

void ColourToolsMenu(D3DCOLOR colour) {
  cUiMenu* tools = ToolsMenu();
  if (!tools) return;
  tools->SetColor(colour, true);
  for (int id : kToolsSubmenuItems) {
    if (cUiMenu* sub = SubmenuOf(tools, id)) sub->SetColor(colour, true);
  }
  if (cUiMenu* sub = SubmenuOf(SubmenuOf(tools, 1292), 1294)) sub->SetColor(colour, true);
}

void ColourMenuTooltips(D3DCOLOR colour) {
  if (!g_menuContainer) return;
  for (int id = 1; id <= 4; ++id) {
    if (cUiWindow* widget = g_menuContainer->FindAnyChild(id)) widget->tooltipColor = colour;
  }
}

void ShowContainer(cUiContainer* container, bool shown) {
  if (container) container->visible = shown;
}

// A model chosen from the recent (268) or favourite (269) model combo.
void OpenChosenModel(int id) {
  g_listSource = id == kRecentModelCombo ? 5 : 3;
  cUiComboBox* combo = BrowserBarCombo(id);
  if (!combo) return;
  if (!combo->GetSelectedItem()) return;
  // The combo holds its list item for item, the model history newest first; the position of the chosen item
  // names the entry even after items before it were removed.
  sEntryList* list = id == kRecentModelCombo ? g_modelHistory : g_modelFavourites;
  const int chosen = combo->GetSelectedIndex();
  // For the recent combo the position is mirrored: with 5 models, position 1 opens entry 3.
  // Without a selection, -1 becomes 5 there and stays -1 for favourites; both fail the range test
  // below, leaving no path.
  const int entry = !list ? -1 : id == kRecentModelCombo ? int(list->size()) - 1 - chosen : chosen;
  const char* path = list && entry >= 0 && entry < int(list->size()) ? (*list)[size_t(entry)].path.c_str() : nullptr;
  if (path && IsModelFile(path)) {
    if (g_modelListContainer) {
      cUiWindow* widget = g_modelListContainer->FindAnyChild(kModelListBox);
      // Drops the selection in the viewer's own model list, since this model was not chosen there.
      if (widget && widget->type == kUiTypeListBox) static_cast<cUiListBox*>(widget)->selectedIndex = -1;
    }
    // The zoom is armed before the file is opened, and ZoomTransitionIn follows only on success. A
    // failed open has to disarm it again.
    g_zoomKind = 0;
    g_zoomPhase = 0;
    g_zoomDuration = 500;
    g_zoomRunning = true;
    if (OpenModelFile(path, true)) {
      ZoomTransitionIn();
      return;
    }
    // The armed zoom would shrink the next open and block the actions that wait for it.
    g_zoomRunning = false;
    g_zoomKind = 0;
    g_zoomPhase = 0;
  } else {
    ShowFeedback("打开模型文件出错，资源不存在或格式不支持！^_^");
  }
  // Reached only when no model was opened; the selection is dropped and the caption replaces the
  // name of the model that failed.
  if (combo->dropList) combo->dropList->selectedIndex = -1;
  combo->SetText("3D模型");
}

// Index 1 gives 3 rows, 3 columns and 9 cells. The page is closed and shown again rather than
// refreshed because its number of cells changes; both calls already see the new sizes. A negative
// index means no choice and only restores the caption.
void ChangeGridSize(int index) {
  if (cUiComboBox* grid = BrowserBarCombo(kGridCombo)) grid->SetText("行列");
  if (index < 0) return;
  const int n = index + 2;
  g_libRows = g_libCols = n;
  g_itemsPerPage = n * n;
  switch (g_browserPage) {
    case kBrowserPageAlbums:
      CloseAlbumPage();
      ShowAlbumPage();
      break;
    case kBrowserPageFavourites:
      CloseFavouritePage();
      ShowFavouritePage();
      break;
    case kBrowserPageRecent:
      CloseRecentPage();
      ShowRecentPage();
      break;
    default: break;
  }
}

// Accepts 0 to g_pageCount - 1 and sets g_pageIndex before the refresh that reads it. On the
// recent page a choice has no effect.
void ChoosePage(int index) {
  if (index < 0 || index >= g_pageCount) return;
  if (g_browserPage == kBrowserPageAlbums) {
    g_pageIndex = index;
    RefreshAlbumPage(false, 0);
  } else if (g_browserPage == kBrowserPageFavourites) {
    g_pageIndex = index;
    RefreshFavouritePage(false, 0);
    UpdateFavouriteSelection();
  }
}

void ClearClicked() {
  // The recent page is emptied at once, files and models together, while albums and favourites ask
  // first through a confirm box.
  if (g_browserPage == kBrowserPageRecent) {
    ClearHistory();
    ClearModelHistory();
    SetWindowTitle(nullptr);
    return;
  }
  const bool any = g_browserPage == kBrowserPageAlbums ? PageListCount(kBrowserPageAlbums) > 0
                                                       : PageListCount(kBrowserPageFavourites) > 0;
  // An empty list has nothing to confirm, so neither the shield nor the box appears.
  if (!any) return;
  // The shield goes up before the box is built; the page and bars are disabled and the dimming
  // starts once it exists.
  RaiseModalShield();
  BuildConfirmBox(0x2010);
  DisableBehindDialog(g_browserPage == kBrowserPageAlbums ? g_albumPage : g_favouritePage);
}

}  // namespace

void OpenLibraryBrowser() {
  if (g_libraryOpen) return;
  g_browserBar = new cUiContainer;
  // The slide show is paused while the browser is open; CloseLibraryBrowser restarts it if
  // g_slideTimerActive is still set.
  if (g_slideTimerActive && g_slideShowTimer) g_slideShowTimer->enabled = false;
  const int width = int(g_clientRect.right - g_clientRect.left);
  BuildBarWidgets(width);
  // A strip 32 pixels high along the lower edge: with a client bottom of 768 it runs from 736 to
  // 768. The widgets inside are placed relative to the bar, from 0.
  const RECT place{g_clientRect.left, g_clientRect.bottom - 32, g_clientRect.right, g_clientRect.bottom};
  g_browserBar->SetRect(&place);
  g_browserBar->Register(0x2009, kOrderMiddle);
  g_browserBar->visible = true;
  // The browser writes folders and paths into the window title, so an open document's title is
  // copied first. An earlier buffer is freed before the new one of 520 bytes, zeroed so that it
  // reads as empty if there is no window.
  if (g_documentKind != kDocNone) {
    delete[] g_savedTitle;
    g_savedTitle = new char[520]();
    if (g_mainWindow) GetWindowTextA(g_mainWindow, g_savedTitle, 520);
  }
  // The file is read only when no favourites are in memory, so a list already there is not
  // replaced by the one on disk.
  if (!g_favourites) {
    g_favourites = new sEntryList;
    ReadListFile("favorite.dat", g_favourites);
  }
  FillFavouriteModelCombo();
  cUiMenu* tools = ToolsMenu();
  for (int id : {1281, 1288, 1286}) SetItemEnabled(tools, id, false);
  ColourToolsMenu(0xFFFFFFFF);
  CloseToolDialog();
  ShowAlbumPage();
  // Keeps the viewer's camera from reacting to input while the pages are in front.
  if (g_viewerCamera) g_viewerCamera->inputEnabled = false;
  // The height is a divisor in the aspect ratio, so a client area without height, as in a
  // minimised window, skips the projection. The vertical field of view is a quarter of pi, 45
  // degrees, and the far plane follows the cube's base distance.
  if (g_graphics && g_graphics->device && g_clientHeight > 0) {
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4.0f, float(g_clientWidth) / float(g_clientHeight), 1.0f,
                               g_cubeBaseDistance * 100.0f);
    g_graphics->device->SetTransform(D3DTS_PROJECTION, &projection);
  }
  ColourMenuTooltips(0xFFFFFFFF);
  // Set last, so everything above, including the first page, is built with the flag still false.
  g_libraryOpen = true;
}

void CloseLibraryBrowser() {
  if (!g_libraryOpen) return;
  // The page is closed while the bar still exists; the bar itself is deleted further down.
  switch (g_browserPage) {
    case kBrowserPageAlbums: CloseAlbumPage(); break;
    case kBrowserPageFavourites: CloseFavouritePage(); break;
    case kBrowserPageRecent: CloseRecentPage(); break;
    default: break;
  }
  // The Shown flags remember which viewer panels were in use, and only those return. With the mini
  // panel present it comes back alone and the menu bar is hidden. The other branch also serves the
  // case of no document.
  if (g_documentKind == kDocImage) {
    if (!g_miniPanel) {
      if (g_imagePanelShown) ShowContainer(g_imagePanel, true);
      if (g_fileListShown) ShowContainer(g_fileListContainer, true);
      if (g_stripShown) ShowContainer(g_stripContainer, true);
    } else {
      ShowContainer(g_menuContainer, false);
      ShowContainer(g_miniPanel, true);
      g_headerShown = false;
    }
  } else {
    if (g_modelPanelShown) ShowContainer(g_modelPanel, true);
    if (g_modelListShown) ShowContainer(g_modelListContainer, true);
  }
  // This also sets g_browserBar to null, after which BrowserBarCombo finds nothing and its callers
  // do nothing.
  DeleteDialog(g_browserBar);
  delete[] g_savedTitle;
  g_savedTitle = nullptr;
  if (g_favourites) {
    // favorite.dat is rewritten only when the favourites changed during the session.
    if (g_favouritesChanged) {
      WriteListFile("favorite.dat", &g_favourites);
      g_favouritesChanged = false;
    } else {
      FreeList(&g_favourites);
    }
  }
  cUiMenu* tools = ToolsMenu();
  SetItemEnabled(tools, 1281, true);
  // Item 1281 comes back for any document, but 1288 and 1286 only for an image; with a model they
  // stay disabled.
  if (g_documentKind == kDocImage) {
    SetItemEnabled(tools, 1288, true);
    SetItemEnabled(tools, 1286, true);
  }
  ColourToolsMenu(0xE0E0E0E0);
  if (g_slideTimerActive) RestartSlideShowTimer();
  if (g_viewerCamera) {
    g_viewerCamera->trackball.panSpeed = float(g_moveSpeed) / 100.0f;
    // Camera input returns except for an image in a view mode other than 1. The pan speed above is
    // the setting divided by 100, so 50 becomes 0.5.
    g_viewerCamera->inputEnabled = !(g_documentKind == kDocImage && g_viewMode != 1);
  }
  ReleaseWelcome();
  // Hands the per-frame work back to the viewer.
  g_modeFunction = ViewerModeFrame;
  ColourMenuTooltips(0xC0E0E0E0);
  if (g_headerWindow) g_headerWindow->SetColor(0x60FFFFFF, true);
  g_libraryOpen = false;
}

// For the grid and page combos param1 is the index of the chosen item. The model combos share one
// handler, which reads the selection from the combo and needs only its id.
void OnBrowserFrameClick(sEvent* event) {
  if (!event) return;
  switch (event->control) {
    case kGridCombo: ChangeGridSize(event->param1); break;
    case kPageCombo: ChoosePage(event->param1); break;
    case kRecentModelCombo:
    case kFavouriteModelCombo: OpenChosenModel(event->control); break;
    case kClearButton: ClearClicked(); break;
    default: break;
  }
}

void RefreshPageCombo() {
  cUiComboBox* combo = BrowserBarCombo(kPageCombo);
  if (!combo) return;
  int count = combo->GetItemCount();
  // Only the number of items is compared. When it already matches, the selection is left alone;
  // SelectPageComboItem brings that in line with g_pageIndex.
  if (count == g_pageCount) return;
  while (count > g_pageCount && count > 0) combo->RemoveItem(--count);
  // Only the tail changes, as items are numbered in order. Going from 3 pages to 5 adds the texts
  // 4 and 5 with the values 3 and 4; going back removes the last items first, so the remaining
  // numbers stay right.
  while (count < g_pageCount) {
    char text[49];
    std::snprintf(text, sizeof text, "%d", count + 1);
    combo->AddItem(text, count);
    ++count;
  }
  // The selection is set only after the items match the page count, so g_pageIndex has an item to
  // point at. With no pages the combo is hidden.
  if (combo->GetItemCount() > 0) {
    combo->SetSelectedIndex(g_pageIndex);
    if (!combo->IsVisible()) combo->SetVisible(true);
  } else if (combo->IsVisible()) {
    combo->SetVisible(false);
  }
}

// Covers the menu bar, the bar, open dialogs and the current page only. Containers that do not
// exist are skipped, and the argument is returned unchanged.
bool SetBrowserVisible(bool shown) {
  for (cUiContainer* c : {g_menuContainer, CurrentPage(), g_browserBar, g_albumDialog, g_itemDialog,
                          g_toolDialogContainer, g_imageSearchDialog}) {
    ShowContainer(c, shown);
  }
  return shown;
}
