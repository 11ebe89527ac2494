// List boxes driven by platform input: the layout of rows, page and scroll bar, items and bad indexes, the
// selection rules of both modes, focus, the caret by keys and wheel, the item tooltip, paging of the list's own
// bar, and the row colours read back from the device.
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32/gdi.h"
#include "ui/scroll_bar.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Drives one list box through simulated SDL input and checks its selection, caret, scroll
// position, posted events and drawn pixels. SetUp builds a new list with id 61 for each test, so
// tests do not depend on each other, but the cases of one table run on the same list and either
// reset it or build on the step before. The input helpers take client coordinates while the
// rectangles of the list and its bar are relative to the container at (10, 10), so tests add 10 to
// compare them. TakeEvents also serves to drop events a test has no interest in before the input
// it checks.
class ListBoxTest : public UiTest {
 public:
  // A list at client 20..220 x 20..120 (item area 24..116 high) on a container at (10, 10).
  void SetUp() override {
    UiTest::SetUp();
    container_ = AddContainer(RECT{10, 10, 310, 230});
    list_ = CreateUiListBox(61);
    const RECT place{10, 10, 210, 110};
    ASSERT_TRUE(list_->Create(graphics_, font_, &place, nullptr, nullptr, true, false));
    Add(container_, list_);
  }
  // Item i carries i * 10 as its data. A failed assertion leaves only this helper, not the test
  // that called it.
  void Fill(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(list_->AddItem(("第" + std::to_string(i) + "项").c_str(), i * 10));
  }
  // The client y of the middle of a visible row.
  int RowY(int row) const { return 24 + row * list_->itemHeight + list_->itemHeight / 2; }
  void Click(int x, int y) {
    LeftDown(x, y);
    LeftUp(x, y);
  }
  void KeyUp(SDL_Keycode key, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    Pump({e});
  }
  // Positive notches turn the wheel up. The event is given no position, so a test moves the mouse
  // over the list first.
  void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    Pump({e});
  }
  // Measured with the list's own font to predict its column width. The floor of 1 keeps the modulo
  // in the layout test from dividing by zero.
  int AverageCharWidth() {
    SIZE size{};
    GetTextExtentPoint32A(font_->font->GetDC(), "AbCd", 4, &size);
    return std::max(1, int(size.cx) / 4);
  }
  // Walks the selection as a caller would: each search starts after the index passed in, so -1
  // begins at the first item and a negative result ends the walk.
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = list_->GetNextSelected(-1); i >= 0; i = list_->GetNextSelected(i)) out.push_back(i);
    return out;
  }
  cUiContainer* container_ = nullptr;
  cUiListBox* list_ = nullptr;
};

// The page is the area's height rounded to the nearest whole number of rows: 100 / 24 is about
// 4.2, giving 4 rows or 96, while 110 / 24 is about 4.6, giving 5 rows or 120. An area of 9 with
// 20-pixel rows rounds to no row at all, and the page is then 1 rather than 0.
TEST_F(ListBoxTest, VisibleRowsMakeThePageAndRowsAreWholeCharactersWide) {
  struct Case {
    int areaHeight, itemHeight, page;
  } cases[] = {{100, 24, 96}, {110, 24, 120}, {92, 20, 100}, {9, 20, 1}};
  for (const Case& c : cases) {
    list_->SetItemHeight(c.itemHeight);
    // Without margins the area is exactly as high as the rectangle set below, so the table can
    // give area heights directly.
    list_->SetItemMargins(0, 0, 0, 0);
    const RECT place{10, 10, 210, 10 + c.areaHeight};
    list_->SetRect(&place);
    EXPECT_EQ(list_->scrollBar->page, c.page) << c.areaHeight << " / " << c.itemHeight;
  }
  list_->SetItemHeight(20);
  list_->SetItemMargins(4, 4, 4, 4);
  const RECT place{10, 10, 210, 110};
  list_->SetRect(&place);
  const RECT bar = list_->scrollBar->rect;
  // The bar is 12 pixels wide and sits inside the 4-pixel margins: 210 - 4 = 206 on the right, 206
  // - 12 = 194 on the left, and 14 to 106 in height.
  EXPECT_EQ(bar.left, 194);
  EXPECT_EQ(bar.right, 206);
  EXPECT_EQ(bar.top, 14);
  EXPECT_EQ(bar.bottom, 106);
  const int average = AverageCharWidth();
  const int width = list_->itemArea.right - list_->itemArea.left;
  EXPECT_EQ(list_->itemArea.left, 16);
  EXPECT_EQ(width % average, 0);
  // The width has to be the largest multiple of the average character width that fits in 188. With
  // an average of 7 that would be 182, which passes, while 175 would fail against the bound of
  // 181.
  EXPECT_GT(width, 188 - average);
  // Once the rows outgrow the page, the next layout leaves room for the thumb.
  Fill(6);
  // Six rows of 20 need 120 pixels against a page of 100. The rectangle is unchanged; setting it
  // again is what runs the layout with the thumb present.
  list_->SetRect(&place);
  EXPECT_TRUE(list_->scrollBar->thumbShown);
  EXPECT_EQ(list_->itemArea.right - list_->itemArea.left, width - 12);
}

