// Keyboard shortcuts: each table posts the event of the control it stands for, conditions on the buttons and
// the document, the order in which the window procedure routes a key, and the library's selection keys.
#include "app/window_proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/home_mode.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "engine/message_queue.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

// Holds the four fields of a queued event that the tests compare. A test sets the screen globals,
// sends a key or window message, drains the queue into a vector of these records and compares the
// whole vector, so a missing, extra or reordered event fails just as a wrong field does.
struct sPosted {
  int id, control, code, param1;
  bool operator==(const sPosted&) const = default;
};

// Found by the test library through the namespace of sPosted, so it has to stay beside the type.
// The bases match the way the tables are written, id and code in hex, control and param1 in
// decimal. Base manipulators persist on a stream, so each change of base is set explicitly.
std::ostream& operator<<(std::ostream& out, const sPosted& e) {
  return out << std::hex << "{0x" << e.id << ", " << std::dec << e.control << ", 0x" << std::hex << e.code << ", "
             << std::dec << e.param1 << "}";
}

constexpr int kPress = kUiEventPressed;
constexpr int kClick = kUiEventClicked;
constexpr int kChoice = kUiEventSelected;

// Gives each test its own queue and two empty panels and points the program's globals at them.
// Those objects are members and die with the fixture, so TearDown has to clear the pointers first.
class ShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messageQueue = &queue_;
    g_imagePanel = &imagePanel_;
    g_modelPanel = &modelPanel_;
    g_documentKind = kDocNone;
    g_viewMode = 0;
    g_animationKind = kAnimNone;
    g_libraryOpen = g_configOpen = g_helpOpen = g_cubeActive = false;
  }
  // Resets more than SetUp assigns, because BrowserKeysTest also sets the album page, bar,
  // selection and album list but has no TearDown of its own. Deleting a null album list is
  // harmless, so tests without one need no check.
  void TearDown() override {
    g_messageQueue = nullptr;
    g_imagePanel = nullptr;
    g_modelPanel = nullptr;
    g_albumPage = nullptr;
    g_browserBar = nullptr;
    g_documentKind = kDocNone;
    g_viewMode = 0;
    g_animationKind = kAnimNone;
    g_libraryOpen = g_configOpen = g_helpOpen = g_cubeActive = false;
    g_browserPage = 0;
    g_selectedIndex = 0;
    g_pageIndex = 0;
    delete g_albums;
    g_albums = nullptr;
  }
  // Everything posted since the last call.
  std::vector<sPosted> Posted() {
    // Pops until the queue has nothing left, so events from one step don't leak into the next
    // comparison. A test that skips this call after a step will see that step's events in its next
    // one.
    std::vector<sPosted> out;
    queue_.ResetReadPosition();
    sEvent e;
    while (queue_.Pop(e)) out.push_back({e.id, e.control, e.code, e.param1});
    return out;
  }
  // The downcast is valid only because the widget is requested as kUiTypeButton. The id is what
  // the key handlers look for, so a test controls their behaviour by which ids it adds and whether
  // they are enabled.
  static cUiButton* AddButton(cUiContainer& container, int id, bool enabled = true) {
    auto* button = static_cast<cUiButton*>(CreateUiWidget(kUiTypeButton, id));
    button->SetEnabled(enabled);
    EXPECT_TRUE(container.AddChild(button));
    return button;
  }
  // Goes through the whole window procedure rather than one handler, so routing by screen is
  // tested too. The window handle is null and lParam is zero.
  static void KeyDown(int key) { MainWndProc(nullptr, WM_KEYDOWN, WPARAM(key), 0); }

  cMessageQueue queue_;
  cUiContainer imagePanel_;
  cUiContainer modelPanel_;
};

