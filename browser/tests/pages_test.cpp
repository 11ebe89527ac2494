// The album, favourite and recent pages on a real device: building, cells, buttons, page turning with the
// per-frame loader, deletion, and the grid-size and page combos of the bar.
#include <algorithm>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/album_scan.h"
#include "browser/item_dialogs.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/page_turning.h"
#include "browser/pages.h"
#include "browser/tests/browser_fixture.h"
#include "engine/event_receiver.h"
#include "tools/colour_near.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/menu.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the per-frame loader of the page shown until it ends; the number of frames it took.
int LoadRemainingCells() {
  // The limit of 100 frames ends the test with a wrong count instead of hanging it when a loader
  // never clears g_thumbnailsLoading. Only the loader that matches g_browserPage runs, so the
  // count is that page's own.
  int frames = 0;
  while (g_thumbnailsLoading && frames < 100) {
    if (g_browserPage == kBrowserPageAlbums) LoadNextAlbumThumbnail();
    if (g_browserPage == kBrowserPageFavourites) LoadNextFavouriteThumbnail();
    if (g_browserPage == kBrowserPageRecent) LoadNextRecentThumbnail();
    ++frames;
  }
  return frames;
}

// A missing button counts as disabled, so EXPECT_FALSE(Enabled(...)) also passes when the page has
// no such button. Where absence matters, compare PageButton with nullptr instead.
bool Enabled(cUiButton* button) { return button && button->IsEnabled(); }

class PagesTest : public BrowserTest {};

// The grid starts as 2 x 2, so five albums need two pages: four on the first and A4 alone on the
// second.
TEST_F(PagesTest, FiveAlbumsOnTwoPagesTurnWithOneCellPerFrame) {
  MakeAlbums(5);
  OpenLibraryBrowser();
  ASSERT_TRUE(g_libraryOpen);
  ASSERT_NE(g_albumPage, nullptr);
  EXPECT_EQ(g_browserPage, kBrowserPageAlbums);
  EXPECT_EQ(g_pageCount, 2);
  EXPECT_EQ(Captions(), (Strings{"A0", "A1", "A2", "A3"}));
  EXPECT_EQ(CheckedCells(), std::vector<int>{0});
  EXPECT_NE(Cell(0)->overlay, 0) << "the album's first picture";
  EXPECT_TRUE(Enabled(PageButton(kNextPageButton)));
  EXPECT_FALSE(Enabled(PageButton(kPreviousPageButton)));
  ASSERT_NE(BarCombo(kPageCombo), nullptr);
  EXPECT_EQ(BarCombo(kPageCombo)->GetItemCount(), 2);
  EXPECT_TRUE(BarCombo(kPageCombo)->IsVisible());

  // The selection keeps its cell while turning: entry 0 in cell 0 of page 0 becomes entry 0 + 4 =
  // 4, which is cell 0 of page 1.
  Click(OnAlbumPageClick, 0x2005, kNextPageButton);
  EXPECT_EQ(g_pageIndex, 1);
  EXPECT_EQ(g_selectedIndex, 4);
  EXPECT_EQ(BarCombo(kPageCombo)->GetSelectedIndex(), 1);
  // The first cell at once; the other three one per frame.
  EXPECT_EQ(Cell(0)->text, std::string("A4"));
  EXPECT_TRUE(g_thumbnailsLoading);
  EXPECT_EQ(Captions()[1], "A1") << "not yet reached by the loader";
  // Three cells are left but four frames are counted: the flag is still set after the third call,
  // and the fourth clears it. Until then the old captions of page 0 stay in the cells, as the A1
  // above shows.
  EXPECT_EQ(LoadRemainingCells(), 4);
  EXPECT_EQ(Captions(), (Strings{"A4", "", "", ""}));
  EXPECT_EQ(CheckedCells(), std::vector<int>{0});
  EXPECT_FALSE(Enabled(PageButton(kNextPageButton)));
  EXPECT_TRUE(Enabled(PageButton(kPreviousPageButton)));

  // Forward on the last page does nothing at all.
  Click(OnAlbumPageClick, 0x2005, kNextPageButton);
  // Neither the index nor the loader flag moves, so a refused turn does not load the page again.
  EXPECT_EQ(g_pageIndex, 1);
  EXPECT_FALSE(g_thumbnailsLoading);
}

