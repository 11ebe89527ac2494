// Widget containers driven by platform input: hit tests relative to the container, last added first, free spots,
// overlapping containers, focus, removal while active, the double-click filter, dragging, sliding, the drawing
// passes and the children's bookkeeping.
#include "ui/container.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32/input.h"
#include "ui/button.h"
#include "ui/menu.h"
#include "ui/slider.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Fixture for the container tests. Its helpers put plain white buttons into containers and click
// at client points, and each test then compares the queued events, or the messages that got past
// every container, with what it expects.
class ContainerTest : public UiTest {
 protected:
  // A plain button at the rectangle (relative to its container), drawn from a white skin.
  cUiButton* Button(cUiContainer* container, int id, const RECT& place) {
    // The place is relative to the container, so a button at 10,10 in a container at 100,50
    // answers at client 110,60.
    cUiButton* button = CreateUiButton(id);
    EXPECT_TRUE(button->Create(graphics_, font_, &place, Skin().c_str(), nullptr, false, false));
    return Add(container, button);
  }
  // Writes the skin at the first call and hands out the same path afterwards, so a test with many
  // buttons makes one file.
  const std::string& Skin() {
    if (skin_.empty()) skin_ = WriteSkin("white.png", 4, 4, 0xFFFFFFFF);
    return skin_;
  }
  // Presses and releases the left button at the point.
  void Click(int x, int y) {
    // Over an enabled button that is a pressed event followed by a clicked event, as long as the
    // event mask lets both through.
    LeftDown(x, y);
    LeftUp(x, y);
  }
  std::string skin_;
};

// The button's 10..50 by 10..30 becomes client 110..150 by 60..80. Both ends count as inside: x =
// 150 still hits and 151 misses. The last case, 20,20, lies in the untranslated rectangle but left
// of and above the container, so a hit there would mean the offset was forgotten.
TEST_F(ContainerTest, ClicksHitWidgetsRelativeToTheContainer) {
  cUiContainer* container = AddContainer(RECT{100, 50, 200, 150});
  Button(container, 7, RECT{10, 10, 50, 30});
  struct Case {
    const char* name;
    int x, y;
    std::vector<sEventCase> events;
  } cases[] = {
      {"inside", 120, 70, {{7, kUiEventPressed, 0}, {7, kUiEventClicked, 0}}},
      {"left and top edges belong to the button", 110, 60, {{7, kUiEventPressed, 0}, {7, kUiEventClicked, 0}}},
      {"right and bottom edges too", 150, 80, {{7, kUiEventPressed, 0}, {7, kUiEventClicked, 0}}},
      {"one past the right edge", 151, 70, {}},
      {"the button's own rectangle in client terms", 20, 20, {}},
  };
  for (const Case& c : cases) {
    Click(c.x, c.y);
    EXPECT_EQ(Brief(TakeEvents()), c.events) << c.name;
  }
  // An event's id is that of the container; the widget's own id travels in its control field.
  Click(120, 70);
  for (const sEvent& e : TakeEvents()) EXPECT_EQ(e.id, 0x2000);
  // The widget is back at its own place after every hit test.
  EXPECT_EQ(container->widgets[0]->rect.left, 10);
}