// Only 769, 770 and 771 get a button, for Q, left and right, whose result depends on the button's
// state. The other keys in the table post although the panel holds no button with their id.
TEST_F(ShortcutsTest, ImageKeysPostTheImagePanelsEvents) {
  AddButton(imagePanel_, 769);
  AddButton(imagePanel_, 770);
  AddButton(imagePanel_, 771);
  const struct {
    int key;
    sPosted posted;
  } cases[] = {
      {'A', {0x2002, 772, kPress, 0}}, {'D', {0x2002, 773, kPress, 0}}, {'W', {0x2002, 774, kPress, 0}},
      {'S', {0x2002, 775, kPress, 0}}, {'M', {0x2002, 776, kClick, 0}}, {'N', {0x2002, 777, kClick, 0}},
      {'Q', {0x2002, 769, kClick, 0}}, {VK_LEFT, {0x2002, 770, kClick, 0}}, {VK_RIGHT, {0x2002, 771, kClick, 0}},
      {VK_DELETE, {0x2002, 780, kClick, 0}}, {'C', {0x2002, 781, kClick, 0}}, {'V', {0x2002, 782, kClick, 0}},
      {'B', {0x2002, 783, kClick, 0}}, {'O', {0x2002, 784, kClick, 0}}, {'L', {0x2002, 785, kClick, 0}},
      {'P', {0x2002, 786, kClick, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(OnImageKey(c.key)) << c.key;
    EXPECT_EQ(Posted(), std::vector<sPosted>{c.posted}) << "key " << c.key;
  }
  // A false result leaves the key to the caller. Home relies on this: the window procedure then
  // posts the reset for it, as the routing test checks.
  EXPECT_FALSE(OnImageKey('K'));
  EXPECT_FALSE(OnImageKey(VK_HOME));
  EXPECT_TRUE(Posted().empty());
}

// A true result means the key belongs to the panel, not that something was posted: Q is taken
// while its disabled button posts nothing. Left meets a disabled button and right a missing one,
// and both cases must give control 0.
TEST_F(ShortcutsTest, ImageKeysOfDisabledButtons) {
  AddButton(imagePanel_, 769, false);
  AddButton(imagePanel_, 770, false);  // 771 is missing altogether
  EXPECT_TRUE(OnImageKey('Q'));
  EXPECT_TRUE(Posted().empty());
  // Previous and next still post, with control 0, which no viewer action takes.
  EXPECT_TRUE(OnImageKey(VK_LEFT));
  EXPECT_TRUE(OnImageKey(VK_RIGHT));
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x2002, 0, kClick, 0}, {0x2002, 0, kClick, 0}}));
}

TEST_F(ShortcutsTest, ImageRotationKeysTurnByFifteenDegreesAndWrap) {
  g_viewMode = 0;
  g_imageRotation = 0.0f;
  // 23 steps of 15 degrees make 345; the next one reaches 360 and wraps to 0.
  for (int i = 0; i < 23; ++i) OnImageKey('Z');
  EXPECT_FLOAT_EQ(g_imageRotation, 345.0f);
  OnImageKey('Z');
  EXPECT_FLOAT_EQ(g_imageRotation, 0.0f);
  OnImageKey('X');
  EXPECT_FLOAT_EQ(g_imageRotation, -15.0f);  // the remainder keeps its sign
  // The angle is the same rotation in radians: -15 degrees is about -0.2618.
  EXPECT_NEAR(g_imageAngle, -15.0f * 3.14159265f / 180.0f, 1e-5f);
  // The fixture doesn't reset the rotation, so it is put back here to keep it out of other tests.
  g_imageRotation = 0.0f;
  g_imageAngle = 0.0f;
  EXPECT_TRUE(Posted().empty());
}

// Unlike the image keys, Z and X post events here instead of changing a rotation directly. Q is
// the one key in the table that needs a button, 787.
TEST_F(ShortcutsTest, ModelKeysPostTheModelPanelsEvents) {
  AddButton(modelPanel_, 787);
  const struct {
    int key;
    sPosted posted;
  } cases[] = {
      {'A', {0x200c, 772, kPress, 0}}, {'D', {0x200c, 773, kPress, 0}}, {'W', {0x200c, 774, kPress, 0}},
      {'S', {0x200c, 775, kPress, 0}}, {'M', {0x200c, 776, kClick, 0}}, {'N', {0x200c, 777, kClick, 0}},
      {'Z', {0x200c, 778, kClick, 0}}, {'X', {0x200c, 779, kClick, 0}}, {'H', {0x200c, 791, kClick, 0}},
      {'J', {0x200c, 792, kClick, 0}}, {'Y', {0x200c, 793, kClick, 0}}, {'U', {0x200c, 794, kClick, 0}},
      {'O', {0x200c, 788, kClick, 0}}, {'L', {0x200c, 789, kClick, 0}}, {'Q', {0x200c, 787, kClick, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(OnModelKey(c.key)) << c.key;
    EXPECT_EQ(Posted(), std::vector<sPosted>{c.posted}) << "key " << c.key;
  }
  // The texture key only for MS3D and MD2 models; the play key only for a visible, enabled button.
  for (int kind : {kAnimNone, kAnimB3d, kAnimMd3Player}) {
    g_animationKind = kind;
    EXPECT_TRUE(OnModelKey('T'));
  }
  // The button was added enabled, so hiding it shows that visibility alone is enough to stop Q.
  // The empty check below covers this press and the three T presses before it.
  modelPanel_.FindButton(787)->SetVisible(false);
  EXPECT_TRUE(OnModelKey('Q'));
  EXPECT_TRUE(Posted().empty());
  for (int kind : {kAnimMs3d, kAnimMd2}) {
    g_animationKind = kind;
    OnModelKey('T');
  }
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x200c, 790, kClick, 0}, {0x200c, 790, kClick, 0}}));
  EXPECT_FALSE(OnModelKey(VK_F1));
}