TEST_F(ListBoxTest, ItemsTakeIndexesInsideTheListAndIgnoreTheRest) {
  // The list is still empty here, so 0 is the only index it accepts.
  EXPECT_FALSE(list_->InsertItem(1, "a", 0));
  EXPECT_FALSE(list_->InsertItem(-1, "a", 0));
  EXPECT_TRUE(list_->InsertItem(0, "b", 2));
  EXPECT_TRUE(list_->InsertItem(1, "c", 3));  // index = count appends
  EXPECT_FALSE(list_->InsertItem(3, "d", 4));
  // Inserting at the front moves the others up, which leaves a, b, c with the data 1, 2, 3.
  EXPECT_TRUE(list_->InsertItem(0, "a", 1));
  EXPECT_STREQ(list_->GetItemText(0), "a");
  EXPECT_STREQ(list_->GetItemText(2), "c");
  // The scroll range is in pixels: three rows of 20.
  EXPECT_EQ(list_->scrollBar->maximum, 60);
  const std::string longText(600, 'x');
  EXPECT_TRUE(list_->AddItem(longText.c_str(), 5));
  // Longer text is cut to 255 bytes instead of being refused.
  EXPECT_EQ(std::string(list_->GetItemText(3)).size(), 255u);
  EXPECT_TRUE(list_->AddItem("", 6));
  EXPECT_TRUE(list_->AddItem(nullptr, 7));
  // An item added without text still takes an index and keeps its data; its text reads back as
  // null.
  EXPECT_EQ(list_->GetItemText(5), nullptr);
  EXPECT_TRUE(list_->SetItem(0, nullptr, 9));
  EXPECT_EQ(list_->GetItemText(0), nullptr);
  EXPECT_EQ(list_->GetItemData(0), 9);
  EXPECT_FALSE(list_->SetItem(6, "z", 0));
  // 6 equals the count here, so it is the first index past the end. Reads answer null or -1, and
  // the writing calls must leave the list as it was, which the checks after the loop confirm.
  for (int bad : {-1, 6, 1000}) {
    EXPECT_EQ(list_->GetItem(bad), nullptr) << bad;
    EXPECT_EQ(list_->GetItemText(bad), nullptr) << bad;
    EXPECT_EQ(list_->GetItemData(bad), -1) << bad;
    list_->SetItemData(bad, 1);
    list_->RemoveItem(bad);
    list_->SelectIndex(bad);
  }
  EXPECT_EQ(list_->Count(), 6);
  EXPECT_EQ(list_->selectedIndex, -1);
  EXPECT_EQ(list_->GetItems()[1]->data, 2);

  list_->selectionMode = 0;
  list_->SetSelection(40);  // clamped to the last item
  EXPECT_EQ(list_->selectedIndex, 5);
  list_->RemoveItem(5);
  // Removing the selected last item moves the selection to the new last one.
  EXPECT_EQ(list_->selectedIndex, 4);
  list_->Clear();
  EXPECT_EQ(list_->selectedIndex, 4);  // kept, but it names nothing
  EXPECT_EQ(list_->GetSelectedItem(), nullptr);
  EXPECT_EQ(list_->GetItems(), nullptr);
  // An empty list leaves the bar a range of 1, not 0.
  EXPECT_EQ(list_->scrollBar->maximum, 1);
  list_->SetSelection(3);
  // With no items there is nothing to clamp to, so any selection becomes -1.
  EXPECT_EQ(list_->selectedIndex, -1);
  list_->SetItemHeight(0);
  EXPECT_EQ(list_->itemHeight, 1);
  list_->ClampCaret();
  EXPECT_EQ(list_->caretIndex, -1);
}

