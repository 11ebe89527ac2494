// The thumbnail strip: cell size and placement for the client height and the thumbnail count, which cells the
// loaded window fills around the current image, widgets reused from layout to layout, and clicks on the cells.
#include <string>
#include <vector>

#include "app/tests/viewer_fixture.h"
#include "app/thumbnail_strip.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/tests/ui_fixture.h"

namespace {

class StripTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    WriteSkin("back.png", 16, 16, 0xFF808080);
    WriteSkin("border.png", 16, 16, 0x00000000);
    strip_ = AddContainer(RECT{0, 0, 0, 0}, 0x2001);
    g_stripContainer = strip_;
    saved_count_ = g_thumbnailCount;
  }

  void TearDown() override {
    // The buttons show the list's textures by handle only: taken off before the strip goes, as the closing does.
    for (int i = 0; i < 9; ++i) {
      if (cUiWindow* button = strip_->FindChild(kStripCellButtonId + i)) button->SetOverlayTexture(0);
    }
    g_thumbnailCount = saved_count_;
    ViewerTest::TearDown();
  }

  // A list of count images, each a different colour, loaded from first to last around current.
  void MakeStripList(int count, size_t first, size_t current, size_t last) {
    std::vector<int> handles;
    for (int i = 0; i < count; ++i) {
      const uint32_t colour = 0xFF000000u | uint32_t(40 * (i + 1)) << 16 | uint32_t(200 - 20 * i);
      handles.push_back(LoadImage("cell" + std::to_string(i) + ".png", 8, 8, [colour](int, int) { return colour; }));
    }
    MakeList(handles, first, current, last);
  }

  cUiButton* Button(int cell) { return static_cast<cUiButton*>(strip_->FindChild(kStripCellButtonId + cell)); }
  cUiWindow* Back(int cell) { return strip_->FindChild(kStripCellBackId + cell); }

  cUiContainer* strip_ = nullptr;
  int saved_count_ = 5;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(StripTest, CellSizeAndPlaceFollowTheClientHeightAndTheCount) {
  MakeStripList(1, 0, 0, 0);
  struct {
    RECT client;
    int count;
    int cell;
    RECT strip;
  } const cases[] = {
      // 120 capped at 100; 5 x 100 + 16 = 516 high, 92 from the top.
      {{0, 0, 1000, 700}, 5, 100, {870, 92, 990, 608}},
      {{0, 30, 1000, 730}, 5, 100, {870, 122, 990, 638}},
      // (240 - 12 - 76) / 3 = 50; 158 high.
      {{0, 0, 320, 240}, 3, 50, {240, 41, 310, 199}},
      // (400 - 36 - 76) / 9 = 32.
      {{0, 0, 640, 400}, 9, 32, {578, 40, 630, 360}},
  };
  for (const auto& c : cases) {
    SetClient(c.client);
    g_thumbnailCount = c.count;
    LayoutThumbnailStrip();
    EXPECT_EQ(g_stripCellSize, c.cell) << c.count << " cells";
    EXPECT_EQ(g_stripWidth, c.cell + 20);
    EXPECT_TRUE(SameRect(strip_->rect, c.strip))
        << c.count << " cells: " << strip_->rect.left << ", " << strip_->rect.top << ", " << strip_->rect.right
        << ", " << strip_->rect.bottom;
    EXPECT_EQ(strip_->containerId, 0x2001);
    EXPECT_EQ(strip_->messageQueue, g_messageQueue);
  }
}

TEST_F(StripTest, TheLoadedWindowFillsTheCellsAroundTheCurrentImage) {
  struct {
    const char* name;
    int count;
    size_t first, current, last;
    int thumbnails;
    std::vector<int> entryOfCell;  // -1: hidden
  } const cases[] = {
      {"in the middle", 7, 1, 3, 5, 5, {1, 2, 3, 4, 5}},
      {"the first image", 5, 0, 0, 2, 5, {-1, -1, 0, 1, 2}},
      {"the last image", 5, 2, 4, 4, 5, {2, 3, 4, -1, -1}},
      {"two images", 2, 0, 0, 1, 5, {-1, -1, 0, 1, -1}},
      {"more loaded than cells", 9, 0, 4, 8, 3, {3, 4, 5}},
  };
  for (const auto& c : cases) {
    MakeStripList(c.count, c.first, c.current, c.last);
    g_thumbnailCount = c.thumbnails;
    LayoutThumbnailStrip();
    const int middle = c.thumbnails / 2;
    for (int cell = 0; cell < c.thumbnails; ++cell) {
      cUiButton* button = Button(cell);
      cUiWindow* back = Back(cell);
      ASSERT_NE(button, nullptr) << c.name << " cell " << cell;
      ASSERT_NE(back, nullptr) << c.name << " cell " << cell;
      const RECT rect{0, (g_stripCellSize + 4) * cell, g_stripWidth, (g_stripCellSize + 4) * cell + g_stripCellSize};
      EXPECT_TRUE(SameRect(button->rect, rect) && SameRect(back->rect, rect)) << c.name << " cell " << cell;
      const int entry = c.entryOfCell[size_t(cell)];
      EXPECT_EQ(button->IsVisible(), entry >= 0) << c.name << " cell " << cell;
      EXPECT_EQ(back->IsVisible(), entry >= 0) << c.name << " cell " << cell;
      if (entry >= 0) {
        EXPECT_EQ(button->overlay, g_imageManager->entries[size_t(entry)].textureHandle) << c.name << " cell " << cell;
      }
      EXPECT_EQ(button->IsEnabled(), cell != middle) << c.name << " cell " << cell;
    }
    // The next layout reuses the widgets: the old list's handles are taken off first, as a close does.
    for (int cell = 0; cell < 9; ++cell) {
      if (cUiWindow* button = Button(cell)) button->SetOverlayTexture(0);
    }
    g_imageManager->entries.clear();
    delete g_imageManager;
    g_imageManager = nullptr;
  }
}

TEST_F(StripTest, ALaterLayoutReusesTheCellsAndTheirClicksNameThem) {
  MakeStripList(5, 0, 1, 3);
  g_thumbnailCount = 3;
  SetClient(RECT{0, 0, kWidth, kHeight});
  LayoutThumbnailStrip();
  cUiButton* first = Button(0);
  const size_t widgets = strip_->widgets.size();
  EXPECT_EQ(widgets, 6u);

  // A step to the next image: the same widgets show the window moved by one.
  g_imageManager->current = 2;
  g_imageManager->firstLoaded = 1;
  g_imageManager->lastLoaded = 4;
  LayoutThumbnailStrip();
  EXPECT_EQ(strip_->widgets.size(), widgets);
  EXPECT_EQ(Button(0), first);
  for (int cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(Button(cell)->overlay, g_imageManager->entries[size_t(1 + cell)].textureHandle) << "cell " << cell;
  }

  // The cells are at (240, 41) + (0, 54 x i), 70 x 50 each; the middle one, the current image, takes no click.
  TakeEvents();
  for (int cell = 0; cell < 3; ++cell) {
    const int x = 275, y = 41 + 54 * cell + 25;
    Move(x, y);
    LeftDown(x, y);
    LeftUp(x, y);
    Frame();
  }
  std::vector<int> clicked;
  for (const sEvent& e : TakeEvents()) {
    if (e.code == 2) {
      EXPECT_EQ(e.id, 0x2001);
      clicked.push_back(e.control);
    }
  }
  EXPECT_EQ(clicked, (std::vector<int>{kStripCellButtonId, kStripCellButtonId + 2}));
}

}  // namespace
