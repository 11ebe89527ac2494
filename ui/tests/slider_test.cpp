// Sliders driven by platform input and the fake clock: thumb placement, glides and the small-jump rule, clamping,
// track clicks, drags beyond the ends and released elsewhere, value events, and the thumb read back from the device.
#include "ui/slider.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/win32/time.h"
#include "ui/tests/ui_fixture.h"

namespace {

class SliderTest : public UiTest {
 protected:
  // A horizontal slider at client 20..220 x 20..34 with a 14 x 14 thumb and the range 0..255, as the colour
  // dialogs make them.
  void SetUp() override {
    UiTest::SetUp();
    container_ = AddContainer(RECT{10, 10, 310, 230});
    slider_ = CreateUiSlider(71);
    const RECT place{10, 10, 210, 24};
    ASSERT_TRUE(slider_->Create(graphics_, font_, &place, WriteSkin("track.png", 8, 4, 0xFF0000FF).c_str(), nullptr,
                                true, false));
    slider_->minimum = 0;
    slider_->maximum = 255;
    slider_->value = 0;
    slider_->thumbWidth = 14;
    slider_->thumbHeight = 14;
    slider_->SetThumbSkin(WriteSkin("thumb.png", 14, 14, 0xFFFFFFFF).c_str());
    slider_->LayoutThumb();
    Add(container_, slider_);
  }
  // The value shown after drawing a frame.
  int Shown() {
    DrawFrame();
    return slider_->value;
  }
  cUiContainer* container_ = nullptr;
  cUiSlider* slider_ = nullptr;
};

TEST_F(SliderTest, TheThumbsLeadingEdgeMovesAlongTheTrack) {
  struct Case {
    int orientation;
    RECT place;
    int value, left, top;
  } cases[] = {
      {0, {10, 10, 210, 24}, 0, 10, 10},
      {0, {10, 10, 210, 24}, 255, 10 + 186, 10},
      {0, {10, 10, 210, 24}, 128, 10 + 93, 10},  // trunc(186 / 255 x 128)
      {0, {10, 10, 210, 30}, 0, 10, 13},         // centred across
      {1, {10, 10, 24, 210}, 128, 10, 10 + 93},
      {1, {10, 10, 30, 210}, 255, 13, 10 + 186},
  };
  for (const Case& c : cases) {
    slider_->orientation = c.orientation;
    slider_->SetRect(&c.place);
    slider_->value = c.value;
    slider_->LayoutThumb();
    EXPECT_EQ(slider_->thumbRect.left, c.left) << c.orientation << " " << c.value;
    EXPECT_EQ(slider_->thumbRect.top, c.top) << c.orientation << " " << c.value;
    EXPECT_EQ(slider_->thumbRect.right - slider_->thumbRect.left, 14);
    EXPECT_EQ(slider_->thumbRect.bottom - slider_->thumbRect.top, 14);
  }
  // A range of no values or a track no longer than the thumb leaves the thumb at the start.
  slider_->orientation = 0;
  slider_->maximum = slider_->minimum = 40;
  slider_->value = 40;
  const RECT narrow{10, 10, 20, 24};
  slider_->SetRect(&narrow);
  slider_->SetValueFromPoint(15, 17);
  EXPECT_EQ(slider_->GetValue(), 40);
  EXPECT_EQ(slider_->thumbRect.left, 10);
}

TEST_F(SliderTest, ChangesOfMoreThanTwoUnitsGlideTheWholeRangeIn500Ms) {
  slider_->maximum = 100;
  struct Step {
    DWORD at;
    int shown;
  };
  struct Case {
    const char* name;
    int from, to, getValue;
    std::vector<Step> steps;
  } cases[] = {
      {"the whole range", 0, 100, 100, {{0, 0}, {250, 50}, {499, 99}, {500, 100}}},
      {"half of it in 250 ms", 0, 50, 50, {{125, 25}, {250, 50}}},
      {"two units at once", 10, 12, 12, {{0, 12}}},
      {"two units down at once", 10, 8, 8, {{0, 8}}},
      {"three units glide", 10, 13, 13, {{0, 10}, {15, 13}}},
      {"below the minimum is clamped", 50, -20, 0, {{250, 0}}},
      {"above the maximum is clamped", 50, 300, 100, {{250, 100}}},
  };
  for (const Case& c : cases) {
    slider_->gliding = false;
    slider_->value = c.from;
    slider_->SetValue(c.to);
    EXPECT_EQ(slider_->GetValue(), c.getValue) << c.name;  // the target from the start
    DWORD now = 0;
    for (const Step& s : c.steps) {
      Advance(s.at - now);
      now = s.at;
      EXPECT_EQ(Shown(), s.shown) << c.name << " at " << s.at;
    }
    Advance(1000);
    EXPECT_EQ(Shown(), c.getValue) << c.name;
    EXPECT_FALSE(slider_->gliding) << c.name;
  }
}

TEST_F(SliderTest, RetargetingKeepsTheGlidesStartAndASmallJumpStopsIt) {
  slider_->maximum = 100;
  slider_->SetValue(100);
  Advance(100);
  EXPECT_EQ(Shown(), 20);
  slider_->SetValue(20);  // the value shown now: nothing, the glide goes on
  EXPECT_EQ(slider_->GetValue(), 100);
  slider_->SetValue(10);  // 10 units from the start take 50 ms, already passed
  EXPECT_EQ(slider_->glideStartValue, 0);
  Advance(10);
  EXPECT_EQ(Shown(), 10);
  EXPECT_FALSE(slider_->gliding);
  slider_->SetValue(60);
  Advance(100);
  EXPECT_EQ(Shown(), 30);
  slider_->SetValue(32);  // a small jump from the value shown ends the glide there
  EXPECT_FALSE(slider_->gliding);
  EXPECT_EQ(slider_->value, 32);
  EXPECT_EQ(slider_->GetValue(), 32);
}

TEST_F(SliderTest, ATrackClickPutsTheThumbsLeftEdgeThereAndPostsWhileItGlides) {
  // One unit is 186 / 255 of a pixel; the track starts at client 20.
  LeftDown(20 + 93, 27);
  EXPECT_EQ(slider_->GetValue(), 127);
  EXPECT_TRUE(slider_->gliding);
  LeftUp(20 + 93, 27);
  // Every message handed to it while it glides posts again: the move reaches it through the routing and then
  // as the registry's notice that the cursor left it.
  Move(200, 100);
  const std::vector<sEventCase> expected(4, sEventCase{71, kUiEventValueChanged, 0});
  EXPECT_EQ(Brief(TakeEvents()), expected);
  Advance(600);
  DrawFrame();
  Move(210, 100);
  EXPECT_TRUE(TakeEvents().empty());
  LeftDown(219, 27);  // past the last thumb position
  Advance(600);
  EXPECT_EQ(Shown(), 255);
  LeftUp(219, 27);
  LeftDown(21, 27);  // one pixel in: the first unit
  EXPECT_EQ(slider_->GetValue(), 1);
  LeftUp(21, 27);
  Advance(600);
  DrawFrame();
  TakeEvents();
  LeftDown(300, 27);  // outside: nothing
  EXPECT_TRUE(TakeEvents().empty());
  LeftUp(300, 27);
}

TEST_F(SliderTest, ADragHoldsTheEndsAndEndsWhereverTheButtonComesUp) {
  cUiContainer* other = AddContainer(RECT{0, 200, 320, 240}, 0x2001);
  auto* cover = new cUiWindow;
  const RECT all{0, 0, 320, 40};
  cover->SetRect(&all);
  other->AddChild(cover);
  struct Release {
    const char* name;
    int x, y;
    int state;
  } releases[] = {
      {"on the thumb", 110, 27, kUiStateHover},
      {"off the thumb", 150, 60, kUiStateNormal},
      {"over another container", 150, 220, kUiStateNormal},
  };
  for (const Release& r : releases) {
    slider_->value = 100;
    slider_->LayoutThumb();  // thumb at client 92..106
    Move(100, 27);
    EXPECT_EQ(slider_->thumbState, kUiStateHover) << r.name;
    LeftDown(100, 27);
    EXPECT_TRUE(slider_->dragging) << r.name;
    EXPECT_EQ(slider_->thumbState, kUiStatePressed) << r.name;
    TakeEvents();
    Move(120, 27, true);
    EXPECT_EQ(slider_->value, 137) << r.name;  // the thumb's left edge at the pointer, at once
    Move(-40, 27, true);
    EXPECT_EQ(slider_->value, 0) << r.name;
    Move(400, 90, true);
    EXPECT_EQ(slider_->value, 255) << r.name;
    Move(110, 27, true);
    EXPECT_EQ(Brief(TakeEvents()).size(), 4u) << r.name;  // one per move that changed the value
    LeftUp(r.x, r.y);
    Frame();
    EXPECT_FALSE(slider_->dragging) << r.name;
    EXPECT_FALSE(slider_->HasFocus()) << r.name;
    EXPECT_EQ(slider_->thumbState, r.state) << r.name;
    const int kept = slider_->value;
    Move(40, 27);
    EXPECT_EQ(slider_->value, kept) << r.name;
    Move(250, 100);
  }
}

TEST_F(SliderTest, TheThumbFadesBetweenItsColoursOverOneSecond) {
  slider_->value = 0;
  slider_->LayoutThumb();
  std::vector<uint32_t> p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 25, 27), 0xFFE0E0E0, 2));
  EXPECT_TRUE(ColourNear(At(p, 100, 27), 0xFF0000FF, 2));  // the track
  Move(25, 27);
  DrawFrame();  // the fade starts with the first frame that draws it
  Advance(500);
  p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 25, 27), 0xFFEFEFBC, 2));
  Advance(600);
  p = DrawFrame();  // the fade is over; its last colour shows for this one frame
  EXPECT_TRUE(ColourNear(At(p, 25, 27), 0xFFEFEFBC, 2));
  EXPECT_FALSE(slider_->fading);
  p = DrawFrame();
  SaveScreen(p, "zelmora-ui-slider.png");
  EXPECT_TRUE(ColourNear(At(p, 25, 27), 0xFFFFFF99, 2));
  Move(25, 100);
  EXPECT_EQ(slider_->thumbState, kUiStateNormal);
  EXPECT_EQ(container_->FindSlider(71), slider_);
  const std::unique_ptr<cUiWindow> made(CreateUiWidget(kUiTypeSlider, 5));
  EXPECT_EQ(made->type, kUiTypeSlider);
  EXPECT_EQ(made->id, 5);
  EXPECT_EQ(made->marginLeft, 2);
}

TEST_F(SliderTest, AVerticalDragFollowsThePointerDownwardsAndNoticesMoveNothing) {
  slider_->orientation = 1;
  const RECT tall{10, 10, 24, 210};
  slider_->SetRect(&tall);  // client 20..34 x 20..220
  cUiContainer* other = AddContainer(RECT{200, 0, kWidth, kHeight}, 0x2001);
  auto* cover = new cUiWindow;
  const RECT all{0, 0, 120, kHeight};
  cover->SetRect(&all);
  other->AddChild(cover);
  LeftDown(27, 25);
  ASSERT_TRUE(slider_->dragging);
  Move(27, 20 + 93, true);
  EXPECT_EQ(slider_->value, 127);
  Move(250, 20 + 150, true);  // over the other container: the slider hears of it with no point
  EXPECT_EQ(slider_->value, 127);
  Move(27, 220, true);
  EXPECT_EQ(slider_->value, 255);
  LeftUp(27, 220);
  EXPECT_FALSE(slider_->dragging);
}

}  // namespace
