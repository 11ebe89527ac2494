// The library browser test window, device, program folder, skins, lists and image folders.
#include "browser/tests/browser_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/pages.h"
#include "codecs/png.h"
#include "engine/event_receiver.h"
#include "engine/tests/graphics_fixture.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/shell.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/skin_folder.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Builds the world the library browser expects and takes it apart again after each test. SetUp
// opens the window before the fonts, then writes the skins and fills the application's globals,
// which are the state shared with the screens. The helpers put pictures and list entries in place,
// pass events straight to page handlers and read the resulting widgets back. Globals outlive the
// fixture object, so TearDown has to free and reset them; it closes the browser first, while the
// lists, fonts and queue are still there.
constexpr char kClassName[] = "ZelmoraBrowserTest";

struct sSkin {
  const char* name;
  int w, h;
  uint32_t colour;
};

// Plain skins: enough for every widget of the browser to draw something of its own colour.
constexpr sSkin kSkins[] = {
    {"pane.png", 24, 24, 0xFF5060A0},       {"button.png", 16, 16, 0xFF808080},
    {"button1.png", 16, 16, 0xFF909090},    {"panel1.png", 24, 24, 0xE0303848},
    {"dot.png", 2, 2, 0xFFFFFFFF},          {"dot1.png", 2, 2, 0xFFFFFFFF},
    {"bg.png", 24, 24, 0xFF404040},         {"tabbar1.png", 8, 32, 0xFF202830},
    {"tabbar2.png", 8, 32, 0xFF283038},     {"tabbar3.png", 8, 32, 0xFF303840},
    {"combobox.png", 16, 16, 0xFFB0B0B0},   {"combobox-list.png", 16, 16, 0xFFC0C0C0},
    {"inputbox.png", 16, 16, 0xFFF0F0F0},   {"inputbox-cursor.png", 2, 12, 0xFF000000},
    {"menu-panel.png", 16, 16, 0xFFE0E0E0}, {"menu-highlight.png", 8, 8, 0xFF6699FF},
    {"tooltip.png", 16, 16, 0xFFFFFFE0},    {"exit.png", 24, 24, 0xFFE04040},
    {"image-magic.png", 24, 24, 0xFF40E040}, {"page-down.png", 24, 24, 0xFF4040E0},
    {"page-up.png", 24, 24, 0xFF40E0E0},    {"minus.png", 24, 24, 0xFFE0E040},
    {"plus.png", 24, 24, 0xFFE040E0},       {"edit.png", 24, 24, 0xFFE0A040},
    {"more.png", 12, 12, 0xFF000000},       {"scrollbar-thumb.png", 8, 8, 0xFF606060},
};

// A failed write is recorded with the path, but the test goes on. The pixel function ignores its
// coordinates, which gives a picture of a single colour.
void WritePng(const std::string& path, int w, int h, uint32_t colour) {
  EXPECT_TRUE(ui_test::WritePng(path, w, h, [colour](int, int) { return colour; })) << path;
}

}  // namespace

