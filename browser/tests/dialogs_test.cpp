// The item dialog and its list edits, the confirmation box, the pickers, and the list files they leave behind.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/document_globals.h"
#include "browser/album_scan.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/confirm_box.h"
#include "browser/folder_browser.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"
#include "browser/tests/browser_fixture.h"
#include "engine/event_receiver.h"
#include "platform/shell.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/menu.h"

namespace {

using Strings = std::vector<std::string>;

// Plays whole user actions on the browser's dialogs by handing clicked events to their handlers,
// then compares lists, widgets and files. In the item dialog 516 is the name and 517 the path; 522
// applies, 262 confirms a new entry, 261 an edited one, 521 cancels and 270 opens a picker. Picker
// answers have to be queued before that click. The tests draw no frames, so a closed dialog does
// not finish its slide by itself, and a test that opens another one deletes the first by hand.
bool Enabled(cUiButton* button) { return button && button->IsEnabled(); }

class DialogsTest : public BrowserTest {
 protected:
  // A failed assertion leaves only this helper, not the test that called it. The text goes through
  // the widget's SetText, so the input box's rules apply.
  void Type(int id, const char* text) {
    ASSERT_NE(g_albumDialog, nullptr);
    cUiWindow* input = g_albumDialog->FindChild(id);
    ASSERT_NE(input, nullptr);
    input->SetText(text);
  }
  // Bypasses the input box's own filter, as a name read from elsewhere would.
  void Put(int id, const char* text) {
    // Buffer and length have to change together. The length is measured after the copy, so it also
    // fits a text cut to the buffer's size.
    auto* input = static_cast<cUiInputBox*>(g_albumDialog->FindChild(id));
    std::snprintf(input->buffer, sizeof input->buffer, "%s", text);
    input->length = int(std::strlen(input->buffer));
  }
  // One line per album in list order, so that names, folders and order are checked in one
  // comparison.
  std::vector<std::string> AlbumLines() {
    std::vector<std::string> lines;
    for (const sAlbum& a : *g_albums) lines.push_back(a.name + "|" + a.folder);
    return lines;
  }
  // Only addresses are compared; the container itself is not read.
  bool Registered(cUiContainer* c) {
    for (cEventReceiver* r : g_eventReceivers) {
      if (r == c) return true;
    }
    return false;
  }
};

TEST_F(DialogsTest, NewAlbumsAreStoredWithASeparatorAndBlanksForTabs) {
  const std::string folder = MakeFolder("holiday");
  WriteImage(folder, "a.png", 6, 4, 0xFF00FF00);
  WriteImage(folder, "b.png", 6, 4, 0xFF00FF00);
  OpenLibraryBrowser();
  Click(OnAlbumPageClick, 0x2005, kNewButton);
  ASSERT_NE(g_albumDialog, nullptr);
  // While the dialog is open the shield is shown and registered for events, and the page and bar
  // under it are disabled.
  EXPECT_TRUE(g_overlayShown);
  EXPECT_FALSE(g_albumPage->enabled);
  EXPECT_FALSE(g_browserBar->enabled);
  EXPECT_TRUE(Registered(g_overlayContainer));
  EXPECT_STREQ(g_albumDialog->FindChild(515)->text, "新建专题");

  // The folder without its final separator. Entries made from it and from the complete path must
  // end up with the same stored folder.
  const std::string bare = folder.substr(0, folder.size() - 1);
  struct {
    const char* name;
    std::string second;
    int button;
  } entries[] = {
      {"假期\t照片", bare, 522},    // apply: stays open
      {"empty", "", 522},          // an empty folder is a lone separator
      {"", bare, 522},             // an empty name adds nothing
      {"same", folder, 522},       // twice the same: two entries
      {"same", folder, 262},       // confirm closes
  };
  for (const auto& e : entries) {
    // The first name contains a tab, which has to reach the handler unfiltered to show that the
    // handler itself replaces it.
    Put(516, e.name);
    Type(517, e.second.c_str());
    Click(OnAlbumDialogClick, 0x200A, e.button);
  }
  // Five clicks leave four entries: the one without a name adds nothing, and equal entries are not
  // merged.
  EXPECT_EQ(AlbumLines(), (Strings{"假期 照片|" + folder, "empty|/", "same|" + folder, "same|" + folder}));
  // The selection follows the entry added last: index 3, the fourth cell of the single page of
  // four.
  EXPECT_EQ(g_selectedIndex, 3);
  EXPECT_EQ(g_pageCount, 1);
  EXPECT_EQ(CheckedCells(), std::vector<int>{3});
  EXPECT_TRUE(g_albumsChanged);
  // Closing: the shield goes, the page works again and the dialog slides away to be deleted.
  EXPECT_FALSE(g_overlayShown);
  EXPECT_FALSE(Registered(g_overlayContainer));
  EXPECT_TRUE(g_albumPage->enabled);
  EXPECT_TRUE(g_browserBar->enabled);
  ASSERT_EQ(g_closingDialogs.size(), 1u);
  EXPECT_EQ(g_closingDialogs[0], g_albumDialog);

  WriteAlbumsFile();
  // A tab separates name and folder in the file, so a tab inside a name would break the line
  // apart; that is why names are stored with blanks.
  EXPECT_EQ(ReadProgramFile("albums.dat"), "假期 照片\t" + folder + "\r\nempty\t/\r\nsame\t" + folder +
                                               "\r\nsame\t" + folder + "\r\n");
  g_albums = new sAlbumList;
}

TEST_F(DialogsTest, TheEditMenuOfBothDialogsIsSizedWithItsPaddingAndMargins) {
  OpenLibraryBrowser();
  // Both dialogs come from the same builder and differ in the message id, so the menu is measured
  // for each.
  for (int messageId : {0x200A, 0x200B}) {
    SCOPED_TRACE(messageId);
    cUiContainer* dialog = BuildItemDialog(messageId, false);
    ASSERT_NE(dialog, nullptr);
    cUiMenu* menu = dialog->editMenu;
    ASSERT_NE(menu, nullptr);
    // Padding 10, 6, 10, 6 and outer margins 0, 0, 5, 5 around the items.
    EXPECT_EQ((menu->rect.right - menu->rect.left) - (menu->contentRect.right - menu->contentRect.left), 25);
    // The height adds 6 + 6 of padding and 0 + 5 of outer margin: 17. The width above adds 10 + 10
    // and 0 + 5: 25.
    EXPECT_EQ((menu->rect.bottom - menu->rect.top) - (menu->contentRect.bottom - menu->contentRect.top), 17);
    // The differences would also fit a menu without items, so the content is checked for some
    // height.
    EXPECT_GT(menu->contentRect.bottom - menu->contentRect.top, 0);
    // Taken out of the list before it is deleted, so no pointer to a deleted dialog stays behind
    // for the clean-up.
    std::erase(g_closingDialogs, dialog);
    DeleteDialog(dialog);
  }
}

TEST_F(DialogsTest, ConfirmOrCancelWithAnEmptyNameClosesAndAddsNothing) {
  OpenLibraryBrowser();
  // Confirm and cancel have to end alike here, because a path without a name makes no entry.
  for (int button : {262, 521}) {
    Click(OnAlbumPageClick, 0x2005, kNewButton);
    ASSERT_NE(g_albumDialog, nullptr);
    Type(517, "/tmp/");
    Click(OnAlbumDialogClick, 0x200A, button);
    EXPECT_TRUE(g_albums->empty());
    EXPECT_FALSE(g_overlayShown);
    DeleteDialog(g_albumDialog);
  }
  // The flag marks lists with edits to store; closing a dialog without adding anything must not
  // set it.
  EXPECT_FALSE(g_albumsChanged);
}

TEST_F(DialogsTest, EditingAnAlbumRescansOnlyWhenItsFolderChanges) {
  MakeAlbums(2);
  // The albums are scanned beforehand, so their counts are real before the edits begin.
  for (sAlbum& album : *g_albums) ScanAlbumFolder(&album, 0, false);
  const std::string other = MakeFolder("other");
  for (const char* name : {"1.png", "2.png", "3.png"}) WriteImage(other, name, 3, 3, 0xFF0000FF);
  OpenLibraryBrowser();
  // The click selects the second album, and the edit button works on the selection.
  Click(OnAlbumPageClick, 0x2005, kBrowserCellId + 1);

  Click(OnAlbumPageClick, 0x2005, kEditButton);
  ASSERT_NE(g_albumDialog, nullptr);
  EXPECT_STREQ(g_albumDialog->FindChild(515)->text, "编辑专题");
  EXPECT_EQ(g_albumDialog->FindChild(516)->GetText(), std::string("A1"));
  EXPECT_EQ(g_albumDialog->FindChild(517)->GetText(), (*g_albums)[1].folder);
  (*g_albums)[1].imageCount = 7;  // a rescan would show
  // Only the name changes. The folder holds one picture, so a rescan would turn the planted 7 into
  // 1.
  Type(516, "renamed");
  Click(OnAlbumDialogClick, 0x200A, 261);
  EXPECT_EQ((*g_albums)[1].name, "renamed");
  EXPECT_EQ((*g_albums)[1].imageCount, 7);
  EXPECT_EQ(Cell(1)->text, std::string("renamed"));
  DeleteDialog(g_albumDialog);

  Click(OnAlbumPageClick, 0x2005, kEditButton);
  // Now only the folder changes: the count must become the three pictures written above, and the
  // entry is replaced in place, not added.
  Type(517, other.c_str());
  Click(OnAlbumDialogClick, 0x200A, 261);
  EXPECT_EQ((*g_albums)[1].folder, other);
  EXPECT_EQ((*g_albums)[1].imageCount, 3);
  EXPECT_EQ(g_albums->size(), 2u);
}

TEST_F(DialogsTest, EditOnAnEmptyListAppends) {
  // The fixture leaves this list null, so the test supplies an empty one.
  g_favourites = new sEntryList;
  const std::string folder = MakeFolder("pictures");
  const std::string picture = WriteImage(folder, "x.png", 9, 7, 0xFFFFFF00);
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageFavourites);
  Click(OnFavouritePageClick, 0x2006, kEditButton);
  ASSERT_NE(g_albumDialog, nullptr);
  EXPECT_STREQ(g_albumDialog->FindChild(514)->text, "位置：");
  EXPECT_EQ(g_albumDialog->FindChild(516)->GetText(), std::string(""));
  Type(516, "fav");
  Type(517, picture.c_str());
  // With no entry to replace, confirming the edit adds the new one instead.
  Click(OnAlbumDialogClick, 0x200A, 261);
  ASSERT_EQ(g_favourites->size(), 1u);
  EXPECT_EQ(Captions(), (Strings{"fav", "", "", ""}));
  // The width comes from the 9 x 7 picture, so the new entry was also selected and its file read.
  EXPECT_EQ(g_selectionWidth, 9);
  EXPECT_TRUE(Enabled(PageButton(kDeleteButton)));
  EXPECT_TRUE(Enabled(PageButton(kCubeButton)));
}