// The two buttons share the square 40..60, so 50,50 lies in both and 20,20 only in the first. The
// search runs from the newest widget to the oldest, which makes the later button win the overlap.
TEST_F(ContainerTest, LastAddedWidgetIsAskedFirstAndAFreeSpotSwallowsClicks) {
  cUiContainer* container = AddContainer(RECT{0, 0, 200, 200});
  Button(container, 1, RECT{10, 10, 60, 60});
  Button(container, 2, RECT{40, 40, 90, 90});
  struct Case {
    const char* name;
    UINT msg;
    int x, y;
    std::vector<sEventCase> events;
    bool reachesWindow;  // not taken by any container
  } cases[] = {
      {"overlap goes to the later one", WM_LBUTTONDOWN, 50, 50, {{2, kUiEventPressed, 0}}, false},
      {"the earlier one where it is alone", WM_LBUTTONDOWN, 20, 20, {{1, kUiEventPressed, 0}}, false},
      {"free spot: swallowed, no event", WM_LBUTTONDOWN, 150, 150, {}, false},
      {"free spot: right click swallowed too", WM_RBUTTONDOWN, 150, 150, {}, false},
      {"outside the container", WM_LBUTTONDOWN, 250, 150, {}, true},
  };
  for (const Case& c : cases) {
    unhandled_.clear();
    if (c.msg == WM_LBUTTONDOWN) {
      LeftDown(c.x, c.y);
      // The release is made away from both buttons so that no clicked event follows, which is why
      // the expected lists hold the press alone.
      LeftUp(250, 250);
    } else {
      RightDown(c.x, c.y);
    }
    std::vector<sEventCase> events = Brief(TakeEvents());
    EXPECT_EQ(events, c.events) << c.name;
    // Looks for the press message itself. The release at 250,250 lies outside the container, so
    // its own message in the list must not count as the press getting through.
    const bool reached = std::find(unhandled_.begin(), unhandled_.end(), c.msg) != unhandled_.end();
    EXPECT_EQ(reached, c.reachesWindow) << c.name;
  }
  // Keys and the wheel over a free spot are left to the window.
  Move(150, 150);
  unhandled_.clear();
  EXPECT_FALSE(container->RouteMessage(WM_KEYDOWN, 'A', MAKELPARAM(150, 150)));
  EXPECT_FALSE(container->RouteMessage(WM_MOUSEWHEEL, 0, MAKELPARAM(150, 150)));
  // A double click on a free spot is swallowed like the single clicks, unlike the key and the
  // wheel just before.
  EXPECT_TRUE(container->RouteMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 150)));
}

// Both buttons cover the same client square 50..100: the first by its own offset, the second
// because its container starts at 50,50. Whichever container answers at 75,75 is therefore told by
// the event's id alone.
TEST_F(ContainerTest, LaterContainerTakesMessagesFirstAndHiddenOrDisabledOnesNone) {
  cUiContainer* below = AddContainer(RECT{0, 0, 100, 100}, 0x2001);
  cUiContainer* above = AddContainer(RECT{50, 50, 150, 150}, 0x2002);
  Button(below, 1, RECT{50, 50, 100, 100});
  Button(above, 2, RECT{0, 0, 50, 50});
  LeftDown(75, 75);
  LeftUp(75, 75);
  std::vector<sEvent> events = TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 0x2002);
  EXPECT_EQ(events[0].control, 2);

  // A hidden container is passed over, so the same point now reaches the one beneath it.
  above->visible = false;
  Click(75, 75);
  events = TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 0x2001);

  below->enabled = false;
  unhandled_.clear();
  Click(75, 75);
  EXPECT_TRUE(TakeEvents().empty());
  // With one container hidden and the other disabled, both the press and the release fall through
  // to the window.
  EXPECT_EQ(unhandled_.size(), 2u);
}

TEST_F(ContainerTest, HeldButtonRepeatsEveryFrameAfter200MsUntilTheReleaseWhereverItHappens) {
  cUiContainer* container = AddContainer(RECT{0, 0, 100, 100});
  cUiContainer* other = AddContainer(RECT{150, 0, 250, 100}, 0x2001);
  Button(container, 5, RECT{10, 10, 40, 40});
  Button(other, 6, RECT{0, 0, 100, 100});
  struct Release {
    const char* name;
    int x, y;
  } releases[] = {
      {"over the button", 20, 20},
      {"over another container's widget", 200, 50},
      {"outside the window", kWidth + 40, 50},
  };
  for (const Release& r : releases) {
    LeftDown(20, 20);
    // The press itself posts the first event. Of the twenty frames, those at 50 to 200 ms add
    // nothing, since exactly 200 is still too early, and those at 250 to 1000 ms add one each: 16
    // repeats and 17 events in all.
    std::vector<sEventCase> expected = {{5, kUiEventPressed, 0}};
    // Frames 50 ms apart for one second: one repeat per frame from the first frame past 200 ms.
    for (DWORD t = 50; t <= 1000; t += 50) {
      Advance(50);
      Frame();
      if (t > 200) expected.push_back({5, kUiEventPressed, 0});
    }
    EXPECT_EQ(Brief(TakeEvents()), expected) << r.name;
    LeftUp(r.x, r.y);
    // Events of the release itself are thrown away, so whatever is found later comes from the
    // frames that follow. The hold was already past 200 ms, so a button still thought to be held
    // would repeat in the very first of them.
    TakeEvents();
    for (int frame = 0; frame < 3; ++frame) {
      Advance(50);
      Frame();
    }
    EXPECT_TRUE(TakeEvents().empty()) << r.name;
  }
}