void BrowserTest::SetUp() {
  // GLib then keeps desktop settings in memory, so a test neither depends on the user's settings
  // nor changes them. The 1 replaces a value already in the environment.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  PlatformUseDialogQueue(true);
  // A fatal assertion inside a helper only leaves that helper; the wrapper makes SetUp return as
  // well, instead of going on without a window.
  ASSERT_NO_FATAL_FAILURE(
      ui_test::OpenWidgetWindow(kClassName, "Zelmora", kWidth, kHeight, &window_, DefWindowProcA, 0));
  g_mainWindow = window_;
  std::strcpy(g_windowTitle, "Zelmora");
  // These two are borrowed from the globals and only cleared in TearDown, whereas the queue below
  // is created and deleted here.
  graphics_ = g_graphics;
  manager_ = g_textureManager;
  queue_ = new cMessageQueue;
  g_messageQueue = queue_;
  struct {
    cFont** slot;
    const char* face;
    int size;
  } fonts[] = {{&g_font12, "宋体", 12}, {&g_font18, "宋体", 18}, {&g_fontArial14, "Arial", 14}};
  for (auto& f : fonts) {
    auto* font = new cFont;
    ASSERT_TRUE(font->Create(f.face, f.size, false));
    // The vector owns the fonts and the globals are second pointers to them, so TearDown deletes
    // through the vector and merely nulls the globals.
    fonts_.push_back(font);
    *f.slot = font;
  }

  // The trailing separator matters: file names are appended directly, here and in ReadProgramFile
  // and ProgramPath.
  programFolder_ = dir_.Path("program") + "/";
  std::filesystem::create_directories(programFolder_ + "gui");
  std::strncpy(g_programFolder, programFolder_.c_str(), sizeof g_programFolder - 1);
  std::strncpy(g_skinFolder, (programFolder_ + "gui/").c_str(), sizeof g_skinFolder - 1);
  g_skinFolderLength = int(std::strlen(g_skinFolder));
  for (const sSkin& s : kSkins) WritePng(programFolder_ + "gui/" + s.name, s.w, s.h, s.colour);

  g_clientRect = RECT{0, 0, kWidth, kHeight};
  g_currentClientRect = g_clientRect;
  g_clientWidth = kWidth;
  g_clientHeight = kHeight;
  g_gotoSuffixWidth = 14;
  // Rows times columns must agree with the items per page: 2 x 2 = 4. Captions therefore returns
  // four strings in these tests, even for a page with one entry.
  g_libRows = g_libCols = 2;
  g_itemsPerPage = 4;
  g_documentKind = kDocNone;
  g_keepHistory = true;
  // g_favourites is not made here; AddFavourite creates it when first needed.
  g_albums = new sAlbumList;
  g_modelFavourites = new sEntryList;
  g_imageHistory = new sEntryList;
  g_modelHistory = new sEntryList;
  g_overlayContainer = new cUiContainer;
  g_feedbackWindow = new cUiWindow;
  // It starts hidden, so a visible feedback window proves that a message was shown during the
  // test.
  g_feedbackWindow->SetVisible(false);
}

void BrowserTest::TearDown() {
  CloseLibraryBrowser();
  // The references make the loop work on the globals themselves; a list of plain pointers would
  // hold copies.
  for (cUiContainer*& dialog : {std::ref(g_albumDialog), std::ref(g_itemDialog), std::ref(g_confirmBox),
                                std::ref(g_toolDialogContainer)}) {
    DeleteDialog(dialog);
  }
  // Dialogs still waiting for the end of their slide have no later frame to delete them, so it is
  // done here.
  for (cUiContainer* closing : g_closingDialogs) delete closing;
  g_closingDialogs.clear();
  delete g_overlayContainer;
  g_overlayContainer = nullptr;
  delete g_feedbackWindow;
  g_feedbackWindow = nullptr;
  FreeAlbums();
  FreeList(&g_favourites);
  FreeList(&g_modelFavourites);
  FreeList(&g_imageHistory);
  FreeList(&g_modelHistory);
  g_albumsChanged = g_favouritesChanged = g_modelFavouritesChanged = false;
  g_browserPage = g_selectedIndex = g_pageIndex = g_pageCount = g_findPosition = g_nextThumbnail = 0;
  g_thumbnailsLoading = false;
  g_zoomRunning = false;
  g_overlayShown = g_overlayFading = false;
  g_activeWidgets.clear();
  for (cFont* font : fonts_) delete font;
  fonts_.clear();
  g_font12 = g_font18 = g_fontArial14 = nullptr;
  delete queue_;
  g_messageQueue = nullptr;
  manager_ = nullptr;
  graphics_ = nullptr;
  g_mainWindow = nullptr;
  ui_test::CloseWidgetWindow(kClassName, &window_);
  // The log is taken and dropped, so the next test counts its own dialogs from zero.
  PlatformTakeDialogLog();
  PlatformUseDialogQueue(false);
}

std::string BrowserTest::MakeFolder(const std::string& name) {
  std::string path = dir_.Path(name) + "/";
  std::filesystem::create_directories(path);
  return path;
}

std::string BrowserTest::WriteImage(const std::string& folder, const std::string& name, int w, int h,
                                    uint32_t colour) {
  const std::string path = folder + name;
  WritePng(path, w, h, colour);
  return path;
}