TEST_F(DialogsTest, FavouritesWrittenWhenTheBrowserClosesHoldExactlyTheEdits) {
  const std::string folder = MakeFolder("pictures");
  std::string lines;
  for (int i = 0; i < 3; ++i) {
    const std::string path = WriteImage(folder, "p" + std::to_string(i) + ".png", 5, 5, 0xFF808080);
    lines += "f" + std::to_string(i) + "\t" + path + "\r\n";
  }
  WriteText(ProgramPath("favorite.dat"), lines);
  // Opening and closing without changes leaves the file alone.
  WriteText(ProgramPath("favorite.dat"), lines + "\r\n");
  OpenLibraryBrowser();
  ASSERT_NE(g_favourites, nullptr);
  // The blank line at the end of the file makes no fourth entry.
  EXPECT_EQ(g_favourites->size(), 3u);
  CloseLibraryBrowser();
  // Closing frees the list, so the next opening has to read the file again.
  EXPECT_EQ(g_favourites, nullptr);
  // The extra blank line serves as a mark: writing the three entries anew would drop it.
  EXPECT_EQ(ReadProgramFile("favorite.dat"), lines + "\r\n");

  OpenLibraryBrowser();
  SwitchTo(kBrowserPageFavourites);
  Click(OnFavouritePageClick, 0x2006, kBrowserCellId + 1);
  // The cell clicked before was index 1, so f1 goes and f2 moves up into its place.
  Click(OnFavouritePageClick, 0x2006, kDeleteButton);
  // A name outside ASCII shows that such text passes through the field, the list and the file
  // unchanged.
  const std::string added = WriteImage(folder, "中文名.png", 5, 5, 0xFF808080);
  Click(OnFavouritePageClick, 0x2006, kNewButton);
  Type(516, "新的");
  Type(517, added.c_str());
  Click(OnAlbumDialogClick, 0x200A, 262);
  EXPECT_EQ(Captions(), (Strings{"f0", "f2", "新的", ""}));
  CloseLibraryBrowser();
  // The edits caused a real write this time: the blank line is gone and the new entry stands last.
  EXPECT_EQ(ReadProgramFile("favorite.dat"), "f0\t" + folder + "p0.png\r\nf2\t" + folder + "p2.png\r\n新的\t" +
                                                 added + "\r\n");
  EXPECT_FALSE(g_favouritesChanged);
}

