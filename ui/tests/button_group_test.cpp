// Button groups: the layout of items with separators and remainder, presses that agree with the drawn items,
// toggles and checked items, the Return key of a default item, inserting, and the drawing read back.
#include "ui/button_group.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ui/skin_folder.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Checks button groups through their item rectangles, posted events, item fields and drawn pixels.
// Group makes a container, a group on it and its items, numbered from 273, so item i answers with
// control 273 + i. Input is sent in client coordinates and TakeEvents hands over what was posted.
// The table loops hide a finished case's container, which covers the client area, to keep it out
// of the next case.
class ButtonGroupTest : public UiTest {
 protected:
  // A group whose inner strip is `innerWidth` x 20 at client (11, 11), on a container at the origin.
  cUiButtonGroup* Group(int innerWidth, int count) {
    cUiContainer* container = AddContainer(RECT{0, 0, kWidth, kHeight});
    cUiButtonGroup* group = CreateUiButtonGroup();
    // The strip lies one pixel inside this rectangle: for an inner width of 303 the group spans 10
    // to 315 and the strip 11 to 314.
    const RECT place{10, 10, 10 + innerWidth + 2, 32};
    EXPECT_TRUE(group->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
    for (int i = 0; i < count; ++i) EXPECT_TRUE(group->InsertItem(i, 273 + i, "页"));
    return Add(container, group);
  }
};

TEST_F(ButtonGroupTest, ItemsShareTheStripWithSeparatorsAndTheRemainderAtTheEnds) {
  // The separators, one pixel each, come off first and the rest is divided: 303 less 2 is 301, so
  // three items get 100 and 1 is left over. For 13, the 11 pixels give 3 each and a remainder of
  // 2, one to the first item and one to the last. A span's right is also the pixel of the
  // separator after it.
  struct Case {
    const char* name;
    int innerWidth, count;
    std::vector<std::pair<int, int>> spans;  // left and right of each item from the inner left
  } cases[] = {
      {"three in 303: w 100, rest 1", 303, 3, {{0, 100}, {101, 201}, {202, 302}}},
      {"four in 100: w 24, rest 1", 100, 4, {{0, 24}, {25, 49}, {50, 74}, {75, 99}}},
      {"four in 103: w 25, rest 0", 103, 4, {{0, 25}, {26, 51}, {52, 77}, {78, 103}}},
      {"three in 13: rest 2 splits to both ends", 13, 3, {{0, 4}, {5, 8}, {9, 13}}},
      {"one item: the whole strip", 50, 1, {{0, 50}}},
  };
  for (const Case& c : cases) {
    cUiButtonGroup* group = Group(c.innerWidth, c.count);
    ASSERT_EQ(group->items.size(), c.spans.size());
    for (size_t i = 0; i < c.spans.size(); ++i) {
      const RECT r = group->ItemRect(i);
      EXPECT_EQ(r.left - 11, c.spans[i].first) << c.name << " item " << i;
      EXPECT_EQ(r.right - 11, c.spans[i].second) << c.name << " item " << i;
      EXPECT_EQ(r.top, 11);
      EXPECT_EQ(r.bottom, 31);
    }
    // A press on either edge of an item, in client terms, is that item's.
    for (size_t i = 0; i < c.spans.size(); ++i) {
      for (int x : {c.spans[i].first, c.spans[i].second}) {
        LeftDown(11 + x, 20);
        // Let go away from the strip, to end this press before the next one.
        LeftUp(300, 200);
        const std::vector<sEvent> events = TakeEvents();
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back().control, 273 + int(i)) << c.name << " at " << x;
      }
    }
    containers_.back()->visible = false;
  }
}

TEST_F(ButtonGroupTest, PressesReleasesAndMovesChangeItemStates) {
  // The point (50, 20) lies in the first item, which spans 11 to 111. Toggling on leaves the item
  // in its pressed look, toggling off in hover.
  struct Case {
    const char* name;
    bool toggle, checked;
    std::function<void(ButtonGroupTest*)> input;
    std::vector<sEventCase> events;
    int state;
    bool checkedAfter;
  } cases[] = {
      {"hover", false, false, [](ButtonGroupTest* t) { t->Move(50, 20); }, {}, kUiStateHover, false},
      {"move with the button held: pressed look", false, false, [](ButtonGroupTest* t) { t->Move(50, 20, true); },
       {}, kUiStatePressed, false},
      {"press", false, false, [](ButtonGroupTest* t) { t->LeftDown(50, 20); }, {{273, kUiEventPressed, 0}},
       kUiStatePressed, false},
      {"click", false, false, [](ButtonGroupTest* t) { t->LeftDown(50, 20), t->LeftUp(50, 20); },
       {{273, kUiEventPressed, 0}, {273, kUiEventClicked, 0}}, kUiStateHover, false},
      {"checked item: press reported, look unchanged", false, true,
       [](ButtonGroupTest* t) { t->Move(50, 20), t->LeftDown(50, 20); }, {{273, kUiEventPressed, 0}},
       kUiStateNormal, true},
      {"toggle on", true, false, [](ButtonGroupTest* t) { t->LeftDown(50, 20); }, {{273, kUiEventPressed, 0}},
       kUiStatePressed, true},
      {"toggle off", true, true, [](ButtonGroupTest* t) { t->LeftDown(50, 20); }, {{273, kUiEventPressed, 0}},
       kUiStateHover, false},
      {"leaving: normal", false, false, [](ButtonGroupTest* t) { t->Move(50, 20), t->Move(50, 100); }, {},
       kUiStateNormal, false},
  };
  for (const Case& c : cases) {
    cUiButtonGroup* group = Group(303, 3);
    sUiButtonGroupItem& item = group->items[0];
    item.toggle = c.toggle;
    item.checked = c.checked;
    c.input(this);
    // Read before the release below, whose events do not belong to the case.
    EXPECT_EQ(Brief(TakeEvents()), c.events) << c.name;
    EXPECT_EQ(item.state, c.state) << c.name;
    EXPECT_EQ(item.checked, c.checkedAfter) << c.name;
    EXPECT_EQ(group->items[1].state, kUiStateNormal) << c.name;
    // Some cases leave the button down; this ends the press while the group's container is still
    // visible.
    LeftUp(300, 200);
    TakeEvents();
    containers_.back()->visible = false;
  }
}