// Whether a key is taken and what it posts are checked separately, because they differ: L in the
// compact image view and O in the configuration are taken yet post nothing, while Q at home is not
// taken at all.
TEST_F(ShortcutsTest, CtrlKeysByScreen) {
  const struct {
    const char* screen;
    int documentKind;
    int viewMode;
    bool configOpen;
    int key;
    bool taken;
    std::vector<sPosted> posted;
  } cases[] = {
      {"home", kDocNone, 0, false, 'O', true, {{0x2000, 1, kClick, 0}}},
      {"home", kDocNone, 0, false, 'L', true, {{0x2000, 2, kClick, 0}}},
      {"home", kDocNone, 0, false, 'T', true, {{0x2000, 3, kClick, 0}}},
      {"home", kDocNone, 0, false, 'H', true, {{0x2000, 4, kClick, 0}}},
      {"home", kDocNone, 0, false, 'X', true, {{0x2000, 1280, kChoice, 1287}}},
      {"home", kDocNone, 0, false, 'Q', false, {}},
      {"compact image", kDocImage, 2, false, 'L', true, {}},
      {"compact image", kDocImage, 2, false, 'O', true, {{0x2000, 1, kClick, 0}}},
      {"configuration", kDocNone, 0, true, 'C', true, {{0x2004, 519, kClick, 0}}},
      {"configuration", kDocNone, 0, true, 'O', true, {}},
  };
  for (const auto& c : cases) {
    // All three globals are set for each row, so no row depends on the one before it.
    g_documentKind = c.documentKind;
    g_viewMode = c.viewMode;
    g_configOpen = c.configOpen;
    EXPECT_EQ(OnCtrlKey(c.key), c.taken) << c.screen << " " << char(c.key);
    EXPECT_EQ(Posted(), c.posted) << c.screen << " " << char(c.key);
  }
}

TEST_F(ShortcutsTest, WindowProcedureRoutesKeysByScreen) {
  AddButton(imagePanel_, 771);
  // Keys 1 to 3 switch the view mode of an open image.
  g_documentKind = kDocImage;
  // The digit travels in param1, so '2' gives 2 and the number pad's 3 gives 3; both key ranges
  // must work.
  KeyDown('2');
  KeyDown(VK_NUMPAD3);
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x2000, 1286, kChoice, 2}, {0x2000, 1286, kChoice, 3}}));
  // An image key the panel does not take, Home, posts the reset.
  KeyDown(VK_HOME);
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x2000, 1280, kChoice, 1282}}));
  // The compact view takes only its own keys and sends the rest nowhere.
  g_viewMode = 2;
  // Three keys, two events: A, which posts 772 through the image panel's own handler, is dropped
  // here.
  KeyDown('F');
  KeyDown('A');
  KeyDown(VK_RIGHT);
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x200f, 796, kClick, 0}, {0x2002, 771, kClick, 0}}));
  // A model document: the model panel's keys.
  g_viewMode = 0;
  g_documentKind = kDocFrameModel;
  KeyDown('M');
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x200c, 776, kClick, 0}}));
  // Screens that swallow every key but F11.
  for (bool* flag : {&g_cubeActive, &g_configOpen, &g_helpOpen}) {
    *flag = true;
    // The model document is still open and M posted an event just above, so the silence comes from
    // the flag. Each flag is cleared before the next is set, which tests each screen alone.
    KeyDown('M');
    KeyDown('1');
    KeyDown(VK_HOME);
    *flag = false;
  }
  EXPECT_TRUE(Posted().empty());
  // No document: only Home.
  g_documentKind = kDocNone;
  KeyDown('M');
  KeyDown(VK_HOME);
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x2000, 1280, kChoice, 1282}}));
}

