// Find by name on the pages, and the album folder scans with missing folders, damaged pictures, many files and
// long paths.
#include <filesystem>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/image_cube.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/album_scan.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/find.h"
#include "browser/pages.h"
#include "browser/tests/browser_fixture.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/list_box.h"

namespace {

// Each test works through global browser state: it fills the albums, history or file list, puts a
// text in the find input, then calls FindNext and checks the selection and g_findPosition that
// carry over to the next call.
class FindScanTest : public BrowserTest {
 protected:
  // The find dialog's input as the tool dialog holds it.
  void FindText(const char* text) {
    // Built on the first call and then reused, so later calls only replace the text of input 516.
    if (!g_toolDialogContainer) {
      g_toolDialogContainer = new cUiContainer;
      g_toolDialogContainer->AddChild(CreateUiInputBox(516));
    }
    g_toolDialogContainer->FindChild(516)->SetText(text);
  }
};

// All three names match "  SEA \t", so the find must ignore case and surrounding white space and
// accept a match anywhere in the name.
TEST_F(FindScanTest, RepeatedFindsStepThroughTheMatchesAndTurnThePage) {
  MakeAlbums(6);
  (*g_albums)[1].name = "Sea one";
  (*g_albums)[3].name = "the sea";
  (*g_albums)[5].name = "seaside";
  OpenLibraryBrowser();
  FindText("  SEA \t");
  // A page shows four albums, so album 5 is cell 1 of page 1 (5 / 4 = 1, 5 % 4 = 1). The fourth
  // find wraps round to album 1 and has to turn back to page 0.
  const int expected[] = {1, 3, 5, 1};
  for (int e : expected) {
    EXPECT_TRUE(FindNext());
    EXPECT_EQ(g_selectedIndex, e);
    EXPECT_EQ(g_pageIndex, e / 4);
    EXPECT_EQ(BarCombo(kPageCombo)->GetSelectedIndex(), e / 4);
    while (g_thumbnailsLoading) LoadNextAlbumThumbnail();
    EXPECT_EQ(CheckedCells(), std::vector<int>{e % 4}) << e;
    EXPECT_EQ(Cell(e % 4)->text, (*g_albums)[size_t(e)].name);
  }
  // A failed find puts the position back to the start but leaves the last match, album 1,
  // selected.
  FindText("lake");
  EXPECT_FALSE(FindNext());
  EXPECT_EQ(g_findPosition, 0);
  EXPECT_EQ(g_selectedIndex, 1);
  FindText(" \t\n");
  EXPECT_TRUE(FindNext()) << "blank text searches nothing";
  EXPECT_EQ(g_selectedIndex, 1);
}

TEST_F(FindScanTest, DoubleByteNamesMatchOnlyTheSameBytes) {
  MakeAlbums(3);
  (*g_albums)[0].name = "风景";
  (*g_albums)[2].name = "夏天的风景";
  OpenLibraryBrowser();
  struct {
    const char* text;
    bool found;
    int selected;
  } cases[] = {{"风景", true, 0}, {"风景", true, 2}, {"夏", true, 2}, {"冬", false, 2}};
  // The cases depend on their order, since each find goes on from the one before. The repeated
  // text moves from album 0 to album 2; the third text occurs only in album 2, so the search has
  // to come round to it again; the last fails and leaves 2 selected.
  for (const auto& c : cases) {
    FindText(c.text);
    EXPECT_EQ(FindNext(), c.found) << c.text;
    EXPECT_EQ(g_selectedIndex, c.selected) << c.text;
  }
}

TEST_F(FindScanTest, RecentFindsInDisplayOrder) {
  const std::string folder = MakeFolder("r");
  for (const char* name : {"beach old", "city", "beach new"}) {
    g_imageHistory->push_back(sListEntry{name, WriteImage(folder, std::string(name) + ".png", 4, 4, 0xFF00FFFF)});
  }
  // The history was filled oldest first and the page shows it reversed: "beach new" is 0, "city" 1
  // and "beach old" 2, which is why the finds below give 0 and then 2.
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageRecent);
  FindText("beach");
  EXPECT_TRUE(FindNext());
  EXPECT_EQ(g_selectedIndex, 0) << "the newest first";
  EXPECT_TRUE(FindNext());
  EXPECT_EQ(g_selectedIndex, 2);
  EXPECT_EQ(CheckedCells(), std::vector<int>{2});
  // Nothing to search: no find input, or no document and no browser.
  CloseLibraryBrowser();
  EXPECT_FALSE(FindNext());
  DeleteDialog(g_toolDialogContainer);
  EXPECT_FALSE(FindNext());
}