TEST_F(ButtonGroupTest, ReturnClicksTheDefaultItemAndMasksFilterEvents) {
  cUiButtonGroup* group = Group(303, 3);
  group->items[2].isDefault = true;
  EXPECT_TRUE(group->IsItemDefault(2));
  // Puts the cursor on the first item, so that the key's click on the third, 275, owes nothing to
  // it.
  Move(50, 20);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);  // wherever the cursor is
  std::vector<sEventCase> expected = {{275, kUiEventClicked, 0}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  // With Pressed alone in the mask, the click that follows loses its Clicked event.
  group->eventMask = kUiEventPressed;
  LeftDown(250, 20);
  LeftUp(250, 20);
  expected = {{275, kUiEventPressed, 0}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
}

TEST_F(ButtonGroupTest, InsertingKeepsIdsUniqueAndIndexesInRange) {
  cUiButtonGroup group;
  EXPECT_EQ(group.id, 0);
  cUiButtonGroup* made = CreateUiButtonGroup();
  EXPECT_EQ(made->id, 272);
  EXPECT_EQ(made->type, kUiTypeButtonGroup);
  delete made;
  // The ids become 1, then 2, 1, and end as 2, 1, 4, since an index equal to the count appends.
  // The repeated id 1 succeeds in spite of index 5, so a known id is accepted before the range
  // matters.
  EXPECT_TRUE(group.InsertItem(0, 1, "专辑"));
  EXPECT_TRUE(group.InsertItem(0, 2, std::string(300, 'q').c_str()));
  EXPECT_TRUE(group.InsertItem(5, 1, "again"));  // the id exists: nothing changes
  EXPECT_FALSE(group.InsertItem(5, 3, "past the end"));
  EXPECT_TRUE(group.InsertItem(2, 4, nullptr));
  ASSERT_EQ(group.items.size(), 3u);
  EXPECT_EQ(group.GetItemId(0), 2);
  EXPECT_EQ(std::string(group.items[0].text).size(), 255u);
  EXPECT_STREQ(group.items[1].text, "专辑");
  EXPECT_EQ(group.FindItem(4)->text, nullptr);
  EXPECT_EQ(group.FindItem(9), nullptr);
  group.SetItemChecked(1, true);
  group.SetItemState(1, kUiStatePressed);
  group.SetItemState(9, kUiStatePressed);
  EXPECT_TRUE(group.IsItemChecked(1));
  EXPECT_FALSE(group.IsItemChecked(-1));
  EXPECT_EQ(group.GetItemState(1), kUiStatePressed);
  // Checked wins over pressed: the item is both, and gets the checked colour.
  EXPECT_EQ(group.GetItemColor(group.items[1]), 0xFFFF0000u);
  group.items[2].isDefault = true;
  EXPECT_EQ(group.GetItemColor(group.items[2]), 0x80FFFFCCu);
  EXPECT_EQ(group.GetItemId(3), 0);
}

TEST_F(ButtonGroupTest, ItemsAreDrawnFromHeadMiddleAndTailWithSeparatorsBetween) {
  std::filesystem::create_directories(dir_.Path("gui"));
  std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s", dir_.Path("gui").c_str());  // no trailing slash
  WriteSkin("gui/button-head.png", 12, 12, 0xFFFF0000);
  WriteSkin("gui/button-middle.png", 12, 12, 0xFF00FF00);
  WriteSkin("gui/button-tail.png", 12, 12, 0xFF0000FF);
  const std::string separator = WriteSkin("sep.png", 1, 4, 0xFFFFFFFF);
  // Items start at client 11, 112 and 213, with separators at 111 and 212. A single item is
  // covered by the head image from end to end.
  struct Case {
    int count;
    std::vector<std::pair<int, uint32_t>> at;  // client x on row 20, and the colour there
  } cases[] = {
      {3, {{30, 0xFFFF0000}, {150, 0xFF00FF00}, {250, 0xFF0000FF}, {111, 0xFFFFFFFF}, {212, 0xFFFFFFFF}}},
      {1, {{30, 0xFFFF0000}, {150, 0xFFFF0000}, {300, 0xFFFF0000}}},
  };
  for (const Case& c : cases) {
    cUiButtonGroup* group = Group(303, c.count);
    group->LoadSkins();
    group->SetSeparatorSkin(separator.c_str());
    ASSERT_NE(group->headImage, 0);
    const std::vector<uint32_t> p = DrawFrame();
    SaveScreen(p, "zelmora-ui-button-group-" + std::to_string(c.count) + ".png");
    for (const auto& [x, colour] : c.at) EXPECT_TRUE(ColourNear(At(p, x, 20), colour, 2)) << c.count << " x " << x;
    // Separators are a pixel shorter than the items at both ends.
    if (c.count == 3) {
      // The items begin at row 11, so this pixel above the separator shows the black background.
      EXPECT_TRUE(ColourNear(At(p, 111, 11), 0xFF000000, 2));
    }
    containers_.back()->visible = false;
  }
  // The folder is a global shared by the whole program, so later tests must not find this one's
  // directory in it.
  g_skinFolder[0] = '\0';
}

}  // namespace