TEST_F(PagesTest, EmptyAlbumListShowsNoCellsAndDisablesItsButtons) {
  OpenLibraryBrowser();
  ASSERT_NE(g_albumPage, nullptr);
  EXPECT_EQ(g_pageCount, 0);
  EXPECT_EQ(Captions(), (Strings{"", "", "", ""}));
  // The back button is in this list because no document is open; the number of albums does not
  // decide it. The page count of an empty list is 0, not 1, and that also hides the page combo
  // below.
  for (int id : {kDeleteButton, kCubeButton, kNextPageButton, kPreviousPageButton, kBackButton}) {
    EXPECT_FALSE(Enabled(PageButton(id))) << id;
  }
  EXPECT_TRUE(Enabled(PageButton(kNewButton)));
  EXPECT_FALSE(BarCombo(kPageCombo)->IsVisible());
  // Turning and deleting on an empty list change nothing.
  Click(OnAlbumPageClick, 0x2005, kNextPageButton);
  Click(OnAlbumPageClick, 0x2005, kDeleteButton);
  EXPECT_EQ(g_pageIndex, 0);
  EXPECT_TRUE(g_albums->empty());
}

TEST_F(PagesTest, CellClicksMoveTheOneCheckedCell) {
  MakeAlbums(3);
  OpenLibraryBrowser();
  // The cases run in order on the same open page, so each starts from the selection the last one
  // left. With three albums in four cells, cell 3 has no entry, and clicking it must leave entry 2
  // selected and checked.
  struct {
    int cell;
    int selected;
  } cases[] = {
      {2, 2},  // another cell
      {2, 2},  // the selected cell again
      {3, 2},  // a hidden cell past the end
      {0, 0},
  };
  for (const auto& c : cases) {
    Click(OnAlbumPageClick, 0x2005, kBrowserCellId + c.cell);
    EXPECT_EQ(g_selectedIndex, c.selected) << c.cell;
    EXPECT_EQ(CheckedCells(), std::vector<int>{c.selected}) << c.cell;
  }
}

TEST_F(PagesTest, TurningKeepsTheCellPositionOrTakesTheLastEntry) {
  // Entries of the favourite page: 10 or 9 pictures, 2 x 2 grid.
  const std::string folder = MakeFolder("pictures");
  // Turning moves the selection by one page of four and limits it to the last entry. Back from 9
  // gives 9 - 4 = 5 and forward from 5 gives 9. With only nine entries, 5 + 4 = 9 is past the end,
  // so entry 8 is taken.
  struct {
    int entries;
    int page;
    int selected;
    bool forward;
    int expected;
  } cases[] = {
      {10, 2, 9, false, 5},
      {10, 1, 5, true, 9},
      {9, 1, 5, true, 8},
      {9, 0, 2, false, 2},  // back from page 0: nothing
  };
  for (const auto& c : cases) {
    // Each round needs a list of exactly its own entries: if pictures of an earlier round stayed
    // in it, the third case would find an entry 9 and not stop at 8.
    for (int i = 0; i < c.entries; ++i) {
      AddFavourite("f" + std::to_string(i), WriteImage(folder, std::to_string(i) + ".png", 4, 4, 0xFF00FF00));
    }
    OpenLibraryBrowser();
    SwitchTo(kBrowserPageFavourites);
    ASSERT_EQ(g_browserPage, kBrowserPageFavourites);
    // Page and selection are written directly to reach the starting point without clicks, so the
    // selection they replace is kept and handed to the refresh.
    g_pageIndex = c.page;
    const int old = g_selectedIndex;
    g_selectedIndex = c.selected;
    RefreshFavouritePage(true, old);
    LoadRemainingCells();
    Click(OnFavouritePageClick, 0x2006, c.forward ? kNextPageButton : kPreviousPageButton);
    EXPECT_EQ(g_selectedIndex, c.expected) << c.entries << " " << c.selected;
    // The loader has to finish before the caption is read, because a turn fills only the first
    // cell at once. Entry 9, for example, sits in cell 9 % 4 = 1 and gets its text in a later
    // frame.
    LoadRemainingCells();
    EXPECT_EQ(CheckedCells(), std::vector<int>{c.expected % 4}) << c.entries << " " << c.selected;
    EXPECT_EQ(Cell(c.expected % 4)->text, "f" + std::to_string(c.expected));
    CloseLibraryBrowser();
  }
}

