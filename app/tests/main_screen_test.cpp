// Layout of the main screen: the library grid and its button column, the 400 x 230 dialogs, and, on the whole
// viewer, a resize to a narrow window and back.
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/tests/app_fixture.h"
#include "ui/container.h"
#include "ui/widget_types.h"
#include "ui/window.h"

namespace {

// RECT is a plain Windows structure without a comparison operator, so the edges are compared one
// by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both rectangles when
  // they differ.
  if (SameRect(r, RECT{left, top, right, bottom})) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                       << ") instead of (" << left << ", " << top << ", " << right << ", " << bottom
                                       << ")";
}

// A container holding widgets of the given type and ids, each with a rectangle that no layout gives.
cUiContainer* MakeContainer(std::initializer_list<std::pair<int, int>> widgets) {
  // Pairs are given as type, then id. The odd rectangle at -7 makes it visible later whether a
  // layout touched a widget or left it alone. The caller deletes the container.
  auto* container = new cUiContainer;
  for (const auto& [type, id] : widgets) {
    cUiWindow* widget = CreateUiWidget(type, id);
    RECT nowhere{-7, -7, -3, -3};
    widget->SetRect(&nowhere);
    container->AddChild(widget);
  }
  return container;
}

// The layouts take the client size and the grid counts from globals, so a test sets those, calls a
// layout on a container of its own and reads back the rectangles. Columns and rows are saved and
// restored because the tests overwrite them.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCols_ = g_libCols;
    savedRows_ = g_libRows;
    SetClient(1024, 768);
  }
  void TearDown() override {
    g_libCols = savedCols_;
    g_libRows = savedRows_;
    g_cubeActive = false;
    g_browserPage = 0;
  }
  static void SetClient(int width, int height) {
    // Rectangles and separate sizes describe the same area and have to change together, or a
    // layout could mix old and new values.
    g_clientRect = g_currentClientRect = RECT{0, 0, width, height};
    g_clientWidth = width;
    g_clientHeight = height;
  }
  int savedCols_ = 0;
  int savedRows_ = 0;
};

TEST_F(LayoutTest, BrowserGridCellsAndButtonColumn) {
  // Five columns and two rows put cell 1 beside cell 0, and cell 5 at the start of the second row.
  g_libCols = 5;
  g_libRows = 2;
  cUiContainer* page = MakeContainer({{kUiTypeButton, kBrowserCellId + 0},
                                      {kUiTypeButton, kBrowserCellId + 1},
                                      {kUiTypeButton, kBrowserCellId + 5},
                                      {kUiTypeWindow, kBrowserCellId + 6},  // not a button: left where it is
                                      {kUiTypeButton, 266},
                                      {kUiTypeButton, 256}});
  LayoutBrowserGrid(page);
  // The page area is 1024 x (768 - 35 - 32) = 701: cells (1024 - 100 - 100) / 5 and (701 - 50 - 60) / 2.
  EXPECT_EQ(g_cellWidth, 164);
  // Both divisions drop the fraction: 824 / 5 = 164.8 gives 164, and 591 / 2 = 295.5 gives 295.
  EXPECT_EQ(g_cellHeight, 295);
  EXPECT_TRUE(RectIs(page->rect, 0, 35, 1024, 736));
  // Children are placed relative to the page, not to the window: cell 0 starts at 30 although the
  // page itself starts at 35.
  EXPECT_TRUE(RectIs(page->FindChild(kBrowserCellId + 0)->rect, 60, 30, 224, 325));
  // The caption takes the 25 pixels directly below its cell. The second row follows without a
  // further gap: 30 + 295 + 25 = 350.
  EXPECT_TRUE(RectIs(page->FindChild(kBrowserCellId + 0)->textRect, 60, 325, 224, 350));
  // Columns are 20 apart, so cell 1 starts at 60 + 164 + 20 = 244.
  EXPECT_TRUE(RectIs(page->FindChild(kBrowserCellId + 1)->rect, 244, 30, 408, 325));
  EXPECT_TRUE(RectIs(page->FindChild(kBrowserCellId + 5)->rect, 60, 350, 224, 645));
  EXPECT_TRUE(RectIs(page->FindChild(kBrowserCellId + 6)->rect, -7, -7, -3, -3));
  EXPECT_TRUE(RectIs(page->FindChild(266)->rect, 982, 651, 1006, 675));
  // The buttons are 24 x 24 and stand 32 apart by id: 266 is ten steps below 256, and 331 + 10 *
  // 32 = 651.
  EXPECT_TRUE(RectIs(page->FindChild(256)->rect, 982, 331, 1006, 355));
  delete page;
}

