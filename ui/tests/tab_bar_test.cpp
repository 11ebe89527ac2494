// Tab bars driven by platform input: the line look's hit rectangles with their one-pixel rule, selection
// events, hover fades at 600 ms, leaving, disabled tabs, inserting, and both looks read back from the device.
#include "ui/tab_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/tests/ui_fixture.h"

namespace {

// Checks a tab bar by sending it mouse input at client coordinates and reading back its state, its
// posted events and its drawn pixels. Most tests take a line-look bar from LineBar, whose fixed
// placement gives the coordinates they use: the bar covers client 20..300 x 30..210, with its tabs
// in the column 20..120. Input goes through the fixture's message pump, and fades move only when a
// test advances the fake clock and then runs a frame. The insertion and skin tests build their own
// bars, since they look at list handling and at the three-piece layout.
class TabBarTest : public UiTest {
 protected:
  // A line-look bar of `count` tabs 100 x 20 at client (20, 30), on a container at (10, 10).
  cUiTabBar* LineBar(int count, int spacing) {
    cUiContainer* container = AddContainer(RECT{10, 10, 310, 230});
    cUiTabBar* bar = CreateUiTabBar(500);
    const RECT place{10, 20, 290, 200};
    EXPECT_TRUE(bar->Create(graphics_, font_, &place, "ignored.png", nullptr, false, false));
    bar->kind = kTabBarLeftColumn;
    bar->lineLook = true;
    bar->tabWidth = 100;
    bar->tabHeight = 20;
    bar->tabSpacing = spacing;
    bar->eventMask = kUiEventPressed;
    const char* names[] = {"红", "绿", "蓝", "全部", "其他"};
    for (int i = 0; i < count; ++i) EXPECT_TRUE(bar->InsertTab(names[i % 5], i));
    bar->SelectFirstTab();
    return Add(container, bar);
  }
};

// Without spacing the four tabs take y 30..50, 50..70, 71..91 and 92..112. Tabs 0 and 1 share y
// 50, while from tab 2 on the tops slip down by one pixel more per tab: tab 3 starts at 30 + 3 x
// 20 + 2 = 92. With a spacing of 5 there is no slip: tab 3 starts at 30 + 3 x 25 = 105.
TEST_F(TabBarTest, PressesSelectTheTabUnderTheCursorWithTheOnePixelRule) {
  // The bar's top is at client y 30; tab 0 is selected before each press.
  struct Case {
    const char* name;
    int spacing;
    int x, y;
    int selected;
  } cases[] = {
      {"the selected tab: handled, no event", 0, 60, 40, 0},
      {"tab 1", 0, 60, 60, 1},
      {"the edge tabs 0 and 1 share goes to the later", 0, 60, 50, 1},
      {"tab 1's bottom edge", 0, 60, 70, 1},
      {"tab 2 starts one pixel lower than 2 x h", 0, 60, 71, 2},
      {"tab 3 one pixel lower again", 0, 60, 92, 3},
      {"tab 2's bottom edge", 0, 60, 91, 2},
      {"right edge of the column", 0, 120, 60, 1},
      {"past the column", 0, 121, 60, 0},
      {"below the tabs", 0, 60, 150, 0},
      {"spaced: in the gap", 5, 60, 52, 0},
      {"spaced: tab 1", 5, 60, 55, 1},
      {"spaced: tab 3", 5, 60, 105, 3},
  };
  for (const Case& c : cases) {
    cUiTabBar* bar = LineBar(4, c.spacing);
    // Empties the queue first, so the comparison below sees only what this press posts.
    TakeEvents();
    LeftDown(c.x, c.y);
    LeftUp(c.x, c.y);
    EXPECT_EQ(bar->selectedIndex, c.selected) << c.name;
    EXPECT_EQ(bar->tabs[size_t(c.selected)]->state, kTabSelected) << c.name;
    // A press on tab 0, in the gap or outside the tabs leaves tab 0 selected and must post
    // nothing, so index 0 stands for an empty list. Otherwise exactly one event is due, with the
    // tab's index as its parameter.
    const std::vector<sEventCase> expected =
        c.selected ? std::vector<sEventCase>{{500, kUiEventPressed, c.selected}} : std::vector<sEventCase>{};
    EXPECT_EQ(Brief(TakeEvents()), expected) << c.name;
    // The next case puts its bar in the same place, so this container is hidden to keep it from
    // taking that press. It stays in the list and is deleted in TearDown.
    containers_.back()->visible = false;
  }
}

TEST_F(TabBarTest, HoverFadesIn600MsAndLeavingResetsOnlyTheHoveredTab) {
  cUiTabBar* bar = LineBar(3, 0);
  // Copied before the move, so the later checks compare against the bar's own colour table rather
  // than fixed numbers.
  const D3DCOLOR normal = bar->tabColors[kTabNormal], hover = bar->tabColors[kTabHover];
  Move(60, 60);
  sUiTab& one = *bar->tabs[1];
  EXPECT_EQ(one.state, kTabHover);
  EXPECT_EQ(bar->hoverIndex, 1);
  struct Step {
    DWORD at;
    D3DCOLOR colour;
    bool fading;
  } steps[] = {{300, 0xFFEFEFD6, true}, {600, hover, true}, {601, hover, false}};
  // The steps hold times since the move, while Advance takes a difference: 300, 300 and then 1 ms.
  // The last step shows that the end is inclusive: at 600 ms the colour is already the hover
  // colour but the fade still counts as running, and it stops at 601.
  DWORD now = 0;
  for (const Step& s : steps) {
    Advance(s.at - now);
    now = s.at;
    Frame();
    EXPECT_TRUE(ColourNear(one.colour, s.colour, 1)) << s.at;
    EXPECT_EQ(one.fading, s.fading) << s.at;
  }
  // On to the next tab: the first fades back while the second fades in.
  Move(60, 80);
  EXPECT_EQ(one.state, kTabNormal);
  EXPECT_EQ(bar->tabs[2]->state, kTabHover);
  // One advance covers both fades, since they started with the same move. At 601 ms both are over,
  // so the colours can be compared exactly instead of with a tolerance.
  Advance(601);
  Frame();
  EXPECT_EQ(one.colour, normal);
  EXPECT_EQ(bar->tabs[2]->colour, hover);
  // Leaving the bar resets the hovered tab but never the selected one.
  Move(305, 225);
  // The point (305, 225) is past the bar's right edge at 300 and bottom edge at 210 but still
  // inside the container, which reaches to 310 x 230. The bar therefore has to notice the leaving
  // while its container still has the cursor.
  EXPECT_EQ(bar->tabs[2]->state, kTabNormal);
  EXPECT_EQ(bar->hoverIndex, -1);
  EXPECT_EQ(bar->tabs[0]->state, kTabSelected);
  EXPECT_EQ(bar->selectedIndex, 0);
  // The selected tab is not hovered.
  Move(60, 40);
  EXPECT_EQ(bar->tabs[0]->state, kTabSelected);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TabBarTest, DisabledTabIsNeitherHoveredNorSelected) {
  cUiTabBar* bar = LineBar(3, 0);
  // The state is set straight on the tab. The move and the press at y 60 both fall inside tab 1,
  // so only this state can keep them from hovering and selecting it.
  bar->tabs[1]->state = kTabDisabled;
  Move(60, 60);
  LeftDown(60, 60);
  LeftUp(60, 60);
  EXPECT_EQ(bar->tabs[1]->state, kTabDisabled);
  EXPECT_EQ(bar->selectedIndex, 0);
  EXPECT_TRUE(TakeEvents().empty());
}

// The accepted index runs from 0 to the current count, so an empty bar takes 0 but neither 1 nor
// -1. The third insertion goes in front and pushes the others back, leaving the long text at 0, 甲
// at 1 and the tab without text at 2. A null text is stored as null, and 300 characters are cut to
// 255.
TEST_F(TabBarTest, InsertingSelectsOnlyTheFirstAndRefusesPlacesPastTheEnd) {
  cUiTabBar bar;
  EXPECT_FALSE(bar.InsertTab("x", 1));
  EXPECT_FALSE(bar.InsertTab("x", -1));
  EXPECT_TRUE(bar.InsertTab("甲", 0));
  EXPECT_TRUE(bar.InsertTab(nullptr, 1));
  EXPECT_TRUE(bar.InsertTab(std::string(300, 'z').c_str(), 0));
  ASSERT_EQ(bar.tabs.size(), 3u);
  EXPECT_EQ(bar.tabs[0]->state, kTabNormal);
  EXPECT_EQ(std::string(bar.tabs[0]->text).size(), 255u);
  EXPECT_EQ(bar.tabs[1]->state, kTabSelected);
  EXPECT_EQ(bar.tabs[2]->text, nullptr);
  EXPECT_EQ(bar.selectedIndex, 0);  // inserting never moves the selection
  bar.ResetTab(1);
  EXPECT_EQ(bar.selectedIndex, -1);
  EXPECT_TRUE(bar.tabs[1]->fading);
  // Only indices 0 to 2 exist here; a reset past the end has to be harmless.
  bar.ResetTab(7);
  bar.SelectFirstTab();
  EXPECT_EQ(bar.tabs[0]->state, kTabSelected);
  EXPECT_EQ(bar.selectedIndex, 0);
}

TEST_F(TabBarTest, GreyColoursAreWhatTheTabsAreDrawnIn) {
  cUiTabBar* bar = LineBar(4, 0);
  bar->UseGreyColors();
  bar->tabs[2]->state = kTabDisabled;
  Move(30, 60);  // tab 1 hovered; its fade runs out
  ASSERT_EQ(bar->tabs[1]->state, kTabHover);
  // Longer than the 600 ms hover fade, so tab 1 shows its final grey when the pixels are read.
  Advance(1100);
  Frame();
  const std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "zelmora-ui-tab-bar-grey.png");
  // Over the black screen: each tab's grey scaled by its alpha.
  struct Case {
    const char* name;
    int y;
    uint32_t colour;
  } cases[] = {
      {"hovered, 0xE0A0A0A0", 60, 0xFF8C8C8C},
      {"disabled, 0xE0808080", 80, 0xFF707070},
      {"normal, 0x0E909090", 100, 0xFF080808},
  };
  // The expected values are grey x alpha / 255 over black: 0xA0 at alpha 0xE0 gives 160 x 224 /
  // 255, about 140 or 0x8C. The alpha read back is forced to opaque, so only the colour channels
  // decide. The sample heights 60, 80 and 100 lie in tabs 1, 2 and 3.
  for (const Case& c : cases) EXPECT_TRUE(ColourNear(At(p, 30, c.y) | 0xFF000000, c.colour, 6)) << c.name;
}