// Adds an open library with six albums on pages of two by two cells, so page 0 holds indexes 0 to
// 3 and page 1 holds 4 and 5. The short last page gives the tests an end of list inside a page.
class BrowserKeysTest : public ShortcutsTest {
 protected:
  void SetUp() override {
    // Must run first, since the base version sets g_libraryOpen to false.
    ShortcutsTest::SetUp();
    g_libraryOpen = true;
    g_browserBar = &bar_;
    g_albumPage = &page_;
    g_browserPage = 1;
    // Allocated with new because the base TearDown deletes it.
    g_albums = new sAlbumList;
    for (int i = 0; i < 6; ++i) g_albums->push_back({"album" + std::to_string(i), "/albums/" + std::to_string(i) + "/"});
    g_libRows = 2;
    g_libCols = 2;
    g_itemsPerPage = 4;
    for (int i = 0; i < 4; ++i) AddButton(page_, kBrowserCellId + i);
    for (int id : {256, 257, 258, 259, 260, 276}) AddButton(page_, id);
  }
  cUiContainer bar_;
  cUiContainer page_;
};

TEST_F(BrowserKeysTest, ArrowsMoveTheSelectionAndCrossPages) {
  g_selectedIndex = 0;
  EXPECT_TRUE(OnBrowserKey(VK_RIGHT));
  // The selection counts through the whole list, not within a page. Right adds 1 and down adds the
  // two columns, so it goes from 0 to 1 to 3.
  EXPECT_EQ(g_selectedIndex, 1);
  EXPECT_FALSE(page_.FindButton(kBrowserCellId)->checked);
  EXPECT_TRUE(page_.FindButton(kBrowserCellId + 1)->checked);
  EXPECT_TRUE(OnBrowserKey(VK_DOWN));
  EXPECT_EQ(g_selectedIndex, 3);
  EXPECT_TRUE(Posted().empty());
  // Past the last cell of the page: the next-page button's click.
  EXPECT_TRUE(OnBrowserKey(VK_RIGHT));
  EXPECT_EQ(g_selectedIndex, 4);
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x2005, 260, kClick, 0}}));
  // Outside the list nothing changes, and the key counts as taken.
  g_selectedIndex = 5;
  // The page turn is posted as an event and nothing here processes it, so the test sets the page
  // itself. From index 5, down would give 7 and right 6, both past the six albums.
  g_pageIndex = 1;
  EXPECT_TRUE(OnBrowserKey(VK_DOWN));
  EXPECT_TRUE(OnBrowserKey(VK_RIGHT));
  EXPECT_EQ(g_selectedIndex, 5);
  g_selectedIndex = 0;
  g_pageIndex = 0;
  EXPECT_TRUE(OnBrowserKey(VK_LEFT));
  EXPECT_TRUE(OnBrowserKey(VK_UP));
  EXPECT_EQ(g_selectedIndex, 0);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(BrowserKeysTest, PageKeysPostOnlyForEnabledButtons) {
  // Index 5 with four items per page falls in cell 1 (5 modulo 4), which is why Return expects
  // kBrowserCellId + 1.
  g_selectedIndex = 5;
  const struct {
    int key;
    std::vector<sPosted> posted;
  } cases[] = {
      {'M', {{0x2005, 256, kClick, 0}}},
      {'N', {{0x2005, 257, kClick, 0}}},
      {VK_DELETE, {{0x2005, 258, kClick, 0}}},
      {VK_PRIOR, {{0x2005, 259, kClick, 0}}},
      {VK_NEXT, {{0x2005, 260, kClick, 0}}},
      {'G', {{0x2005, 276, kClick, 0}}},
      {VK_RETURN, {{0x2005, kBrowserCellId + 1, kUiEventDoubleClick, 0}}},
      {'S', {{0x2009, 273, kPress, 0}}},
      {'H', {{0x2009, 274, kPress, 0}}},
      {'E', {{0x2009, 275, kPress, 0}}},
      {VK_HOME, {{0x2000, 1280, kChoice, 1282}}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(OnBrowserKey(c.key)) << c.key;
    EXPECT_EQ(Posted(), c.posted) << "key " << c.key;
  }
  page_.FindButton(259)->SetEnabled(false);
  // A disabled page button leaves its key untaken, unlike Q on the image panel, which is taken
  // even then.
  EXPECT_FALSE(OnBrowserKey(VK_PRIOR));
  EXPECT_FALSE(OnBrowserKey('Q'));
  // The recent page has no edit buttons.
  g_browserPage = 3;
  // Button 256 is still present and enabled, so the page number alone refuses the key.
  EXPECT_FALSE(OnBrowserKey('M'));
  EXPECT_TRUE(Posted().empty());
  // A disabled bar takes no key at all.
  g_browserPage = 1;
  bar_.enabled = false;
  EXPECT_FALSE(OnBrowserKey(VK_NEXT));
  EXPECT_FALSE(OnBrowserKey(VK_HOME));
  EXPECT_TRUE(Posted().empty());
}

}  // namespace