TEST_F(ListBoxTest, ClicksSelectWithCtrlTogglingAndShiftSelectingARange) {
  Fill(5);
  struct Press {
    int row;
    bool ctrl, shift;
  };
  struct Case {
    const char* name;
    std::vector<Press> clicks;
    std::vector<int> selected;
    int selectedIndex, anchor;
  } cases[] = {
      {"a click selects only that item", {{1, false, false}, {3, false, false}}, {3}, 3, 3},
      {"Ctrl adds an item", {{1, false, false}, {3, true, false}}, {1, 3}, 3, 3},
      {"Ctrl on a selected item unselects only it", {{1, false, false}, {3, true, false}, {1, true, false}}, {3}, 1,
       1},
      {"Shift selects from the anchor", {{2, false, false}, {4, false, true}}, {2, 3, 4}, 4, 2},
      {"Shift backwards unselects the rest", {{1, false, false}, {3, true, false}, {0, false, true}}, {0, 1, 2, 3},
       0, 3},
  };
  // Traced for the last case: the click on 1 and Ctrl on 3 select {1, 3} with the anchor at 3,
  // then Shift on 0 selects 0 to 3. Shift leaves the anchor in place, while plain and Ctrl clicks
  // move it. The selected index follows the last click even when Ctrl has just unselected that
  // row.
  for (const Case& c : cases) {
    // The cases share one list, so the flags on the items and the three indexes all have to be put
    // back.
    for (sUiListItem* item : list_->items) item->selected = false;
    list_->selectedIndex = list_->anchorIndex = list_->caretIndex = -1;
    for (const Press& k : c.clicks) {
      if (k.ctrl) KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
      if (k.shift) KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
      Click(100, RowY(k.row));
      if (k.ctrl) KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
      if (k.shift) KeyUp(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    }
    EXPECT_EQ(Selected(), c.selected) << c.name;
    EXPECT_EQ(list_->selectedIndex, c.selectedIndex) << c.name;
    EXPECT_EQ(list_->anchorIndex, c.anchor) << c.name;
  }
}

// The steps build on each other and must stay in this order: focus gained in the first one is why
// the next clicks post no focus event. Row 4 lies at y 114, inside the item area but below the
// three rows, which end at 84.
TEST_F(ListBoxTest, ReleasesReportAChangedSelectionOnceAndNeverAnIndexOfMinusOne) {
  Fill(3);
  list_->selectionMode = 0;
  struct Step {
    const char* name;
    std::function<void(ListBoxTest*)> input;
    std::vector<sEventCase> events;
  } steps[] = {
      {"a press below the last item chooses nothing",
       [](ListBoxTest* t) { t->Click(100, t->RowY(4)); }, {{61, kUiEventFocusIn, 0}}},
      {"the first click", [](ListBoxTest* t) { t->Click(100, t->RowY(1)); }, {{61, kUiEventClicked, 1}}},
      {"the same item again", [](ListBoxTest* t) { t->Click(100, t->RowY(1)); }, {}},
      {"another item by a double click",
       [](ListBoxTest* t) {
         t->Click(100, t->RowY(2));
         t->LeftDoubleClick(100, t->RowY(0));
       },
       {{61, kUiEventClicked, 2}, {61, kUiEventClicked, 0}}},
      {"removed and inserted again: the same index counts as a change",
       [](ListBoxTest* t) {
         // Row 0 was already reported by the step before. Replacing its item must make a click on
         // the same index count as new.
         t->list_->RemoveItem(0);
         t->list_->InsertItem(0, "新", 0);
         t->Click(100, t->RowY(0));
       },
       {{61, kUiEventClicked, 0}}},
      {"a press outside takes the focus", [](ListBoxTest* t) { t->Click(250, 200); }, {{61, kUiEventFocusOut, 0}}},
      {"emptied: nothing to report", [](ListBoxTest* t) {
         t->list_->Clear();
         t->Click(100, t->RowY(0));
       },
       {{61, kUiEventFocusIn, 0}}},
  };
  for (const Step& s : steps) {
    s.input(this);
    EXPECT_EQ(Brief(TakeEvents()), s.events) << s.name;
  }
}

TEST_F(ListBoxTest, SelectingMinusOneClearsTheSelectionInBothModes) {
  Fill(4);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    list_->selectionMode = mode;
    Click(100, RowY(1));
    // Multiple mode keeps a flag on each item, so a second selected item shows that clearing
    // reaches more than the selected index.
    if (mode == 1) list_->items[3]->selected = true;
    ASSERT_NE(list_->GetSelectedItem(), nullptr);
    // Drops any change still pending from the click, so that the check below sees only the one
    // made by SelectIndex.
    list_->TakeSelectionChanged();
    list_->SelectIndex(-1);
    EXPECT_EQ(list_->selectedIndex, -1);
    EXPECT_EQ(list_->caretIndex, -1);
    EXPECT_EQ(list_->GetSelectedItem(), nullptr);
    EXPECT_EQ(list_->GetNextSelected(-1), -1);
    EXPECT_TRUE(list_->TakeSelectionChanged());
    list_->SelectIndex(-1);  // nothing left to clear
    EXPECT_FALSE(list_->TakeSelectionChanged());
    // The next click on the row it had reports it again.
    TakeEvents();
    Click(100, RowY(1));
    EXPECT_EQ(Brief(TakeEvents()), (std::vector<sEventCase>{{61, kUiEventClicked, 1}}));
    list_->SelectIndex(-1);
  }
}

