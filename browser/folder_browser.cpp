// The folder picker behind the image-search dialog's browse button.
#include "browser/folder_browser.h"

#include <string>

#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "browser/folder_pickers.h"
#include "ui/container.h"
#include "ui/input_box.h"

namespace {

// Runs the folder picker for the image-search dialog and writes an accepted path into the dialog's
// folder input, moving the focus there. The inputs stay as they were when the picker returns an
// empty path or the path fails FitsInputBox.
constexpr int kIndexImageInput = 808;
constexpr int kFolderInput = 809;

// The type is checked before the downcast, so an id that belongs to another kind of widget gives
// null, as a closed dialog does.
cUiInputBox* SearchInput(int id) {
  cUiWindow* widget = g_imageSearchDialog ? g_imageSearchDialog->FindAnyChild(id) : nullptr;
  return widget && widget->type == kUiTypeInputBox ? static_cast<cUiInputBox*>(widget) : nullptr;
}

}  // namespace

void BrowseSearchFolder() {
  if (!g_imageSearchDialog) return;
  const std::string folder = PickFolder("请指定搜素位置：", CenterSearchFolderDialog);
  if (folder.empty() || !FitsInputBox(folder.c_str())) return;
  if (cUiInputBox* input = SearchInput(kFolderInput)) {
    input->SetText(folder.c_str());
    input->SetFocus(true);
    g_imageSearchDialog->focusedInputBox = input;
  }
  if (cUiInputBox* input = SearchInput(kIndexImageInput)) input->SetFocus(false);
}

int CALLBACK CenterSearchFolderDialog(HWND window, UINT message, LPARAM, LPARAM) {
  return CentreFolderBrowser(window, message, g_lastFindTarget);
}
