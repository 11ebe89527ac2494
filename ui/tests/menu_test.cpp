// Menus driven by platform input: the arrow keys and Return, radio groups, choosing by mouse, submenus and their
// delay, the highlight fade and the opening slide read back from the device, popups kept inside the client area,
// drop-down owner buttons, and the container's edit menu working on input boxes.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/win32.h"
#include "ui/button.h"
#include "ui/input_box.h"
#include "ui/tests/ui_fixture.h"

namespace {

class MenuTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    container_ = AddContainer(RECT{0, 0, kWidth, kHeight});
  }
  // A menu of the container with no skins, at the position.
  cUiMenu* Menu(int menuId, int x, int y, int kind = kUiMenuDropDown) {
    cUiMenu* menu = CreateUiMenu(menuId);
    EXPECT_TRUE(menu->Create(graphics_, font_, nullptr, nullptr, nullptr, true, false));
    menu->kind = kind;
    menu->positionX = x;
    menu->positionY = y;
    return menu;
  }
  // The client-area centre of an item of a shown menu.
  POINT Centre(cUiMenu* menu, int index) {
    RECT row = menu->GetItemRect(index);
    return POINT{row.left + menu->positionX + 4, (row.top + row.bottom) / 2 + menu->positionY};
  }
  void Show(cUiMenu* menu) {
    Add(container_, menu);
    menu->SetVisible(true);
    DrawFrame();
    Advance(1000);  // past the opening slide
  }
  void Press(SDL_Keycode key, SDL_Scancode scancode) { KeyDown(key, scancode); }
  void Click(POINT p) {
    LeftDown(p.x, p.y);
    LeftUp(p.x, p.y);
  }
  cUiContainer* container_ = nullptr;
};

