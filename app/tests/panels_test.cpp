// The viewer's panels and menus: each control at its id, place, skin, tooltip and colours; the event each posts;
// the Tools menu tree with its checks from the settings; the mini panel; the context menus' items; and a picture
// of them all.
#include "app/panels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/tests/viewer_widgets.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/menu.h"

namespace {

// The menus take their checks from the settings at the time they are built, so the tests here
// change global settings. The fixture keeps the old values and puts them back afterwards.
class PanelsTest : public ViewerWidgetsTest {
 protected:
  void SetUp() override {
    ViewerWidgetsTest::SetUp();
    // The values are assigned by position and have to stay in the order of the members of saved_.
    saved_ = {g_showTooltips, g_keepHistory, g_imageEffect, g_cacheTime, g_thumbnailCount};
  }
  void TearDown() override {
    g_showTooltips = saved_.tooltips;
    g_keepHistory = saved_.history;
    g_imageEffect = saved_.effect;
    g_cacheTime = saved_.cache;
    g_thumbnailCount = saved_.thumbnails;
    g_slideShowRunning = false;
    ViewerWidgetsTest::TearDown();
  }
  // The type is checked before the cast, because FindPopup returns a plain window. The result is
  // null when there is no Tools menu or the popup is something else.
  cUiMenu* Tools() {
    cUiWindow* menu = g_menuContainer->FindPopup(1280);
    return menu && menu->type == kUiTypeMenu ? static_cast<cUiMenu*>(menu) : nullptr;
  }
  struct {
    bool tooltips;
    bool history;
    int effect;
    int cache;
    int thumbnails;
  } saved_{};
};

// The items of a menu as "id text" lines, "-" for a separator, "> id text" for a submenu item, "* " before a
// checked radio item and "[disabled] " before one without the enabled flag.
std::vector<std::string> Items(const cUiMenu* menu) {
  std::vector<std::string> out;
  // Comparing such lists checks order, ids, texts and marks in one go. A checked item 2 reads "* 2
  // 2D", and an item without a text ends after its id and the blank.
  for (const sUiMenuItem* item : menu->items) {
    if (item->kind == kUiMenuItemSeparator) {
      out.push_back("-");
      continue;
    }
    std::string line;
    if (!(item->flags & kUiMenuItemEnabled)) line += "[disabled] ";
    if (item->flags & kUiMenuItemChecked) line += "* ";
    if (item->kind == kUiMenuItemSubmenu) line += "> ";
    line += std::to_string(item->id) + " " + (item->text ? item->text : "");
    out.push_back(line);
  }
  return out;
}

// Passes a missing menu or item on as null, so calls can be nested and the failure shows at the
// caller's own check.
const cUiMenu* SubmenuOf(cUiMenu* menu, int id) {
  sUiMenuItem* item = menu ? menu->FindItemById(id) : nullptr;
  return item ? item->submenu : nullptr;
}

struct sButtonCase {
  int id;
  int slot;
  const char* skin;
  int mask;
  const char* tooltip;
  D3DCOLOR hover;
};

// The hover colours mark groups: green for stepping and the slide show, blue for moving, zooming
// and turning, orange for the file commands, and pink for the rest.
TEST_F(PanelsTest, ImagePanelHoldsItsButtonsInTheirSlots) {
  ASSERT_TRUE(BuildImagePanel());
  const sButtonCase cases[] = {
      {770, 0, "prev.png", 2, "前一张(<-)", 0xFF00CC00},       {769, 1, "play.png", 2, "幻灯片(Q)", 0xFF00CC00},
      {771, 2, "next.png", 2, "后一张(->)", 0xFF00CC00},       {772, 3, "left.png", 1, "左移(A)", 0xFF6699FF},
      {773, 4, "right.png", 1, "右移(D)", 0xFF6699FF},         {774, 5, "up.png", 1, "上移(W)", 0xFF6699FF},
      {775, 6, "down.png", 1, "下移(S)", 0xFF6699FF},          {776, 7, "zoom-in.png", 1, "放大(M)", 0xFF6699FF},
      {777, 8, "zoom-out.png", 1, "缩小(N)", 0xFF6699FF},      {778, 9, "rotate-right.png", 2, "顺向旋转(Z)", 0xFF6699FF},
      {779, 10, "rotate-left.png", 2, "逆向旋转(X)", 0xFF6699FF}, {780, 11, "delete.png", 2, "回收站(Delete)", 0xFFFF9900},
      {781, 12, "copy.png", 2, "复制(C)", 0xFFFF9900},         {782, 13, "cut.png", 2, "剪切(V)", 0xFFFF9900},
      {783, 14, "wallpaper.png", 2, "设为墙纸(B)", 0xFFFF99FF}, {784, 15, "favorite.png", 2, "收藏图像(O)", 0xFFFF99FF},
      {785, 16, "listview.png", 2, "文件列表(L)", 0xFFFF99FF}, {786, 17, "preview.png", 2, "预览(P)", 0xFFFF99FF},
  };
  for (const sButtonCase& c : cases) {
    SCOPED_TRACE(c.id);
    cUiButton* button = g_imagePanel->FindButton(c.id);
    ASSERT_NE(button, nullptr);
    // A slot is 42 pixels wide and the button 24, which leaves 9 on either side. Slot 3 thus
    // starts at 9 + 126 = 135.
    EXPECT_EQ(button->rect.left, 9 + 42 * c.slot);
    EXPECT_EQ(button->rect.top, 4);
    EXPECT_EQ(button->Width(), 24);
    EXPECT_EQ(button->Height(), 24);
    EXPECT_EQ(TextureName(button->skin), c.skin);
    EXPECT_EQ(button->eventMask, c.mask);
    ASSERT_NE(button->tooltipText, nullptr);
    EXPECT_STREQ(button->tooltipText, c.tooltip);
    EXPECT_EQ(TextureName(button->tooltipSkin), "tooltip.png");
    EXPECT_EQ(button->tooltipFont, g_font12);
    EXPECT_EQ(button->tooltipColor, 0xC0E0E0E0u);
    EXPECT_TRUE(button->tooltipsEnabled);
    // Of the five state colours only the second depends on the button; the others are the same
    // across the panel.
    const D3DCOLOR colours[5] = {0xFFFFFFFF, c.hover, 0xFF909090, 0xFFD6D6D6, 0x80FFFFCC};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(button->stateColors[i], colours[i]) << "state " << i;
  }
  // Centred on a 1024 pixel client area, 4 pixels above its bottom, with the background spanning it.
  EXPECT_EQ(g_imagePanel->rect.left, 134);
  EXPECT_EQ(g_imagePanel->rect.right, 890);
  EXPECT_EQ(g_imagePanel->rect.bottom, kHeight - 4);
  EXPECT_EQ(g_imagePanel->rect.top, kHeight - 36);
  cUiWindow* background = g_imagePanel->FindChild(768);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(TextureName(background->skin), "panel.png");
  EXPECT_EQ(background->color1, 0x80E0E0E0u);
  EXPECT_EQ(background->Width(), 756);
  EXPECT_EQ(background->Height(), 32);
  // Registered with its id and left hidden; the slide-show looks are kept.
  EXPECT_EQ(g_imagePanel->containerId, 0x2002);
  EXPECT_FALSE(g_imagePanel->visible);
  // The slide show swaps the button between these two textures, so the saved one has to be the
  // very texture the button starts with.
  EXPECT_EQ(g_playSkin, g_imagePanel->FindButton(769)->skin);
  EXPECT_EQ(TextureName(g_stopSkin), "stop.png");
}

// The slot and inset are set by hand and the builder has to follow them: 18 * 26 = 468 pixels,
// centred by (640 - 468) / 2 = 86. The buttons keep their 24 pixels, so the inset shrinks to 1.
TEST_F(PanelsTest, ANarrowClientAreaNarrowsTheImagePanel) {
  // At 640 pixels the slot is 42 x 640 / 1024 = 26 pixels.
  g_clientRect = RECT{0, 0, 640, 480};
  g_clientWidth = 640;
  g_panelButtonSlot = 26;
  g_panelButtonInset = 1;
  ASSERT_TRUE(BuildImagePanel());
  EXPECT_EQ(g_imagePanel->rect.right - g_imagePanel->rect.left, 468);
  EXPECT_EQ(g_imagePanel->rect.left, 86);
  EXPECT_EQ(g_imagePanel->FindButton(786)->rect.left, 1 + 17 * 26);
}

// There is no slot column: the order of the rows is the order of the buttons.
struct sModelCase {
  int id;
  const char* skin;
  int mask;
  bool toggle;
  const char* tooltip;
};

TEST_F(PanelsTest, ModelPanelHoldsItsButtonsAndToggles) {
  ASSERT_TRUE(BuildModelPanel());
  const sModelCase cases[] = {
      {787, "play.png", 2, false, "动画(Q)"},
      {772, "left.png", 1, false, "左移(A)"},
      {773, "right.png", 1, false, "右移(D)"},
      {774, "up.png", 1, false, "上移(W)"},
      {775, "down.png", 1, false, "下移(S)"},
      {776, "zoom-in.png", 1, false, "放大(M)"},
      {777, "zoom-out.png", 1, false, "缩小(N)"},
      {778, "rotate-cw-yaxis.png", 1, false, "手动Y轴旋转(Z)"},
      {779, "rotate-ccw-yaxis.png", 1, true, "自动Y轴旋转(X)"},
      {791, "rotate-cw-zaxis.png", 1, false, "手动Z轴旋转(H)"},
      {792, "rotate-ccw-zaxis.png", 1, true, "自动Z轴旋转(J)"},
      {793, "rotate-cw-xaxis.png", 1, false, "手动X轴旋转(Y)"},
      {794, "rotate-ccw-xaxis.png", 1, true, "自动X轴旋转(U)"},
      {788, "favorite.png", 2, false, "收藏模型(O)"},
      {789, "xfavorite.png", 2, false, "收藏夹(L)"},
      {790, "texture.png", 2, false, "打开纹理(T)"},
  };
  int slot = 0;
  for (const sModelCase& c : cases) {
    SCOPED_TRACE(c.id);
    cUiButton* button = g_modelPanel->FindButton(c.id);
    ASSERT_NE(button, nullptr);
    // EXPECT_EQ evaluates its arguments once, so the slot moves on by one per row. The sixteenth
    // button starts at 9 + 15 * 42 = 639.
    EXPECT_EQ(button->rect.left, 9 + 42 * slot++);
    EXPECT_EQ(TextureName(button->skin), c.skin);
    EXPECT_EQ(button->eventMask, c.mask);
    EXPECT_EQ(button->toggle, c.toggle);
    // The checked colour is only of interest for a button that can stay checked, here the three
    // automatic rotations.
    if (c.toggle) {
      EXPECT_EQ(button->checkedColor, 0xFF909090u);
    }
    EXPECT_STREQ(button->tooltipText, c.tooltip);
    EXPECT_EQ(button->tooltipColor, 0xC0E0E0E0u);
    // The default colours stay.
    EXPECT_EQ(button->stateColors[kUiStateHover], 0xFFFF9900u);
  }
  EXPECT_EQ(g_modelPanel->containerId, 0x200c);
  EXPECT_EQ(g_modelPanelSlots, 16);
  ASSERT_NE(g_modelPanel->FindChild(768), nullptr);
}

// The places follow from the width of the texts in the font in use, so they are worked out here in
// the same way and not written down as numbers.
TEST_F(PanelsTest, MenuBarButtonsSitSideBySideAtTheTopRight) {
  ASSERT_TRUE(BuildMainMenu());
  const struct {
    int id;
    const char* text;
    const char* tooltip;
  } cases[] = {{1, "打开", "Open (Ctrl+O)"}, {2, "主页", "Home (Ctrl+L)"}, {3, "工具", "Tools (Ctrl+T)"},
               {4, "帮助", "Help (Ctrl+H)"}};
  int x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    cUiButton* button = g_menuContainer->FindButton(c.id);
    ASSERT_NE(button, nullptr);
    int w = 0, h = 0;
    g_font14->MeasureText(c.text, int(std::strlen(c.text)), w, h);
    // A font that measures nothing would make the places below agree without proving anything.
    EXPECT_GT(w, 0);
    EXPECT_EQ(button->rect.left, x);
    EXPECT_EQ(button->rect.right, x + w + 10);
    EXPECT_EQ(button->rect.bottom, 24);
    // The button is 10 pixels wider than its text and the next one starts after 25, which leaves a
    // gap of 15. A text of 30 pixels gives a button from 0 to 40 and the next at 55.
    x += w + 25;
    EXPECT_STREQ(button->GetText(), c.text);
    EXPECT_STREQ(button->tooltipText, c.tooltip);
    EXPECT_TRUE(button->textLook);
    EXPECT_EQ(button->eventMask, kUiEventClicked);
    EXPECT_EQ(button->stateColors[kUiStateNormal], 0xFF000000u);
    EXPECT_EQ(button->stateColors[kUiStateHover], 0xFFFF0000u);
    EXPECT_EQ(button->font, g_font14);
  }
  EXPECT_EQ(g_menuContainer->rect.right, kWidth - 20);
  // The bar ends with its last button and not with the gap after it, so "Help" sits exactly 20
  // pixels from the right edge.
  EXPECT_EQ(g_menuContainer->rect.right - g_menuContainer->rect.left, g_menuContainer->FindButton(4)->rect.right);
  EXPECT_EQ(g_menuContainer->rect.top, 5);
  EXPECT_EQ(g_menuContainer->containerId, 0x2000);
  EXPECT_TRUE(g_menuContainer->visible);
  ASSERT_NE(Tools(), nullptr);
  // The menu belongs to the button that opens it, and it is built hidden.
  EXPECT_EQ(Tools()->owner, g_menuContainer->FindButton(3));
  EXPECT_FALSE(Tools()->IsVisible());
}