TEST_F(PagesTest, DeletingAlbumsKeepsThePageSoundAndTheFileExact) {
  MakeAlbums(5);
  OpenLibraryBrowser();
  // The last entry of the last page, alone on it: back to the previous page with its last album selected.
  Click(OnAlbumPageClick, 0x2005, kNextPageButton);
  LoadRemainingCells();
  Click(OnAlbumPageClick, 0x2005, kDeleteButton);
  EXPECT_EQ(g_albums->size(), 4u);
  EXPECT_EQ(g_pageIndex, 0);
  EXPECT_EQ(g_pageCount, 1);
  EXPECT_EQ(g_selectedIndex, 3);
  // No loader frames are run between the delete and this check: unlike a page turn, deleting fills
  // all the cells within the click.
  EXPECT_EQ(Captions(), (Strings{"A0", "A1", "A2", "A3"}));
  EXPECT_EQ(CheckedCells(), std::vector<int>{3});
  EXPECT_FALSE(Enabled(PageButton(kNextPageButton)));
  EXPECT_FALSE(Enabled(PageButton(kPreviousPageButton)));
  EXPECT_EQ(BarCombo(kPageCombo)->GetItemCount(), 1);
  EXPECT_TRUE(g_albumsChanged);

  // One from the middle; then every other one.
  Click(OnAlbumPageClick, 0x2005, kBrowserCellId + 1);
  // Deleting A1 at index 1 moves A2 into its place, and the selection stays on index 1 rather than
  // following a neighbour.
  Click(OnAlbumPageClick, 0x2005, kDeleteButton);
  EXPECT_EQ(Captions(), (Strings{"A0", "A2", "A3", ""}));
  EXPECT_EQ(CheckedCells(), std::vector<int>{1});
  // Starting from A0, A2, A3 with index 1 selected, the clicks remove A2, then A3. That leaves
  // index 1 past the end, so the selection falls back to A0, which the third click removes.
  for (int i = 0; i < 3; ++i) Click(OnAlbumPageClick, 0x2005, kDeleteButton);
  EXPECT_TRUE(g_albums->empty());
  EXPECT_EQ(Captions(), (Strings{"", "", "", ""}));
  EXPECT_EQ(CheckedCells(), std::vector<int>{});
  EXPECT_FALSE(Enabled(PageButton(kDeleteButton)));
  EXPECT_FALSE(Enabled(PageButton(kCubeButton)));
  EXPECT_EQ(g_pageCount, 0);
  EXPECT_FALSE(BarCombo(kPageCombo)->IsVisible());
  WriteAlbumsFile();
  EXPECT_EQ(ReadProgramFile("albums.dat"), "");
}

TEST_F(PagesTest, RecentPageShowsTheNewestFirstWithoutEditing) {
  const std::string folder = MakeFolder("recent");
  for (int i = 0; i < 3; ++i) {
    // The history is filled oldest first, and the widths 10, 11 and 12 differ so that
    // g_selectionWidth tells which picture is selected.
    g_imageHistory->push_back(sListEntry{"r" + std::to_string(i), WriteImage(folder, std::to_string(i) + ".png",
                                                                              10 + i, 5, 0xFFFF0000)});
  }
  OpenLibraryBrowser();
  SwitchTo(kBrowserPageRecent);
  ASSERT_NE(g_recentPage, nullptr);
  EXPECT_EQ(Captions(), (Strings{"r2", "r1", "r0", ""}));
  EXPECT_EQ(CheckedCells(), std::vector<int>{0});
  EXPECT_EQ(g_selectionWidth, 12);
  // These buttons must not exist on this page at all; a check with Enabled could not tell that
  // from a disabled button.
  for (int id : {kEditButton, kNewButton, kDeleteButton}) EXPECT_EQ(PageButton(id), nullptr) << id;
  EXPECT_FALSE(BarCombo(kPageCombo)->IsVisible());
  EXPECT_TRUE(BarCombo(kRecentModelCombo)->IsVisible());
  // The page runs through the history backwards, so cell 2 of three entries is history entry 3 - 1
  // - 2 = 0, the picture 10 wide.
  Click(OnRecentPageClick, 0x2007, kBrowserCellId + 2);
  EXPECT_EQ(g_selectionWidth, 10) << "the oldest picture";
  EXPECT_EQ(CheckedCells(), std::vector<int>{2});
}

