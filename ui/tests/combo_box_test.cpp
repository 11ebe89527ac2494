// Combo boxes built the application's way and driven by platform input: the drop list's growth to its row limit,
// the flip above the box near the client area's bottom, the slide timing, choices and their events, keys, item
// removal, and the box drawn with the widgets while closed and above every container while open.
#include "ui/combo_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/texture_manager.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/skin_folder.h"
#include "ui/tests/ui_fixture.h"

namespace {

constexpr uint32_t kBoxColour = 0xFF808080;
constexpr uint32_t kListColour = 0xFF0000FF;

class ComboBoxTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    std::filesystem::create_directories(dir_.Path("gui"));
    std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/", dir_.Path("gui").c_str());
    WriteSkin("gui/combobox.png", 16, 16, kBoxColour);
    WriteSkin("gui/combobox-list.png", 16, 16, kListColour);
    WriteSkin("gui/scrollbar-thumb.png", 12, 24, 0xFFFFFFFF);
    WriteSkin("gui/arrow-up.png", 8, 6, 0xFFFF0000);
    WriteSkin("gui/arrow-down.png", 8, 6, 0xFF00FF00);
    container_ = AddContainer(RECT{0, 0, kWidth, kHeight});
    int w = 0;
    font_->MeasureText("项", 3, w, rowHeight_);
    rowHeight_ += 4;
  }
  void TearDown() override {
    g_skinFolder[0] = '\0';
    UiTest::TearDown();
  }
  // A combo box at the rectangle (relative to the container) with margin 5 and `count` items.
  cUiComboBox* Combo(const RECT& place, int count, cUiContainer* container = nullptr) {
    cUiComboBox* combo = BuildComboBox(91, font_, 5, container ? container : container_, place);
    EXPECT_NE(combo, nullptr);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(combo->AddItem(("项目" + std::to_string(i)).c_str(), i));
    return combo;
  }
  // Lets a slide run to its end; it starts with the first frame that draws it.
  void Settle() {
    DrawFrame();
    Advance(1000);
    DrawFrame();
  }
  void Click(int x, int y) {
    LeftDown(x, y);
    LeftUp(x, y);
  }
  // The client y of the middle of a row of an open list.
  int RowY(cUiComboBox* combo, int row) {
    return combo->dropList->rect.top + 5 + row * combo->dropList->itemHeight + combo->dropList->itemHeight / 2;
  }
  int ListHeight(cUiComboBox* combo) { return combo->dropList->rect.bottom - combo->dropList->rect.top; }
  cUiContainer* container_ = nullptr;
  int rowHeight_ = 0;
};

TEST_F(ComboBoxTest, TheListGrowsARowPerItemUpToTenAndThenShowsItsThumb) {
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 0);
  ASSERT_NE(combo->dropList, nullptr);
  EXPECT_FALSE(combo->arrow->IsEnabled());
  EXPECT_EQ(combo->dropList->rect.top, 44);
  EXPECT_EQ(ListHeight(combo), 10);
  EXPECT_FALSE(combo->dropList->scrollBar->arrowsShown);
  EXPECT_EQ(combo->arrow->rect.left, 154);
  EXPECT_EQ(combo->arrow->rect.top, 29);
  EXPECT_EQ(combo->arrow->rect.right, 162);
  EXPECT_EQ(combo->arrow->rect.bottom, 35);
  EXPECT_EQ(combo->arrow->skin, combo->arrowDownImage);
  for (int n = 1; n <= 12; ++n) {
    ASSERT_TRUE(combo->AddItem(("项目" + std::to_string(n)).c_str(), n));
    EXPECT_TRUE(combo->arrow->IsEnabled());
    EXPECT_EQ(ListHeight(combo), 10 + std::min(n, 10) * rowHeight_) << n;
  }
  EXPECT_EQ(combo->dropList->itemHeight, rowHeight_);  // taken from the font at the second item
  Click(100, 30);
  Settle();
  EXPECT_TRUE(combo->dropList->scrollBar->thumbShown);
  EXPECT_EQ(combo->dropList->scrollBar->page, 10 * rowHeight_);
  EXPECT_EQ(combo->GetItemCount(), 12);
  EXPECT_FALSE(combo->IsEmpty());
}