// Compares the menu from top to bottom, separators included, and then goes down into the submenus.
// The third level is reached through 1292, which holds 1294.
TEST_F(PanelsTest, ToolsMenuHoldsItsTreeInOrder) {
  ASSERT_TRUE(BuildMainMenu());
  cUiMenu* tools = Tools();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(Items(tools), (std::vector<std::string>{
                              "1282 复位", "1283 查找", "-", "1281 屏幕截图", "1288 导出图像", "-",
                              "> 1291 图像特效", "1284 系统光照", "1285 默认材质", "> 1292 图像缓存", "-",
                              "> 1286 查看模式", "> 1289 工具提示", "> 1290 历史记录", "-", "1287 系统配置",
                              "1296 全屏显示", "1297 关闭程序"}));
  ASSERT_NE(SubmenuOf(tools, 1292), nullptr);
  EXPECT_EQ(Items(SubmenuOf(tools, 1292)), (std::vector<std::string>{"> 1294 更新周期", "1293 释放资源"}));
  EXPECT_EQ(Items(SubmenuOf(tools, 1286)), (std::vector<std::string>{"1 3D", "* 2 2D", "3 JJ"}));
  // The look every menu of the tree shares.
  for (const cUiMenu* menu : {static_cast<const cUiMenu*>(tools), SubmenuOf(tools, 1291), SubmenuOf(tools, 1294),
                              SubmenuOf(tools, 1289)}) {
    ASSERT_NE(menu, nullptr);
    SCOPED_TRACE(menu->id);
    EXPECT_EQ(menu->font, g_font12);
    EXPECT_EQ(TextureName(menu->skin), "menu-panel.png");
    EXPECT_TRUE(menu->ninePatch);
    EXPECT_EQ(menu->marginLeft, 15);
    EXPECT_EQ(menu->paddingTop, 6);
    EXPECT_EQ(menu->outerRight, 5);
    EXPECT_EQ(menu->highlightMargin, 8);
    EXPECT_EQ(TextureName(menu->separatorImage), "dot.png");
    EXPECT_EQ(TextureName(menu->highlightImage), "menu-highlight.png");
    // A menu of this tree has a button or another menu as its owner, so none may be of the free
    // popup kind.
    EXPECT_NE(menu->kind, kUiMenuPopup);
  }
  EXPECT_EQ(SubmenuOf(tools, 1291)->kind, kUiMenuSubmenu);
  // A submenu is owned by the menu it opens from. Item 1294 is found from the top although it sits
  // a level deeper, so the search by id goes down into submenus.
  EXPECT_EQ(SubmenuOf(tools, 1294)->owner, SubmenuOf(tools, 1292));
}