TEST_F(MenuTest, ArrowKeysSkipWhatCannotBeChosenAndStopAtTheEnds) {
  cUiMenu* menu = Menu(40, 10, 10);
  menu->AddThumbnailCountCaption();
  menu->AddSeparator();
  menu->AppendItem(1, "一", false);
  menu->AppendItem(2, "二", false);
  menu->GetLastItem()->flags &= ~unsigned(kUiMenuItemEnabled);
  menu->AppendItem(3, "三", false);
  Show(menu);
  EXPECT_EQ(menu->items[0]->kind, kUiMenuItemCaption);
  struct Step {
    SDL_Keycode key;
    SDL_Scancode scancode;
    int highlighted;
  } steps[] = {{SDLK_DOWN, SDL_SCANCODE_DOWN, 2}, {SDLK_DOWN, SDL_SCANCODE_DOWN, 4}, {SDLK_DOWN, SDL_SCANCODE_DOWN, 4},
               {SDLK_UP, SDL_SCANCODE_UP, 2},     {SDLK_UP, SDL_SCANCODE_UP, 2}};
  for (const Step& s : steps) {
    Press(s.key, s.scancode);
    EXPECT_EQ(menu->highlightedIndex, s.highlighted);
  }
  EXPECT_EQ(menu->GetHighlightedItemId(), 1);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  const std::vector<sEventCase> chosen = {{40, kUiEventSelected, 1}};
  EXPECT_EQ(Brief(TakeEvents()), chosen);
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_FALSE(menu->HasFocus());
  EXPECT_EQ(menu->highlightedIndex, -1);
  // Escape closes without choosing; a hidden menu takes no more keys.
  menu->SetVisible(true);
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(menu->IsVisible());
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  EXPECT_EQ(menu->highlightedIndex, -1);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(MenuTest, RadioItemsUncheckTheirGroupAcrossSeparatorsAndCaptions) {
  cUiMenu* menu = Menu(41, 10, 10);
  menu->AppendItem(1, "普通", false);
  menu->AppendItem(2, "甲", true);
  menu->AddSeparator();
  menu->AppendItem(3, "乙", true);
  menu->AddThumbnailCountCaption();
  menu->AppendItem(4, "丙", true);
  menu->AppendItem(5, "普通", false);
  menu->AppendItem(6, "丁", true);
  menu->AppendItem(7, "勾选", false);
  menu->GetLastItem()->flags |= kUiMenuItemCheck;
  for (int i : {1, 3, 7, 8}) menu->items[size_t(i)]->flags |= kUiMenuItemChecked;
  Show(menu);
  auto checked = [&](int itemId) { return (menu->FindItemById(itemId)->flags & kUiMenuItemChecked) != 0; };
  // Chosen by the mouse: the item under the pointer, released.
  Move(Centre(menu, 5).x, Centre(menu, 5).y);
  EXPECT_EQ(menu->highlightedIndex, 5);
  LeftUp(Centre(menu, 5).x, Centre(menu, 5).y);
  EXPECT_TRUE(checked(4));
  EXPECT_FALSE(checked(2));
  EXPECT_FALSE(checked(3));
  EXPECT_TRUE(checked(6)) << "beyond the plain item";
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_TRUE(g_doubleClickFilterArmed);
  const std::vector<sEventCase> chosen = {{41, kUiEventSelected, 4}};
  EXPECT_EQ(Brief(TakeEvents()), chosen);
  // A check item flips; an unknown id changes nothing.
  EXPECT_TRUE(menu->CheckItemById(7));
  EXPECT_FALSE(checked(7));
  EXPECT_TRUE(menu->CheckItemById(1));
  EXPECT_FALSE(checked(1));
  EXPECT_FALSE(menu->CheckItemById(99));
}

TEST_F(MenuTest, PressesOutsideCloseAndReleasesOverDisabledItemsDoNothing) {
  cUiButton* owner = CreateUiButton(50);
  const RECT place{10, 0, 60, 10};
  ASSERT_TRUE(owner->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
  Add(container_, owner);
  cUiMenu* menu = Menu(42, 10, 10);
  menu->AppendItem(1, "一", false);
  menu->AppendItem(2, "二", false);
  menu->items[1]->flags &= ~unsigned(kUiMenuItemEnabled);
  menu->owner = owner;
  Show(menu);
  EXPECT_TRUE(owner->checked) << "a drop-down menu's button shows checked while it is open";
  const POINT disabled = Centre(menu, 1);
  Move(disabled.x, disabled.y);
  EXPECT_EQ(menu->highlightedIndex, -1);
  Click(disabled);
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_TRUE(TakeEvents().empty()) << "the open menu takes the press inside it";
  LeftDown(300, 200);
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_FALSE(owner->checked);
  LeftUp(300, 200);
}

TEST_F(MenuTest, SubmenusShowAfterTheirDelayBesideTheirRow) {
  cUiMenu* submenu = CreateUiMenu(44);
  ASSERT_TRUE(submenu->Create(graphics_, font_, nullptr, nullptr, nullptr, true, false));
  submenu->AppendItem(21, "子项", false);
  submenu->AppendItem(22, "子项二", false);
  submenu->SetVisible(false);  // a new widget is visible
  cUiMenu* menu = Menu(43, 200, 20);
  menu->AppendItem(1, "一", false);
  ASSERT_TRUE(menu->AppendSubmenu("更多", 2, submenu));
  EXPECT_EQ(submenu->kind, kUiMenuSubmenu);
  EXPECT_EQ(submenu->owner, menu);
  EXPECT_EQ(menu->FindItemById(22), submenu->items[1]);
  Show(menu);
  const POINT row = Centre(menu, 1);
  Move(row.x, row.y);
  Move(row.x + 1, row.y);
  EXPECT_TRUE(submenu->showRequestPending);
  DrawFrame();
  Advance(kSubmenuDelayMs - 1);
  DrawFrame();
  EXPECT_FALSE(submenu->IsVisible());
  Advance(1);
  DrawFrame();
  EXPECT_TRUE(submenu->IsVisible());
  // Left of the parent, its first row level with the submenu item's.
  const RECT parentRow = menu->GetItemRect(1);
  EXPECT_EQ(submenu->rect.right + submenu->positionX, parentRow.left + menu->positionX);
  EXPECT_EQ(submenu->GetItemRect(0).top + submenu->positionY, parentRow.top + menu->positionY);
  // Keys go to the submenu while it shows.
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  EXPECT_EQ(submenu->highlightedIndex, 0);
  EXPECT_EQ(menu->highlightedIndex, 1);
  // Released over a submenu item: the event names the submenu; every menu up the chain closes.
  Advance(1000);
  const POINT child = Centre(submenu, 1);
  Move(child.x, child.y);
  EXPECT_EQ(submenu->highlightedIndex, 1);
  LeftUp(child.x, child.y);
  const std::vector<sEventCase> chosen = {{44, kUiEventSelected, 22}};
  EXPECT_EQ(Brief(TakeEvents()), chosen);
  EXPECT_FALSE(submenu->IsVisible());
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(menu->highlightedIndex, -1);

  // Near the left edge there is no room on the left: the submenu opens on the right.
  menu->positionX = 5;
  Show(menu);
  const POINT again = Centre(menu, 1);
  Move(again.x, again.y);
  Move(again.x + 1, again.y);
  DrawFrame();
  Advance(kSubmenuDelayMs);
  DrawFrame();
  ASSERT_TRUE(submenu->IsVisible());
  EXPECT_EQ(submenu->rect.left + submenu->positionX, menu->GetItemRect(1).right + menu->positionX);
  const POINT first = Centre(menu, 0);
  // Return in the submenu closes it alone.
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  const std::vector<sEventCase> byKey = {{44, kUiEventSelected, 21}};
  EXPECT_EQ(Brief(TakeEvents()), byKey);
  EXPECT_FALSE(submenu->IsVisible());
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_EQ(menu->highlightedIndex, 1);
  Move(first.x, first.y);  // hovered again, it shows again after the delay
  Move(again.x, again.y);
  Move(again.x, again.y + 1);
  DrawFrame();
  Advance(kSubmenuDelayMs);
  DrawFrame();
  ASSERT_TRUE(submenu->IsVisible());
  // Back over the other item of the parent: the submenu closes.
  Move(first.x, first.y);
  EXPECT_FALSE(submenu->IsVisible());
  EXPECT_EQ(menu->highlightedIndex, 0);
}

TEST_F(MenuTest, TheHighlightFadesInAndTheMenuSlidesOpen) {
  cUiMenu* menu = Menu(45, 20, 0);
  menu->SetHighlightSkin(WriteSkin("white.png", 24, 24, 0xFFFFFFFF).c_str());
  for (int i = 0; i < 12; ++i) menu->AppendItem(i + 1, "项", false);
  ASSERT_EQ(menu->Height(), 298);
  Show(menu);
  const RECT row = menu->GetItemRect(1);
  const int x = row.left + menu->positionX + 2, y = (row.top + row.bottom) / 2;
  Move(x, y);
  struct Probe {
    DWORD after;
    int grey;
  } probes[] = {{0, 96}, {300, 160}, {599, 223}, {601, 224}};
  DWORD now = 0;
  for (const Probe& p : probes) {
    Advance(p.after - now);
    now = p.after;
    const uint32_t c = At(DrawFrame(), x, y);
    EXPECT_NEAR(int(c & 0xFF), p.grey, 3) << p.after;
  }
  // A newly hovered item starts it again; the arrow keys do not.
  const RECT top = menu->GetItemRect(0);
  Move(x, (top.top + top.bottom) / 2);
  Advance(300);
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  ASSERT_EQ(menu->highlightedIndex, 1);
  EXPECT_NEAR(int(At(DrawFrame(), x, y) & 0xFF), 160, 3);

  // Opening: 290 pixels between the nine-patch margins slide out in 362 ms.
  cUiMenu* panel = Menu(46, 150, 0);
  ASSERT_TRUE(panel->Create(graphics_, font_, nullptr, WriteSkin("red.png", 12, 12, 0xFFFF0000).c_str(), nullptr,
                            true, false));
  for (int i = 0; i < 12; ++i) panel->AppendItem(i + 1, "项", false);
  Add(container_, panel);
  panel->SetVisible(true);
  DrawFrame();  // takes the start time
  Advance(181);
  const std::vector<uint32_t> half = DrawFrame();
  SaveScreen(half, "menu_half_open.png");
  const int px = 150 + 2;
  EXPECT_TRUE(ColourNear(At(half, px, 150), 0xFFFF0000, 8));    // 145 of 290 revealed, plus the top margin
  EXPECT_TRUE(ColourNear(At(half, px, 158), 0xFF000000, 8));
  Advance(181);
  DrawFrame();
  EXPECT_TRUE(panel->fading);
  Advance(1);
  DrawFrame();
  EXPECT_FALSE(panel->fading);

  // Nothing between the margins to reveal: shown at once.
  cUiMenu* empty = Menu(47, 0, 0);
  empty->SetMargins(5, 5, 5, 5);
  ASSERT_EQ(empty->Height(), 10);
  Add(container_, empty);
  empty->SetVisible(true);
  DrawFrame();
  EXPECT_FALSE(empty->fading);
}

TEST_F(MenuTest, APopupStaysInsideTheClientAreaAndThenOpensUpward) {
  cUiMenu* menu = Menu(48, 300, 230, kUiMenuPopup);
  ASSERT_TRUE(menu->Create(graphics_, font_, nullptr, WriteSkin("red.png", 12, 12, 0xFFFF0000).c_str(), nullptr,
                           true, false));
  menu->kind = kUiMenuPopup;
  for (int i = 0; i < 4; ++i) menu->AppendItem(i + 1, "弹出", false);
  const int w = menu->Width(), h = menu->Height();
  Add(container_, menu);
  menu->SetVisible(true);
  DrawFrame();
  Advance(40);
  std::vector<uint32_t> p = DrawFrame();
  EXPECT_TRUE(ColourNear(At(p, 300 - w + 2, 228), 0xFFFF0000, 8)) << "the bottom shows first";
  EXPECT_TRUE(ColourNear(At(p, 300 - w + 2, 230 - h + 2), 0xFF000000, 8));
  EXPECT_TRUE(ColourNear(At(p, 302, 232), 0xFF000000, 8));
  Advance(1000);
  p = DrawFrame();
  SaveScreen(p, "menu_popup_corner.png");
  EXPECT_TRUE(ColourNear(At(p, 300 - w + 2, 230 - h + 2), 0xFFFF0000, 8));
  // It is hit where it is drawn.
  Move(300 - w + 15, 230 - h + 5 + 12);
  EXPECT_EQ(menu->highlightedIndex, 0);
}

TEST_F(MenuTest, TheSecondClickOfADoubleClickThatChoseAnItemIsDropped) {
  cUiButton* below = CreateUiButton(60);
  const RECT place{0, 0, kWidth, kHeight};
  ASSERT_TRUE(below->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
  Add(container_, below);
  cUiMenu* menu = Menu(50, 40, 40);
  menu->AppendItem(5, "双击", false);
  Show(menu);
  const POINT item = Centre(menu, 0);
  Move(item.x, item.y);
  LeftDoubleClick(item.x, item.y);
  const std::vector<sEventCase> chosen = {{50, kUiEventSelected, 5}};
  EXPECT_EQ(Brief(TakeEvents()), chosen);
  EXPECT_FALSE(menu->IsVisible());
  LeftUp(item.x, item.y);
}

TEST_F(MenuTest, SeparatorsAreALineInTheirRow) {
  cUiMenu* menu = Menu(49, 20, 20);
  ASSERT_TRUE(menu->Create(graphics_, font_, nullptr, WriteSkin("red.png", 12, 12, 0xFFFF0000).c_str(), nullptr,
                           true, false));
  menu->SetSeparatorSkin(WriteSkin("white.png", 4, 4, 0xFFFFFFFF).c_str());
  menu->separatorColor = 0xFF00FF00;
  menu->AppendItem(1, "上", false);
  menu->AddSeparator();
  menu->AppendItem(2, "下", false);
  Show(menu);
  const std::vector<uint32_t> p = DrawFrame();
  const RECT row = menu->GetItemRect(1);
  const int x = row.left + 20 + 1, y = row.top + 20;
  EXPECT_TRUE(ColourNear(At(p, x, y + 1), 0xFFFF0000, 8));
  EXPECT_TRUE(ColourNear(At(p, x, y + 2), 0xFF00FF00, 8));
  EXPECT_TRUE(ColourNear(At(p, x, y + 3), 0xFFFF0000, 8));
}

class EditMenuTest : public MenuTest {
 public:
  void SetUp() override {
    MenuTest::SetUp();
    box_ = CreateUiInputBox(7);
    const RECT place{20, 20, 220, 50};
    ASSERT_TRUE(box_->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
    Add(container_, box_);
    container_->CreateEditMenu();
    ASSERT_NE(container_->editMenu, nullptr);
    box_->SetText("编辑文字");
  }
  void Focus() {
    LeftDown(30, 30);
    LeftUp(30, 30);
  }
  // Opens the edit menu over the box and chooses the item by a release over it.
  void Choose(int index) {
    RightDown(60, 30);
    cUiMenu* menu = container_->editMenu;
    ASSERT_TRUE(menu->IsVisible());
    DrawFrame();
    Advance(1000);
    const POINT p = Centre(menu, index);
    Move(p.x, p.y);
    LeftUp(p.x, p.y);
  }
  cUiInputBox* box_ = nullptr;
};

TEST_F(EditMenuTest, ARightClickOnTheFocusedBoxOpensItAtThePointer) {
  cUiMenu* menu = container_->editMenu;
  ASSERT_EQ(menu->items.size(), 4u);
  const char* texts[] = {"全选", "剪切", "复制", "粘贴"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->items[size_t(i)]->id, i);
    EXPECT_STREQ(menu->items[size_t(i)]->text, texts[i]);
  }
  EXPECT_EQ(menu->kind, kUiMenuPopup);
  EXPECT_FALSE(menu->IsVisible());
  RightDown(60, 30);
  EXPECT_FALSE(menu->IsVisible()) << "not without the focus";
  Focus();
  RightDown(60, 30);
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_EQ(menu->owner, box_);
  EXPECT_EQ(menu->positionX, 60);
  EXPECT_EQ(menu->positionY, 30);
  EXPECT_EQ(container_->FindPopup(menu->id), menu);
  // Made again, the old one leaves the popups before it goes.
  container_->CreateEditMenu();
  EXPECT_EQ(container_->popups.size(), 0u);
  cUiWindow* made = CreateUiWidget(kUiTypeMenu, 8);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->type, kUiTypeMenu);
  delete made;
}

TEST_F(EditMenuTest, ItsItemsEditTheBoxAndPostNothing) {
  Focus();
  Choose(0);
  EXPECT_EQ(box_->anchor, 0);
  EXPECT_EQ(box_->caret, box_->length);
  EXPECT_FALSE(container_->editMenu->IsVisible());
  EXPECT_EQ(container_->editMenu->owner, nullptr);
  Choose(2);  // copy
  EXPECT_STREQ(box_->GetText(), "编辑文字");
  box_->anchor = 6;  // "文字" selected
  Choose(1);         // cut
  EXPECT_STREQ(box_->GetText(), "编辑");
  Choose(1);  // cut with nothing selected: nothing goes
  EXPECT_STREQ(box_->GetText(), "编辑");
  Choose(3);  // paste
  EXPECT_STREQ(box_->GetText(), "编辑文字");
  // Return on the highlighted item works as well.
  RightDown(60, 30);
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_FALSE(container_->editMenu->IsVisible());
  EXPECT_EQ(box_->anchor, 0);
  EXPECT_EQ(box_->caret, box_->length);
  EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
