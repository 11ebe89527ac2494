// Buttons driven by platform input: the handler's table of messages, toggles, the Return key of a default button,
// the one-second colour fades and the colour rule, disabling, tooltips, and both looks read back from the device.
#include "ui/button.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/win32/time.h"

#include "ui/tests/ui_fixture.h"

namespace {

// Sends platform input to buttons and compares the events, fields and pixels that come out. SetUp
// puts a white-skinned button with id 42 on a container, and the message, tooltip and drawing
// tests work on that one. Advance moves the clock that timeGetTime reads, which lets the fade and
// tooltip tests name exact milliseconds. The colour test needs neither container nor device and
// uses bare buttons.
class ButtonTest : public UiTest {
 protected:
  // A button at client 20..80 x 20..50 on a container at (10, 10).
  void SetUp() override {
    // Has to run first: graphics_ and font_ come from the fixture, and Create uses them below.
    UiTest::SetUp();
    container_ = AddContainer(RECT{10, 10, 210, 110});
    button_ = CreateUiButton(42);
    // Relative to the container, whose corner at 10 turns this 10 into client 20.
    const RECT place{10, 10, 70, 40};
    ASSERT_TRUE(
        button_->Create(graphics_, font_, &place, WriteSkin("white.png", 4, 4, 0xFFFFFFFF).c_str(), nullptr, false, false));
    Add(container_, button_);
  }
  cUiContainer* container_ = nullptr;
  cUiButton* button_ = nullptr;
};

TEST_F(ButtonTest, MessagesChangeStateAndPostEvents) {
  // held tells a press begun on the button, 1, from one carried in with the mouse button already
  // down, 0, though both look pressed. The right button's parameter packs x in the low word and y
  // in the high: 25 and 45 give 2949145. A checked plain button ignores the press itself yet
  // clicks on release.
  struct Case {
    const char* name;
    bool toggle, checked;
    std::function<void(ButtonTest*)> input;
    std::vector<sEventCase> events;
    int state;
    bool checkedAfter;
    int held;
  } cases[] = {
      {"move in: hover", false, false, [](ButtonTest* t) { t->Move(30, 30); }, {}, kUiStateHover, false, 0},
      {"move in and out: normal", false, false, [](ButtonTest* t) { t->Move(30, 30), t->Move(100, 30); }, {},
       kUiStateNormal, false, 0},
      {"press: pressed and held", false, false, [](ButtonTest* t) { t->LeftDown(30, 30); },
       {{42, kUiEventPressed, 0}}, kUiStatePressed, false, 1},
      {"click: hover again", false, false, [](ButtonTest* t) { t->LeftDown(30, 30), t->LeftUp(30, 30); },
       {{42, kUiEventPressed, 0}, {42, kUiEventClicked, 0}}, kUiStateHover, false, 0},
      {"release outside: no click, hold ended", false, false,
       [](ButtonTest* t) { t->LeftDown(30, 30), t->Move(100, 30, true), t->LeftUp(100, 30); },
       {{42, kUiEventPressed, 0}}, kUiStateNormal, false, 0},
      {"edges are inside", false, false, [](ButtonTest* t) { t->LeftDown(20, 20), t->LeftUp(80, 50); },
       {{42, kUiEventPressed, 0}, {42, kUiEventClicked, 0}}, kUiStateHover, false, 0},
      {"checked plain button: press ignored, release clicks", false, true,
       [](ButtonTest* t) { t->LeftDown(30, 30), t->LeftUp(30, 30); }, {{42, kUiEventClicked, 0}}, kUiStateNormal,
       true, 0},
      {"toggle on: state kept", true, false, [](ButtonTest* t) { t->LeftDown(30, 30); }, {{42, kUiEventPressed, 0}},
       kUiStateNormal, true, 0},
      {"toggle off: hover", true, true, [](ButtonTest* t) { t->LeftDown(30, 30); }, {{42, kUiEventPressed, 0}},
       kUiStateHover, false, 0},
      {"toggle entered with the button down: checked", true, false,
       [](ButtonTest* t) { t->Move(100, 30, true), t->Move(30, 30, true), t->Move(31, 30, true); },
       {{42, kUiEventPressed, 0}}, kUiStateNormal, true, 0},
      {"plain entered with the button down: pressed once", false, false,
       [](ButtonTest* t) { t->Move(100, 30, true), t->Move(30, 30, true), t->Move(31, 30, true); },
       {{42, kUiEventPressed, 0}}, kUiStatePressed, false, 0},
      {"double click", false, false, [](ButtonTest* t) { t->LeftDoubleClick(30, 30); },
       {{42, kUiEventPressed, 0}, {42, kUiEventClicked, 0}, {42, kUiEventDoubleClick, 0}}, kUiStatePressed, false,
       0},
      {"double click changes even a checked button", false, true, [](ButtonTest* t) { t->LeftDoubleClick(30, 30); },
       {{42, kUiEventClicked, 0}, {42, kUiEventDoubleClick, 0}}, kUiStatePressed, true, 0},
      {"right button carries the point", false, false, [](ButtonTest* t) { t->RightDown(25, 45); },
       {{42, kUiEventRightButton, 25 | 45 << 16}}, kUiStateNormal, false, 0},
      {"Return on a plain button", false, false, [](ButtonTest* t) { t->KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN); },
       {}, kUiStateNormal, false, 0},
  };
  for (const Case& c : cases) {
    // The cases share one button, so its fields are written directly, which starts no fade and
    // posts nothing.
    button_->toggle = c.toggle;
    button_->checked = c.checked;
    button_->state = kUiStateNormal;
    button_->held = 0;
    // Takes the cursor off the button, so that the case's first move onto it counts as an entry;
    // what this posts is then dropped.
    Move(150, 150);
    TakeEvents();
    c.input(this);
    EXPECT_EQ(Brief(TakeEvents()), c.events) << c.name;
    EXPECT_EQ(button_->state, c.state) << c.name;
    EXPECT_EQ(button_->checked, c.checkedAfter) << c.name;
    EXPECT_EQ(button_->held, c.held) << c.name;
    // Ends a press the case left down, off the button so that no click follows.
    LeftUp(150, 150);
  }
}