TEST_F(ComboBoxTest, AListWithoutRoomBelowOpensAboveTheBoxUntilItIsCleared) {
  cUiComboBox* combo = Combo(RECT{20, 150, 170, 174}, 0);
  int n = 0;
  while (combo->dropList->rect.bottom <= kHeight - rowHeight_ && n < 10) combo->AddItem("项", n++);
  EXPECT_FALSE(combo->opensUpward);
  ASSERT_TRUE(combo->AddItem("再一项", n));
  EXPECT_TRUE(combo->opensUpward);
  EXPECT_EQ(combo->dropList->rect.bottom, 150);
  EXPECT_EQ(combo->arrow->skin, combo->arrowUpImage);
  const int height = ListHeight(combo);
  combo->AddItem("又一项", 0);  // grows upwards now
  EXPECT_EQ(combo->dropList->rect.bottom, 150);
  EXPECT_EQ(ListHeight(combo), height + rowHeight_);
  Click(100, 160);
  Settle();
  const std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "zelmora-ui-combo-upward.png");
  EXPECT_TRUE(ColourNear(At(p, 140, 140), kListColour, 2));
  EXPECT_TRUE(ColourNear(At(p, 140, 190), 0xFF000000, 2));
  Click(100, 160);
  Settle();
  combo->Clear();
  EXPECT_FALSE(combo->opensUpward);
  EXPECT_EQ(combo->arrow->skin, combo->arrowDownImage);
  EXPECT_EQ(combo->dropList->rect.top, 174);
  EXPECT_EQ(ListHeight(combo), 10);
  EXPECT_FALSE(combo->arrow->IsEnabled());
  // A list past the client area's right edge moves left to end at it.
  cUiComboBox* wide = Combo(RECT{250, 20, 310, 44}, 0);
  wide->AddItem("一个比较长的选项文字", 0);
  EXPECT_EQ(wide->dropList->rect.right, kWidth);
  EXPECT_GT(wide->dropList->rect.right - wide->dropList->rect.left, 60);
}

TEST_F(ComboBoxTest, SlidesTake50MsPer40PixelsOfRowsAndAtMost600) {
  struct Case {
    int rows;
    DWORD duration;
  } cases[] = {{120, 150}, {500, 625}, {600, 600}, {60, 75}, {0, 0}};
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 1);
  for (const Case& c : cases) {
    RECT list = combo->dropList->rect;
    list.bottom = list.top + c.rows + 10;
    combo->dropList->rect = list;
    for (bool opening : {true, false}) {
      combo->SetOpen(opening);
      EXPECT_TRUE(combo->IsSliding()) << c.rows;
      DrawFrame();
      if (c.duration == 0) {
        // No rows to slide: the list shows or goes at once.
        EXPECT_FALSE(combo->IsSliding()) << c.rows;
        EXPECT_EQ(combo->dropList->IsVisible(), opening) << c.rows;
        continue;
      }
      Advance(c.duration - 1);
      DrawFrame();
      EXPECT_TRUE(combo->IsSliding()) << c.rows << " " << opening;
      Advance(1);
      DrawFrame();
      // Opening ends once the time has passed, closing when it is reached.
      EXPECT_EQ(combo->IsSliding(), opening) << c.rows << " " << opening;
      Advance(1);
      DrawFrame();
      EXPECT_FALSE(combo->IsSliding()) << c.rows << " " << opening;
      EXPECT_EQ(combo->dropList->IsVisible(), opening) << c.rows;
      EXPECT_TRUE(combo->dropList->drawScrollBar);
    }
  }
  // Halfway through an opening slide the list shows the first half of its rows.
  RECT list = combo->dropList->rect;
  list.bottom = list.top + 120 + 10;
  combo->dropList->rect = list;
  combo->SetOpen(true);
  DrawFrame();
  Advance(75);
  const std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "zelmora-ui-combo-sliding.png");
  EXPECT_TRUE(ColourNear(At(p, 60, 44 + 5 + 40), kListColour, 2));
  EXPECT_TRUE(ColourNear(At(p, 60, 44 + 5 + 90), 0xFF000000, 2));
  EXPECT_EQ(combo->dropList->rect.bottom, 44 + 130);  // the whole list again after drawing
}