TEST_F(DialogsTest, ModelFavouritesEditTheComboAndTheList) {
  // Added before the browser opens, because the bar's combo box takes its items from the list at
  // that point.
  g_modelFavourites->push_back(sListEntry{"m0", "/models/a.3ds"});
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageFavourites);
  cUiComboBox* combo = BarCombo(kFavouriteModelCombo);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->IsVisible());
  EXPECT_EQ(combo->GetItemCount(), 1);
  // The shield and the dialog are set up by hand here, without a menu click to do it.
  RaiseModalShield();
  g_itemDialog = BuildItemDialog(0x200B, false);
  ASSERT_NE(g_itemDialog, nullptr);
  EXPECT_NE(g_itemDialog->FindButton(522), nullptr) << "new mode has apply";
  g_itemDialog->FindChild(516)->SetText("m1");
  g_itemDialog->FindChild(517)->SetText("/models/b.obj");
  // Apply has to add to the combo box and the list together, since later a combo index is used as
  // a list index.
  Click(OnItemDialogClick, 0x200B, 522);
  EXPECT_EQ(combo->GetItemCount(), 2);
  // 524 empties the fields for another entry and leaves the dialog open.
  Click(OnItemDialogClick, 0x200B, 524);
  EXPECT_EQ(g_itemDialog->FindChild(516)->GetText(), std::string(""));
  // Cancel drops only what is in the fields; the entry applied before stays, which makes two.
  Click(OnItemDialogClick, 0x200B, 521);
  ASSERT_EQ(g_modelFavourites->size(), 2u);
  EXPECT_EQ((*g_modelFavourites)[1].path, "/models/b.obj");
  EXPECT_TRUE(g_modelFavouritesChanged);

  // Clearing them, after the box's yes: file, combo and list emptied.
  WriteText(ProgramPath("xfavorite.dat"), "m0\t/models/a.3ds\r\n");
  RaiseModalShield();
  BuildConfirmBox(0x2011);
  // 520 is yes. The file was given a line beforehand, so finding it empty proves that clearing
  // wrote it.
  Click(OnConfirmClearModelsClick, 0x2011, 520);
  EXPECT_TRUE(g_modelFavourites->empty());
  EXPECT_EQ(combo->GetItemCount(), 0);
  EXPECT_EQ(ReadProgramFile("xfavorite.dat"), "");
}