TEST_F(TabBarTest, LineLookDrawsTabsPanelAndOutline) {
  cUiTabBar* bar = LineBar(3, 0);
  // The tabs, panel and lines get clearly different colours, so a sampled pixel tells which part
  // was drawn there. The selected tab has no colour set here because it is expected in the panel's
  // colour.
  bar->tabColors[kTabNormal] = 0xFF4040C0;
  bar->panelColor = 0xFFB0B0B0;
  bar->lineColor = 0xFFFFFF00;
  const std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "zelmora-ui-tab-bar.png");
  // Bar: client 20..300 x 30..210; tab column 20..120.
  struct Case {
    const char* name;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {"selected tab joins the panel", 30, 35, 0xFFB0B0B0},
      {"selected tab's fill reaches one pixel into the panel", 121, 35, 0xFFB0B0B0},
      {"other tab", 30, 65, 0xFF4040C0},
      {"panel", 200, 150, 0xFFB0B0B0},
      {"top outline", 200, 30, 0xFFFFFF00},
      {"right outline", 300, 150, 0xFFFFFF00},
      {"left edge of a tab", 20, 60, 0xFFFFFF00},
      {"line under tab 1", 60, 70, 0xFFFFFF00},
      {"column edge beside tab 1", 120, 65, 0xFFFFFF00},
      {"below the tabs: nothing in the column", 60, 150, 0xFF000000},
  };
  for (const Case& c : cases) EXPECT_TRUE(ColourNear(At(p, c.x, c.y), c.colour, 2)) << c.name;
}

