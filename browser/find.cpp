// Find by name: the next album, favourite or recent image on the library browser, or the next entry of the
// image or model list over an open document, whose name contains the find dialog's text.
#include "browser/find.h"

#include <cstring>
#include <string>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/helpers.h"
#include "app/list_files.h"
#include "app/list_selection.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/page_turning.h"
#include "engine/message_queue.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/list_box.h"

namespace {

// Finds the next name containing the dialog's text and makes it the selection. FindNext trims and
// lower-cases the text, then picks the list from the open library page or the kind of document.
// Search does the matching for all lists, starting at the shared g_findPosition and wrapping round
// once. After a hit the position is set just past it, so repeating the search walks through the
// matches.
constexpr int kFindInput = 516;
constexpr size_t kNameBytes = 256;

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Whether the first 255 bytes of the name, lower-cased, contain the text.
bool NameContains(const char* name, const char* text) {
  char copy[kNameBytes];
  // strncpy writes no terminator when the name fills the space, hence the next line. A null name
  // counts as empty. Only the copy is lower-cased, so the text must arrive in lower case already.
  std::strncpy(copy, name ? name : "", kNameBytes - 1);
  copy[kNameBytes - 1] = '\0';
  StrToLower(copy);
  return std::strstr(copy, text) != nullptr;
}

// The two passes over a list of `count` names from g_findPosition; the index found, or -1.
template <typename Name>
int Search(int count, const char* text, Name name) {
  if (count <= 0) return -1;
  int start = g_findPosition;
  // The list may have shrunk, or the last hit may have been its final entry: with 5 names a
  // position of 5 starts again at 0.
  if (start >= count || start < 0) start = g_findPosition = 0;
  for (int i = start; i < count; ++i) {
    if (NameContains(name(i), text)) return i;
  }
  g_findPosition = 0;
  // A pass from 0 has already seen the whole list. From 3 of 5 the first pass tests 3 and 4, the
  // second 0 to 3.
  if (start == 0) return -1;
  for (int i = 0; i <= start && i < count; ++i) {
    if (NameContains(name(i), text)) return i;
  }
  return -1;
}

// The match becomes the selection of the page, which turns to it.
void SelectFound(int i, bool withCombo, void (*refresh)(bool, int)) {
  // Both are saved before being overwritten: refresh is given the old selection, and the combo is
  // touched only if the page changed.
  const int oldSelected = g_selectedIndex;
  const int oldPage = g_pageIndex;
  g_selectedIndex = i;
  // With 6 items per page, index 13 lies on page 2, counted from 0. The test avoids dividing by
  // zero.
  g_pageIndex = g_itemsPerPage > 0 ? i / g_itemsPerPage : 0;
  refresh(true, oldSelected);
  if (withCombo && g_pageIndex != oldPage) SelectPageComboItem();
}

// The type is checked before the cast, so a missing container or another kind of widget gives
// null.
cUiListBox* ListIn(cUiContainer* container, int id) {
  cUiWindow* widget = container ? container->FindAnyChild(id) : nullptr;
  return widget && widget->type == kUiTypeListBox ? static_cast<cUiListBox*>(widget) : nullptr;
}

bool FindInList(cUiListBox* list, int containerId, const char* text, void (*select)(sEvent*)) {
  if (!list) return false;
  const int found = Search(list->Count(), text, [list](int i) { return list->GetItemText(i); });
  if (found < 0) return false;
  // An entry that is already selected is not selected again, but the position below still moves on
  // and the search counts as a hit.
  if (list->selectedIndex != found) {
    list->SetSelection(found);
    // The list's select handler is called directly with an event made up like a click on the found
    // row.
    sEvent event{containerId, list->id, kUiEventClicked, found, 0, 0};
    select(&event);
  }
  g_findPosition = found + 1;
  return true;
}

}  // namespace

bool FindNext() {
  cUiWindow* widget = g_toolDialogContainer ? g_toolDialogContainer->FindAnyChild(kFindInput) : nullptr;
  if (!widget || widget->type != kUiTypeInputBox) return false;
  const char* text = static_cast<cUiInputBox*>(widget)->GetText();
  if (!text) return false;
  while (*text && IsTrimmed(*text)) ++text;
  // Blank text ends the call with true although nothing was searched; false is left for no match
  // or nothing to search in.
  if (!*text) return true;
  char wanted[kNameBytes];
  std::strncpy(wanted, text, kNameBytes - 1);
  wanted[kNameBytes - 1] = '\0';
  // Trailing blanks go only after copying, as the input box's own text must not be altered: "  Cat
  // " becomes "cat".
  for (size_t n = std::strlen(wanted); n > 0 && IsTrimmed(wanted[n - 1]); --n) wanted[n - 1] = '\0';
  StrToLower(wanted);
  // An open library takes precedence over a document, and a page that is neither albums nor
  // favourites is searched as the recent one.
  if (g_libraryOpen) {
    if (g_browserPage == kBrowserPageAlbums) return FindAlbum(wanted);
    if (g_browserPage == kBrowserPageFavourites) return FindFavourite(wanted);
    return FindRecent(wanted);
  }
  if (g_documentKind == kDocImage && g_fileListContainer) return FindInImageList(wanted);
  if (g_documentKind != kDocNone && g_documentKind != kDocImage && g_modelListContainer) return FindInModelList(wanted);
  return false;
}

bool FindAlbum(const char* text) {
  if (!g_albums || !text) return false;
  const int found = Search(int(g_albums->size()), text, [](int i) { return (*g_albums)[size_t(i)].name.c_str(); });
  if (found < 0) return false;
  SelectFound(found, true, RefreshAlbumPage);
  g_findPosition = found + 1;
  return true;
}

bool FindFavourite(const char* text) {
  if (!g_favourites || !text) return false;
  const int found =
      Search(int(g_favourites->size()), text, [](int i) { return (*g_favourites)[size_t(i)].name.c_str(); });
  if (found < 0) return false;
  SelectFound(found, true, RefreshFavouritePage);
  g_findPosition = found + 1;
  return true;
}

bool FindRecent(const char* text) {
  if (!g_imageHistory || !text) return false;
  const int count = int(g_imageHistory->size());
  // Counts from the end of the history: with 4 entries, 0 reads index 3. The index found is
  // therefore the place on the page, not in the vector.
  const int found = Search(count, text, [count](int d) { return (*g_imageHistory)[size_t(count - 1 - d)].name.c_str(); });
  if (found < 0) return false;
  // RefreshRecentPage takes only the old selection, so the lambda adapts it to SelectFound; the
  // page combo is left alone here.
  SelectFound(found, false, [](bool, int old) { RefreshRecentPage(old); });
  g_findPosition = found + 1;
  return true;
}

bool FindInImageList(const char* text) {
  if (!text) return false;
  return FindInList(ListIn(g_fileListContainer, kImageListBox), 0x2003, text, OnImageListSelect);
}

bool FindInModelList(const char* text) {
  if (!text) return false;
  return FindInList(ListIn(g_modelListContainer, kModelListBox), 0x200D, text, OnModelListSelect);
}