TEST_F(PagesTest, GridSizeReturnsToTheFirstPage) {
  MakeAlbums(10);
  OpenLibraryBrowser();
  Click(OnAlbumPageClick, 0x2005, kNextPageButton);
  // This second turn comes while the loader of the first is still running; turning does not wait
  // for the cells to be filled.
  Click(OnAlbumPageClick, 0x2005, kNextPageButton);
  ASSERT_EQ(g_pageIndex, 2);
  Click(OnBrowserFrameClick, 0x2009, kGridCombo, 1);  // "3 x 3"
  EXPECT_EQ(g_libRows, 3);
  EXPECT_EQ(g_itemsPerPage, 9);
  EXPECT_EQ(g_pageIndex, 0);
  EXPECT_EQ(g_selectedIndex, 0);
  // Ten albums at nine per page make two pages, where the 2 x 2 grid had three.
  EXPECT_EQ(g_pageCount, 2);
  EXPECT_EQ(CheckedCells(), std::vector<int>{0});
  // The last cell is filled without running the loader, so a change of grid size loads the whole
  // page at once.
  EXPECT_EQ(Cell(8)->text, std::string("A8"));
  // The combo keeps its fixed caption and does not show the size just chosen.
  EXPECT_STREQ(BarCombo(kGridCombo)->text, "行列");
}

TEST_F(PagesTest, PageComboChoosesAPageAndFollowsTheCount) {
  const std::string folder = MakeFolder("pictures");
  g_favourites = new sEntryList;
  // All nine entries share one picture file, since only their number and order matter here.
  for (int i = 0; i < 9; ++i) AddFavourite("f" + std::to_string(i), WriteImage(folder, "p.png", 4, 4, 0xFF0000FF));
  OpenLibraryBrowser();
  Click(OnBrowserFrameClick, 0x2009, 274);  // the page buttons do not come here: nothing
  SwitchTo(kBrowserPageFavourites);
  ASSERT_EQ(BarCombo(kPageCombo)->GetItemCount(), 3);
  Click(OnBrowserFrameClick, 0x2009, kPageCombo, 2);
  LoadRemainingCells();
  EXPECT_EQ(g_pageIndex, 2);
  // Choosing a page selects its first entry, 2 * 4 = 8, and does not keep the old cell position as
  // the page buttons do.
  EXPECT_EQ(g_selectedIndex, 8);
  EXPECT_EQ(CheckedCells(), std::vector<int>{0}) << "exactly the first cell of the chosen page";
  Click(OnBrowserFrameClick, 0x2009, kPageCombo, 7);  // past the pages: nothing
  EXPECT_EQ(g_pageIndex, 2);

  // A combo that already matches is left alone; one that does not is brought in line.
  BarCombo(kPageCombo)->SetVisible(false);
  RefreshPageCombo();
  EXPECT_FALSE(BarCombo(kPageCombo)->IsVisible());
  // Four pages against three items is a mismatch, so this refresh refills the list and shows the
  // combo again.
  g_pageCount = 4;
  RefreshPageCombo();
  EXPECT_EQ(BarCombo(kPageCombo)->GetItemCount(), 4);
  EXPECT_STREQ(BarCombo(kPageCombo)->dropList->GetItemText(3), "4");
  EXPECT_TRUE(BarCombo(kPageCombo)->IsVisible());
}

}  // namespace