// The rows form one sequence and state carries over: the same erase message is tried once after
// deactivation and once after activation. Reordering rows changes what they test.
TEST_F(ShortcutsTest, ActivationMinimiseAndTitleBarMessages) {
  g_windowInactive = g_eraseBackground = false;
  const struct {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    bool inactive, erase;
  } cases[] = {
      {"minimised", WM_SIZE, SIZE_MINIMIZED, 0, 0, true, false},
      {"deactivated", WM_ACTIVATEAPP, 0, 0, 0, true, true},
      {"erase while deactivated goes on", WM_ERASEBKGND, 0, 0, -1, true, true},  // the default's result
      {"activated", WM_ACTIVATEAPP, 1, 0, 0, false, false},
      {"no erase while active", WM_ERASEBKGND, 0, 0, 0, false, false},
      {"caption right click", WM_NCRBUTTONDOWN, HTCAPTION, 0, 0, false, false},
      {"system menu right click", WM_NCRBUTTONDOWN, HTSYSMENU, 0, 0, false, false},
      {"cursor", WM_SETCURSOR, 0, HTCLIENT, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LRESULT result = MainWndProc(nullptr, c.message, c.wParam, c.lParam);
    // A negative expected result means the return value is not compared, only the two flags.
    if (c.result >= 0) {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(g_windowInactive, c.inactive);
    EXPECT_EQ(g_eraseBackground, c.erase);
  }
  EXPECT_TRUE(Posted().empty());
}

TEST_F(BrowserKeysTest, WheelTurnsTheLibraryPageAtMostEvery600Ms) {
  // A fake clock makes the gaps exact and avoids real waiting.
  PlatformUseFakeTime(true, 200000);
  g_modeFunction = HomeModeFrame;
  auto wheel = [](int delta) {
    // The wheel delta is a signed 16-bit value in the high word of wParam; casting through short
    // and WORD keeps the bits of a negative one, so -120 becomes 0xFF88.
    return MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(delta))), 0);
  };
  EXPECT_EQ(wheel(-120), 1);
  EXPECT_EQ(wheel(-240), 1);  // within 600 ms: ignored
  PlatformAdvanceFakeTime(601);
  EXPECT_EQ(wheel(120), 1);
  PlatformAdvanceFakeTime(601);
  EXPECT_EQ(wheel(60), 1);  // less than a notch: nothing, but the time is taken
  PlatformAdvanceFakeTime(300);
  EXPECT_EQ(wheel(120), 1);  // 300 ms after the last accepted message: ignored
  // Counted from the first message, the times are 0, 0, 601, 1202 and 1502 ms. Those at 0, 601 and
  // 1202 are accepted, but the half notch at 1202 posts nothing, leaving one page forward and one
  // back.
  EXPECT_EQ(Posted(), (std::vector<sPosted>{{0x2005, 260, kClick, 0}, {0x2005, 259, kClick, 0}}));
  g_modeFunction = nullptr;
  PlatformUseFakeTime(false);
}