// The bytes open with the PNG signature and continue with text, so the file looks like a PNG until
// its contents are read.
std::string BrowserTest::WriteDamaged(const std::string& folder, const std::string& name) {
  return WriteText(folder + name, "\x89PNG\r\n\x1a\n not really");
}

// Binary mode keeps "\r\n" as given. The temporary stream closes at the end of the statement, so
// the file is complete on return.
std::string BrowserTest::WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The marker keeps a missing file apart from an empty one, which gives "".
std::string BrowserTest::ReadProgramFile(const std::string& name) {
  std::ifstream in(programFolder_ + name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Width and colour vary with the index: album 0 gets an 8 x 6 picture in 0xFF101010, album 1 a 9 x
// 6 one in 0xFF202020. The image count stays 0 until a scan.
void BrowserTest::MakeAlbums(int count) {
  for (int i = 0; i < count; ++i) {
    const std::string folder = MakeFolder("album" + std::to_string(i));
    WriteImage(folder, "p.png", 8 + i, 6, 0xFF000000 | uint32_t(0x101010 * (i + 1)));
    g_albums->push_back(sAlbum{"A" + std::to_string(i), folder, 0, 0.0f});
  }
}

void BrowserTest::AddFavourite(const std::string& name, const std::string& path) {
  if (!g_favourites) g_favourites = new sEntryList;
  g_favourites->push_back(sListEntry{name, path});
}

// Closing comes first because it depends on the page still recorded as shown. Naming the current
// page closes and reopens it.
void BrowserTest::SwitchTo(int page) {
  switch (g_browserPage) {
    case kBrowserPageAlbums: CloseAlbumPage(); break;
    case kBrowserPageFavourites: CloseFavouritePage(); break;
    case kBrowserPageRecent: CloseRecentPage(); break;
    default: break;
  }
  if (page == kBrowserPageAlbums) ShowAlbumPage();
  if (page == kBrowserPageFavourites) ShowFavouritePage();
  if (page == kBrowserPageRecent) ShowRecentPage();
}

// The handler runs before this returns, without passing the message queue, so its effects can be
// checked on the next line.
void BrowserTest::Click(void (*handler)(sEvent*), int containerId, int control, int value) {
  sEvent event{containerId, control, kUiEventClicked, value, 0, 0};
  handler(&event);
}

cUiButton* BrowserTest::Cell(int index) { return FindCell(CurrentPage(), index); }

cUiButton* BrowserTest::PageButton(int id) { return CurrentPage() ? CurrentPage()->FindButton(id) : nullptr; }

// The type is compared before the cast, so an id belonging to another kind of widget gives null,
// as does a missing bar.
cUiComboBox* BrowserTest::BarCombo(int id) {
  cUiWindow* widget = g_browserBar ? g_browserBar->FindAnyChild(id) : nullptr;
  return widget && widget->type == kUiTypeComboBox ? static_cast<cUiComboBox*>(widget) : nullptr;
}

std::vector<int> BrowserTest::CheckedCells() {
  std::vector<int> checked;
  for (int i = 0; i < g_itemsPerPage; ++i) {
    if (cUiButton* cell = Cell(i); cell && cell->checked) checked.push_back(i);
  }
  return checked;
}

// Missing cells and cells without text also give "", which keeps each caption at its cell's index.
std::vector<std::string> BrowserTest::Captions() {
  std::vector<std::string> captions;
  for (int i = 0; i < g_itemsPerPage; ++i) {
    cUiButton* cell = Cell(i);
    captions.push_back(cell && cell->IsVisible() && cell->text ? cell->text : "");
  }
  return captions;
}

std::string BrowserTest::Title() {
  char title[520] = {};
  GetWindowTextA(window_, title, sizeof title);
  return title;
}

std::vector<uint32_t> BrowserTest::DrawFrame() { return ui_test::DrawWidgets(graphics_); }

// An unset or empty variable, or a frame without pixels, writes nothing. The pixels must be a
// whole kWidth x kHeight frame.
void BrowserTest::SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name) {
  const char* folder = std::getenv("ZELMORA_UI_SCREENS");
  if (!folder || !*folder || pixels.empty()) return;
  ui_test::SaveOpaquePng(std::string(folder) + "/" + name, pixels, kWidth, kHeight);
}