TEST_F(LayoutTest, DialogsStay400By230AndCentred) {
  const struct {
    bool withApply;
    int width, height;
  } cases[] = {{false, 1024, 768}, {true, 1024, 768}, {false, 801, 601}};
  // The odd client size checks the rounding: 801 / 2 - 200 = 200 and 601 / 2 - 115 = 185, with the
  // halves cut to whole numbers.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "apply " << c.withApply << ", client " << c.width << " x " << c.height);
    SetClient(c.width, c.height);
    cUiContainer* dialog = MakeContainer({{kUiTypeWindow, 0x200},
                                          {kUiTypeInputBox, 0x204},
                                          {kUiTypeButton, 0x205},  // must be an input box: left where it is
                                          {kUiTypeButton, 261},
                                          {kUiTypeButton, 262},
                                          {kUiTypeButton, 524},
                                          {kUiTypeButton, 521}});
    // The presence of button 522 is what switches the layout to its other pair of buttons, so it
    // is added for that case alone.
    if (c.withApply) dialog->AddChild(CreateUiWidget(kUiTypeButton, 522));
    LayoutDialog(dialog);
    const LONG left = c.width / 2 - 200, top = c.height / 2 - 115;
    EXPECT_TRUE(RectIs(dialog->rect, left, top, left + 400, top + 230));
    EXPECT_TRUE(RectIs(dialog->FindChild(0x200)->rect, 0, 0, 400, 230));
    // The input box is 240 wide and centred, with (400 - 240) / 2 = 80 on either side.
    EXPECT_TRUE(RectIs(dialog->FindChild(0x204)->rect, 80, 68, 320, 92));
    EXPECT_TRUE(RectIs(dialog->FindChild(0x205)->rect, -7, -7, -3, -3));
    if (c.withApply) {
      // With 522 present, 262 and 522 are placed with 85 pixels free on both sides, and 261 is
      // ignored.
      EXPECT_TRUE(RectIs(dialog->FindChild(262)->rect, 85, 190, 135, 214));
      EXPECT_TRUE(RectIs(dialog->FindChild(522)->rect, 265, 190, 315, 214));
      EXPECT_TRUE(RectIs(dialog->FindChild(261)->rect, -7, -7, -3, -3));
    } else {
      // Without 522 the pair is 261 and 521, closer together with 115 pixels free on both sides,
      // and 262 is the one ignored.
      EXPECT_TRUE(RectIs(dialog->FindChild(261)->rect, 115, 190, 165, 214));
      EXPECT_TRUE(RectIs(dialog->FindChild(521)->rect, 235, 190, 285, 214));
      EXPECT_TRUE(RectIs(dialog->FindChild(262)->rect, -7, -7, -3, -3));
    }
    delete dialog;
  }
  LayoutDialog(nullptr);  // no dialog: nothing happens
}

// The whole viewer, its window moved off the screen's left edge and made narrow, then wide again.
TEST_F(AppTest, ResizeScalesThePanelsOnlyOnANarrowWindow) {
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  // A copy made before any resize. Its width and height serve as reference below, because the
  // panel may move but must keep its size.
  const RECT imagePanel = g_imagePanel->rect;
  const LONG panelWidth = imagePanel.right - imagePanel.left;
  const LONG panelHeight = imagePanel.bottom - imagePanel.top;

  const struct {
    int width, height;
    int slot, inset;
  } sizes[] = {{700, 500, 28, 2}, {1000, 700, 42, 9}};
  // The order matters: the wide size comes second so that it can show which values recover and
  // which stay. Slot and inset grow back to 42 and 9, while the scale keeps the value from width
  // 700.
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    ShowWindow(g_mainWindow, SW_RESTORE);
    MoveWindow(g_mainWindow, 300, 40, s.width, s.height, TRUE);
    Settle();
    RECT client{};
    GetClientRect(g_mainWindow, &client);
    // The expected rectangles below are worked out from the requested size, so the test stops if
    // the client area came out different.
    ASSERT_EQ(client.right - client.left, s.width) << "the platform did not resize the window";
    // Called directly, so the checks do not depend on whether the window messages have already
    // triggered a layout.
    OnDeviceResize();
    EXPECT_EQ(g_clientWidth, s.width);
    EXPECT_EQ(g_panelButtonSlot, s.slot);
    EXPECT_EQ(g_panelButtonInset, s.inset);
    // Growing past 800 keeps the scale of the last narrow size.
    EXPECT_FLOAT_EQ(g_uiScale, 700.0f / 1024.0f);
    // The header stays in client coordinates wherever the window sits on the screen.
    EXPECT_TRUE(RectIs(g_headerWindow->rect, 0, 0, s.width, 35));
    // The file list is 125 wide and runs from the lower edge of the header down to the bottom of
    // the client area.
    EXPECT_TRUE(RectIs(g_fileListContainer->rect, 0, 35, 125, s.height));
    const LONG left = (s.width - panelWidth) / 2;
    // Centred across the window and kept 4 pixels above its bottom edge, in the panel's original
    // size.
    EXPECT_TRUE(RectIs(g_imagePanel->rect, left, s.height - 4 - panelHeight, left + panelWidth, s.height - 4));
    // The browser bar along the bottom; its two count combo boxes share one place.
    ASSERT_NE(g_browserBar, nullptr);
    EXPECT_TRUE(RectIs(g_browserBar->rect, 0, s.height - 32, s.width, s.height));
    cUiWindow* columns = g_browserBar->FindPopup(0x10c);
    cUiWindow* rows = g_browserBar->FindPopup(0x10d);
    ASSERT_TRUE(columns && rows);
    // Measured from the right edge: at width 700 the box spans 465 to 530, at width 1000 it spans
    // 765 to 830, so it stays 65 wide.
    EXPECT_TRUE(RectIs(columns->rect, s.width - 235, 4, s.width - 170, 28));
    EXPECT_TRUE(SameRect(columns->rect, rows->rect));
  }
  EXPECT_EQ(Close(), 0);
}

}  // namespace