// The effect setting picks a group: 0 is off (-16), 3 gives -13 and 5 gives -11. A value outside
// the known ones still checks an item: effect 9 counts as off, and a cache time of 20000, neither
// 30000 nor 10000, counts as long.
TEST_F(PanelsTest, ToolsSubmenusCheckWhatTheSettingsSay) {
  const struct {
    int effect, cache;
    bool tooltips, history;
    std::vector<std::string> effects, periods, tips, keep;
  } cases[] = {
      {0, 120000, false, true,
       {"* -16 禁用", "-15 随机", "-", "-14 淡出", "-13 扫描", "-12 缩放", "-11 其它"},
       {"* 1 长", "2 中", "3 短"}, {"1 开启", "* 2 关闭"}, {"* 1 开启", "2 关闭"}},
      {3, 30000, true, false,
       {"-16 禁用", "-15 随机", "-", "-14 淡出", "* -13 扫描", "-12 缩放", "-11 其它"},
       {"1 长", "* 2 中", "3 短"}, {"* 1 开启", "2 关闭"}, {"1 开启", "* 2 关闭"}},
      {5, 10000, true, true,
       {"-16 禁用", "-15 随机", "-", "-14 淡出", "-13 扫描", "-12 缩放", "* -11 其它"},
       {"1 长", "2 中", "* 3 短"}, {"* 1 开启", "2 关闭"}, {"* 1 开启", "2 关闭"}},
      {9, 20000, true, true,
       {"* -16 禁用", "-15 随机", "-", "-14 淡出", "-13 扫描", "-12 缩放", "-11 其它"},
       {"* 1 长", "2 中", "3 短"}, {"* 1 开启", "2 关闭"}, {"* 1 开启", "2 关闭"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect);
    // The settings have to be in place before the build, which is when the checks are made.
    g_imageEffect = c.effect;
    g_cacheTime = c.cache;
    g_showTooltips = c.tooltips;
    g_keepHistory = c.history;
    // A fresh container for each row, so that the Tools menu found below is the one just built and
    // not the last row's.
    delete g_menuContainer;
    g_menuContainer = new cUiContainer;
    ASSERT_TRUE(BuildMainMenu());
    EXPECT_EQ(Items(SubmenuOf(Tools(), 1291)), c.effects);
    EXPECT_EQ(Items(SubmenuOf(Tools(), 1294)), c.periods);
    EXPECT_EQ(Items(SubmenuOf(Tools(), 1289)), c.tips);
    EXPECT_EQ(Items(SubmenuOf(Tools(), 1290)), c.keep);
    // Tooltips exist with their texts whether or not they are on.
    cUiButton* open = g_menuContainer->FindButton(1);
    EXPECT_STREQ(open->tooltipText, "Open (Ctrl+O)");
    EXPECT_EQ(open->tooltipsEnabled, c.tooltips);
  }
}

// Clicks through every button of the four containers and expects one event each, with the
// container's id, the button's id and the kind its mask asks for.
TEST_F(PanelsTest, EveryControlPostsItsEvent) {
  ASSERT_TRUE(BuildMainMenu());
  ASSERT_TRUE(BuildImagePanel());
  ASSERT_TRUE(BuildModelPanel());
  // The model panel's place is the opener's; put it above the image panel.
  const RECT modelPlace{134, 600, 134 + 16 * 42, 632};
  g_modelPanel->SetRect(&modelPlace);
  ASSERT_TRUE(BuildMiniPanel());
  // Both panels are built hidden, and a hidden panel would take no click.
  g_imagePanel->visible = g_modelPanel->visible = true;
  struct sCase {
    cUiContainer* container;
    int id;
    int kind;
  };
  std::vector<sCase> cases;
  // Kind 1 for the held buttons (pressed), 2 for the rest (click).
  const struct {
    cUiContainer* container;
    std::vector<int> clicked, held;
  } panels[] = {
      {g_menuContainer, {1, 2, 3, 4}, {}},
      {g_imagePanel, {770, 769, 771, 778, 779, 780, 781, 782, 783, 784, 785, 786}, {772, 773, 774, 775, 776, 777}},
      {g_modelPanel, {787, 788, 789, 790}, {772, 773, 774, 775, 776, 777, 778, 779, 791, 792, 793, 794}},
      {g_miniPanel, {770, 769, 771, 795, 796}, {}},
  };
  // Turns the two lists of each panel into single cases with their expected kind. The containers
  // are copied as pointers, so the panels have to be built by now.
  for (const auto& p : panels) {
    for (int id : p.clicked) cases.push_back({p.container, id, 2});
    for (int id : p.held) cases.push_back({p.container, id, 1});
  }
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.container->containerId) + "/" + std::to_string(c.id));
    // A button that was disabled would post nothing, and this test is about the event alone.
    if (cUiButton* b = c.container->FindButton(c.id)) b->SetEnabled(true);
    Click(c.container, c.id);
    // Takes the events out of the queue, so each row starts with an empty one and an extra event
    // is charged to the button that caused it.
    const std::vector<sEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, c.container->containerId);
    EXPECT_EQ(events[0].control, c.id);
    EXPECT_EQ(events[0].code, c.kind);
  }
}

