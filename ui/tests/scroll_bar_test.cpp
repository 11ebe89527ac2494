// Scroll bars: clamping and the thumb's geometry, immediate and smooth scrolling, the arrow and track repeats
// driven by held input and the fake clock, thumb drags, and a drag or repeat whose release never reaches the bar.
#include "ui/scroll_bar.h"

#include <gtest/gtest.h>

#include "ui/tests/ui_fixture.h"

namespace {

class ScrollBarTest : public UiTest {
 protected:
  // A vertical bar of 12 x `length` pixels at (100, 0) of a container at (10, 10), range 0..100, page 25.
  cUiScrollBar* Bar(bool arrows, int length = 200) {
    container_ = AddContainer(RECT{10, 10, 310, 230});
    auto* bar = static_cast<cUiScrollBar*>(CreateUiWidget(kUiTypeScrollBar, 803));
    const RECT place{100, 0, 112, length};
    EXPECT_TRUE(bar->Create(graphics_, font_, &place, nullptr, nullptr, true, false));
    bar->arrowsShown = arrows;
    bar->LayoutArrows();
    bar->SetRange(100);
    bar->SetPageSize(25);
    return Add(container_, bar);
  }
  // Frames 10 ms apart up to `ms` from now; the positions seen after each.
  std::vector<int> Frames(cUiScrollBar* bar, DWORD ms) {
    std::vector<int> positions;
    for (DWORD t = 10; t <= ms; t += 10) {
      Advance(10);
      Frame();
      positions.push_back(bar->position);
    }
    return positions;
  }
  cUiContainer* container_ = nullptr;
};

TEST_F(ScrollBarTest, PositionsAreClampedAndTheThumbFollowsThem) {
  struct Case {
    const char* name;
    int maximum, page, position;
    bool arrows;
    int wantPosition;
    bool shown;
    int thumbTop, thumbLength;  // client terms: the bar starts at y 10
  } cases[] = {
      {"thumb length is page x track / range", 100, 25, 75, false, 75, true, 160, 50},
      {"start of the range", 100, 25, 0, false, 0, true, 10, 50},
      {"below the minimum", 100, 25, -40, false, 0, true, 10, 50},
      {"past the last page", 100, 25, 90, false, 75, true, 160, 50},
      {"the first arrow comes before the track", 100, 25, 75, true, 75, true, 22 + 150, 50},
      {"a one-unit page keeps a 20-pixel thumb", 1000, 1, 999, false, 999, true, 190, 20},
      {"a page covering the range hides the thumb", 100, 100, 30, false, 0, false, 0, 0},
      {"a longer page too", 100, 250, 30, false, 0, false, 0, 0},
      {"range 0 becomes 1", 0, 1, 5, false, 0, false, 0, 0},
      {"a page of 0 shows one unit", 100, 0, 200, false, 99, true, 190, 20},
      {"a negative range becomes 1", -50, 1, 5, false, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    cUiScrollBar* bar = Bar(c.arrows, c.arrows ? 224 : 200);
    bar->SetRange(c.maximum);
    bar->SetPageSize(c.page);
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->position, c.wantPosition) << c.name;
    EXPECT_EQ(bar->thumbShown, c.shown) << c.name;
    if (c.maximum <= 0) {
      EXPECT_EQ(bar->maximum, 1) << c.name;
    }
    if (c.shown) {
      // Measured while the container has the bar in client coordinates.
      bar->Offset(container_->rect.left, container_->rect.top);
      RECT thumb;
      bar->GetThumbRect(&thumb);
      bar->Offset(-container_->rect.left, -container_->rect.top);
      EXPECT_EQ(thumb.top, c.thumbTop) << c.name;
      EXPECT_EQ(thumb.bottom - thumb.top, c.thumbLength) << c.name;
      EXPECT_EQ(thumb.left, 110) << c.name;
      EXPECT_EQ(thumb.right, 122) << c.name;
    }
    container_->visible = false;
  }
}

TEST_F(ScrollBarTest, ScrollsOfMoreThanTwoUnitsGlideAPageIn320Ms) {
  cUiScrollBar* bar = Bar(false);
  bar->smoothScrolling = true;
  bar->step = 1;
  int calls = 0;
  static int* s_calls = nullptr;
  s_calls = &calls;
  bar->scrollCallback = [] { ++*s_calls; };

  bar->ScrollBy(2);
  EXPECT_EQ(bar->position, 2);  // at once
  EXPECT_FALSE(bar->smoothRunning);
  bar->ScrollBy(-2);
  EXPECT_EQ(bar->position, 0);

  bar->ScrollBy(50);  // two pages: 640 ms
  EXPECT_TRUE(bar->smoothRunning);
  EXPECT_EQ(bar->position, 0);
  RECT target;
  bar->GetThumbRect(&target);
  EXPECT_EQ(target.top, 0 + 50 * 150 / 75);  // where the thumb goes, not where it is
  struct Step {
    DWORD at;
    int position;
  } steps[] = {{0, 0}, {320, 25}, {480, 37}};
  DWORD now = 0;
  for (const Step& s : steps) {
    Advance(s.at - now);
    now = s.at;
    DrawFrame();
    EXPECT_EQ(bar->position, s.position) << s.at;
  }
  bar->ScrollBy(20);  // extends the target; the clock goes on: 70 units take 896 ms from the start
  EXPECT_EQ(bar->smoothTarget, 70);
  Advance(416);  // 896 ms since the start
  DrawFrame();
  EXPECT_EQ(bar->position, 70);
  EXPECT_FALSE(bar->smoothRunning);
  EXPECT_EQ(calls, 4);  // after each step of the glide

  bar->ScrollBy(40);  // clamped target
  EXPECT_EQ(bar->smoothTarget, 75);
  bar->ScrollBy(-1);  // an immediate scroll first completes the glide
  EXPECT_FALSE(bar->smoothRunning);
  EXPECT_EQ(bar->position, 74);
  s_calls = nullptr;
}

TEST_F(ScrollBarTest, AHeldArrowStepsAtThePressAfter320MsAndThenEvery50Ms) {
  cUiScrollBar* bar = Bar(true, 224);
  bar->step = 1;
  bar->SetPosition(50);
  // The second arrow is client 110..122 x 222..234.
  LeftDown(115, 228);
  EXPECT_EQ(bar->position, 51);
  EXPECT_EQ(bar->secondArrow.state, kUiStatePressed);
  std::vector<int> positions = Frames(bar, 500);
  // Frames 10 ms apart: the first repeat at 330 ms, then one whenever more than 50 ms have passed.
  for (size_t i = 0; i < positions.size(); ++i) {
    const DWORD t = DWORD(i + 1) * 10;
    const int expected = t < 330 ? 51 : t < 390 ? 52 : t < 450 ? 53 : 54;
    EXPECT_EQ(positions[i], expected) << t;
  }
  // Every frame of the hold posts the position, changed or not.
  const std::vector<sEvent> events = TakeEvents();
  ASSERT_EQ(events.size(), 1 + positions.size());
  EXPECT_EQ(events[0].param1, 51);
  for (const sEvent& e : events) EXPECT_EQ(e.code, kUiEventValueChanged);
  EXPECT_EQ(events.back().param1, 54);
  LeftUp(115, 228);
  Frames(bar, 100);
  EXPECT_EQ(bar->position, 54);
  EXPECT_TRUE(TakeEvents().empty());

  // The first arrow steps the other way; the events carry position / step.
  bar->step = 24;
  bar->SetPosition(74);
  LeftDown(115, 12);
  EXPECT_EQ(bar->position, 50);
  const std::vector<sEventCase> expected = {{803, kUiEventValueChanged, 2}};
  EXPECT_EQ(Brief(TakeEvents()), expected);
  LeftUp(115, 12);
}

TEST_F(ScrollBarTest, ATrackPressPagesOnceAndPostsEveryFrameUntilTheRelease) {
  cUiScrollBar* bar = Bar(false);
  bar->step = 5;
  // The thumb is at client 10..60; a press below it pages by page - step.
  LeftDown(115, 150);
  EXPECT_EQ(bar->position, 20);
  EXPECT_EQ(bar->repeatMode, kScrollRepeatPaging);
  Frames(bar, 1000);
  EXPECT_EQ(bar->position, 20);  // a container's own bar does not page on
  EXPECT_EQ(TakeEvents().size(), 101u);
  LeftUp(115, 150);
  Frames(bar, 50);
  EXPECT_TRUE(TakeEvents().empty());
  LeftDown(115, 15);  // above the thumb, now at 50..100
  EXPECT_EQ(bar->position, 0);
  LeftUp(115, 15);
}

TEST_F(ScrollBarTest, AHeldArrowOrTrackPressEndsAtAReleaseTheBarNeverHears) {
  cUiScrollBar* bar = Bar(true, 224);
  bar->step = 1;
  struct Press {
    const char* name;
    int x, y;  // the second arrow, or the track below the thumb
  } presses[] = {{"arrow", 115, 228}, {"track", 115, 150}};
  struct Release {
    const char* name;
    int x, y;
  } releases[] = {{"outside the container", 5, 235}, {"outside the window", kWidth + 30, 100}};
  for (const Press& p : presses) {
    for (const Release& r : releases) {
      SCOPED_TRACE(testing::Message() << p.name << ", released " << r.name);
      bar->SetPosition(10);
      LeftDown(p.x, p.y);
      ASSERT_NE(bar->repeatMode, kScrollRepeatNone);
      Frames(bar, 400);  // the hold repeats and posts
      ASSERT_FALSE(TakeEvents().empty());
      Move(r.x, r.y, true);
      LeftUp(r.x, r.y);
      const int held = bar->position;
      Frames(bar, 500);
      EXPECT_EQ(bar->repeatMode, kScrollRepeatNone);
      EXPECT_EQ(bar->position, held);
      EXPECT_TRUE(TakeEvents().empty());
    }
  }
}

TEST_F(ScrollBarTest, TheThumbFollowsADragAndTheDragEndsWhenTheButtonIsUp) {
  cUiScrollBar* bar = Bar(false);
  bar->step = 1;
  struct Release {
    const char* name;
    int x, y;
    bool reachesBar;
  } releases[] = {
      {"over the bar", 115, 100, true},
      {"outside the container", 5, 235, false},
      {"outside the window", kWidth + 30, 100, false},
  };
  for (const Release& r : releases) {
    bar->SetPosition(0);
    LeftDown(115, 20);  // 10 pixels into the thumb at 10..60
    EXPECT_TRUE(bar->dragging) << r.name;
    EXPECT_EQ(bar->thumbState, kUiStatePressed);
    Move(115, 95, true);  // 75 of 150 free pixels: half the span of 75
    EXPECT_EQ(bar->position, 37) << r.name;
    Move(115, 225, true);
    EXPECT_EQ(bar->position, 75) << r.name;
    Move(115, 12, true);
    EXPECT_EQ(bar->position, 0) << r.name;
    Move(115, 95, true);
    TakeEvents();
    LeftUp(r.x, r.y);
    Frame();
    EXPECT_FALSE(bar->dragging) << r.name;
    Move(115, 160);  // with the button up the thumb stays
    EXPECT_EQ(bar->position, 37) << r.name;
    EXPECT_TRUE(TakeEvents().empty()) << r.name;
  }
}

TEST_F(ScrollBarTest, PartStatesFadeOverOneSecondAndReset) {
  cUiScrollBar* bar = Bar(false);
  Move(115, 30);  // onto the thumb
  EXPECT_EQ(bar->thumbState, kUiStateHover);
  EXPECT_TRUE(bar->thumbFading);
  Advance(500);
  Frame();
  EXPECT_TRUE(ColourNear(bar->fadeColor, 0xFFF0F0D6, 2));
  Advance(501);
  Frame();
  EXPECT_FALSE(bar->thumbFading);
  bar->SetPartColors(0xFF112233);
  EXPECT_EQ(bar->partColors[kUiStateHover], 0xC0FFFFAAu);
  bar->SetEnabled(false);
  EXPECT_EQ(bar->thumbState, kUiStateDisabled);
  TakeEvents();
  LeftDown(115, 150);  // a disabled bar takes nothing
  EXPECT_EQ(bar->position, 0);
  LeftUp(115, 150);
  bar->SetEnabled(true);
  bar->SetVisible(false);
  bar->SetVisible(true);
  EXPECT_EQ(bar->thumbState, kUiStateNormal);
}

TEST_F(ScrollBarTest, TrackAndThumbAreDrawnFromTheirImagesInThePartColours) {
  const std::string track = WriteSkin("track.png", 12, 12, 0xFF0000FF);
  const std::string thumb = WriteSkin("thumb.png", 12, 12, 0xFFFFFFFF);
  cUiScrollBar* bar = Bar(false);
  const RECT place{100, 0, 112, 200};
  ASSERT_TRUE(bar->Create(graphics_, font_, &place, track.c_str(), nullptr, true, false));
  bar->SetThumbSkin(thumb.c_str());
  bar->SetPartColors(0xFF00FF00);
  bar->SetPosition(75);
  const std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "zelmora-ui-scroll-bar.png");
  EXPECT_TRUE(ColourNear(At(p, 115, 100), 0xFF0000FF, 2));  // track
  EXPECT_TRUE(ColourNear(At(p, 115, 185), 0xFF00FF00, 2));  // thumb at 160..210
  EXPECT_TRUE(ColourNear(At(p, 130, 100), 0xFF000000, 2));
}