namespace {

TEST_F(PagesTest, AlbumPageDrawsPicturesCaptionsAndTheBar) {
  // The grid is set before the browser opens because the page is built from these values.
  // g_itemsPerPage is a separate global and has to stay rows times columns.
  g_libRows = g_libCols = 3;
  g_itemsPerPage = 9;
  const uint32_t colours[] = {0xFFE02020, 0xFF20C020, 0xFF2040E0, 0xFFE0C020, 0xFF20C0C0};
  for (int i = 0; i < 5; ++i) {
    const std::string folder = MakeFolder("album" + std::to_string(i));
    WriteImage(folder, "p.png", 160, 100, colours[i]);
    g_albums->push_back(sAlbum{"专题 " + std::to_string(i + 1), folder, 0, 0.0f});
  }
  OpenLibraryBrowser();
  ASSERT_NE(g_albumPage, nullptr);
  const std::vector<uint32_t> pixels = DrawFrame();
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  SaveScreen(pixels, "browser_album_page.png");
  // The middle of each cell with a picture shows the picture's colour; the bar lies along the bottom.
  for (int i = 0; i < 5; ++i) {
    cUiButton* cell = Cell(i);
    // Cell rectangles are relative to the page container, so its corner is added to get the screen
    // position of the cell's middle.
    const int x = int(g_albumPage->rect.left + (cell->rect.left + cell->rect.right) / 2);
    const int y = int(g_albumPage->rect.top + (cell->rect.top + cell->rect.bottom) / 2);
    EXPECT_TRUE(tools::ColourNear(pixels[size_t(y) * kWidth + size_t(x)], colours[i], 40)) << i;
  }
  // The mask drops the alpha byte; without it an opaque black pixel, 0xFF000000, would pass as a
  // drawn background.
  EXPECT_NE(pixels[size_t(kHeight - 16) * kWidth + 5] & 0xFFFFFF, 0u) << "the bar's background";
}

}  // namespace

namespace {

TEST_F(PagesTest, OpeningAndClosingTwiceAndHidingEverythingAtOnce) {
  MakeAlbums(1);
  // The Tools menu of the menu bar, with one submenu.
  g_menuContainer = new cUiContainer;
  cUiMenu* tools = CreateUiMenu(1280);
  cUiMenu* view = CreateUiMenu(0);
  for (int id : {1281, 1288}) tools->AppendItem(id, "x", false);
  tools->AppendSubmenu("view", 1286, view);
  // The items are enabled by hand first, otherwise the check that opening the browser disables
  // them would prove nothing.
  for (int id : {1281, 1288, 1286}) tools->FindItemById(id)->flags |= kUiMenuItemEnabled;
  g_menuContainer->AddChild(tools);
  // A tool dialog left open.
  g_toolDialogContainer = new cUiContainer;
  g_toolDialog = 2;

  OpenLibraryBrowser();
  cUiContainer* bar = g_browserBar;
  cUiContainer* page = g_albumPage;
  // Opening again must keep the same containers; a rebuilt bar or page would leave the pointers
  // saved above dangling.
  OpenLibraryBrowser();
  EXPECT_EQ(g_browserBar, bar);
  EXPECT_EQ(g_albumPage, page);
  EXPECT_EQ(g_toolDialogContainer, nullptr);
  EXPECT_EQ(g_toolDialog, 0);
  for (int id : {1281, 1288, 1286}) EXPECT_FALSE(tools->FindItemById(id)->flags & kUiMenuItemEnabled) << id;
  EXPECT_EQ(view->GetColor(true), 0xFFFFFFFFu);

  // The result equals the visibility asked for. Hiding covers the menu bar as well as the
  // browser's own bar and page.
  EXPECT_FALSE(SetBrowserVisible(false));
  EXPECT_FALSE(g_browserBar->visible);
  EXPECT_FALSE(g_albumPage->visible);
  EXPECT_FALSE(g_menuContainer->visible);
  EXPECT_TRUE(SetBrowserVisible(true));
  EXPECT_TRUE(g_albumPage->visible);

  CloseLibraryBrowser();
  CloseLibraryBrowser();
  EXPECT_FALSE(g_libraryOpen);
  EXPECT_EQ(g_browserBar, nullptr);
  EXPECT_EQ(g_albumPage, nullptr);
  EXPECT_EQ(g_browserPage, kBrowserPageNone);
  EXPECT_TRUE(tools->FindItemById(1281)->flags & kUiMenuItemEnabled);
  // Both items were enabled before the browser opened, yet only 1281 comes back: closing works out
  // the state from the open document and does not restore the earlier flags.
  EXPECT_FALSE(tools->FindItemById(1288)->flags & kUiMenuItemEnabled) << "no image open";
  EXPECT_EQ(view->GetColor(true), 0xE0E0E0E0u);
  delete g_menuContainer;
  g_menuContainer = nullptr;
}

TEST_F(PagesTest, ADialogStillSlidingAwayIsDeletedOnceWhenThePageChanges) {
  g_favourites = new sEntryList;
  OpenLibraryBrowser();
  Click(OnAlbumPageClick, 0x2005, kNewButton);
  ASSERT_NE(g_albumDialog, nullptr);
  Click(OnAlbumPageClick, 0x2005, kNewButton);  // one dialog at a time
  // Closing only queues the dialog for its slide, so it is still alive when the page changes. The
  // page change has to delete it and also take it off the closing list, or the mode function would
  // go on to use freed memory.
  Click(OnAlbumDialogClick, 0x200A, 521);
  ASSERT_EQ(g_closingDialogs.size(), 1u);
  SwitchTo(kBrowserPageFavourites);
  EXPECT_EQ(g_albumDialog, nullptr);
  EXPECT_TRUE(g_closingDialogs.empty()) << "no freed dialog is left for the mode function";
}

}  // namespace

