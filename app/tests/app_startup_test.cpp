// The whole viewer in-process: start-up builds the home screen, keys and a dropped file reach their handlers,
// closing the window writes the settings and lists that the next start reads back, damaged files start with
// their sound parts, and a start that cannot build its screen says so and exits with 0.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/event_pump.h"
#include "app/home_mode.h"
#include "app/list_files.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/tests/app_fixture.h"
#include "codecs/png.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/widget_types.h"
#include "ui/window.h"

namespace {

// Tests the running viewer from outside: files are written to the program folder, the viewer is
// started, input or queue events are sent, and globals, pixels and rewritten files are compared.
// Settle() stands between an action and its check, because handlers run only in loop passes. Files
// must be written before the start that should read them, and contents written at exit are read
// after Close(). Lines() builds text with CR LF ends, the form the exit writes, so input with bare
// line feeds reveals which files were rewritten.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Flattens a list to "name|path" strings that own their text, so a result can still be compared
// after the exit has freed the list. A null list gives an empty result, the same as an empty one.
std::vector<std::string> Entries(const sEntryList* list) {
  std::vector<std::string> out;
  if (list) {
    for (const sListEntry& e : *list) out.push_back(e.name + "|" + e.path);
  }
  return out;
}

// The same flattening for albums, as "name|folder".
std::vector<std::string> Albums() {
  std::vector<std::string> out;
  if (g_albums) {
    for (const sAlbum& a : *g_albums) out.push_back(a.name + "|" + a.folder);
  }
  return out;
}

std::vector<sEvent> g_menuClicks;
// Copies the event by value, so the record does not depend on how long the pointer stays valid.
void RecordMenuClick(sEvent* event) { g_menuClicks.push_back(*event); }

// A small picture file of the given size, for dropping onto the window.
void WritePng(const std::string& path, int width, int height) {
  // Three bytes per pixel without row padding, matching the stride passed below: 40 by 30 gives
  // 3600 bytes, each 0x80, a plain grey.
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3, 0x80);
  BITMAPINFOHEADER header{};
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = 24;
  ASSERT_TRUE(SavePng(path.c_str(), &header, rows.data(), width * 3));
}

TEST_F(AppTest, StartsToTheHomeScreen) {
  // StartReady() has already recorded the failure, so returning here does not hide it; it only
  // spares the checks that need a running viewer.
  if (!StartReady()) return;
  ASSERT_TRUE(Settle(5));
  char text[100] = "";
  GetWindowTextA(g_mainWindow, text, sizeof(text));
  EXPECT_STREQ(text, "Zelmora");
  EXPECT_STREQ(g_windowClassName, "MIRTHANE");
  EXPECT_EQ(g_modeFunction, HomeModeFrame);
  EXPECT_EQ(std::string(g_skinFolder), FolderPath("gui/"));
  EXPECT_EQ(std::string(g_programFolder), FolderPath(""));
  // Every handler slot the tables name is filled; only the four move buttons of the image panel have none.
  ASSERT_EQ(CommandTable.size(), size_t(kCommandCount));
  ASSERT_EQ(ViewerActionTable.size(), size_t(kViewerActionCount));
  ASSERT_EQ(TransitionTable.size(), size_t(kTransitionCount));
  for (size_t i = 0; i < CommandTable.size(); ++i) EXPECT_NE(CommandTable[i], nullptr) << "command " << i;
  for (size_t i = 0; i < ViewerActionTable.size(); ++i) {
    // Compares two truth values, so it fails both for an empty slot outside 3 to 6 and for a
    // filled one within them.
    EXPECT_EQ(ViewerActionTable[i] == nullptr, i >= 3 && i <= 6) << "viewer action " << i;
  }
  for (size_t i = 0; i < TransitionTable.size(); ++i) EXPECT_NE(TransitionTable[i], nullptr) << "transition " << i;

  UINT w = 0, h = 0;
  std::vector<uint32_t> pixels = BackBuffer(&w, &h);
  ASSERT_FALSE(pixels.empty());
  std::set<uint32_t> colours;
  // Samples one pixel in 97 and masks off the top byte, so differences in alpha do not count as
  // colours. The step drifts across the columns: at a width of 1024, sample 11 is pixel 1067,
  // column 43 of the second row. A screen cleared to one colour gives a set of size 1.
  for (size_t i = 0; i < pixels.size(); i += 97) colours.insert(pixels[i] & 0xFFFFFF);
  EXPECT_GT(colours.size(), 4u) << "the home screen is blank";
  // The picture is kept only when the variable names a folder; the slash in the built path makes
  // SaveScreenshot() write there and not into the temporary folder.
  if (const char* shots = std::getenv("ZELMORA_SCREENSHOTS")) {
    EXPECT_NE(SaveScreenshot(std::string(shots) + "/home_screen.png"), "");
  }
  EXPECT_EQ(Close(), 0);
  // The exit sequence must reset these pointers as well as free what they point to, since a later
  // start in this process sees the same globals.
  EXPECT_EQ(g_graphics, nullptr);
  EXPECT_EQ(g_mainWindow, nullptr);
}

