// What the browser's pages, their page turning, the folder scans and the dialogs share: the page shown and its
// list, cells and buttons looked up by id, cell pictures held through the texture manager, and the modal
// opening and closing of the dialogs over a page.
#pragma once

#include "app/list_files.h"

#include <string>

#include "platform/win32/types.h"

class cFont;
class cUiButton;
class cUiComboBox;
class cUiContainer;
class cUiWindow;

constexpr int kEditButton = 256;
constexpr int kNewButton = 257;
constexpr int kDeleteButton = 258;
constexpr int kPreviousPageButton = 259;
constexpr int kNextPageButton = 260;
constexpr int kBackButton = 266;
constexpr int kCubeButton = 276;
constexpr int kGridCombo = 267;
constexpr int kRecentModelCombo = 268;
constexpr int kFavouriteModelCombo = 269;
constexpr int kPageCombo = 271;
constexpr int kClearButton = 524;
constexpr int kModelListBox = 0x701;
constexpr int kImageListBox = 0x700;
constexpr int kDialogSlideMs = 500;
// The texture format the pictures of cells load in (D3DFMT_A8R8G8B8).
constexpr int kPictureFormat = 21;

// The container of the page g_browserPage names; null for none.
cUiContainer* CurrentPage();
// The number of entries of the page's list (0 without one).
int PageListCount(int page);
// The display index's entry of the favourite or recent page (recent: newest first); null outside the list.
sListEntry* PageEntry(int page, int displayIndex);
cUiButton* FindCell(cUiContainer* page, int cellIndex);
// A picture loaded through the texture manager as the pictures of cells load; 0 when it cannot be.
int LoadPicture(const char* path);
// The cell takes the held handle as its picture (0: none); the picture it had is released.
void SetCellPicture(cUiButton* cell, int handle);
// Text removed, picture released, cell hidden.
void ClearCell(cUiButton* cell);
// Fills the cell with the page's entry of that display index (album scan or picture, shown, caption), or clears
// it when the list has no such entry.
void FillCell(int page, int cellIndex, int displayIndex);
// Every cell of the current page at once, from the page's first entry.
void FillAllCells(int page);
void CheckCell(cUiContainer* page, int cellIndex, bool checked);
void EnablePageButton(cUiContainer* page, int id, bool enabled);
// The window title for the selected entry: the album's folder or the entry's path; the plain title without one.
void ShowSelectionTitle(int page);
// (entries - 1) / per page + 1, 0 for none.
int CountPages(int entries);

// The modal opening of a dialog over the browser: the shield registered and shown; and after the build the
// menu bar, the browser bar and the page disabled and the dimming overlay started.
void RaiseModalShield();
void DisableBehindDialog(cUiContainer* page);
// The closing: the dialog slides up out of the client area and goes on g_closingDialogs; the containers behind
// it are enabled and the shield goes.
void SlideDialogAway(cUiContainer* dialog);
// Puts the dialog on g_closingDialogs unless it is there already (a second click during its closing slide must
// not hand it to its closer twice).
void AddClosingDialog(cUiContainer* dialog);
void EnableBehindDialog(cUiContainer* page);
void LowerModalShield();
// Deletes a dialog that may still be sliding: taken off g_closingDialogs first, so that no one meets it freed.
void DeleteDialog(cUiContainer*& dialog);
// Combo box `id` of the browser bar; null without one.
cUiComboBox* BrowserBarCombo(int id);
// The page combo shows page g_pageIndex, when it shows another one.
void SelectPageComboItem();
// A plain window of the dialog: skin from the skin folder (none for null), font, added to the dialog.
cUiWindow* AddPlainWindow(cUiContainer* dialog, int id, const RECT& place, const char* skin, cFont* font);
// The first supported image of the album's folder, "" when it cannot be listed or holds none.
std::string FirstAlbumImage(const sAlbum& album);

// Whether a path chosen in a picker fits an input box whole; when it does not, the person is told and the
// field is left as it was, for a cut path would name another file or folder.
bool FitsInputBox(const char* path);