TEST_F(ButtonTest, ReturnClicksTheDefaultButtonWhereverTheCursorIs) {
  cUiContainer* dialog = AddContainer(RECT{100, 150, 300, 230}, 0x2003);
  cUiButton* ok = CreateUiButton(1);
  const RECT place{10, 10, 60, 40};
  ASSERT_TRUE(ok->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
  ok->SetDefault(true);
  Add(dialog, ok);
  // (5, 5) lies outside both containers, so the key alone has to find the default button.
  Move(5, 5);
  KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  KeyDown(SDLK_a, SDL_SCANCODE_A);
  const std::vector<sEventCase> expected = {{1, kUiEventClicked, 0}};
  const std::vector<sEvent> events = TakeEvents();
  EXPECT_EQ(Brief(events), expected);
  ASSERT_EQ(events.size(), 1u);
  // The event's id is the container's; the button's own id, 1, is what Brief reported above.
  EXPECT_EQ(events[0].id, 0x2003);
  EXPECT_EQ(events[0].time, timeGetTime());
}

TEST_F(ButtonTest, ColoursFadeOverOneSecondAndThenFollowTheRule) {
  struct Step {
    // Milliseconds since the change, not since the step before. Halfway from 0xFFFFFFFF to
    // 0xFFFF9900, green is (255 + 153) / 2 = 204, or CC, and blue 127, or 7F. The steps at 1000
    // and 1001 lie on both sides of the fade's end and must agree, so that going over to the fixed
    // colour shows no jump.
    DWORD at;
    D3DCOLOR colour;
  };
  struct Case {
    const char* name;
    std::function<void(cUiButton*)> change;
    std::vector<Step> steps;
  } cases[] = {
      {"normal to hover", [](cUiButton* b) { b->SetState(kUiStateHover); },
       {{0, 0xFFFFFFFF}, {500, 0xFFFFCC7F}, {1000, 0xFFFF9900}, {1001, 0xFFFF9900}, {5000, 0xFFFF9900}}},
      {"hover to normal of a default button ends on the fifth colour",
       [](cUiButton* b) {
         // Written directly, so that the fade under test is the one SetState starts.
         b->state = kUiStateHover;
         b->SetDefault(true);
         b->SetState(kUiStateNormal);
       },
       {{0, 0xFFFF9900}, {1000, 0x80FFFFCC}, {1001, 0x80FFFFCC}}},
      {"checking fades to the checked colour",
       [](cUiButton* b) { b->SetChecked(true, kUiStatePressed); },
       {{0, 0xFFFFFFFF}, {250, 0xFFFFBFBF}, {1001, 0xFFFF0000}}},
      {"unchecking fades to the colour of the state after",
       [](cUiButton* b) {
         b->checked = true;
         b->SetChecked(false, kUiStatePressed);
       },
       {{0, 0xFFFF0000}, {1000, 0xFF909090}, {1500, 0xFF909090}}},
      {"the same state starts no fade", [](cUiButton* b) { b->SetState(kUiStateNormal); }, {{0, 0xFFFFFFFF}}},
      {"disabling sets its colour at once",
       [](cUiButton* b) {
         // This fade is still at its start when disabling cuts it off.
         b->SetState(kUiStateHover);
         b->SetEnabled(false);
       },
       {{0, 0xFFD6D6D6}}},
      {"showing again: normal at once",
       [](cUiButton* b) {
         b->SetState(kUiStatePressed);
         b->SetVisible(false);
         b->SetVisible(true);
       },
       {{0, 0xFFFFFFFF}}},
  };
  for (const Case& c : cases) {
    cUiButton button;
    c.change(&button);
    DWORD now = 0;
    for (const Step& s : c.steps) {
      Advance(s.at - now);
      now = s.at;
      EXPECT_TRUE(ColourNear(button.CurrentColor(), s.colour, 1)) << c.name << " at " << s.at;
    }
  }
}

TEST_F(ButtonTest, DisablingAHoveredButtonHidesItsTooltip) {
  container_->EnableTooltips(true);
  button_->SetTooltipText("打开文件");
  Move(30, 30);
  EXPECT_TRUE(button_->tooltipShown);
  // Hovering sets tooltipShown at once, though the tooltip is due a second later.
  EXPECT_EQ(button_->tooltipShowTime, timeGetTime() + 1000);
  Advance(400);
  Move(31, 30);  // resting on it does not restart the timer
  // 400 of the 1000 ms have gone by; a restarted timer would give 1000 here.
  EXPECT_EQ(button_->tooltipShowTime, timeGetTime() + 600);
  button_->SetEnabled(false);
  EXPECT_FALSE(button_->tooltipShown);
  EXPECT_EQ(button_->state, kUiStateDisabled);
  TakeEvents();
  LeftDown(30, 30);  // a disabled button takes nothing
  EXPECT_TRUE(TakeEvents().empty());
  LeftUp(30, 30);
  button_->SetEnabled(true);
  Move(30, 31);
  EXPECT_TRUE(button_->tooltipShown);
  Move(150, 30);
  EXPECT_FALSE(button_->tooltipShown);
}

TEST_F(ButtonTest, SkinLookIsTintedAndTextLookDrawsOnlyTheText) {
  button_->SetText("文件");
  button_->SetState(kUiStateHover);
  DrawFrame();  // the fade starts with the first frame that draws it
  // Longer than the fade's 1000 ms, so the frame shows the full hover colour. The skin is white
  // and leaves the tint unchanged.
  Advance(1500);
  std::vector<uint32_t> p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 22, 22), 0xFFFF9900, 2));
  SaveScreen(p, "zelmora-ui-button-skin.png");

  button_->textLook = true;
  button_->UseTextColors();
  button_->textColor = 0xFF00FF00;  // the text look ignores the text colour
  p = DrawFrame();
  SaveScreen(p, "zelmora-ui-button-text.png");
  int red = 0, other = 0;
  for (int y = 20; y <= 50; ++y) {
    for (int x = 20; x <= 80; ++x) {
      const uint32_t pixel = At(p, x, y);
      // Green or blue above 0x40 would betray the white skin or the green text colour; a pixel
      // with red alone is text, and the black background counts as neither.
      if ((pixel & 0x0000FF00) > 0x00004000 || (pixel & 0xFF) > 0x40)
        ++other;
      else if ((pixel & 0x00FF0000) > 0x00400000)
        ++red;
    }
  }
  EXPECT_GT(red, 10);  // the hover colour of the text look
  EXPECT_EQ(other, 0);  // no skin
  // Without a font the text look has nothing to draw, and the centre stays black.
  button_->font = nullptr;
  p = DrawFrame();
  EXPECT_EQ(At(p, 50, 35), 0xFF000000u);
}

}  // namespace