// The mask is compared with the event code as bits: -1 lets every kind through, a single code only
// that kind, and 0 none. A click makes no value change, so that mask also leaves the queue empty.
TEST_F(ContainerTest, EventMaskFiltersKindsAndNoQueueMeansNoEvents) {
  cUiContainer* container = AddContainer(RECT{0, 0, 100, 100});
  cUiButton* button = Button(container, 9, RECT{0, 0, 50, 50});
  struct Case {
    int mask;
    std::vector<sEventCase> events;
  } cases[] = {
      {-1, {{9, kUiEventPressed, 0}, {9, kUiEventClicked, 0}}},
      {kUiEventClicked, {{9, kUiEventClicked, 0}}},
      {kUiEventValueChanged, {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    button->eventMask = c.mask;
    Click(10, 10);
    EXPECT_EQ(Brief(TakeEvents()), c.events) << c.mask;
  }
  // The full mask is put back first, so that the missing queue alone accounts for the silence.
  button->eventMask = -1;
  container->messageQueue = nullptr;
  Click(10, 10);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ContainerTest, NotificationsOfInputElsewhereNeverPressAWidgetAtTheOrigin) {
  // The registry tells the widget that last took a message about moves and presses that another container
  // took, with a zero point; a button holding the client origin must not take that for a press on itself.
  cUiContainer* atOrigin = AddContainer(RECT{0, 0, 60, 60}, 0x2001);
  cUiContainer* elsewhere = AddContainer(RECT{100, 100, 200, 200}, 0x2002);
  cUiButton* button = Button(atOrigin, 1, RECT{0, 0, 40, 40});
  button->SetDefault(true);  // stays on the active list, so it hears of the press too
  Button(elsewhere, 2, RECT{0, 0, 100, 100});
  // Makes the button at the origin the last one to take a message, which is what gets it notified
  // about the next move.
  Move(20, 20);
  EXPECT_EQ(button->state, kUiStateHover);
  Move(150, 150);  // another container takes it; the hovered button hears of it
  EXPECT_EQ(button->state, kUiStateNormal);
  LeftDown(150, 150);
  std::vector<sEventCase> expected = {{2, kUiEventPressed, 0}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  EXPECT_EQ(button->state, kUiStateNormal);
  LeftUp(150, 150);
}

TEST_F(ContainerTest, RemovingAnActiveWidgetTakesItOffTheActiveList) {
  cUiContainer* container = AddContainer(RECT{0, 0, 100, 100});
  cUiButton* first = Button(container, 1, RECT{0, 0, 40, 40});
  cUiButton* second = CreateUiButton(2);
  const RECT place{50, 50, 90, 90};
  second->Create(graphics_, font_, &place, nullptr, nullptr, false, false);
  // Marked before it is added, because adding is the moment at which a default widget is put on
  // the active list.
  second->SetDefault(true);
  Add(container, second);  // a default widget goes on the active list at once
  ASSERT_EQ(g_activeWidgets.size(), 1u);
  ASSERT_TRUE(container->RemoveChild(second));
  EXPECT_TRUE(g_activeWidgets.empty());
  // Hovering is the other way onto the active list: the first button is no default and gets there
  // by the move over it.
  Move(10, 10);
  ASSERT_EQ(g_activeWidgets.size(), 1u);
  EXPECT_TRUE(container->RemoveChild(first));
  EXPECT_TRUE(g_activeWidgets.empty());
  // The messages that would have told the removed widgets of their leaving go nowhere.
  Move(60, 60);
  LeftDown(60, 60);
  LeftUp(60, 60);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_TRUE(TakeEvents().empty());
  // A widget that is no longer held and a null pointer are both refused with false.
  EXPECT_FALSE(container->RemoveChild(first));
  EXPECT_FALSE(container->RemoveChild(nullptr));
}

TEST_F(ContainerTest, ContainerDeletedWhileItsWidgetsAreActiveLeavesNothingBehind) {
  // Built by hand instead of with AddContainer, because the test deletes it itself while its
  // widgets are active.
  cUiContainer* container = new cUiContainer;
  const RECT place{0, 0, 100, 100};
  container->SetRect(&place);
  container->visible = true;
  ASSERT_TRUE(container->Register(0x2005, kOrderFront));
  cUiButton* button = Button(container, 1, RECT{0, 0, 40, 40});
  button->SetDefault(true);
  Move(10, 10);
  Move(80, 80);  // the background goes on the active list
  // At this point the default button and the background are both on the active list. An entry left
  // behind would point to a deleted widget, and the move and the Return key below would reach it.
  delete container;
  EXPECT_TRUE(g_activeWidgets.empty());
  Move(10, 10);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ContainerTest, DoubleClickAfterAChoiceIsDroppedWithinTheDoubleClickTimePlus100Ms) {
  cUiContainer* container = AddContainer(RECT{0, 0, 100, 100});
  Button(container, 3, RECT{0, 0, 50, 50});
  // Taken from the system setting when the test runs, so the limits hold whatever double-click
  // time the machine uses.
  const DWORD limit = GetDoubleClickTime() + 100;
  struct Case {
    DWORD after;
    bool dropped;
  } cases[] = {{0, true}, {limit, true}, {limit + 1, false}};
  for (const Case& c : cases) {
    ArmDoubleClickFilter();
    Advance(c.after);
    LeftDoubleClick(10, 10);
    LeftUp(10, 10);
    int doubles = 0;
    for (const sEvent& e : TakeEvents()) doubles += e.code == kUiEventDoubleClick;
    EXPECT_EQ(doubles, c.dropped ? 0 : 1) << c.after;
    // Dropping a double click uses the filter up, while one that comes a millisecond too late
    // passes and leaves it armed. It is therefore cleared by hand before the next case.
    EXPECT_EQ(g_doubleClickFilterArmed, !c.dropped) << c.after;
    g_doubleClickFilterArmed = false;
    Advance(1000);
  }
}

// The press at 100,80 is 50,30 inside the container, clear of the button. Moving to 130,90 shifts
// it by 30,10 to 80,60. Moving to 170,100 would put it at 120..220 by 70..120, so the limits 200
// and 115 push it back to 100..200 by 65..115.
TEST_F(ContainerTest, DraggableContainerFollowsAFreeSpotDragInsideItsLimits) {
  cUiContainer* container = AddContainer(RECT{50, 50, 150, 100});
  Button(container, 1, RECT{0, 0, 20, 20});
  container->draggable = true;
  container->dragLimits = RECT{0, 0, 200, 115};
  LeftDown(100, 80);  // a free spot
  Move(130, 90, true);
  EXPECT_EQ(container->rect.left, 80);
  EXPECT_EQ(container->rect.top, 60);
  Move(170, 100, true);  // pushed back inside the limits, keeping its size
  EXPECT_EQ(container->rect.left, 100);
  EXPECT_EQ(container->rect.right, 200);
  EXPECT_EQ(container->rect.top, 65);
  EXPECT_EQ(container->rect.bottom, 115);
  LeftUp(170, 100);
  // The release ends the drag, so the move after it leaves the container where it is.
  EXPECT_FALSE(container->dragging);
  Move(180, 105);
  EXPECT_EQ(container->rect.left, 100);
  // A press on a widget does not drag.
  LeftDown(105, 70);
  Move(150, 100, true);
  // The press at 105,70 is 5,5 inside the container and so on the button, which takes it; the
  // container stays put.
  EXPECT_EQ(container->rect.left, 100);
  LeftUp(150, 100);

  // A drag whose release lands outside the container ends all the same.
  for (bool frameBetween : {true, false}) {
    LeftDown(180, 100);
    Move(20, 20, true);  // too fast: the cursor leaves the container
    LeftUp(20, 20);
    // The drag must be over both when a frame runs before the next move and when that move is the
    // first thing to follow the release.
    if (frameBetween) Frame();
    Move(190, 100);
    EXPECT_FALSE(container->dragging) << frameBetween;
    EXPECT_EQ(container->rect.left, 100) << frameBetween;
  }
}

// A slide from the right or from below interpolates the top left corner: from x 300 to 100 it
// stands at 200 after half the time. In the two cases on the left the point guides the right edge
// instead: from 0 to 100 that edge is at 25 after 250 ms, which puts the left at -75. Once the
// time is up the home rectangle is set exactly, and only a slide-out leaves the container hidden.
TEST_F(ContainerTest, SlidesRunFromTheStartPointAndEndAtTheHomeRectangle) {
  cUiContainer* container = AddContainer(RECT{100, 50, 200, 90});
  container->visible = false;
  struct Step {
    DWORD at;
    RECT rect;
    bool visible;
  };
  struct Case {
    const char* name;
    POINT end, start;
    bool out;
    std::vector<Step> steps;
  } cases[] = {
      {"in from the right", {100, 50}, {300, 50}, false,
       {{0, {300, 50, 400, 90}, true}, {500, {200, 50, 300, 90}, true}, {1000, {100, 50, 200, 90}, true}}},
      {"in from the left: the right edge starts at the start point", {100, 50}, {0, 50}, false,
       {{250, {-75, 50, 25, 90}, true}, {999, {-1, 50, 99, 90}, true}, {1000, {100, 50, 200, 90}, true}}},
      {"out to the left", {-100, 50}, {100, 50}, true,
       {{500, {-100, 50, 0, 90}, true}, {1000, {100, 50, 200, 90}, false}}},
      {"in from below", {100, 50}, {100, 250}, false,
       {{500, {100, 150, 200, 190}, true}, {2000, {100, 50, 200, 90}, true}}},
  };
  for (const Case& c : cases) {
    // The end point comes before the start point. Time counts from this call and not from the
    // first frame drawn, since a first frame after 250 ms already shows a quarter of the way.
    container->Slide(c.end, c.start, c.out, 1000);
    DWORD now = 0;
    for (const Step& s : c.steps) {
      // Steps give their time since the start of the slide, so the clock is moved on by the
      // difference to the step before.
      Advance(s.at - now);
      now = s.at;
      // The rectangle moves as the frame is drawn, so each step draws one before it looks.
      DrawFrame();
      EXPECT_EQ(container->rect.left, s.rect.left) << c.name << " " << s.at;
      EXPECT_EQ(container->rect.top, s.rect.top) << c.name << " " << s.at;
      EXPECT_EQ(container->rect.right, s.rect.right) << c.name << " " << s.at;
      EXPECT_EQ(container->rect.bottom, s.rect.bottom) << c.name << " " << s.at;
      EXPECT_EQ(container->visible, s.visible) << c.name << " " << s.at;
    }
    EXPECT_FALSE(container->sliding) << c.name;
  }

  // A slide-out during a slide-in hides the container at home at once; a second slide-in is ignored.
  container->Slide(POINT{100, 50}, POINT{300, 50}, false, 1000);
  Advance(300);
  DrawFrame();
  container->Slide(POINT{100, 50}, POINT{0, 0}, false, 1000);
  // The start point is still that of the first slide-in, which shows that the second call changed
  // nothing.
  EXPECT_EQ(container->slideStart.x, 300);
  container->Slide(POINT{-100, 50}, POINT{100, 50}, true, 1000);
  EXPECT_FALSE(container->sliding);
  EXPECT_FALSE(container->visible);
  // After 300 of 1000 ms the container had come to x 240; breaking off the slide puts it back at
  // home instead of leaving it there.
  EXPECT_EQ(container->rect.left, 100);
}

TEST_F(ContainerTest, ChildrenAreHeldOnceAndFoundByIdAndKind) {
  cUiContainer* container = AddContainer(RECT{0, 0, 100, 100});
  cUiButton* button = Button(container, 10, RECT{0, 0, 10, 10});
  // Adding a widget that is already held reports success but makes no second entry.
  EXPECT_TRUE(container->AddChild(button));
  EXPECT_EQ(container->widgets.size(), 1u);
  EXPECT_FALSE(container->AddChild(nullptr));
  cUiMenu* popup = CreateUiMenu(11);
  Add(container, popup);
  cUiSlider* slider = Add(container, CreateUiSlider(12));
  EXPECT_EQ(container->popups.size(), 1u);
  // A menu is kept with the popups, apart from the widgets. FindChild searches the widgets,
  // FindPopup the popups and FindAnyChild both.
  EXPECT_EQ(container->FindChild(11), nullptr);
  EXPECT_EQ(container->FindPopup(11), popup);
  EXPECT_EQ(container->FindAnyChild(11), popup);
  EXPECT_EQ(container->FindButton(10), button);
  // The id 12 exists but belongs to the slider, and the search by kind wants both to match.
  EXPECT_EQ(container->FindButton(12), nullptr);
  EXPECT_EQ(container->FindSlider(12), slider);
  container->OffsetChildren(5, 7);
  EXPECT_EQ(button->rect.left, 5);
  EXPECT_EQ(popup->rect.top, 7);
  container->EnableTooltips(true);
  EXPECT_TRUE(button->tooltipsEnabled && popup->tooltipsEnabled && slider->tooltipsEnabled);

  // The edit menu survives DeleteChildren; the destructor deletes it.
  container->editMenu = popup;
  container->DeleteChildren();
  EXPECT_TRUE(container->widgets.empty());
  EXPECT_TRUE(container->popups.empty());
  EXPECT_EQ(container->editMenu, popup);
  // Reads the menu itself and not just the pointer, which works only while the object is still
  // alive.
  EXPECT_EQ(popup->id, 11);
}

TEST_F(ContainerTest, FavouriteButtonRectangleIsInClientTerms) {
  // Without an image panel the rectangle is empty, and so it is below with a panel that does not
  // hold the button yet.
  EXPECT_EQ(GetFavoriteButtonScreenRect().right, 0);
  cUiContainer* panel = AddContainer(RECT{200, 150, 320, 240}, 0x2002);
  g_imagePanel = panel;
  EXPECT_EQ(GetFavoriteButtonScreenRect().right, 0);
  // The button is looked up by this id. Its 5,6 inside a panel at 200,150 gives 205,156 in client
  // terms.
  Button(panel, 784, RECT{5, 6, 25, 26});
  const RECT r = GetFavoriteButtonScreenRect();
  EXPECT_EQ(r.left, 205);
  EXPECT_EQ(r.top, 156);
  EXPECT_EQ(r.right, 225);
  EXPECT_EQ(r.bottom, 176);
  // The pointer is global, so it is taken back before this test's panel can be met by another
  // test.
  g_imagePanel = nullptr;
}

// Codes that name no widget the factory makes, negative ones included, give null. A widget that is
// made carries its type and id from the start and belongs to the caller, who deletes it here.
TEST_F(ContainerTest, WidgetsAreMadeByTypeCode) {
  struct Case {
    int type;
    bool made;
  } cases[] = {{kUiTypeWindow, true}, {kUiTypeButton, true}, {kUiTypeTabBar, true}, {kUiTypeButtonGroup, true},
               {0, false},            {3, false},            {4, false},            {5, false},
               {14, false},           {-1, false}};
  for (const Case& c : cases) {
    cUiWindow* widget = CreateUiWidget(c.type, 77);
    EXPECT_EQ(widget != nullptr, c.made) << c.type;
    if (!widget) continue;
    EXPECT_EQ(widget->type, c.type);
    EXPECT_EQ(widget->id, 77);
    delete widget;
  }
}

TEST_F(ContainerTest, OnlyTheFirstShownTooltipIsDrawnAndTooltipsLieAboveEveryWidget) {
  const std::string tip = WriteSkin("tip.png", 20, 20, 0xFF0000FF);
  cUiContainer* container = AddContainer(RECT{0, 0, kWidth, kHeight});
  cUiButton* first = Button(container, 1, RECT{40, 100, 80, 130});
  cUiButton* second = Button(container, 2, RECT{200, 100, 240, 130});
  for (cUiButton* b : {first, second}) {
    b->SetTooltipText("提示");
    b->SetTooltipSkin(tip.c_str());
  }
  // A later container's widget lies where the first tooltip shows.
  cUiContainer* above = AddContainer(RECT{0, 0, kWidth, kHeight}, 0x2001);
  // The containers start at the client origin, so the tooltip's client rectangle serves unchanged
  // as the button's place. The white button would hide the tooltip if tooltips were drawn together
  // with their own container.
  Button(above, 3, RECT{first->tooltipRect.left, first->tooltipRect.top, first->tooltipRect.right,
                        first->tooltipRect.bottom});
  container->EnableTooltips(true);
  for (cUiButton* b : {first, second}) {
    // Both tooltips are marked as shown by hand and their timers started, since a cursor could
    // hover over only one button at a time.
    b->tooltipShown = true;
    b->StartTooltipTimer();
  }
  Advance(3000);
  const std::vector<uint32_t> p = DrawFrame();
  // One pixel inside the corner shows the blue skin of the first tooltip above the white button;
  // the same spot of the second keeps the black background.
  EXPECT_TRUE(ColourNear(At(p, first->tooltipRect.left + 1, first->tooltipRect.top + 1), 0xFF0000FF, 8));
  EXPECT_TRUE(ColourNear(At(p, second->tooltipRect.left + 1, second->tooltipRect.top + 1), 0xFF000000, 8));
}

}  // namespace