TEST_F(DialogsTest, AFavouriteModelIsChosenByItsPlaceAfterAnEarlierOneWasRemoved) {
  g_modelFavourites->push_back(sListEntry{"gone", "/no/such/notes.txt"});
  // This file exists but is empty, so opening it fails for another reason than a missing file. The
  // message tells the two cases apart.
  g_modelFavourites->push_back(sListEntry{"kept", WriteText(dir_.Path("kept.3ds"), "")});
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageFavourites);
  cUiComboBox* combo = BarCombo(kFavouriteModelCombo);
  ASSERT_EQ(combo->GetItemCount(), 2);
  // What the favourite-model menu's delete does: the combo item and the entry at the same place go.
  combo->RemoveItem(0);
  g_modelFavourites->erase(g_modelFavourites->begin());
  // After the removal index 0 means "kept" in both places. A number remembered from before the
  // removal would lead to "gone" or past the end.
  combo->SetSelectedIndex(0);
  Click(OnBrowserFrameClick, 0x2009, kFavouriteModelCombo, 0);
  EXPECT_EQ(g_listSource, 3);
  // The empty file is tried and fails as a model, which the opener says; it is not reported missing.
  EXPECT_STREQ(g_feedbackWindow->text, "抱歉，打开模型文件出错！^_^");
  EXPECT_FALSE(g_zoomRunning) << "the open failed here: the armed zoom is taken back";
}

