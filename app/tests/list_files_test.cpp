// The list files: reading damaged files, the album rules, the history rules, writing with CR LF, and clearing the
// image history with its page.
#include "app/list_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/browser_globals.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/tests/app_files.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

// Joins the names in list order and ends each with a bar, so one string comparison checks both
// count and order; an empty list gives an empty string.
std::string Names(const sEntryList& list) {
  std::string names;
  for (const sListEntry& entry : list) names += entry.name + "|";
  return names;
}

TEST(ListFiles, DamagedFileLoadsItsValidEntries) {
  ProgramFolder folder;
  // This path is 605 characters long, while the line built next runs to 1506, so one has a path
  // that is too long and the other a whole line that is too long. Both have to disappear without
  // harming the lines around them.
  std::string longPath = "/" + std::string(600, 'q') + ".jpg";
  std::string overBuffer = "long\t/" + std::string(1500, 'r');
  // Eight lines go in and five come out. The two long ones are dropped, and so is the one whose
  // name holds the bytes b5 c4, which cannot start a character in UTF-8. The bytes e5 9b be are
  // valid UTF-8 and survive.
  folder.Write("history.dat", "sea\t  /photos/sea.jpg\r\n"
                              "noTab\r\n"
                              "bad\xb5\xc4\t/photos/bad.jpg\r\n"
                              "far\t" + longPath + "\r\n" +
                              overBuffer + "\r\n"
                              "\xe5\x9b\xbe\t/photos/\xe5\x9b\xbe.png\r\n"
                              "tab\tin\t/path\r\n"
                              "last\t/photos/last.jpg");  // truncated: no line end
  sEntryList list;
  ReadListFile("history.dat", &list);
  // Stops the test here on a wrong count, since the checks below index up to entry 4; the names
  // are printed to show which line was lost or added.
  ASSERT_EQ(list.size(), 5u) << Names(list);
  EXPECT_EQ(list[0].path, "/photos/sea.jpg");  // blanks after the TAB dropped
  EXPECT_EQ(list[1].name, "noTab");
  // A line without a TAB is all name, and its path becomes a lone slash rather than an empty
  // string.
  EXPECT_EQ(list[1].path, "/");
  EXPECT_EQ(list[2].name, "图");  // the over-long lines are left out, not split into entries
  EXPECT_EQ(list[3].name, "tab");
  // The first TAB alone separates name and path, so the second one stays inside the path.
  EXPECT_EQ(list[3].path, "in\t/path");
  EXPECT_EQ(list[4].path, "/photos/last.jpg");

  // A missing file, a null name and a null list each have to return quietly, leaving the caller's
  // list as it was.
  sEntryList untouched;
  ReadListFile("missing.dat", &untouched);
  ReadListFile(nullptr, &untouched);
  ReadListFile("history.dat", nullptr);
  EXPECT_TRUE(untouched.empty());

  // A NUL ends the line's text: a TAB before it and nothing else leaves no path, blanks before it are trailing.
  folder.Write("xhistory.dat", std::string("z\t\0\0x\r\nok\t/ok.obj \0\x7f\r\n", 22));
  // The text was given its length of 22 because it contains NUL bytes, at which a plain literal
  // would have been cut short. In the first line nothing but the TAB precedes the NUL, so the path
  // falls back to a slash; in the second the blank before the NUL goes.
  ReadListFile("xhistory.dat", &untouched);
  EXPECT_EQ(Names(untouched), "z|ok|");
  EXPECT_EQ(untouched[0].path, "/");
  EXPECT_EQ(untouched[1].path, "/ok.obj");
  // Emptied so that the names compared below come from this read alone.
  untouched.clear();
  folder.Write("xhistory.dat", "a\t/a.obj\r\n \r\nb\t/b.obj\r\n");
  ReadListFile("xhistory.dat", &untouched);
  EXPECT_EQ(Names(untouched), "a|");  // a blank line ends the file
}