TEST_F(ComboBoxTest, ChoosingAnotherItemPostsItsIndexAndShowsItsText) {
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 4);
  struct Step {
    const char* name;
    std::function<void(ComboBoxTest*, cUiComboBox*)> input;
    std::vector<sEventCase> events;
    const char* text;
    bool open;
  } steps[] = {
      {"press on the box, drag into the list and release: no choice yet",
       [](ComboBoxTest* t, cUiComboBox* c) {
         t->LeftDown(100, 30);
         t->Settle();
         t->Move(100, t->RowY(c, 1), true);
         t->LeftUp(100, t->RowY(c, 1));
         t->Settle();
       },
       {}, nullptr, false},
      {"open and choose the third item",
       [](ComboBoxTest* t, cUiComboBox* c) {
         t->Click(100, 30);
         t->Settle();
         t->Click(100, t->RowY(c, 2));
         t->Settle();
       },
       {{91, kUiEventClicked, 2}}, "项目2", false},
      {"the same item again: closed without an event",
       [](ComboBoxTest* t, cUiComboBox* c) {
         t->Click(100, 30);
         t->Settle();
         t->Click(100, t->RowY(c, 2));
         t->Settle();
       },
       {}, "项目2", false},
      {"a click on the box during the opening slide does not close it",
       [](ComboBoxTest* t, cUiComboBox*) {
         t->Click(100, 30);
         t->Advance(10);
         t->DrawFrame();
         t->Click(100, 30);
         t->Settle();
       },
       {}, "项目2", true},
      {"the caret follows the cursor and Return chooses it",
       [](ComboBoxTest* t, cUiComboBox* c) {
         t->Move(100, t->RowY(c, 0));
         t->KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN);
         t->KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
         t->Settle();
       },
       {{91, kUiEventClicked, 1}}, "项目1", false},
      {"Escape closes without a choice",
       [](ComboBoxTest* t, cUiComboBox*) {
         t->Click(100, 30);
         t->Settle();
         t->KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN);
         t->KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
         t->Settle();
       },
       {}, "项目1", false},
      {"a press outside closes it and is swallowed",
       [](ComboBoxTest* t, cUiComboBox*) {
         t->Click(100, 30);
         t->Settle();
         t->Click(250, 220);
         t->Settle();
       },
       {}, "项目1", false},
      {"a right press in the open list chooses and reports the point",
       [](ComboBoxTest* t, cUiComboBox* c) {
         t->Click(100, 30);
         t->Settle();
         t->RightDown(60, t->RowY(c, 3));
         t->Click(250, 220);
         t->Settle();
       },
       {{91, kUiEventRightButton, 3}}, "项目1", false},
  };
  for (const Step& s : steps) {
    s.input(this, combo);
    EXPECT_EQ(Brief(TakeEvents()), s.events) << s.name;
    if (s.text)
      EXPECT_STREQ(combo->GetText(), s.text) << s.name;
    else
      EXPECT_EQ(combo->GetText(), nullptr) << s.name;
    EXPECT_EQ(combo->open, s.open) << s.name;
  }
  EXPECT_TRUE(g_doubleClickFilterArmed);  // a release in the list chose or closed

  // Return in a new box's list before anything was chosen names no item: no event, no text.
  cUiComboBox* fresh = Combo(RECT{20, 120, 170, 144}, 2);
  Click(100, 130);
  Settle();
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  Settle();
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(fresh->GetText(), nullptr);
  EXPECT_FALSE(fresh->open);
}

TEST_F(ComboBoxTest, ARightPressOnAnEmptyBoxReportsMinusOneAndThePoint) {
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 0);
  RightDown(30, 40);
  const std::vector<sEvent> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kUiEventRightButton);
  EXPECT_EQ(events[0].param1, -1);
  EXPECT_EQ(events[0].param2, 30 | 40 << 16);
  LeftDown(30, 40);  // no items: nothing opens
  EXPECT_FALSE(combo->open);
  LeftUp(30, 40);
  combo->SetSelectedIndex(-1);
  combo->SetSelectedIndex(7);
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  EXPECT_EQ(combo->GetSelectedItem(), nullptr);
  EXPECT_EQ(combo->GetText(), nullptr);
  combo->AddItem("甲", 0);
  combo->SetSelectedIndex(0);
  EXPECT_STREQ(combo->GetText(), "甲");
  EXPECT_EQ(combo->GetSelectedItem()->data, 0);
  // -1 takes the choice back.
  combo->dropList->TakeSelectionChanged();
  combo->SetSelectedIndex(-1);
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  EXPECT_EQ(combo->GetSelectedItem(), nullptr);
  EXPECT_TRUE(combo->dropList->TakeSelectionChanged());
}

TEST_F(ComboBoxTest, RemovingItemsShortensAFullyShownListAndTheLastDisablesTheArrow) {
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 3);
  // Shown once, so that the list's layout knows every row is visible.
  Click(100, 30);
  Settle();
  Click(100, 30);
  Settle();
  EXPECT_FALSE(combo->dropList->scrollBar->thumbShown);
  const int height = ListHeight(combo);
  combo->RemoveItem(7);
  combo->RemoveItem(-1);
  EXPECT_EQ(ListHeight(combo), height);
  combo->RemoveItem(1);
  EXPECT_EQ(ListHeight(combo), height - rowHeight_);
  EXPECT_TRUE(combo->arrow->IsEnabled());
  combo->RemoveItem(0);
  combo->RemoveItem(0);
  EXPECT_TRUE(combo->IsEmpty());
  EXPECT_FALSE(combo->arrow->IsEnabled());
  // No item, no list to open or draw; a box without a list ignores every item operation.
  cUiComboBox bare;
  EXPECT_FALSE(bare.AddItem("x", 0));
  EXPECT_TRUE(bare.IsEmpty());
  EXPECT_EQ(bare.GetSelectedIndex(), -1);
  bare.RemoveItem(0);
  bare.SetOpen(true);
  EXPECT_FALSE(bare.open);
}