TEST_F(DialogsTest, ConfirmationBoxClearsOnlyOnYes) {
  MakeAlbums(3);
  // The file's line differs from the three albums in memory, so an empty file later can only come
  // from the clearing.
  WriteText(ProgramPath("albums.dat"), "A0\t/x/\r\n");
  OpenLibraryBrowser();
  Click(OnBrowserFrameClick, 0x2009, kClearButton);
  ASSERT_NE(g_confirmBox, nullptr);
  EXPECT_TRUE(g_confirmBox->sliding);
  EXPECT_FALSE(g_albumPage->enabled);
  cUiContainer* first = g_confirmBox;
  // A second click while the box is open must neither replace it nor build another.
  Click(OnBrowserFrameClick, 0x2009, kClearButton);
  EXPECT_EQ(g_confirmBox, first) << "one box at a time";

  // "否" while the box still slides in: it goes at once, and nothing changes.
  Click(OnConfirmClearClick, 0x2010, 521);
  EXPECT_FALSE(g_confirmBox->visible);
  EXPECT_EQ(g_albums->size(), 3u);
  EXPECT_TRUE(g_albumPage->enabled);
  EXPECT_FALSE(g_overlayShown);
  // Deleting it also makes room for the next box, since the button does nothing while one exists.
  DeleteDialog(g_confirmBox);

  Click(OnBrowserFrameClick, 0x2009, kClearButton);
  // Yes empties the list, the cells and the file together, and the page combo goes because there
  // are no pages left to choose from.
  Click(OnConfirmClearClick, 0x2010, 520);
  EXPECT_TRUE(g_albums->empty());
  EXPECT_EQ(Captions(), (Strings{"", "", "", ""}));
  EXPECT_EQ(ReadProgramFile("albums.dat"), "");
  EXPECT_FALSE(BarCombo(kPageCombo)->IsVisible());
  DeleteDialog(g_confirmBox);

  // An empty list asks nothing.
  Click(OnBrowserFrameClick, 0x2009, kClearButton);
  // The earlier box was deleted and its pointer cleared, so null means that no new one was built.
  EXPECT_EQ(g_confirmBox, nullptr);
}

TEST_F(DialogsTest, ClearOnTheRecentPageEmptiesBothHistoriesWithoutAsking) {
  g_imageHistory->push_back(sListEntry{"i", "/no/such.png"});
  g_modelHistory->push_back(sListEntry{"m", "/no/such.3ds"});
  OpenLibraryBrowser();
  // The combo box is filled when the browser opens, before the recent page is shown.
  EXPECT_EQ(BarCombo(kRecentModelCombo)->GetItemCount(), 1);
  SwitchTo(kBrowserPageRecent);
  // The same button asks first on the album page; for histories the handler empties both lists and
  // the combo box at once.
  Click(OnBrowserFrameClick, 0x2009, kClearButton);
  EXPECT_EQ(g_confirmBox, nullptr);
  EXPECT_TRUE(g_imageHistory->empty());
  EXPECT_TRUE(g_modelHistory->empty());
  EXPECT_EQ(BarCombo(kRecentModelCombo)->GetItemCount(), 0);
}