namespace {

TEST_F(PagesTest, BackToTheDocumentOnlyWithOneOpenAndNoTransitionRunning) {
  struct {
    int documentKind;
    bool zoomRunning;
    bool starts;
  } cases[] = {
      {kDocImage, false, true},
      {kDocNone, false, false},
      {kDocImage, true, false},
  };
  for (const auto& c : cases) {
    // The document kind is set before opening, because opening decides from it whether the back
    // button is enabled and whether a title is saved.
    g_documentKind = c.documentKind;
    OpenLibraryBrowser();
    ASSERT_NE(PageButton(kBackButton), nullptr);
    EXPECT_EQ(Enabled(PageButton(kBackButton)), c.documentKind != kDocNone);
    EXPECT_EQ(g_savedTitle != nullptr, c.documentKind != kDocNone) << "the title kept over an open document";
    // Kind and phase are reset to 0 so that a start is visible. In the third case g_zoomRunning is
    // true either way, and only the unchanged zeros show that the click did not start a second
    // transition.
    g_zoomRunning = c.zoomRunning;
    g_zoomKind = 0;
    g_zoomPhase = 0;
    Click(OnAlbumPageClick, 0x2005, kBackButton);
    EXPECT_EQ(g_zoomRunning, c.starts || c.zoomRunning) << c.documentKind;
    EXPECT_EQ(g_zoomKind, c.starts ? 2 : 0) << c.documentKind;
    EXPECT_EQ(g_zoomPhase, c.starts ? 1 : 0) << c.documentKind;
    if (c.starts) EXPECT_EQ(g_zoomDuration, 1200);
    // The flag is cleared by hand, as no frames run here to finish the transition before the
    // browser closes.
    g_zoomRunning = false;
    CloseLibraryBrowser();
    EXPECT_EQ(g_savedTitle, nullptr);
  }
  g_documentKind = kDocNone;
}

}  // namespace

namespace {

TEST_F(PagesTest, ClosingTheBrowserUnderAnOpenDialogLeavesNothingBlocked) {
  g_menuContainer = new cUiContainer;
  OpenLibraryBrowser();
  Click(OnAlbumPageClick, 0x2005, kNewButton);
  ASSERT_NE(g_albumDialog, nullptr);
  // An open dialog disables the menu bar, so whatever removes the dialog must enable it again;
  // closing the browser does that without the dialog's own close button.
  EXPECT_FALSE(g_menuContainer->enabled);
  CloseLibraryBrowser();  // as a dropped file's open does
  EXPECT_EQ(g_albumDialog, nullptr);
  EXPECT_TRUE(g_menuContainer->enabled);
  EXPECT_FALSE(g_overlayShown);
  // The shield must be off the receiver list as well as hidden, since a receiver left there could
  // still take input meant for the windows below.
  EXPECT_EQ(std::count(g_eventReceivers.begin(), g_eventReceivers.end(), g_overlayContainer), 0)
      << "the modal shield is gone with the dialog";
  delete g_menuContainer;
  g_menuContainer = nullptr;
}

}  // namespace