TEST(ListFiles, WrittenWithCrLfAndReadBackEqual) {
  ProgramFolder folder;
  // The list lives on the heap because the writer takes it over: it frees the list and sets the
  // caller's pointer to null. The last two entries hold characters that would break the line
  // format, a TAB in a name and a line feed in a path.
  auto* list = new sEntryList{{"风景", "/photos/风景.jpg"}, {"two", "/p/two.png"}, {"tab\tname", "/p/t.png"},
                              {"broken", "/p/line\nbreak.png"}};
  WriteListFile("favorite.dat", &list);
  EXPECT_EQ(list, nullptr);
  // The TAB in the name turned into a blank, and the entry with the line feed in its path was left
  // out, so three of four entries reach the file.
  EXPECT_EQ(folder.Read("favorite.dat"), "风景\t/photos/风景.jpg\r\ntwo\t/p/two.png\r\ntab name\t/p/t.png\r\n");
  sEntryList back;
  ReadListFile("favorite.dat", &back);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].name, "风景");
  EXPECT_EQ(back[0].path, "/photos/风景.jpg");
  EXPECT_EQ(back[2].name, "tab name");

  // A null name or a file that cannot be written: the list is freed, the old file stays.
  list = new sEntryList{{"x", "/x"}};
  WriteListFile(nullptr, &list);
  EXPECT_EQ(list, nullptr);
  // A directory under this name stands in the way of the write, which must then leave favorite.dat
  // with its earlier text.
  std::filesystem::create_directory(folder.Path("favorite.dat.new"));
  list = new sEntryList{{"y", "/y"}};
  WriteListFile("favorite.dat", &list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(folder.Read("favorite.dat"), "风景\t/photos/风景.jpg\r\ntwo\t/p/two.png\r\ntab name\t/p/t.png\r\n");
  // Neither a null argument nor a pointer to a list that is already null may crash; the call
  // before has just set this one to null.
  WriteListFile("favorite.dat", nullptr);
  WriteListFile("favorite.dat", &list);
}

TEST(ListFiles, AlbumsKeepBlanksAndGetTheirSeparator) {
  ProgramFolder folder;
  folder.Write("albums.dat", "猫\t /pets/cats\r\nno tab here\r\ndogs\t/pets/dogs/\r\n");
  // The list has to be allocated before each read, because writing the albums frees it and resets
  // the pointer.
  g_albums = new sAlbumList;
  ReadAlbumsFile();
  // Unlike the history reader, this one drops a line without a TAB instead of giving it a slash as
  // path.
  ASSERT_EQ(g_albums->size(), 2u);
  EXPECT_EQ((*g_albums)[0].name, "猫");
  // The blank after the TAB belongs to the folder here, and a closing slash is added where it is
  // missing; the next folder already has one and gets no second.
  EXPECT_EQ((*g_albums)[0].folder, " /pets/cats/");
  EXPECT_EQ((*g_albums)[1].folder, "/pets/dogs/");
  EXPECT_EQ((*g_albums)[1].imageCount, 0);

  g_albumsChanged = false;
  WriteAlbumsFile();  // unchanged: not written, freed all the same
  EXPECT_EQ(g_albums, nullptr);
  EXPECT_EQ(folder.Read("albums.dat"), "猫\t /pets/cats\r\nno tab here\r\ndogs\t/pets/dogs/\r\n");

  g_albums = new sAlbumList;
  ReadAlbumsFile();
  g_albumsChanged = true;
  WriteAlbumsFile();
  g_albumsChanged = false;
  // With the change flag set the file takes the form held in memory: the first folder has gained
  // its slash and the line without a TAB is gone.
  EXPECT_EQ(folder.Read("albums.dat"), "猫\t /pets/cats/\r\ndogs\t/pets/dogs/\r\n");
}