TEST_F(DialogsTest, ChoosingAMissingRecentModelShowsTheFeedback) {
  g_modelHistory->push_back(sListEntry{"gone", "/no/such/file.txt"});
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageRecent);
  cUiComboBox* combo = BarCombo(kRecentModelCombo);
  combo->SetSelectedIndex(0);
  Click(OnBrowserFrameClick, 0x2009, kRecentModelCombo, 0);
  EXPECT_TRUE(g_feedbackWindow->IsVisible());
  EXPECT_STREQ(g_feedbackWindow->text, "打开模型文件出错，资源不存在或格式不支持！^_^");
  // The combo box returns to its caption with nothing selected, so the same item can be chosen
  // again.
  EXPECT_STREQ(combo->text, "3D模型");
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  // The source is recorded even though the open fails: 5 for recent models here, 3 for favourite
  // models in the earlier test.
  EXPECT_EQ(g_listSource, 5);
  EXPECT_TRUE(g_libraryOpen);
  EXPECT_FALSE(g_zoomRunning);
}

TEST_F(DialogsTest, PickersFillTheFieldAndRememberTheFolder) {
  const std::string folder = MakeFolder("chosen");
  const std::string picture = WriteImage(folder, "c.png", 4, 4, 0xFF112233);
  g_favourites = new sEntryList;
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageFavourites);
  Click(OnFavouritePageClick, 0x2006, kNewButton);
  ASSERT_NE(g_albumDialog, nullptr);

  // The answer waits in a queue and the next picker takes it, so it must be there before the
  // click.
  PlatformQueueDialogCancel();
  Click(OnAlbumDialogClick, 0x200A, 270);
  EXPECT_EQ(g_albumDialog->FindChild(517)->GetText(), std::string(""));
  // A cancelled picker changes neither the field nor the remembered folder.
  EXPECT_EQ(g_lastImage, nullptr);

  PlatformQueueDialogAnswer(picture);
  Click(OnAlbumDialogClick, 0x200A, 270);
  EXPECT_EQ(g_albumDialog->FindChild(517)->GetText(), picture);
  // The focus moves to the field just filled, away from the name.
  EXPECT_TRUE(g_albumDialog->FindChild(517)->HasFocus());
  EXPECT_FALSE(g_albumDialog->FindChild(516)->HasFocus());
  ASSERT_NE(g_lastImage, nullptr);
  // Only the folder is remembered, with its separator and without the picture's name.
  EXPECT_EQ(std::string(g_lastImage), folder);
  PlatformQueueDialogCancel();
  Click(OnAlbumDialogClick, 0x200A, 270);
  std::vector<PlatformDialogRecord> log = PlatformTakeDialogLog();
  // One record for each picker: cancelled, answered, cancelled. Cancelled ones are logged too,
  // which lets the last one show its starting folder.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].title, "请指定文件位置");
  EXPECT_EQ(log[0].folder, "");
  // The picker is given the folder without its final separator, so one is added for the
  // comparison.
  EXPECT_EQ(log[2].folder + "/", folder) << "the next picker starts where the last one chose";
  ASSERT_EQ(log[0].filters.size(), 3u);
  EXPECT_EQ(log[0].filters[1].first, "模型文件");
  EXPECT_NE(log[0].filters[1].second.find("*.lwo;*.lxo;"), std::string::npos);
  EXPECT_FALSE(g_eraseBackground);
  // TearDown does not reset this option, so it is cleared here to keep the folder out of the next
  // test.
  SetOptionText(g_lastImage, nullptr);
}

