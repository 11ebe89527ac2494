// Stand-ins of the library browser until its definitions land.
#include "app/list_files.h"
#include "browser/album_scan.h"
#include "browser/browser_frame.h"
#include "browser/confirm_box.h"
#include "browser/find.h"
#include "browser/folder_browser.h"
#include "browser/item_dialogs.h"
#include "browser/page_turning.h"
#include "browser/pages.h"

// Defines the size figures of the selection and weak bodies for the library browser: its pages,
// dialogs, searches, scans and list clearing. The bodies ignore their arguments and change no
// list, page or widget, so calling them in any order has no effect. Calls that return a result
// answer false, null or zero, with SetBrowserVisible() as the exception. A strong definition in
// the same link replaces the weak one.
int g_selectionWidth = 0;
int g_selectionHeight = 0;
float g_selectionSizeKb = 0.0f;

// Weak linkage lets a strong definition of the same function win at link time; with two strong
// ones the link would fail.
#define WEAK __attribute__((weak))

WEAK void OpenLibraryBrowser() {}
WEAK void CloseLibraryBrowser() {}
WEAK void OnBrowserFrameClick(sEvent*) {}
WEAK void RefreshPageCombo() {}
// Hands the wanted state back, so true gives true and false gives false, although nothing is shown
// or hidden.
WEAK bool SetBrowserVisible(bool shown) { return shown; }

WEAK void ShowAlbumPage() {}
WEAK void ShowFavouritePage() {}
WEAK void ShowRecentPage() {}
WEAK void CloseAlbumPage() {}
WEAK void CloseFavouritePage() {}
WEAK void CloseRecentPage() {}
WEAK void OnAlbumPageClick(sEvent*) {}
WEAK void OnFavouritePageClick(sEvent*) {}
WEAK void OnRecentPageClick(sEvent*) {}
WEAK void UpdateFavouriteSelection() {}
WEAK void UpdateRecentSelection() {}

WEAK void ScanAlbumFolder(sAlbum*, int, bool) {}
WEAK void LoadAlbumThumbnail(sAlbum*, int) {}
WEAK void ScanAlbumForCube(sAlbum*, sCubeFace*) {}
WEAK void LoadAlbumThumbnailForCube(sAlbum*, sCubeFace*) {}
WEAK void LoadNextAlbumThumbnail() {}
WEAK void LoadNextFavouriteThumbnail() {}
WEAK void LoadNextRecentThumbnail() {}

// Null means that no dialog was made; a caller must test it before it looks for child widgets.
WEAK cUiContainer* BuildItemDialog(int, bool) { return nullptr; }
WEAK void OnAlbumDialogClick(sEvent*) {}
WEAK void OnItemDialogClick(sEvent*) {}
WEAK bool ApplyAlbumDialog(int) { return false; }
WEAK bool ApplyFavouriteDialog(int) { return false; }
WEAK bool ApplyModelFavouriteDialog(int) { return false; }
WEAK void ClearItemDialogInputs(cUiContainer*) {}
WEAK void BrowseItemFile(cUiContainer*, bool) {}
WEAK void BrowseAlbumFolder() {}
// The CALLBACK convention and the parameter types are those of a folder dialog callback, so a
// pointer to this function fits where the shell wants one; a changed signature would not.
WEAK int CALLBACK CenterFolderDialog(HWND, UINT, LPARAM, LPARAM) { return 0; }
WEAK void CloseToolDialog() {}

WEAK bool FindNext() { return false; }
WEAK bool FindAlbum(const char*) { return false; }
WEAK bool FindFavourite(const char*) { return false; }
WEAK bool FindRecent(const char*) { return false; }
WEAK bool FindInImageList(const char*) { return false; }
WEAK bool FindInModelList(const char*) { return false; }

WEAK cUiContainer* BuildConfirmBox(int) { return nullptr; }
WEAK void OnConfirmClearClick(sEvent*) {}
WEAK void OnConfirmClearModelsClick(sEvent*) {}

WEAK void BrowseSearchFolder() {}
WEAK int CALLBACK CenterSearchFolderDialog(HWND, UINT, LPARAM, LPARAM) { return 0; }

WEAK void PreviousAlbumPage() {}
WEAK void NextAlbumPage() {}
WEAK void TurnFavouritePage(cUiContainer*, sEntryList*, bool) {}
WEAK void TurnRecentPage(cUiContainer*, sEntryList*, bool) {}
WEAK void RefreshAlbumPage(bool, int) {}
WEAK void RefreshFavouritePage(bool, int) {}
WEAK void RefreshRecentPage(int) {}
WEAK void DeleteSelectedAlbum() {}
WEAK void DeleteSelectedFavourite() {}

WEAK void ClearAlbums() {}
WEAK void ClearFavourites() {}
WEAK void ClearModelFavourites() {}
WEAK void ClearModelHistory() {}