TEST_F(ScrollBarTest, AHorizontalBarPagesAndDragsAlongItsWidth) {
  container_ = AddContainer(RECT{10, 10, 310, 230});
  auto* bar = static_cast<cUiScrollBar*>(CreateUiWidget(kUiTypeScrollBar, 804));
  bar->orientation = 0;
  const RECT place{0, 100, 200, 114};
  ASSERT_TRUE(bar->Create(graphics_, font_, &place, nullptr, nullptr, true, false));
  bar->arrowsShown = false;
  bar->LayoutArrows();
  bar->SetRange(100);
  bar->SetPageSize(25);
  Add(container_, bar);
  LeftDown(150, 117);  // right of the thumb at client 10..60
  EXPECT_EQ(bar->position, 24);
  LeftUp(150, 117);
  LeftDown(60, 117);  // 10 pixels into the thumb, now at 58..108
  ASSERT_TRUE(bar->dragging);
  Move(110, 117, true);
  EXPECT_EQ(bar->position, 24 + 25);
  LeftUp(110, 117);
  EXPECT_EQ(bar->thumbState, kUiStateHover);
}

TEST_F(ScrollBarTest, ScrollingIntoViewMovesTheLeastThatShowsTheValue) {
  cUiScrollBar* bar = Bar(false);
  bar->step = 10;
  struct Case {
    int from, value, to;
  } cases[] = {{50, 60, 50}, {50, 40, 40}, {50, 75, 60}, {0, 300, 75}, {30, -5, 0}};
  for (const Case& c : cases) {
    bar->SetPosition(c.from);
    bar->ScrollIntoView(c.value);
    EXPECT_EQ(bar->position, c.to) << c.from << " -> " << c.value;
  }
}

TEST_F(ScrollBarTest, MovesTheRegistryPassesOnFromElsewhereNeverMoveADraggedThumb) {
  cUiScrollBar* bar = Bar(false);
  bar->step = 1;
  // A later container over the lower part of the window takes the moves there.
  cUiContainer* other = AddContainer(RECT{0, 150, kWidth, kHeight}, 0x2001);
  auto* cover = new cUiWindow;
  const RECT all{0, 0, kWidth, 90};
  cover->SetRect(&all);
  other->AddChild(cover);
  LeftDown(115, 20);
  Move(115, 95, true);
  EXPECT_EQ(bar->position, 37);
  Move(115, 200, true);  // taken by the other container; the bar only hears of it
  EXPECT_EQ(bar->position, 37);
  LeftUp(115, 200);
  Frame();
  EXPECT_FALSE(bar->dragging);
}

}  // namespace
