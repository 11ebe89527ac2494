// The dialog that adds and edits albums, favourite images and favourite models, its handlers, the list edits of
// a confirmed dialog, the pickers behind its browse button, and the closing of the tool dialog.
#include "browser/item_dialogs.h"

#include <cstring>
#include <string>

#include "app/browser_globals.h"
#include "app/helpers.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/album_scan.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/folder_pickers.h"
#include "browser/pages.h"
#include "browser/screen_widgets.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "platform/commdlg.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/skin_folder.h"

namespace {

// Serves one dialog layout, a name with a folder or file path, to three lists: albums, favourites
// and model favourites. A click handler passes the button id to the list's apply function, which
// takes both inputs, changes the selected entry or appends a new one, sets the list's changed flag
// and brings the cells or combo boxes up to date. Confirm and cancel then close the dialog, while
// the apply button leaves it open for a further entry. g_albumDialog is used for albums and
// favourites alike, and g_browserPage decides which of them a click means.
constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 230;
constexpr int kNameInput = 516;
constexpr int kSecondInput = 517;
constexpr int kBrowseButton = 270;
// The edit and the new dialog have different confirm ids; by this id alone the apply functions
// tell a change from an addition.
constexpr int kConfirmEdit = 261;
constexpr int kConfirmNew = 262;
constexpr int kCancel = 521;
constexpr int kApply = 522;
constexpr D3DCOLOR kButtonColours[5] = {0x80E0E0E0, 0x80FFFF99, 0x80B0B0B0, 0x80FFFFFF, 0x80FFFFCC};

// The patterns of the item picker, models then images.
constexpr const char kModelPatterns[] =
    "*.3ds;*.prj;*.obj;*.lwo;*.lxo;*.md2;*.md3;*.ms3d;*.x;*.b3d;*.stl;*.ply;*.dae;*.ter";
constexpr const char kImagePatterns[] =
    "*.jpeg;*.jpg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.tga;*.dds;*.dib;*.hdr;*.pfm;*.ppm;*.pcx;*.ico;*.cur;*.wbmp";

// Creates an input box as a child of the dialog; null when it could not be made or added.
cUiInputBox* AddInput(cUiContainer* dialog, int id, const RECT& place, bool focused) {
  cUiInputBox* input = CreateUiInputBox(id);
  if (!input) return nullptr;
  input->Create(g_graphics, g_font12, &place, SkinFilePath("inputbox.png").c_str(), nullptr, true, false);
  input->SetTextMargins(8, 8, 8, 8);
  input->focusedColor = 0xC0F0F0F0;
  input->unfocusedColor = 0x90F0F0F0;
  input->SetCaretSkin(SkinFilePath("inputbox-cursor.png").c_str());
  // A child that was not taken still belongs to this function and is deleted here; once added it
  // is left to the dialog.
  if (!dialog->AddChild(input)) {
    delete input;
    return nullptr;
  }
  if (focused) {
    input->SetFocus(true);
    // The dialog's note of its focused box goes along with the widget's own focus; at most one box
    // should be added with focused set.
    dialog->focusedInputBox = input;
  }
  return input;
}

// Same ownership as in AddInput: deleted here when the dialog does not take it, otherwise left to
// the dialog.
cUiButton* AddButton(cUiContainer* dialog, int id, const RECT& place, const char* text, const char* skin,
                     cFont* font) {
  cUiButton* button = CreateUiButton(id);
  if (!button) return nullptr;
  button->Create(g_graphics, font, &place, SkinFilePath(skin).c_str(), nullptr, true, false);
  button->SetMargins(8, 8, 8, 8);
  if (text) button->SetText(text);
  button->textFormat = 5;
  button->eventMask = kUiEventClicked;
  for (int i = 0; i < 5; ++i) button->stateColors[i] = kButtonColours[i];
  if (!dialog->AddChild(button)) {
    delete button;
    return nullptr;
  }
  return button;
}

// Checks the widget's type before the cast, so an id that belongs to another kind of control gives
// null, as does a null dialog.
cUiInputBox* DialogInput(cUiContainer* dialog, int id) {
  cUiWindow* widget = dialog ? dialog->FindChild(id) : nullptr;
  return widget && widget->type == kUiTypeInputBox ? static_cast<cUiInputBox*>(widget) : nullptr;
}

cUiListBox* ModelList() {
  cUiWindow* widget = g_modelListContainer ? g_modelListContainer->FindAnyChild(kModelListBox) : nullptr;
  return widget && widget->type == kUiTypeListBox ? static_cast<cUiListBox*>(widget) : nullptr;
}

bool EndsWithSeparator(const std::string& text) {
  // The test for empty comes first because back() on an empty string is undefined.
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// The name and the second value of the dialog, tabs made blanks; false when the name is empty or an input is
// missing.
bool TakeInputs(cUiContainer* dialog, bool folder, std::string* name, std::string* second) {
  cUiInputBox* nameInput = DialogInput(dialog, kNameInput);
  // Both boxes are checked before anything is written, so on false name and second keep what they
  // held. Only the name has to be filled in.
  if (!nameInput || !*nameInput->GetText()) return false;
  cUiInputBox* secondInput = DialogInput(dialog, kSecondInput);
  if (!secondInput) return false;
  *name = nameInput->GetText();
  *second = secondInput->GetText();
  // Folders are kept with a separator at the end, "D:/a" as "D:/a/", so typing the same folder
  // without it does not count as a change in ApplyAlbumDialog.
  if (folder && !EndsWithSeparator(*second)) *second += '/';
  for (std::string* text : {name, second}) {
    for (char& c : *text) {
      if (c == '\t') c = ' ';
    }
  }
  return true;
}

// Cancel is left out, so the apply functions skip their edit for it.
bool TakesInputs(int id) { return id == kConfirmEdit || id == kConfirmNew || id == kApply; }

// Ends the modal state in one place for all three lists; page is the one that was disabled behind
// the dialog.
void CloseDialog(cUiContainer* dialog, cUiContainer* page) {
  LowerModalShield();
  SlideDialogAway(dialog);
  EnableBehindDialog(page);
}

// An appended entry of the album or favourite page becomes the selection, on its page, with the page refilled.
void SelectAppended(int pageKind, cUiContainer* page) {
  // The entry must have been appended already, as the new selection is the last index of the list.
  const int count = PageListCount(pageKind);
  // Takes the mark off the old cell while g_selectedIndex still names it.
  CheckCell(page, g_selectedIndex, false);
  g_selectedIndex = count - 1;
  // With 12 cells a page and 25 entries the selection is 24 and the page 24 / 12 = 2, counted from
  // 0. A page size of 0 would divide by zero and gives page 0.
  g_pageIndex = g_itemsPerPage > 0 ? g_selectedIndex / g_itemsPerPage : 0;
  if (g_pageIndex != 0) EnablePageButton(page, kPreviousPageButton, true);
  CheckCell(page, g_selectedIndex, true);
  if (pageKind == kBrowserPageAlbums) ShowSelectionTitle(pageKind);
  FillAllCells(pageKind);
  // An appended entry lies on the last page, so there is no next one to go to.
  if (g_pageIndex == CountPages(count) - 1) EnablePageButton(page, kNextPageButton, false);
}

// Puts a picked path into the second box and moves the focus there, taking it from the name box so
// that only one has it.
void FocusSecondInput(cUiContainer* dialog, const char* text) {
  cUiInputBox* second = DialogInput(dialog, kSecondInput);
  if (second) {
    second->SetText(text);
    second->SetFocus(true);
    dialog->focusedInputBox = second;
  }
  if (cUiInputBox* name = DialogInput(dialog, kNameInput)) name->SetFocus(false);
}

// Builds the filter as label and pattern in turn, each ended by a zero, with one more zero to
// close the list. It is a std::string because that keeps zeros inside the text, where a plain C
// string would end at the first.
std::string PickerFilter() {
  std::string all = std::string(kModelPatterns) + ";" + kImagePatterns;
  std::string filter;
  for (const std::string& part : {std::string("所有支持的文件"), all, std::string("模型文件"), std::string(kModelPatterns),
                                  std::string("图像文件"), std::string(kImagePatterns)}) {
    filter += part;
    filter += '\0';
  }
  filter += '\0';
  return filter;
}

}  // namespace

// Builds the dialog, registers it under messageId and slides it in. The caller gets the pointer
// and keeps it in the global its click handler looks at.
cUiContainer* BuildItemDialog(int messageId, bool editMode) {
  auto* dialog = new cUiContainer;
  const int cx = int(float(g_clientWidth) * 0.5f + float(g_clientRect.left));
  const int cy = int(float(g_clientHeight) * 0.5f + float(g_clientRect.top));
  if (cUiWindow* back = AddPlainWindow(dialog, 512, RECT{0, 0, kDialogWidth, kDialogHeight}, "panel1.png", nullptr)) {
    back->SetMargins(10, 10, 10, 10);
  }
  if (cUiWindow* title = AddPlainWindow(dialog, 515, RECT{5, 45, 395, 46}, "dot1.png", g_font18)) {
    title->SetColor(0x80909090, true);
    const RECT textPlace{100, 10, 300, 40};
    title->SetTextRect(&textPlace);
    title->textFormat = 5;
  }
  if (cUiWindow* label = AddPlainWindow(dialog, 513, RECT{20, 60, 70, 100}, nullptr, g_font12)) {
    label->SetText("名称：");
    label->textFormat = 6;
  }
  if (cUiWindow* label = AddPlainWindow(dialog, 514, RECT{20, 100, 70, 140}, nullptr, g_font12)) {
    label->SetText("目录：");
    label->textFormat = 6;
  }
  AddInput(dialog, kNameInput, RECT{80, 68, 320, 92}, true);
  AddInput(dialog, kSecondInput, RECT{80, 108, 320, 132}, false);
  if (cUiButton* browse = AddButton(dialog, kBrowseButton, RECT{330, 109, 365, 131}, nullptr, "button.png", nullptr)) {
    SetCellPicture(browse, LoadPicture(SkinFilePath("more.png").c_str()));
  }
  // Buttons are 50 wide at steps of 60. Editing shows three, at 115, 175 and 235, a new entry
  // four, at 85, 145, 205 and 265; either row is centred in the 400 pixels.
  int left = editMode ? 115 : 85;
  if (cUiButton* confirm = AddButton(dialog, editMode ? kConfirmEdit : kConfirmNew, RECT{left, 190, left + 50, 214},
                                     "确认", "button1.png", g_font12)) {
    confirm->SetDefault(true);
  }
  const struct {
    int id;
    const char* text;
  } rest[] = {{kClearButton, "清空"}, {kCancel, "取消"}, {kApply, "应用"}};
  for (const auto& b : rest) {
    // The break leaves out just this button because it is the last of the list; one added behind
    // it would be lost in edit mode too.
    if (b.id == kApply && editMode) break;
    left += 60;
    AddButton(dialog, b.id, RECT{left, 190, left + 50, 214}, b.text, "button1.png", g_font12);
  }
  StyleEditMenu(dialog);
  const RECT place{cx - kDialogWidth / 2, cy - kDialogHeight / 2, cx + kDialogWidth / 2, cy + kDialogHeight / 2};
  dialog->SetRect(&place);
  dialog->Register(messageId, kOrderBack);
  dialog->visible = true;
  // Goes from just above the client area, the second point, down to the centre, the first.
  dialog->Slide(POINT{place.left, place.top}, POINT{place.left, g_clientRect.top - kDialogHeight}, false,
                kDialogSlideMs);
  return dialog;
}

void OnAlbumDialogClick(sEvent* event) {
  if (!event || !g_albumDialog) return;
  const int id = event->control;
  if (g_browserPage == kBrowserPageAlbums) {
    if (id == kConfirmEdit || id == kConfirmNew || id == kCancel || id == kApply) {
      ApplyAlbumDialog(id);
      // Closes whatever the apply function returned, so confirming with an empty name closes the
      // dialog without changing the list.
      if (id != kApply) CloseDialog(g_albumDialog, g_albumPage);
    } else if (id == kBrowseButton) {
      BrowseAlbumFolder();
    } else if (id == kClearButton) {
      ClearItemDialogInputs(g_albumDialog);
    }
  } else if (g_browserPage == kBrowserPageFavourites) {
    if (id == kConfirmEdit || id == kConfirmNew || id == kCancel || id == kApply) {
      // True for cancel as well, so the page's buttons are brought back in line with the list in
      // that case too. For albums ApplyAlbumDialog does this itself.
      if (ApplyFavouriteDialog(id)) {
        cUiContainer* page = g_favouritePage;
        if (g_pageIndex > 0) EnablePageButton(page, kPreviousPageButton, true);
        if (g_pageIndex < g_pageCount - 1) EnablePageButton(page, kNextPageButton, true);
        if (PageListCount(kBrowserPageFavourites) > 0) {
          EnablePageButton(page, kDeleteButton, true);
          EnablePageButton(page, kCubeButton, true);
        }
      }
      if (id != kApply) CloseDialog(g_albumDialog, g_favouritePage);
    } else if (id == kBrowseButton) {
      BrowseItemFile(g_albumDialog, true);
    } else if (id == kClearButton) {
      ClearItemDialogInputs(g_albumDialog);
    }
  }
}

// Handles the model favourites. It needs no look at g_browserPage, since g_itemDialog serves this
// list alone.
void OnItemDialogClick(sEvent* event) {
  if (!event || !g_itemDialog) return;
  const int id = event->control;
  if (id == kBrowseButton) {
    BrowseItemFile(g_itemDialog, false);
  } else if (id == kConfirmEdit || id == kConfirmNew || id == kCancel || id == kApply) {
    ApplyModelFavouriteDialog(id);
    if (id != kApply) CloseDialog(g_itemDialog, g_favouritePage);
  } else if (id == kClearButton) {
    ClearItemDialogInputs(g_itemDialog);
  }
}

// Changes or appends an album and then sets the page buttons. Cancel skips the change but still
// runs the second part; missing inputs or an empty name return before it.
bool ApplyAlbumDialog(int buttonId) {
  if (!g_albums) return false;
  cUiContainer* page = g_albumPage;
  if (TakesInputs(buttonId)) {
    std::string name, folder;
    if (!TakeInputs(g_albumDialog, true, &name, &folder)) return false;
    const int count = int(g_albums->size());
    // An edit without a valid selection is not dropped: it falls to the other branch and is
    // appended.
    if (buttonId == kConfirmEdit && count > 0 && g_selectedIndex >= 0 && g_selectedIndex < count) {
      sAlbum& album = (*g_albums)[size_t(g_selectedIndex)];
      if (album.name != name) album.name = name;
      if (album.folder != folder) {
        album.folder = folder;
        // Count and size belong to the old folder, so they are zeroed before the new one is
        // scanned.
        album.imageCount = 0;
        album.size = 0.0f;
        // The remainder is the cell on the current page: with 12 a page, entry 14 is in cell 2.
        if (g_itemsPerPage > 0) ScanAlbumFolder(&album, g_selectedIndex % g_itemsPerPage, true);
      }
      if (g_itemsPerPage > 0) {
        if (cUiButton* cell = FindCell(page, g_selectedIndex % g_itemsPerPage)) cell->SetText(album.name.c_str());
      }
    } else {
      g_albums->push_back(sAlbum{name, folder, 0, 0.0f});
      SelectAppended(kBrowserPageAlbums, page);
    }
    g_albumsChanged = true;
  }
  if (g_pageIndex > 0) EnablePageButton(page, kPreviousPageButton, true);
  // Counted anew before the next-page button below is judged by it, as an append can open a
  // further page.
  g_pageCount = CountPages(int(g_albums->size()));
  if (!g_albums->empty()) {
    EnablePageButton(page, kDeleteButton, true);
    EnablePageButton(page, kCubeButton, true);
  }
  if (g_pageIndex < g_pageCount - 1) EnablePageButton(page, kNextPageButton, true);
  if (buttonId != kCancel) RefreshPageCombo();
  return true;
}

// The counterpart of ApplyAlbumDialog for favourites; it reads the same g_albumDialog but takes
// the second text as a file path, without adding a separator.
bool ApplyFavouriteDialog(int buttonId) {
  if (!g_favourites) return false;
  cUiContainer* page = g_favouritePage;
  if (TakesInputs(buttonId)) {
    std::string name, path;
    if (!TakeInputs(g_albumDialog, false, &name, &path)) return false;
    const int count = int(g_favourites->size());
    if (buttonId == kConfirmEdit && count > 0 && g_selectedIndex >= 0 && g_selectedIndex < count) {
      sListEntry& entry = (*g_favourites)[size_t(g_selectedIndex)];
      if (entry.name != name) entry.name = name;
      cUiButton* cell = g_itemsPerPage > 0 ? FindCell(page, g_selectedIndex % g_itemsPerPage) : nullptr;
      if (entry.path != path) {
        entry.path = path;
        // The picture is loaded again only when the path has changed; a new name alone just
        // replaces the cell's text.
        SetCellPicture(cell, LoadPicture(entry.path.c_str()));
      }
      if (cell) cell->SetText(entry.name.c_str());
    } else {
      g_favourites->push_back(sListEntry{name, path});
      SelectAppended(kBrowserPageFavourites, page);
    }
    g_favouritesChanged = true;
  }
  g_pageCount = CountPages(int(g_favourites->size()));
  // Cancel leaves the list as it was, so combo box and selection need no refresh.
  if (buttonId != kCancel) {
    RefreshPageCombo();
    UpdateFavouriteSelection();
  }
  return true;
}

bool ApplyModelFavouriteDialog(int buttonId) {
  if (!TakesInputs(buttonId)) return true;
  std::string name, path;
  if (!TakeInputs(g_itemDialog, false, &name, &path)) return false;
  if (!g_modelFavourites) return false;
  cUiComboBox* combo = BrowserBarCombo(kFavouriteModelCombo);
  // The selection comes from the combo box here, not from g_selectedIndex. Without a combo box k
  // is -1, so the edit branch can use combo without a further check.
  const int k = combo ? combo->GetSelectedIndex() : -1;
  if (buttonId == kConfirmEdit && !g_modelFavourites->empty() && k >= 0 && k < int(g_modelFavourites->size())) {
    (*g_modelFavourites)[size_t(k)] = sListEntry{name, path};
    // The combo item is renamed by taking it out and putting it back at the same place with the
    // same index as its data, which keeps rows and list entries in step.
    combo->RemoveItem(k);
    combo->InsertItem(k, name.c_str(), k);
    if (cUiListBox* list = ModelList()) list->SetItem(k, name.c_str(), k);
  } else {
    g_modelFavourites->push_back(sListEntry{name, path});
    // The item data is the entry's place in g_modelFavourites, the same number in the combo box
    // and in the list box.
    const int index = int(g_modelFavourites->size()) - 1;
    if (combo) combo->AddItem(name.c_str(), index);
    if (cUiListBox* list = ModelList()) list->AddItem(name.c_str(), index);
  }
  g_modelFavouritesChanged = true;
  return true;
}

void ClearItemDialogInputs(cUiContainer* dialog) {
  for (int id : {kNameInput, kSecondInput}) {
    if (cUiInputBox* input = DialogInput(dialog, id)) input->Clear();
  }
}

void BrowseItemFile(cUiContainer* dialog, bool images) {
  if (!dialog) return;
  char file[520] = {};
  // Kept in a local variable because ofn holds only a pointer into it, which must last until the
  // dialog returns.
  const std::string filter = PickerFilter();
  // A reference to the global pointer itself, so the folder picked below is stored for the right
  // kind of file: images or models.
  char*& remembered = images ? g_lastImage : g_lastModel;
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = g_mainWindow;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = remembered;
  ofn.lpstrTitle = "请指定文件位置";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  g_eraseBackground = true;
  // A path too long for the input box is dropped like a cancel: neither the box nor the remembered
  // folder changes.
  if (GetOpenFileNameA(&ofn) && FitsInputBox(file)) {
    FocusSecondInput(dialog, file);
    const char* slash = std::strrchr(file, '/');
    const char* backslash = std::strrchr(file, '\\');
    const char* last = slash > backslash ? slash : backslash;
    // Keeps the folder with its separator: "C:\pics\a.png" is remembered as "C:\pics\", where the
    // next call starts.
    if (last) SetOptionText(remembered, std::string(file, size_t(last - file + 1)).c_str());
  }
  g_eraseBackground = false;
}

void BrowseAlbumFolder() {
  if (!g_albumDialog) return;
  const std::string folder = PickFolder("请选择专题所在目录：", CenterFolderDialog);
  // The dialog is looked at again because messages are handled while the picker is open. An empty
  // or too long folder changes nothing.
  if (folder.empty() || !g_albumDialog || !FitsInputBox(folder.c_str())) return;
  FocusSecondInput(g_albumDialog, folder.c_str());
  SetOptionText(g_lastDir, folder.c_str());
}

// Called while PickFolder is open, so g_lastDir is still the folder of the previous pick; the new
// one is stored only afterwards.
int CALLBACK CenterFolderDialog(HWND window, UINT message, LPARAM, LPARAM) {
  return CentreFolderBrowser(window, message, g_lastDir);
}

void CloseToolDialog() {
  if (g_toolDialogContainer) {
    g_toolDialogContainer->visible = false;
    DeleteDialog(g_toolDialogContainer);
  }
  // Reset even when there was no container, so the number does not outlive its dialog.
  g_toolDialog = 0;
  // An album or item dialog that was disabled under the tool dialog takes input again.
  for (cUiContainer* dialog : {g_albumDialog, g_itemDialog}) {
    if (dialog && !dialog->enabled) dialog->enabled = true;
  }
}