TEST_F(TabBarTest, EmptyLineLookDrawsItsOutlineAndPanelAndTakesNoInput) {
  cUiTabBar* bar = LineBar(0, 0);
  bar->panelColor = 0xFFB0B0B0;
  bar->lineColor = 0xFFFFFF00;
  const std::vector<uint32_t> p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 20, 100), 0xFFFFFF00, 2));   // left edge
  EXPECT_TRUE(ColourNear(At(p, 200, 210), 0xFFFFFF00, 2));  // bottom edge
  EXPECT_TRUE(ColourNear(At(p, 200, 100), 0xFFB0B0B0, 2));
  // Called directly as well as through the window, because the return value shows that a bar
  // without tabs leaves the mouse to others.
  EXPECT_FALSE(bar->HandleMouse(1, 60, 40));
  LeftDown(60, 40);
  EXPECT_TRUE(TakeEvents().empty());
  LeftUp(60, 40);
}

TEST_F(TabBarTest, SkinnedLookLaysOutItsThreePieces) {
  const std::string folder = dir_.Path("skin") + "/";
  // The folder has to exist before the skins are written into it. Its path ends in a slash when it
  // is handed to LoadSkins.
  std::filesystem::create_directories(folder);
  WriteSkin("skin/tabbar1.png", 8, 8, 0xFFFF0000);
  WriteSkin("skin/tabbar2.png", 8, 8, 0xFF00FF00);
  WriteSkin("skin/tabbar3.png", 8, 8, 0xFF0000FF);
  cUiContainer* container = AddContainer(RECT{0, 0, kWidth, kHeight});
  cUiTabBar* bar = CreateUiTabBar(1);
  const RECT place{10, 10, 310, 40};
  ASSERT_TRUE(bar->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
  EXPECT_EQ(bar->pieceWidths[0], 0);
  bar->SetRect(&place);
  EXPECT_EQ(bar->pieceWidths[0], 300);  // no pieces yet: the left one spans the bar
  bar->eventMask = 0;
  bar->LoadSkins(folder.c_str(), 100);
  // The 300 pixels are shared out as 100, 90 and 110: the left piece covers x 10..109, the middle
  // one 110..199 and the right one 200..309. The samples below sit on both sides of these seams,
  // and x 310 is the first pixel past the bar.
  EXPECT_EQ(bar->pieceWidths[2], 110);
  Add(container, bar);
  const std::vector<uint32_t> p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 15, 20), 0xFFFF0000, 2));
  EXPECT_TRUE(ColourNear(At(p, 109, 20), 0xFFFF0000, 2));
  EXPECT_TRUE(ColourNear(At(p, 110, 20), 0xFF00FF00, 2));
  EXPECT_TRUE(ColourNear(At(p, 199, 39), 0xFF00FF00, 2));
  EXPECT_TRUE(ColourNear(At(p, 200, 20), 0xFF0000FF, 2));
  EXPECT_TRUE(ColourNear(At(p, 309, 20), 0xFF0000FF, 2));
  EXPECT_TRUE(ColourNear(At(p, 310, 20), 0xFF000000, 2));
  bar->SetVisible(false);
  // Drawing a hidden bar counts as success, not as a failure.
  EXPECT_TRUE(bar->Draw());
}

}  // namespace