TEST_F(DialogsTest, APathTooLongForTheFieldIsRefusedNotCut) {
  std::string deep = dir_.Path("");
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  // Each round of the loop adds 41 characters until the path has at least 300, more than the field
  // takes.
  std::filesystem::create_directories(deep);
  const std::string picture = WriteImage(deep + "/", "long.png", 2, 2, 0xFF00FF00);
  OpenLibraryBrowser();
  Click(OnAlbumPageClick, 0x2005, kNewButton);
  ASSERT_NE(g_albumDialog, nullptr);
  // A known text in the field shows whether a refused path leaves it untouched or stores a part of
  // it.
  Type(517, "/kept/");
  PlatformQueueDialogAnswer(deep);
  Click(OnAlbumDialogClick, 0x200A, 270);
  EXPECT_STREQ(g_albumDialog->FindChild(517)->GetText(), "/kept/");
  // A refused folder is not remembered either, so the next picker does not start there.
  EXPECT_EQ(g_lastDir, nullptr);
  EXPECT_TRUE(g_feedbackWindow->IsVisible());
  Click(OnAlbumDialogClick, 0x200A, 521);
  // Hidden again, so that the second half proves its own message. There a file picker is used
  // instead of a folder picker.
  g_feedbackWindow->SetVisible(false);

  SwitchTo(kBrowserPageFavourites);
  Click(OnFavouritePageClick, 0x2006, kNewButton);
  ASSERT_NE(g_albumDialog, nullptr);
  PlatformQueueDialogAnswer(picture);
  Click(OnAlbumDialogClick, 0x200A, 270);
  EXPECT_STREQ(g_albumDialog->FindChild(517)->GetText(), "");
  EXPECT_EQ(g_lastImage, nullptr);
  EXPECT_TRUE(g_feedbackWindow->IsVisible());
  PlatformTakeDialogLog();
}

TEST_F(DialogsTest, FolderBrowsersStartInTheRememberedFolder) {
  const std::string folder = MakeFolder("albums here");
  const std::string searched = MakeFolder("searched");
  // The album dialog's picker.
  OpenLibraryBrowser();
  Click(OnAlbumPageClick, 0x2005, kNewButton);
  PlatformQueueDialogAnswer(folder);
  Click(OnAlbumDialogClick, 0x200A, 270);
  EXPECT_EQ(std::string(g_albumDialog->FindChild(517)->GetText()) + "/", folder);
  ASSERT_NE(g_lastDir, nullptr);
  PlatformQueueDialogCancel();
  Click(OnAlbumDialogClick, 0x200A, 270);

  // The image search's picker, with and without a folder searched before.
  BrowseSearchFolder();  // no search dialog: nothing
  // A bare container with the two fields is enough, because the picker only needs to find them by
  // id.
  g_imageSearchDialog = new cUiContainer;
  for (int id : {808, 809}) g_imageSearchDialog->AddChild(CreateUiInputBox(id));
  PlatformQueueDialogCancel();
  BrowseSearchFolder();
  // The folder searched before is planted directly, so the next picker has a place to start in.
  SetOptionText(g_lastFindTarget, searched.c_str());
  PlatformQueueDialogAnswer(searched);
  BrowseSearchFolder();
  EXPECT_EQ(std::string(g_imageSearchDialog->FindChild(809)->GetText()) + "/", searched);
  EXPECT_TRUE(g_imageSearchDialog->FindChild(809)->HasFocus());

  std::vector<PlatformDialogRecord> log = PlatformTakeDialogLog();
  // Two pickers from the album dialog and two from the search. The first call, made without a
  // search dialog, left no record.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].title, "请选择专题所在目录：");
  EXPECT_EQ(log[1].selection + "/", folder) << "the album picker starts in the folder chosen last";
  EXPECT_EQ(log[2].title, "请指定搜素位置：");
  // Nothing had been searched yet at that time, so the picker got no starting folder.
  EXPECT_EQ(log[2].selection, "");
  EXPECT_EQ(log[3].selection + "/", searched);
  for (const auto& record : log) {
    EXPECT_TRUE(record.placed && record.topmost);
  }
  // The fixture does not know this dialog, so the test deletes it and clears the pointer, as well
  // as the two remembered folders.
  delete g_imageSearchDialog;
  g_imageSearchDialog = nullptr;
  SetOptionText(g_lastDir, nullptr);
  SetOptionText(g_lastFindTarget, nullptr);
}

}  // namespace