TEST_F(AppTest, TheFileListsHaveTheirTooltipLookWhenTooltipsStartOffAndShowThemWhenTurnedOn) {
  WriteFile("options.dat", "tooltip 0\r\n");
  if (!StartReady()) return;
  ASSERT_TRUE(Settle(5));
  ASSERT_FALSE(g_showTooltips);
  const struct {
    cUiContainer* container;
    int id;
  } lists[] = {{g_fileListContainer, 0x700}, {g_modelListContainer, 0x701}};
  for (const auto& l : lists) {
    ASSERT_NE(l.container, nullptr);
    cUiWindow* list = l.container->FindChild(l.id);
    ASSERT_NE(list, nullptr);
    // The enabled flag must be off while font, skin and colour are already set; after the switch
    // below, only the flag is checked again.
    EXPECT_FALSE(list->tooltipsEnabled) << l.id;
    EXPECT_EQ(list->tooltipFont, g_font12) << l.id;
    EXPECT_NE(list->tooltipSkin, 0) << l.id;
    EXPECT_EQ(list->tooltipColor, 0xC0E0E0E0u) << l.id;
  }
  // "开启" in the tools menu.
  ASSERT_TRUE(g_messageQueue->Post(sEvent{0x2000, 1289, kUiEventSelected, 1, 0, 0}));
  ASSERT_TRUE(Settle(5));
  EXPECT_TRUE(g_showTooltips);
  for (const auto& l : lists) EXPECT_TRUE(l.container->FindChild(l.id)->tooltipsEnabled) << l.id;
  EXPECT_EQ(Close(), 0);
}

TEST_F(AppTest, CtrlKeysReachTheMenuCommand) {
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  // The record is a global that outlives a test run, so it is emptied before the count below means
  // anything.
  g_menuClicks.clear();
  // Slot 0 belongs to id 0x2000, as an id is the table index plus 0x2000. The swap follows the
  // start so that it replaces the handler the running viewer uses, and the recorder keeps the real
  // commands from running.
  CommandTable[0] = RecordMenuClick;
  const struct {
    SDL_Keycode sym;
    SDL_Scancode code;
    int control;
  } keys[] = {{SDLK_o, SDL_SCANCODE_O, 1}, {SDLK_l, SDL_SCANCODE_L, 2}, {SDLK_t, SDL_SCANCODE_T, 3}};
  for (const auto& k : keys) {
    KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    // The letter events carry the Ctrl modifier themselves, and Ctrl is also sent as a key of its
    // own, as a keyboard would do.
    KeyDown(k.sym, k.code, KMOD_LCTRL);
    KeyUp(k.sym, k.code, KMOD_LCTRL);
    KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE);
  }
  ASSERT_TRUE(Settle());
  // Twelve key events give three clicks: neither the Ctrl key alone nor a release may post one.
  ASSERT_EQ(g_menuClicks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g_menuClicks[i].id, 0x2000);
    EXPECT_EQ(g_menuClicks[i].control, keys[i].control);
    EXPECT_EQ(g_menuClicks[i].code, kUiEventClicked);
  }
  // Without Ctrl the same letters are not menu shortcuts.
  Key(SDLK_o, SDL_SCANCODE_O);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(g_menuClicks.size(), 3u);
  EXPECT_EQ(Close(), 0);
}