TEST_F(ShortcutsTest, WheelZoomLandsExactlyOnFiveHundredPercent) {
  g_modeFunction = ViewerModeFrame;
  g_documentKind = kDocImage;
  g_viewMode = 0;
  imagePanel_.visible = true;
  const RECT savedRect = g_imageRect;
  const int savedWidth = g_imageWidth;
  g_imageRect = RECT{0, 0, 200, 100};
  g_imageWidth = 400;  // shown at half size: zoom 10 is 500 %
  // 9.99 times 200 px is 1998 px, or 499.5 % of the 400 px image. A notch is worth 0.02 zoom, or
  // one percentage point, so a full step would reach 10.01 and 500.5 %; it has to stop at the
  // limit instead.
  g_zoomX = g_zoomY = 9.99f;
  g_zoomPercent = 499.5f;
  auto wheel = [](int delta) { MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(delta))), 0); };
  wheel(120);
  EXPECT_FLOAT_EQ(g_zoomPercent, 500.0f);
  EXPECT_FLOAT_EQ(g_zoomX, 10.0f);
  EXPECT_FLOAT_EQ(g_zoomY, 10.0f);
  wheel(240);  // at 500 % a step in does nothing
  EXPECT_FLOAT_EQ(g_zoomX, 10.0f);
  wheel(-120);
  EXPECT_FLOAT_EQ(g_zoomX, 9.98f);
  EXPECT_FLOAT_EQ(g_zoomPercent, 499.0f);
  // Zooming out past nothing leaves all three at 0; further steps out do nothing.
  g_zoomX = g_zoomY = 0.01f;
  // Matches the zoom: 0.01 times 200 px over 400 px is 0.5 %. A full step down would make it
  // negative.
  g_zoomPercent = 0.5f;
  wheel(-120);
  EXPECT_EQ(g_zoomX, 0.0f);
  EXPECT_EQ(g_zoomY, 0.0f);
  EXPECT_EQ(g_zoomPercent, 0.0f);
  wheel(-120);
  EXPECT_EQ(g_zoomX, 0.0f);
  EXPECT_TRUE(Posted().empty());
  g_imageRect = savedRect;
  g_imageWidth = savedWidth;
  g_zoomX = g_zoomY = 1.0f;
  g_zoomPercent = 0.0f;
  g_modeFunction = nullptr;
}

TEST_F(ShortcutsTest, NavigatorJumpTimesTheAxisThatMoved) {
  // The view is exactly as wide as the client and wider than it is tall: only the vertical offset can move, and
  // the horizontal span is 0. The animation time comes from the vertical span (22 px) and its full run (1000 ms).
  g_modeFunction = ViewerModeFrame;
  g_documentKind = kDocImage;
  g_viewMode = 0;
  g_navigatorShown = true;
  const RECT savedClient = g_clientRect;
  const int savedClientWidth = g_clientWidth, savedClientHeight = g_clientHeight;
  const int savedWidth = g_imageWidth, savedHeight = g_imageHeight;
  const RECT savedRect = g_imageRect;
  g_clientRect = RECT{0, 0, 1000, 600};
  g_clientWidth = 1000;
  g_clientHeight = 600;
  g_imageRect = RECT{0, 0, 1000, 550};
  g_imageWidth = 200;
  g_imageHeight = 110;
  g_zoomX = g_zoomY = 1.0f;
  g_panX = g_panY = 0.0f;
  g_panAnimating = false;
  cUiWindow navigator, frame;
  RECT place{800, 400, 911, 511};
  navigator.SetRect(&place);
  g_navigatorWindow = &navigator;
  g_navigatorFrame = &frame;
  // The click lands 50 px right of and 1 px below the navigator's top left corner, well off centre
  // vertically, so a vertical jump is expected.
  MainWndProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(850, 401));
  EXPECT_EQ(g_panX, 0.0f);
  // Stops the test here, because with no vertical movement the duration check below would prove
  // nothing.
  ASSERT_NE(g_panY, 0.0f);
  EXPECT_TRUE(g_panAnimating);
  // The offset already equals its target when the click returns, although the animation flag is
  // set.
  EXPECT_EQ(g_panTargetY, g_panY);
  // The time is the share of the 22 px span that was covered, with a floor of 100 ms: 11 px would
  // take 500 ms, while 1 px would give 45 and is raised to 100.
  EXPECT_EQ(g_panAnimDuration, std::max(100, int(std::fabs(g_panY) / 22.0f * 1000.0f)));
  g_navigatorWindow = nullptr;
  g_navigatorFrame = nullptr;
  g_navigatorShown = false;
  g_panAnimating = false;
  g_panX = g_panY = 0.0f;
  g_clientRect = savedClient;
  g_clientWidth = savedClientWidth;
  g_clientHeight = savedClientHeight;
  g_imageRect = savedRect;
  g_imageWidth = savedWidth;
  g_imageHeight = savedHeight;
  g_modeFunction = nullptr;
}