// Frames of the registered containers, `ms` apart, with their per-frame updates.
void RunFrames(ViewerWidgetsTest* test, int count, DWORD ms) {
  // The clock moves before the update, so each frame sees time gone by. Menus open and submenus
  // appear after a delay, and without frames in between they would never get there.
  for (int i = 0; i < count; ++i) {
    test->Advance(ms);
    UpdateEventReceivers();
    test->DrawFrame();
  }
}

// The client point at the middle of a menu's item, the menu placed by its position (and, for the Tools menu, by
// its container).
POINT ItemCentre(cUiMenu* menu, int id, int offsetX, int offsetY) {
  // Looks through this menu's own items and not its submenus, so the id has to belong to the menu
  // passed in.
  int index = 0;
  while (index < int(menu->items.size()) && menu->items[size_t(index)]->id != id) ++index;
  const RECT row = menu->GetItemRect(index);
  // The row is relative to the menu. The Tools menu is in turn placed relative to its container,
  // whose corner is passed as the offset, while submenus are in client coordinates and take 0.
  return POINT{offsetX + menu->positionX + (row.left + row.right) / 2,
               offsetY + menu->positionY + (row.top + row.bottom) / 2};
}

// An event names the menu that holds the chosen item, not the top one: the path 1292, 1294, 3
// posts menu 1294 and item 3. The container's id is the same at every depth.
TEST_F(PanelsTest, MenuChoicesPostTheirMenuAndItem) {
  const struct {
    std::vector<int> path;  // the items pointed at, the last one chosen
    int menu;
    int item;
  } cases[] = {
      {{1282}, 1280, 1282},
      {{1296}, 1280, 1296},
      {{1286, 1}, 1286, 1},
      {{1291, -13}, 1291, -13},
      {{1292, 1294, 3}, 1294, 3},
      {{1289, 2}, 1289, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Builds the menu bar anew for each path, so no submenu or highlight is left open from the one
    // before.
    delete g_menuContainer;
    g_menuContainer = new cUiContainer;
    ASSERT_TRUE(BuildMainMenu());
    cUiMenu* tools = Tools();
    cUiButton* owner = g_menuContainer->FindButton(3);
    // Centres the menu under its button. With a menu of 160 pixels and a button of 40 at 110, the
    // left edge is 110 - 60 = 50.
    tools->positionX = int(owner->rect.left) - (tools->Width() - owner->Width()) / 2;
    tools->positionY = int(owner->rect.bottom);
    tools->SetVisible(true);
    // Gives the menu 800 milliseconds to open before the pointer goes to it.
    RunFrames(this, 8, 100);
    cUiMenu* menu = tools;
    for (size_t step = 0; step < c.path.size(); ++step) {
      ASSERT_NE(menu, nullptr);
      const bool top = menu == tools;
      const POINT at = ItemCentre(menu, c.path[step], top ? int(g_menuContainer->rect.left) : 0,
                                  top ? int(g_menuContainer->rect.top) : 0);
      // The pointer reaches the item and frames pass before the button goes down, so the menu has
      // taken note of the item by then.
      Move(at.x, at.y);
      RunFrames(this, 2, 100);
      if (step + 1 == c.path.size()) {
        LeftDown(at.x, at.y);
        LeftUp(at.x, at.y);
        break;
      }
      // Resting on a submenu item opens its submenu beside it after the delay.
      Move(at.x, at.y + 1);
      // The one-pixel move stays on the item, and half a second then passes for the submenu's
      // delay. The submenu has to be visible before the next step, which reads its position.
      RunFrames(this, 5, 100);
      sUiMenuItem* item = menu->FindItemById(c.path[step]);
      ASSERT_NE(item, nullptr);
      menu = item->submenu;
      ASSERT_NE(menu, nullptr);
      ASSERT_TRUE(menu->IsVisible());
    }
    const std::vector<sEvent> events = TakeEvents();
    // One event for the whole path: pointing at an item that opens a submenu posts nothing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 0x2000);
    EXPECT_EQ(events[0].control, c.menu);
    EXPECT_EQ(events[0].code, 0x400);
    EXPECT_EQ(events[0].param1, c.item);
    // A choice at any depth of these paths closes the Tools menu as well.
    EXPECT_FALSE(tools->IsVisible());
  }
}

TEST_F(PanelsTest, MiniPanelIsBuiltOnceAtTheTopCentre) {
  // Set before the build, since the slide-show button takes its look then: with the show running
  // it has to start with "stop.png".
  g_slideShowRunning = true;
  ASSERT_TRUE(BuildMiniPanel());
  cUiContainer* first = g_miniPanel;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(g_miniPanel->rect.left, kWidth / 2 - 60);
  EXPECT_EQ(g_miniPanel->rect.top, 5);
  EXPECT_EQ(g_miniPanel->rect.right - g_miniPanel->rect.left, 120);
  EXPECT_EQ(g_miniPanel->rect.bottom - g_miniPanel->rect.top, 120);
  EXPECT_TRUE(g_miniPanel->visible);
  EXPECT_EQ(g_miniPanel->containerId, 0x200f);
  // The buttons form a cross in a square of 120 pixels. The middle one is 30 wide, from 45 to 75,
  // and the others are 24, each centred on 60 along one axis, from 48 to 72.
  const struct {
    int id;
    const char* skin;
    RECT place;
    const char* tooltip;
  } cases[] = {{770, "prev.png", {8, 48, 32, 72}, "前一张(<-)"},
               {769, "stop.png", {45, 45, 75, 75}, "幻灯片(Q)"},
               {771, "next.png", {87, 48, 111, 72}, "后一张(->)"},
               {795, "open.png", {48, 87, 72, 111}, "打开(Ctrl+O)"},
               {796, "return.png", {48, 8, 72, 32}, "完整模式(F)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    cUiButton* button = g_miniPanel->FindButton(c.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(TextureName(button->skin), c.skin);
    EXPECT_EQ(button->rect.left, c.place.left);
    EXPECT_EQ(button->rect.top, c.place.top);
    EXPECT_EQ(button->rect.right, c.place.right);
    EXPECT_EQ(button->rect.bottom, c.place.bottom);
    EXPECT_STREQ(button->tooltipText, c.tooltip);
    EXPECT_EQ(button->stateColors[kUiStateHover], 0xFF6699FFu);
    EXPECT_EQ(button->eventMask, kUiEventClicked);
  }
  cUiWindow* background = g_miniPanel->FindChild(768);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(TextureName(background->skin), "mini-panel.png");
  EXPECT_FALSE(background->ninePatch);
  EXPECT_EQ(background->color1, 0xC0E0E0E0u);
  // A second call changes nothing.
  const size_t widgets = g_miniPanel->widgets.size();
  // Calling again has to succeed and yet leave the same container with as many widgets, so opening
  // the compact view twice does not double its buttons.
  EXPECT_TRUE(BuildMiniPanel());
  EXPECT_EQ(g_miniPanel, first);
  EXPECT_EQ(g_miniPanel->widgets.size(), widgets);
}

TEST_F(PanelsTest, ContextMenusHoldTheirItems) {
  // These menus are created empty under an id and filled by a second call. No container takes them
  // in, so the test deletes them itself.
  cUiMenu* item = CreateApplicationMenu(304);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(AppendItemMenuItems(item));
  // The ids do not follow the order on screen: "open" is item 1 but stands last.
  EXPECT_EQ(Items(item), (std::vector<std::string>{"2 上移", "3 下移", "-", "4 编辑", "5 删除", "-", "1 打开"}));
  EXPECT_FALSE(item->IsVisible());
  delete item;
  const struct {
    int count;
    std::vector<std::string> items;
  } cases[] = {
      {3, {"0 预览图数", "-", "* 1 3 张", "2 5 张", "3 7 张", "4 9 张"}},
      {4, {"0 预览图数", "-", "1 3 张", "2 5 张", "3 7 张", "4 9 张"}},
      {7, {"0 预览图数", "-", "1 3 张", "2 5 张", "* 3 7 张", "4 9 张"}},
      {9, {"0 预览图数", "-", "1 3 张", "2 5 张", "3 7 张", "* 4 9 张"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The checked item is chosen while the items are added. The counts 3, 5, 7 and 9 go with the
    // ids 1 to 4, and a count of 4 matches none, so nothing is checked.
    g_thumbnailCount = c.count;
    cUiMenu* menu = CreateApplicationMenu(1536);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(AppendThumbnailCountItems(menu));
    EXPECT_EQ(Items(menu), c.items);
    // The first line is a caption above the choices; it has the id 0, and the counts start at 1.
    EXPECT_EQ(menu->items[0]->kind, kUiMenuItemCaption);
    delete menu;
  }
}

}  // namespace

namespace {

// The menu bar with the Tools menu and its view-mode submenu open, the image, model and mini panels, drawn with
// the build's skins and written to the build's program folder for looking at.
TEST_F(PanelsTest, PictureOfThePanelsAndMenus) {
  ASSERT_TRUE(BuildMainMenu());
  ASSERT_TRUE(BuildImagePanel());
  ASSERT_TRUE(BuildModelPanel());
  ASSERT_TRUE(BuildMiniPanel());
  // Ends 22 pixels above the image panel, whose top is 36 pixels from the bottom, so both can be
  // seen in full.
  const RECT modelPlace{134, kHeight - 90, 134 + 16 * 42, kHeight - 58};
  g_modelPanel->SetRect(&modelPlace);
  // The opener sizes the model panel's background; here it spans every slot.
  const RECT modelBackground{0, 0, 16 * 42, 32};
  g_modelPanel->FindChild(768)->SetRect(&modelBackground);
  g_imagePanel->visible = g_modelPanel->visible = true;
  // The header bar behind the menu bar, as the main screen has it.
  cUiWindow header;
  const RECT band{0, 0, kWidth, 35};
  const std::string path = std::string(g_skinFolder) + "header.png";
  ASSERT_TRUE(header.Create(g_graphics, nullptr, &band, path.c_str(), nullptr, false, false));
  header.SetColor(0xA0FFFFFF, true);
  // Drawn beneath the registered containers. The fixture only keeps the pointer to this local
  // window.
  under_ = &header;
  cUiMenu* tools = Tools();
  cUiButton* owner = g_menuContainer->FindButton(3);
  tools->positionX = int(owner->rect.left) - (tools->Width() - owner->Width()) / 2;
  tools->positionY = int(owner->rect.bottom);
  tools->SetVisible(true);
  // The pointer rests on the view-mode item until its submenu opens beside it.
  RunFrames(this, 8, 100);
  // The Tools menu is placed relative to the menu bar's container, so the corner of the bar is
  // added to get a client point.
  const POINT at = ItemCentre(tools, 1286, int(g_menuContainer->rect.left), int(g_menuContainer->rect.top));
  Move(at.x, at.y);
  RunFrames(this, 2, 100);
  Move(at.x, at.y + 1);
  // Two seconds of frames, long enough for the submenu to appear and finish opening before the
  // picture is taken.
  RunFrames(this, 20, 100);
  const std::vector<uint32_t> pixels = DrawFrame();
  // Checked before the pixels are read by index below.
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  // Saved before the pixel checks, so the picture is there to look at even when one of them fails.
  SaveScreen(pixels, kWidth, kHeight, "viewer_panels.png");
  under_ = nullptr;
  // The menu's panel is drawn below the menu bar, the image panel along the bottom.
  EXPECT_NE(pixels[size_t(60) * kWidth + size_t(g_menuContainer->rect.left + tools->positionX + 30)] & 0xFFFFFF,
            0u);
  // This row runs through the panel, which lies between 36 and 4 pixels from the bottom. Column
  // 140 is right of the panel's edge at 134 and left of the first button at 143, so the point
  // shows the background and no button.
  EXPECT_NE(pixels[size_t(kHeight - 20) * kWidth + 140] & 0xFFFFFF, 0u);
}

}  // namespace