TEST_F(FindScanTest, ScansCountEveryImageAndShowTheFirstThatLoads) {
  const std::string mixed = MakeFolder("mixed");
  // Damaged, yet still counted: with b.png it makes the 2 expected below. The text file and the
  // directory named sub.png add nothing.
  WriteDamaged(mixed, "a.png");
  WriteImage(mixed, "b.png", 7, 3, 0xFFFF00FF);
  WriteText(mixed + "notes.txt", "not a picture");
  std::filesystem::create_directories(mixed + "sub.png");
  const std::string none = MakeFolder("none");
  WriteText(none + "readme.txt", "x");
  g_albums->push_back(sAlbum{"mixed", mixed, 0, 0.0f});
  g_albums->push_back(sAlbum{"none", none, 0, 0.0f});
  g_albums->push_back(sAlbum{"gone", dir_.Path("no-such-folder") + "/", 0, 0.0f});
  std::string deep = dir_.Path("");
  while (deep.size() < 470) deep += "/" + std::string(40, 'd');
  // Each step above adds 41 bytes, so a start below 470 ends between 470 and 510, or at most 511
  // with the slash. That leaves at least four bytes for the name, and 515 plus ".png" gives 519.
  std::filesystem::create_directories(deep);
  deep += "/";
  WriteImage(deep, std::string(515 - deep.size(), 'n') + ".png", 2, 2, 0xFFFFFFFF);  // a 519-byte path
  g_albums->push_back(sAlbum{"deep", deep, 0, 0.0f});
  OpenLibraryBrowser();
  for (int i = 0; i < 4; ++i) FillCell(kBrowserPageAlbums, i, i);

  struct {
    int imageCount;
    bool picture;
  } expected[] = {{2, true}, {0, false}, {0, false}, {1, true}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((*g_albums)[size_t(i)].imageCount, expected[i].imageCount) << i;
    EXPECT_EQ(Cell(i)->overlay != 0, expected[i].picture) << i;
    EXPECT_TRUE(Cell(i)->IsVisible()) << "shown with its caption all the same";
  }
  cTexture* shown = manager_->GetTexture(Cell(0)->overlay);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width, 7u) << "the second picture, the first being damaged";
  EXPECT_GT((*g_albums)[0].size, 0.0f);
  // An album without images is scanned again each time its cell is filled; one with them is not recounted.
  FillCell(kBrowserPageAlbums, 0, 0);
  FillCell(kBrowserPageAlbums, 1, 1);
  EXPECT_EQ((*g_albums)[0].imageCount, 2);
  EXPECT_EQ((*g_albums)[1].imageCount, 0);

  // The cube variants fill the face's next slot and leave the count to their caller.
  sCubeFace face{};
  // The next free slot is the one numbered by loaded, here textures[3]; loaded must still be 3
  // after the scan.
  face.loaded = 3;
  (*g_albums)[0].imageCount = 0;
  // The count was cleared just before, so the 2 can only come from a new scan.
  ScanAlbumForCube(&(*g_albums)[0], &face);
  EXPECT_EQ((*g_albums)[0].imageCount, 2);
  EXPECT_NE(face.textures[3], 0);
  EXPECT_EQ(face.loaded, 3);
  // Moves on one slot by hand, as the caller is expected to. The album has no images, so slot 4
  // stays 0.
  face.loaded = 4;
  LoadAlbumThumbnailForCube(&(*g_albums)[1], &face);
  EXPECT_EQ(face.textures[4], 0);
  for (int handle : face.textures) manager_->Release(handle);
}

TEST_F(FindScanTest, AFolderOfTenThousandFilesIsCountedOnce) {
  const std::string big = MakeFolder("big");
  WriteImage(big, "00000.png", 5, 5, 0xFF00FF00);
  // Odd numbers become .jpg, 5000 of them, and with 00000.png that makes 5001. The .jpg files are
  // empty, so they count without being readable pictures.
  for (int i = 1; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%05d.%s", i, i % 2 ? "jpg" : "txt");
    WriteText(big + name, "");
  }
  g_albums->push_back(sAlbum{"big", big, 0, 0.0f});
  OpenLibraryBrowser();
  FillCell(kBrowserPageAlbums, 0, 0);
  EXPECT_EQ((*g_albums)[0].imageCount, 5001);
  EXPECT_NE(Cell(0)->overlay, 0);
}

}  // namespace

namespace {

TEST_F(FindScanTest, OverAnImageTheFileListSelectsTheNextMatch) {
  // With an image open and no library browser, FindNext searches the file list instead of the
  // pages.
  g_documentKind = kDocImage;
  g_fileListContainer = new cUiContainer;
  cUiListBox* list = CreateUiListBox(0x700);
  list->selectionMode = 0;
  g_fileListContainer->AddChild(list);
  for (const char* name : {"IMG_01.jpg", "dsc.png", "img_02.jpg"}) list->AddItem(name, 0);
  // Item 0 is selected beforehand so that the first find lands on the current selection; it still
  // moves the position on to 1, from where the next find skips dsc.png and reaches item 2.
  list->SelectIndex(0);
  FindText("img");
  EXPECT_TRUE(FindNext()) << "the selected item matches: nothing else happens";
  EXPECT_EQ(list->selectedIndex, 0);
  EXPECT_EQ(g_findPosition, 1);
  EXPECT_TRUE(FindNext());
  EXPECT_EQ(list->selectedIndex, 2);
  EXPECT_TRUE(FindNext());
  EXPECT_EQ(list->selectedIndex, 0) << "round to the start";
  FindText("bmp");
  EXPECT_FALSE(FindNext());
  delete g_fileListContainer;
  // These globals outlive the test, so both are reset to keep later tests from finding a deleted
  // list or an open image.
  g_fileListContainer = nullptr;
  g_documentKind = kDocNone;
}

}  // namespace