TEST_F(AppTest, BrowserBarKeysTurnToTheirPages) {
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  ASSERT_EQ(g_browserPage, 1);
  const struct {
    SDL_Keycode sym;
    SDL_Scancode code;
    int page;
  } keys[] = {{SDLK_h, SDL_SCANCODE_H, 2}, {SDLK_e, SDL_SCANCODE_E, 3}, {SDLK_s, SDL_SCANCODE_S, 1}};
  for (const auto& k : keys) {
    Key(k.sym, k.code);
    ASSERT_TRUE(Settle(5));
    EXPECT_EQ(g_browserPage, k.page) << "after " << SDL_GetKeyName(k.sym);
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(AppTest, DroppedPictureOpensAndItsFolderIsKept) {
  // The picture gets a folder of its own, so the kept path can be told from the program folder.
  std::filesystem::create_directory(FolderPath("pictures"));
  const std::string picture = FolderPath("pictures/drop.png");
  WritePng(picture, 40, 30);
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  DropFile(picture);
  ASSERT_TRUE(Settle(5));
  // The flag is raised while a dropped file opens. Run() clears it ahead of each pass, so this
  // shows that the last pass did not leave it set.
  EXPECT_FALSE(g_windowInactive);
  EXPECT_EQ(g_listSource, 0);
  ASSERT_NE(g_lastPath, nullptr);
  // Just the folder is kept, with its trailing slash and without the file name.
  EXPECT_EQ(std::string(g_lastPath), FolderPath("pictures/"));
  EXPECT_EQ(g_documentKind, kDocImage);
  EXPECT_TRUE(g_headerShown) << "the header bar and its status texts are drawn over the picture";
  EXPECT_EQ(Close(), 0);
}

TEST_F(AppTest, DroppedFilesThatOpenNothingLeaveTheHomeScreen) {
  std::filesystem::create_directory(FolderPath("drops"));
  const struct {
    const char* name;
    const char* bytes;
  } drops[] = {
      {"drops/broken.png", "not a picture"},  // tried as a picture, then as a model, then back to the browser
      {"drops/notes.txt", "plain text"},      // neither kind: nothing is opened
  };
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  // Both files go to the same running viewer, so the second drop also shows that the first left it
  // in a usable state.
  for (const auto& d : drops) {
    SCOPED_TRACE(d.name);
    WriteFile(d.name, d.bytes);
    DropFile(FolderPath(d.name));
    ASSERT_TRUE(Settle(5));
    EXPECT_EQ(g_documentKind, kDocNone);
    EXPECT_EQ(g_modeFunction, HomeModeFrame);
    EXPECT_TRUE(g_libraryOpen);
    ASSERT_NE(g_lastPath, nullptr);
    // The folder is remembered even though the file opened nothing.
    EXPECT_EQ(std::string(g_lastPath), FolderPath("drops/"));
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(AppTest, ExitWritesSettingsAndListsThatTheNextStartReadsBack) {
  const std::string albumFolder = FolderPath("album") + "/";
  std::filesystem::create_directory(FolderPath("album"));
  // Written with bare line feeds, as an editor may leave them: every file the exit writes comes back in CR LF.
  WriteFile("history.dat", "one\t/pictures/one.png\ntwo\t/pictures/two.jpg\n");
  WriteFile("xhistory.dat", "ship\t/models/ship.3ds\n");
  WriteFile("xfavorite.dat", "tank\t/models/tank.md2\n");
  WriteFile("favorite.dat", "sea\t/pictures/sea.bmp\n");
  WriteFile("albums.dat", "holiday\t" + albumFolder + "\n");
  WriteFile("options.dat", "movespeed 70\nslidespeed 3000\ncachetime 60000\nbackred 10\nlibrows 3\nlibcols 4\n"
                           "lastpath /pictures/\n");
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  EXPECT_EQ(g_moveSpeed, 70);
  // The cache time must reach the texture manager too, not just the option variable.
  EXPECT_EQ(g_textureManager->purgeInterval, 60000u);
  // Copies are taken now because Close() frees the lists; they serve again as the expected result
  // of the second start.
  const std::vector<std::string> history = Entries(g_imageHistory);
  const std::vector<std::string> models = Entries(g_modelHistory);
  const std::vector<std::string> favourites = Entries(g_modelFavourites);
  const std::vector<std::string> albums = Albums();
  EXPECT_EQ(history, (std::vector<std::string>{"one|/pictures/one.png", "two|/pictures/two.jpg"}));
  EXPECT_EQ(favourites, (std::vector<std::string>{"tank|/models/tank.md2"}));
  EXPECT_EQ(albums, (std::vector<std::string>{"holiday|" + albumFolder}));
  // The three lists that are written only when changed are written now.
  g_albumsChanged = true;
  g_favouritesChanged = true;
  g_modelFavouritesChanged = true;
  EXPECT_EQ(Close(), 0);

  EXPECT_EQ(ReadFile("history.dat"), Lines({"one\t/pictures/one.png", "two\t/pictures/two.jpg"}));
  EXPECT_EQ(ReadFile("xhistory.dat"), Lines({"ship\t/models/ship.3ds"}));
  EXPECT_EQ(ReadFile("xfavorite.dat"), Lines({"tank\t/models/tank.md2"}));
  EXPECT_EQ(ReadFile("albums.dat"), Lines({"holiday\t" + albumFolder}));
  // This content was not compared after loading, so the rewritten file is what shows that the
  // entry came through both reading and writing.
  EXPECT_EQ(ReadFile("favorite.dat"), Lines({"sea\t/pictures/sea.bmp"}));
  const std::string options = ReadFile("options.dat");
  for (const char* line : {"movespeed 70\r\n", "slidespeed 3000\r\n", "cachetime 60000\r\n", "librows 3\r\n",
                           "libcols 4\r\n", "lastpath /pictures/\r\n"}) {
    // Searches for single lines because the file holds further settings and their order does not
    // matter here. The line end is part of the search, so "movespeed 70" does not match a value of
    // 700.
    EXPECT_NE(options.find(line), std::string::npos) << line << " in\n" << options;
  }

  // The settings of a second start come from the files the first one wrote.
  g_moveSpeed = 50;
  g_libRows = g_libCols = 2;
  ASSERT_TRUE(StartReady());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(g_moveSpeed, 70);
  EXPECT_EQ(g_libRows, 3);
  EXPECT_EQ(g_libCols, 4);
  EXPECT_EQ(Entries(g_imageHistory), history);
  EXPECT_EQ(Entries(g_modelHistory), models);
  EXPECT_EQ(Entries(g_modelFavourites), favourites);
  EXPECT_EQ(Albums(), albums);
  EXPECT_EQ(Close(), 0);
}

TEST_F(AppTest, ExitLeavesUnchangedListsAlone) {
  // Bare line feeds show which files the exit wrote: those come back in CR LF.
  std::filesystem::create_directory(FolderPath("album"));
  const std::string albums = "holiday\t" + FolderPath("album") + "/\n";
  WriteFile("albums.dat", albums);
  WriteFile("favorite.dat", "sea\t/pictures/sea.bmp\n");
  WriteFile("xfavorite.dat", "tank\t/models/tank.md2\n");
  WriteFile("history.dat", "one\t/pictures/one.png\n");
  WriteFile("xhistory.dat", "ship\t/models/ship.3ds\n");
  WriteFile("options.dat", "movespeed 70\n");
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Close(), 0);
  // Still ends in a bare line feed, so the exit did not rewrite it; the same holds for the two
  // favourites files below.
  EXPECT_EQ(ReadFile("albums.dat"), albums);
  EXPECT_EQ(ReadFile("favorite.dat"), "sea\t/pictures/sea.bmp\n");
  EXPECT_EQ(ReadFile("xfavorite.dat"), "tank\t/models/tank.md2\n");
  // Both history files come back in CR LF although nothing was opened: they are written at exit
  // without a change flag.
  EXPECT_EQ(ReadFile("history.dat"), Lines({"one\t/pictures/one.png"}));
  EXPECT_EQ(ReadFile("xhistory.dat"), Lines({"ship\t/models/ship.3ds"}));
  EXPECT_NE(ReadFile("options.dat").find("movespeed 70\r\n"), std::string::npos);
}

TEST_F(AppTest, OptionsOutOfRangeStartWithTheirDefaults) {
  // Each value lies outside its range, on either side: 5 is too small a cache time, 40 too many
  // thumbnails, -3 is negative, 0 rows and 9 columns fall below and above.
  WriteFile("options.dat", Lines({"cachetime 5", "thumbnails 40", "imageeffect -3", "librows 0", "libcols 9"}));
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  EXPECT_EQ(g_cacheTime, 30000);
  EXPECT_EQ(g_textureManager->purgeInterval, 30000u);
  EXPECT_EQ(g_thumbnailCount, 5);
  EXPECT_EQ(g_imageEffect, 0);
  // Checks that the product agrees with the rows and columns in force, whatever defaults were
  // chosen; a page size worked out from the rejected 0 and 9 would be 0.
  EXPECT_EQ(g_itemsPerPage, g_libRows * g_libCols);
  EXPECT_EQ(Close(), 0);
  // The next exit wrote sound values.
  const std::string options = ReadFile("options.dat");
  EXPECT_NE(options.find("cachetime 30000\r\n"), std::string::npos) << options;
  EXPECT_NE(options.find("thumbnails 5\r\n"), std::string::npos) << options;
}

TEST_F(AppTest, DamagedListFilesLoadTheirSoundLines) {
  // One line for each kind of damage, with a good line first and last: a line without a tab, a
  // name that is not valid UTF-8, and a path of over 2000 characters. The last good line proves
  // that reading goes on after the damage.
  std::string history = Lines({"good\t/pictures/good.png", "no tab at all", std::string("bad\t/pictures/\xff\xfe.png"),
                               "long\t/" + std::string(2000, 'x') + ".png", "also good\t/pictures/also.png"});
  WriteFile("history.dat", history + "trunc");  // the last line has no end
  WriteFile("xhistory.dat", "");
  // The length is given because the text starts with a zero byte; built from the pointer alone,
  // the string would be empty.
  WriteFile("albums.dat", std::string("\x00\x01\x02", 3));
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  std::vector<std::string> entries = Entries(g_imageHistory);
  // Has to stop the test when it fails, since front() on an empty vector is undefined.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries.front(), "good|/pictures/good.png");
  EXPECT_NE(std::find(entries.begin(), entries.end(), "also good|/pictures/also.png"), entries.end());
  // A line without a TAB names an entry of the root path; a path the platform cannot name is left out.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "no tab at all|/"), entries.end());
  // Taken whole, the long entry would be 2010 characters: 4 for the name, 1 for the bar, 1 for the
  // slash, 2000 for the run and 4 for the ending.
  for (const std::string& e : entries) EXPECT_LT(e.size(), 600u) << "an over-long line was taken whole";
  EXPECT_TRUE(Entries(g_modelHistory).empty());
  EXPECT_TRUE(Albums().empty());
  EXPECT_EQ(Close(), 0);
  // What was loaded is written back in the sound layout.
  const std::string written = ReadFile("history.dat");
  EXPECT_EQ(written.find("\xff"), std::string::npos);
  EXPECT_EQ(written.find("xxxxxxxxxx"), std::string::npos);
  // rfind() with start position 0 can match only at the beginning, so this asks whether the file
  // starts with the good line.
  EXPECT_EQ(written.rfind("good\t/pictures/good.png\r\n", 0), 0u) << written;
}

TEST_F(AppTest, ReadOnlyProgramFolderRunsAndExitChangesNothing) {
  WriteFile("history.dat", Lines({"one\t/pictures/one.png"}));
  WriteFile("options.dat", Lines({"movespeed 60"}));
  // Only the folder loses its write permission; the two files keep theirs. POSIX then forbids
  // creating, renaming or deleting entries but not rewriting an existing file, so the checks below
  // hold only if the exit does not write in place.
  chmod(FolderPath("").c_str(), 0555);
  // Asks the system and does not trust the mode bits, because root may write in spite of them; the
  // test would then prove nothing and is skipped.
  const bool writable = access(FolderPath("").c_str(), W_OK) == 0;
  if (writable) {
    chmod(FolderPath("").c_str(), 0755);
    GTEST_SKIP() << "the folder stays writable for this user";
  }
  // The result is kept instead of returning at once, since the permission must be restored on
  // every path for the temporary folder to be removable.
  const bool ran = StartReady();
  if (ran) {
    Settle();
    Close();
  }
  chmod(FolderPath("").c_str(), 0755);
  if (!ran) return;
  // A settings file that cannot be written must not raise a message box either.
  EXPECT_TRUE(PlatformTakeMessageBoxLog().empty());
  EXPECT_EQ(ReadFile("history.dat"), Lines({"one\t/pictures/one.png"}));
  EXPECT_EQ(ReadFile("options.dat"), Lines({"movespeed 60"}));
}

TEST_F(AppTest, ScreenThatCannotBeMadeIsReportedAndExitsWithZero) {
  WriteFile("options.dat", Lines({"movespeed 65"}));
  auto* realCreate = cGraphics::createDirect3D;
  // A lambda without captures converts to the plain function pointer. Returning null makes the
  // creation of Direct3D fail, as on a system without it.
  cGraphics::createDirect3D = [](UINT) -> IDirect3D9* { return nullptr; };
  // Goes through the program entry itself, not through Start(). started_ therefore stays false,
  // and TearDown() does not add a second exit sequence.
  const int code = WinMain(PlatformInstance(), nullptr, const_cast<LPSTR>(""), SW_SHOWMAXIMIZED);
  // Put back before the first check, so that an ASSERT that leaves the test early cannot pass the
  // failing creator on to later tests.
  cGraphics::createDirect3D = realCreate;
  EXPECT_EQ(code, 0);
  std::vector<PlatformMessageBoxRecord> boxes = PlatformTakeMessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "错误提示");
  EXPECT_EQ(boxes[0].text, "抱歉！系统初始化出错，请确保directx版本不低于9.0。\t");
  // Masks the type so that only the icon bits are compared; button or modality flags may be
  // anything.
  EXPECT_EQ(boxes[0].type & MB_ICONERROR, UINT(MB_ICONERROR));
  // Everything was freed; the settings read were written back unchanged.
  EXPECT_EQ(g_graphics, nullptr);
  EXPECT_EQ(g_messageQueue, nullptr);
  EXPECT_EQ(g_imageHistory, nullptr);
  EXPECT_EQ(g_mainWindow, nullptr);
  // The options were read before the screen failed, so the exit writes 65 back and not a default.
  EXPECT_NE(ReadFile("options.dat").find("movespeed 65\r\n"), std::string::npos);
}

TEST_F(AppTest, ProgramFolderTooLongForItsDataFilesReadsNothing) {
  // Nested folders so that the program's folder ends at index 512: no data file name fits after it.
  std::string folder = FolderPath("");
  while (folder.size() < 500) folder += std::string(std::min<size_t>(100, 500 - folder.size()), 'd') + "/";
  // Fills up to 512 characters and adds the slash: from 501 that is 11 letters, 513 in all. In a
  // buffer of 520 this leaves room for six characters and the terminator, fewer than "history.dat"
  // needs.
  folder += std::string(512 - folder.size(), 'e') + "/";
  ASSERT_EQ(folder.size(), 513u);
  std::filesystem::create_directories(folder);
  // Replaces the path that SetUp() gave, so it must come before Start().
  SetModulePathForStartUp((folder + "zelmora").c_str());
  // Lays out a history file with one entry at the first 400 characters of the path plus the name.
  // The empty list below shows that no shortened path led to it.
  std::ofstream(folder.substr(0, 400) + "history.dat") << "x\t/y.png\r\n";
  // Start() is used because a result other than ready is accepted here: the skin folder was linked
  // into the outer folder, not into this one. Only kStartFailed counts as an error.
  eStartResult result = Start();
  EXPECT_NE(result, kStartFailed);
  EXPECT_TRUE(Entries(g_imageHistory).empty());
  EXPECT_TRUE(Albums().empty());
  // The loop may run only after kStartReady; for the remaining result TearDown() runs the exit
  // sequence.
  if (result == kStartReady) {
    Settle();
    EXPECT_EQ(Close(), 0);
  }
}

}  // namespace