// The press selects row 2, but its release lands outside the rows and posts no click. The double
// click then reports the index itself, and the release after it must not add a click event for the
// same change.
TEST_F(ListBoxTest, ADoubleClickReportsAChangeThatNoReleaseReportedYet) {
  Fill(3);
  list_->selectionMode = 0;
  LeftDown(100, RowY(2));
  LeftUp(250, 200);  // away from the rows: the change is still to be reported
  SDL_Event second{};
  second.type = SDL_MOUSEBUTTONDOWN;
  second.button.button = SDL_BUTTON_LEFT;
  second.button.state = SDL_PRESSED;
  // The click count of 2 is what marks this press as a double click.
  second.button.clicks = 2;
  second.button.x = 100;
  second.button.y = RowY(2);
  Pump({second});
  LeftUp(100, RowY(2));
  const std::vector<sEventCase> expected = {{61, kUiEventFocusIn, 0}, {61, kUiEventDoubleClick, 2}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
}

TEST_F(ListBoxTest, TheCaretFollowsKeysAndTheWheelWhileTheListHasTheFocus) {
  Fill(8);
  list_->selectionMode = 0;
  KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN);  // not focused: nothing
  EXPECT_EQ(list_->caretIndex, -1);
  Click(100, RowY(1));
  TakeEvents();
  EXPECT_EQ(list_->caretIndex, 1);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);  // the caret did not move
  EXPECT_TRUE(TakeEvents().empty());
  for (int i = 0; i < 6; ++i) KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN);
  EXPECT_EQ(list_->caretIndex, 7);
  // Row 7 ends at pixel 160 and the page is 100 high, so the list scrolls just far enough, to 60,
  // to show it at the bottom.
  EXPECT_EQ(list_->scrollBar->position, 7 * 20 + 20 - 100);  // scrolled into view
  KeyDown(SDLK_DOWN, SDL_SCANCODE_DOWN);
  EXPECT_EQ(list_->caretIndex, 7);  // not past the last item
  KeyDown(SDLK_UP, SDL_SCANCODE_UP);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  // 13 is the key code of Return. The arrow key alone posts nothing; Return is what moves the
  // selection to the caret.
  std::vector<sEventCase> expected = {{61, kUiEventListKey, 13}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  EXPECT_EQ(list_->selectedIndex, 6);

  Move(100, RowY(2));
  Wheel(-1);  // a notch down moves the caret down
  EXPECT_EQ(list_->caretIndex, 7);
  Wheel(1);
  Wheel(1);
  EXPECT_EQ(list_->caretIndex, 5);
  // Less than a notch either way counts as upwards.
  for (int delta : {-119, 60, 0}) {
    const int before = list_->caretIndex;
    // The handler is called directly with a client position, so the list is shifted by the
    // container's origin for the call and shifted back afterwards.
    list_->Offset(10, 10);
    // The wheel distance travels in the upper 16 bits. Narrowing to 16 bits first keeps a negative
    // value from spilling further: -119 becomes 0xFF89.
    container_->HandleListBox(list_, WM_MOUSEWHEEL, WPARAM(WORD(SHORT(delta))) << 16, MAKELPARAM(100, RowY(2)));
    list_->Offset(-10, -10);
    EXPECT_EQ(list_->caretIndex, before - 1) << delta;
  }

  KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  expected = {{61, kUiEventFocusOut, 0}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  EXPECT_FALSE(list_->HasFocus());
  KeyDown(SDLK_UP, SDL_SCANCODE_UP);
  EXPECT_EQ(list_->caretIndex, 6);  // the focus went: the caret is back at the selection and stays
}

TEST_F(ListBoxTest, AnItemTooWideForItsRowShowsItsTextBesideTheCursor) {
  const std::string tip = WriteSkin("tip.png", 20, 20, 0xFF0000FF);
  list_->SetTooltipSkin(tip.c_str());
  ASSERT_TRUE(list_->AddItem("短", 0));
  ASSERT_TRUE(list_->AddItem("一个非常非常长的文件名称，比列表宽得多.jpg", 1));
  container_->EnableTooltips(true);
  struct Case {
    const char* name;
    int row, x;
    bool drawn;
    bool leftOfCursor;
  } cases[] = {
      {"a short item shows nothing", 0, 100, false, false},
      {"a wide item to the right of the cursor", 1, 30, true, false},
      {"near the right edge to the left of it", 1, 210, true, true},
  };
  for (const Case& c : cases) {
    Move(250, 200);
    // Forgetting the hovered row makes the next move count as entering it, even when the previous
    // case ended on the same row.
    list_->hoveredIndex = -1;
    Move(c.x, RowY(c.row));
    // The move alone marks the tooltip as shown, for short items too. Drawing decides whether the
    // text is too wide and takes the mark back if it fits, so the second check has to follow
    // DrawFrame.
    EXPECT_TRUE(list_->tooltipShown) << c.name;
    EXPECT_EQ(list_->hoveredIndex, c.row) << c.name;
    Advance(2300);  // faded in
    const std::vector<uint32_t> p = DrawFrame();
    EXPECT_EQ(list_->tooltipShown, c.drawn) << c.name;
    if (!c.drawn) continue;
    const RECT& r = list_->tooltipRect;
    EXPECT_EQ(c.leftOfCursor ? r.right : r.left, c.x) << c.name;
    // Samples the skin's blue two pixels inside the edge that touches the cursor, at half height,
    // to prove the tooltip was really painted there.
    EXPECT_TRUE(ColourNear(At(p, c.leftOfCursor ? r.right - 2 : r.left + 2, (r.top + r.bottom) / 2), 0xFF0000FF, 8))
        << c.name;
    SaveScreen(p, std::string("zelmora-ui-list-tooltip-") + (c.leftOfCursor ? "left" : "right") + ".png");
  }
}

TEST_F(ListBoxTest, ATrackPressPagesEvery320MsUntilTheThumbCoversThePoint) {
  Fill(30);
  list_->scrollBar->arrowsShown = false;  // as every bar of the program
  const RECT place{10, 10, 210, 110};
  list_->SetRect(&place);
  const int barX = 10 + list_->scrollBar->rect.left + 6;
  // The thumb (20 px at the top of the 92-px track); a press near the bottom of the track.
  LeftDown(barX, 110);
  std::vector<DWORD> pageTimes;
  // Read after the press, so a page started by the press itself is not counted; only the repeats
  // are.
  int last = list_->scrollBar->smoothTarget;
  for (DWORD t = 10; t <= 3000; t += 10) {
    Advance(10);
    Frame();
    DrawFrame();
    // While the bar glides, its position changes from frame to frame, so the goal of the glide is
    // compared instead. That way one page counts once, however many frames it takes.
    const int target = list_->scrollBar->smoothRunning ? list_->scrollBar->smoothTarget : list_->scrollBar->position;
    if (target != last) pageTimes.push_back(t);
    last = target;
  }
  ASSERT_GE(pageTimes.size(), 2u);
  // Time advances in steps of 10 ms, and 330 is the first step past 320.
  for (size_t i = 1; i < pageTimes.size(); ++i) EXPECT_EQ(pageTimes[i] - pageTimes[i - 1], 330u) << i;
  EXPECT_EQ(list_->scrollBar->repeatMode, kScrollRepeatNone);  // stopped with the button still down
  RECT thumb;
  list_->scrollBar->GetThumbRect(&thumb);
  // The thumb must have stopped with the pressed point between its top and bottom, not beyond it.
  EXPECT_LE(thumb.top + 10, 110);
  EXPECT_GE(thumb.bottom + 10, 110);
  LeftUp(barX, 110);
  EXPECT_TRUE(TakeEvents().size() <= 1);  // the list's bar posts nothing; the list only its focus
}

TEST_F(ListBoxTest, RowsAreDrawnInTheColoursOfSelectionCaretAndFocus) {
  const std::string dark = WriteSkin("dark.png", 12, 12, 0xFF202020);
  const RECT place{10, 10, 210, 110};
  // The dark background keeps the text the brightest thing in a row, which rowColour relies on.
  ASSERT_TRUE(list_->Create(graphics_, font_, &place, dark.c_str(), nullptr, true, false));
  for (const char* text : {"MMMMMM", "MMMMMM", "MMMMMM", "MMMMMM"}) ASSERT_TRUE(list_->AddItem(text, 0));
  list_->textColor = 0xFF00FF00;
  for (int i : {1, 3}) list_->items[size_t(i)]->selected = true;
  list_->selectedIndex = 3;
  // The brightest pixel of a row is its text colour.
  auto rowColour = [&](const std::vector<uint32_t>& p, int row) {
    uint32_t best = 0;
    int bestSum = -1;
    for (int y = RowY(row) - 6; y <= RowY(row) + 6; ++y)
      for (int x = 26; x < 120; ++x) {
        const uint32_t c = At(p, x, y);
        const int sum = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
        if (sum > bestSum) bestSum = sum, best = c;
      }
    // Anti-aliased strokes never cover a pixel fully: the colour scaled up to full brightness.
    const uint32_t top = std::max({(best >> 16) & 0xFF, (best >> 8) & 0xFF, best & 0xFF, 1u});
    // For example, a brightest pixel of 0xCC2900 has a top channel of 204, so red becomes 255 and
    // green 41 * 255 / 204 = 51, giving 0xFFFF3300. The floor of 1 on the divisor covers a fully
    // black row.
    uint32_t scaled = 0xFF000000;
    for (int shift : {16, 8, 0}) scaled |= (((best >> shift) & 0xFF) * 255 / top) << shift;
    return scaled;
  };
  struct Case {
    bool focused;
    int caret;
    uint32_t rows[4];
  } cases[] = {
      {true, 2, {0xFF00FF00, 0xFFFF3300, 0xFFFFFF66, 0xFFFF3300}},
      {true, 3, {0xFF00FF00, 0xFFFF3300, 0xFF00FF00, 0xFFFFFF66}},
      {false, 2, {0xFF00FF00, 0xFFFF9900, 0xFF00FF00, 0xFFFF9900}},
  };
  // The caret colour wins over the selection colour on the same row, as the second case shows.
  // Without focus the caret row is drawn like any other and selected rows turn to a different
  // orange.
  for (const Case& c : cases) {
    list_->SetFocus(c.focused);
    // Set after the focus, because losing the focus can move the caret back to the selected item.
    list_->caretIndex = c.caret;
    const std::vector<uint32_t> p = DrawFrame();
    SaveScreen(p, std::string("zelmora-ui-list-rows-") + (c.focused ? "focus" : "nofocus") + ".png");
    for (int row = 0; row < 4; ++row)
      EXPECT_TRUE(ColourNear(rowColour(p, row), c.rows[row], 24))
          << c.focused << " caret " << c.caret << " row " << row;
  }
}

TEST_F(ListBoxTest, APressInAnotherContainerTakesTheFocusAndKeysLeaveOneSelection) {
  Fill(5);
  cUiContainer* other = AddContainer(RECT{0, 180, kWidth, kHeight}, 0x2001);
  // Gives the second container a child under the later press: client y 200 is 20 inside it, within
  // the child's height of 60.
  auto* cover = new cUiWindow;
  const RECT all{0, 0, kWidth, 60};
  cover->SetRect(&all);
  other->AddChild(cover);
  KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  Click(100, RowY(1));
  Click(100, RowY(3));
  KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  TakeEvents();
  // Return keeps only the item at the selected index.
  KeyDown(SDLK_UP, SDL_SCANCODE_UP);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  std::vector<sEventCase> expected = {{61, kUiEventListKey, 13}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  Click(100, RowY(4));
  KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  TakeEvents();
  // A press that another container takes reaches the list only as a notice: it is never a press on a row.
  LeftDown(100, 200);
  expected = {{61, kUiEventFocusOut, 0}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  EXPECT_FALSE(list_->HasFocus());
  // Row 4, the last one clicked, has to be the only selected row and still the anchor once the
  // notice has been handled.
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  EXPECT_EQ(list_->anchorIndex, 4);
  LeftUp(100, 200);
}

TEST_F(ListBoxTest, TheContainerMakesEveryKindOfThisToolkitByItsCode) {
  for (int type : {kUiTypeSlider, kUiTypeScrollBar, kUiTypeListBox, kUiTypeComboBox}) {
    const std::unique_ptr<cUiWindow> widget(CreateUiWidget(type, 33));
    ASSERT_NE(widget, nullptr) << type;
    EXPECT_EQ(widget->type, type);
    EXPECT_EQ(widget->id, 33);
  }
  // A new list: no selection, a change pending, multiple selection, and its bar silent and gliding.
  EXPECT_EQ(list_->selectedIndex, -1);
  // Asking for the change also clears it, so the second call answers false. This needs the
  // fixture's list untouched by any earlier input.
  EXPECT_TRUE(list_->TakeSelectionChanged());
  EXPECT_FALSE(list_->TakeSelectionChanged());
  EXPECT_TRUE(list_->IsMultiple());
  EXPECT_EQ(list_->scrollBar->eventMask, 0);
  EXPECT_TRUE(list_->scrollBar->smoothScrolling);
  list_->SetPartsColor(0xFF445566, false);
  EXPECT_EQ(list_->color2, 0xFF445566u);
  EXPECT_EQ(list_->scrollBar->color2, 0xFF445566u);
}

}  // namespace