TEST_F(ComboBoxTest, AnOpenListLiesAboveTheWidgetsOfEveryContainer) {
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 4);
  // A later container whose window covers the rows of the list.
  cUiContainer* later = AddContainer(RECT{0, 60, kWidth, 120}, 0x2001);
  cUiButton* cover = CreateUiButton(5);
  const RECT place{0, 0, kWidth, 60};
  ASSERT_TRUE(cover->Create(graphics_, font_, &place, SkinFilePath("scrollbar-thumb.png").c_str(), nullptr, false,
                            false));
  Add(later, cover);
  std::vector<uint32_t> p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 60, 30), kBoxColour, 2));
  EXPECT_TRUE(ColourNear(At(p, 60, 80), 0xFFFFFFFF, 2));
  Click(100, 30);
  Settle();
  p = DrawFrame();
  SaveScreen(p, "zelmora-ui-combo-open.png");
  EXPECT_TRUE(ColourNear(At(p, 60, 30), kBoxColour, 2));
  EXPECT_TRUE(ColourNear(At(p, 40, 80), kListColour, 2));
  EXPECT_TRUE(ColourNear(At(p, 60, 130), 0xFF000000, 2));
  // While open, the box takes every message, also a press meant for the other container.
  LeftDown(60, 100);
  EXPECT_TRUE(TakeEvents().empty());
  Settle();
  LeftUp(60, 100);
  TakeEvents();
  EXPECT_FALSE(combo->open);
  Click(60, 100);
  EXPECT_EQ(TakeEvents().size(), 2u);
}

TEST_F(ComboBoxTest, AnOffsetContainerKeepsTheListWhereItFitsInClientTerms) {
  cUiContainer* low = AddContainer(RECT{100, 150, 300, 230}, 0x2003);
  cUiComboBox* combo = Combo(RECT{10, 10, 160, 34}, 6, low);
  Click(150, 170);
  Settle();
  EXPECT_TRUE(combo->open);
  const std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "zelmora-ui-combo-offset.png");
  // The box spans client 160..184; its rows fit only above it.
  EXPECT_TRUE(ColourNear(At(p, 150, 150), kListColour, 2));
  Click(150, 160 - 5 - rowHeight_ / 2);  // the last row, right above the box
  Settle();
  const std::vector<sEventCase> expected = {{91, kUiEventClicked, 5}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  EXPECT_FALSE(combo->open);
}

TEST_F(ComboBoxTest, MarginsRectanglesColoursAndDisablingReachTheArrowAndTheList) {
  cUiComboBox* combo = Combo(RECT{20, 20, 170, 44}, 3);
  const int height = ListHeight(combo);
  combo->SetMargins(3, 3, 3, 3);  // four pixels less of margins: the list loses as much
  EXPECT_EQ(ListHeight(combo), height - 4);
  EXPECT_EQ(combo->dropList->marginTop, 3);
  EXPECT_EQ(combo->dropList->itemMarginLeft, 5);
  EXPECT_EQ(combo->textRect.left, 25);
  EXPECT_EQ(combo->textRect.right, combo->arrow->rect.left);
  const RECT moved{40, 60, 120, 90};  // narrower than the list, which keeps its width
  const int width = combo->dropList->rect.right - combo->dropList->rect.left;
  combo->SetRect(&moved);
  EXPECT_EQ(combo->dropList->rect.left, 40);
  EXPECT_EQ(combo->dropList->rect.top, 90);
  EXPECT_EQ(combo->dropList->rect.right - combo->dropList->rect.left, width);
  EXPECT_EQ(combo->arrow->rect.right, 120 - 3 - (24 - 7) / 2);  // 7 pixels wide, centred in the inner square
  combo->SetPartsColor(0x80112233, true);
  EXPECT_EQ(combo->color1, 0x80112233u);
  EXPECT_EQ(combo->arrow->color1, 0x80112233u);
  EXPECT_EQ(combo->dropList->scrollBar->color1, 0x80112233u);
  combo->SetEnabled(false);
  EXPECT_FALSE(combo->arrow->IsEnabled());
  EXPECT_FALSE(combo->dropList->scrollBar->IsEnabled());
  Click(60, 70);
  EXPECT_FALSE(combo->open);
  combo->SetEnabled(true);
  combo->autoRowHeight = false;
  combo->AddItem("四", 3);
  EXPECT_EQ(ListHeight(combo), height - 4 + combo->dropList->itemHeight);
  // A box without a list ignores rectangles and margins.
  cUiComboBox bare;
  const RECT place{1, 2, 3, 4};
  bare.SetRect(&place);
  bare.SetMargins(9, 9, 9, 9);
  EXPECT_EQ(bare.rect.right, 0);
  EXPECT_EQ(bare.marginLeft, 4);
}

}  // namespace