TEST(History, MovesRepeatsToTheEndAndKeepsTwentyFive) {
  g_keepHistory = true;
  sEntryList list;
  AddHistoryEntry(&list, "sea.jpg", "/p/sea.jpg");
  AddHistoryEntry(&list, "sky.old.png", "/p/sky.old.png");
  AddHistoryEntry(&list, "noext", "/p/noext");
  AddHistoryEntry(&list, "renamed.jpg", "/p/sea.jpg");
  // Entries are matched by path, so the fourth call finds the first entry and moves it behind the
  // other two. Names lose only their last extension, which turns sky.old.png into sky.old.
  EXPECT_EQ(Names(list), "sky.old|noext|sea|");  // the repeat keeps its old name
  AddHistoryEntry(&list, "case.jpg", "/p/SEA.jpg");
  EXPECT_EQ(list.size(), 4u);  // paths compare case-sensitively
  AddHistoryEntry(&list, nullptr, "/p/x");
  AddHistoryEntry(&list, "x", nullptr);
  EXPECT_EQ(list.size(), 4u);

  sEntryList full;
  // The list starts beyond its limit on purpose. Adding one entry removes n0 at the front and
  // appends the new one, so the size stays at 30 instead of shrinking to the limit at once.
  for (int i = 0; i < 30; ++i) full.push_back({"n" + std::to_string(i), "/p/" + std::to_string(i)});
  AddHistoryEntry(&full, "new.jpg", "/p/new.jpg");
  EXPECT_EQ(full.size(), 30u);  // one entry goes per addition
  EXPECT_EQ(full.front().name, "n1");
  EXPECT_EQ(full.back().name, "new");

  g_keepHistory = false;
  AddHistoryEntry(&list, "off.jpg", "/p/off.jpg");
  EXPECT_EQ(list.size(), 4u);
  g_keepHistory = true;

  // Removal works on the global list and matches by path, so an unknown path changes nothing. The
  // pointer is reset at the end because the list is a local.
  g_imageHistory = &list;
  RemoveHistoryEntry("/p/noext");
  RemoveHistoryEntry("/p/none");
  EXPECT_EQ(Names(list), "sky.old|sea|case|");
  g_imageHistory = nullptr;
}

TEST(History, ClearEmptiesTheListAndItsPage) {
  sEntryList list{{"a", "/a.jpg"}, {"b", "/b.jpg"}};
  g_imageHistory = &list;
  cUiContainer page;
  for (int id : {259, 260, 276, kBrowserCellId, kBrowserCellId + 3, kBrowserCellId + 4}) {
    cUiWindow* button = CreateUiWidget(kUiTypeButton, id);
    ASSERT_NE(button, nullptr);
    button->SetText("cell");
    button->SetVisible(true);
    ASSERT_TRUE(page.AddChild(button));
  }
  g_recentPage = &page;
  // Values other than zero, so that the reset by ClearHistory shows in the sum checked below.
  g_pageCount = 3;
  g_pageIndex = 2;
  g_selectedIndex = 7;
  ClearHistory();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(page.FindButton(259)->IsEnabled());
  EXPECT_FALSE(page.FindButton(276)->IsEnabled());
  EXPECT_EQ(page.FindButton(kBrowserCellId)->GetText(), nullptr);
  EXPECT_FALSE(page.FindButton(kBrowserCellId + 3)->IsVisible());
  EXPECT_TRUE(page.FindButton(kBrowserCellId + 4)->IsVisible());  // beyond the 2 x 2 cells of the page
  EXPECT_EQ(g_pageCount + g_pageIndex + g_selectedIndex, 0);

  SetLibraryTextColour(&page);
  EXPECT_EQ(page.FindButton(kBrowserCellId)->textColor, g_textColour);
  // Page and list are locals, so the globals must let go of them before the test returns.
  g_recentPage = nullptr;
  g_imageHistory = nullptr;

  // An array rather than a pointer to a literal, because the blanks are written into the caller's
  // text in place.
  char text[] = "a\tb\tc";
  TabsToSpaces(text);
  EXPECT_STREQ(text, "a b c");
  TabsToSpaces(nullptr);
}

}  // namespace
