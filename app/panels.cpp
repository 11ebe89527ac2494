// The main menu bar with the Tools menu tree, the image and model panels, the compact view's mini panel, and the
// look and items of the application's context menus.
#include "app/panels.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/documents.h"
#include "app/event_pump.h"
#include "app/helpers.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/menu.h"

// Builds the menu bar, the button panels and the popup menus from constant tables whose rows hold
// ids, texts and, for panel buttons, skins. A builder goes through its table in order, creates
// each widget and adds it to a container; positions come from the client rectangle and the slot
// globals. Tooltips and colours follow in a second pass that finds the buttons again by id. A
// widget that cannot be created or is refused by its container is deleted on the spot, and the
// builder then returns false. The play and stop skins are shared: the image panel and the mini
// panel both set them, and the later one built wins.
int g_playSkin = 0;
int g_stopSkin = 0;
// Stays 0 until BuildModelPanel has added all its buttons and registered the panel.
int g_modelPanelSlots = 0;

namespace {

constexpr int kPanelOrder = 1;
constexpr int kPanelBackgroundId = 768;
constexpr int kSlideShowButton = 769;
constexpr int kToolsMenuId = 1280;
constexpr int kToolsButton = 3;
// Sizes the button table and also enters the panel's width. Raising it without adding a row would
// leave a row of zeros and null pointers.
constexpr int kImagePanelSlots = 18;
constexpr int kModelSlots = 16;
constexpr int kMiniPanelSize = 120;
constexpr D3DCOLOR kPanelTooltipColour = 0xC0E0E0E0;
constexpr D3DCOLOR kPanelColour = 0x80E0E0E0;
constexpr D3DCOLOR kMiniPanelColour = 0xC0E0E0E0;
constexpr unsigned kDefaultHover = 0xFFFF9900;

// The tooltip every control with one gets: enabled only when tooltips are on at build time.
void GiveTooltip(cUiWindow* widget, const char* text) {
  char path[520];
  widget->tooltipsEnabled = g_showTooltips;
  widget->SetTooltipSkin(FillSkinPath("tooltip.png", path));
  widget->SetTooltipText(text);
  widget->tooltipFont = g_font12;
}

// Normal, hover, pressed, disabled and default colours of the panel buttons, hover as given.
void SetPanelColours(cUiButton* button, D3DCOLOR hover) {
  // The order is that of stateColors. The values are ARGB, so the 0x80 in the last one makes the
  // default state about half transparent.
  const D3DCOLOR colours[5] = {0xFFFFFFFF, hover, 0xFF909090, 0xFFD6D6D6, 0x80FFFFCC};
  for (int i = 0; i < 5; ++i) button->stateColors[i] = colours[i];
}

// Adds the widget, or deletes it when the container refuses it.
bool AddOrDelete(cUiContainer* container, cUiWindow* widget) {
  // After a false result the widget is gone, so the caller must not touch its pointer again.
  if (container->AddChild(widget)) return true;
  delete widget;
  return false;
}

// Coordinates are relative to the panel. With an inset of 10 and a slot width of 30, slot 2 spans
// 70 to 94. The 24-pixel button with 4 pixels above and below fills the image panel's height of
// 32.
RECT SlotRect(int slot) {
  const int left = g_panelButtonInset + slot * g_panelButtonSlot;
  return RECT{left, 4, left + 24, 28};
}

// The panel background 768: "panel.png" (or the mini panel's skin), margins 8, tinted.
bool AddPanelBackground(cUiContainer* panel, const char* skinName, const RECT* place, bool ninePatch,
                        D3DCOLOR colour) {
  // The place may be null: the image panel is not yet sized at this point and gives its background
  // a rectangle later.
  cUiWindow* background = CreateUiWidget(kUiTypeWindow, kPanelBackgroundId);
  if (!background) return false;
  char path[520];
  if (!background->Create(g_graphics, nullptr, place, FillSkinPath(skinName, path), nullptr, ninePatch, false)) {
    delete background;
    return false;
  }
  // The margins are set only for a nine-patch skin; the mini panel's skin is made for a fixed
  // square and gets none.
  if (ninePatch) background->SetMargins(8, 8, 8, 8);
  background->SetColor(colour, true);
  return AddOrDelete(panel, background);
}

// A skinned panel button at the rectangle; null when it cannot be made or added.
cUiButton* AddPanelButton(cUiContainer* panel, cUiButton* button, const RECT& place, const char* skinName,
                          int eventMask) {
  // Accepting null lets callers pass the result of a creation call straight in. From here on the
  // button belongs to this function or the panel, and the caller has nothing to delete on failure.
  if (!button) return nullptr;
  char path[520];
  if (!button->Create(g_graphics, nullptr, &place, FillSkinPath(skinName, path), nullptr, false, false)) {
    delete button;
    return nullptr;
  }
  button->eventMask = eventMask;
  return AddOrDelete(panel, button) ? button : nullptr;
}

// After the slide-show button is added: its skin is the play look, and the stop look is loaded beside it.
void TakeSlideShowSkins(cUiButton* button) {
  // Relies on Create having loaded "play.png" into this button, so it must run before anything
  // swaps the button's skin.
  g_playSkin = button->skin;
  char path[520];
  g_stopSkin = g_textureManager ? g_textureManager->LoadTexture(g_graphics, FillSkinPath("stop.png", path), kSkinFormat,
                                                                 false)
                                : 0;
}

// Tooltip, tooltip colour and state colours of a button of a panel, found by id; a missing one is skipped.
void DressPanelButton(cUiContainer* panel, int id, const char* tooltip, bool panelColours, D3DCOLOR hover) {
  // The search is limited to the given panel, which matters because the panels share ids: 770 is
  // in both the image and the mini panel, 772 in both the image and the model panel.
  cUiButton* button = panel->FindButton(id);
  if (!button) return;
  GiveTooltip(button, tooltip);
  button->tooltipColor = kPanelTooltipColour;
  if (panelColours) SetPanelColours(button, hover);
}

// One button of the image panel. The row's position in the table is its slot, so reordering rows
// moves the buttons.
struct sPanelButton {
  int id;
  const char* skin;
  int eventMask;
  const char* tooltip;
  D3DCOLOR hover;  // 0: the button keeps every default colour
};

// The move and zoom rows, 772 to 777, ask for kUiEventPressed, the others for kUiEventClicked. The
// row with id 769 is the one whose skins TakeSlideShowSkins records.
constexpr sPanelButton kImagePanelButtons[kImagePanelSlots] = {
    {770, "prev.png", kUiEventClicked, "前一张(<-)", 0xFF00CC00},
    {769, "play.png", kUiEventClicked, "幻灯片(Q)", 0xFF00CC00},
    {771, "next.png", kUiEventClicked, "后一张(->)", 0xFF00CC00},
    {772, "left.png", kUiEventPressed, "左移(A)", 0xFF6699FF},
    {773, "right.png", kUiEventPressed, "右移(D)", 0xFF6699FF},
    {774, "up.png", kUiEventPressed, "上移(W)", 0xFF6699FF},
    {775, "down.png", kUiEventPressed, "下移(S)", 0xFF6699FF},
    {776, "zoom-in.png", kUiEventPressed, "放大(M)", 0xFF6699FF},
    {777, "zoom-out.png", kUiEventPressed, "缩小(N)", 0xFF6699FF},
    {778, "rotate-right.png", kUiEventClicked, "顺向旋转(Z)", 0xFF6699FF},
    {779, "rotate-left.png", kUiEventClicked, "逆向旋转(X)", 0xFF6699FF},
    {780, "delete.png", kUiEventClicked, "回收站(Delete)", 0},
    {781, "copy.png", kUiEventClicked, "复制(C)", 0},
    {782, "cut.png", kUiEventClicked, "剪切(V)", 0},
    {783, "wallpaper.png", kUiEventClicked, "设为墙纸(B)", 0xFFFF99FF},
    {784, "favorite.png", kUiEventClicked, "收藏图像(O)", 0xFFFF99FF},
    {785, "listview.png", kUiEventClicked, "文件列表(L)", 0xFFFF99FF},
    {786, "preview.png", kUiEventClicked, "预览(P)", 0xFFFF99FF},
};

// There is no hover colour here, because the model panel leaves its buttons in their default
// colours.
struct sModelButton {
  int id;
  const char* skin;
  int eventMask;
  bool toggle;
  const char* tooltip;
};

// The three toggle rows, 779, 792 and 794, are the automatic rotations; each follows the manual
// rotation about the same axis. Ids 778 and 779 also exist in the image panel, but there they ask
// for clicks.
constexpr sModelButton kModelPanelButtons[kModelSlots] = {
    {787, "play.png", kUiEventClicked, false, "动画(Q)"},
    {772, "left.png", kUiEventPressed, false, "左移(A)"},
    {773, "right.png", kUiEventPressed, false, "右移(D)"},
    {774, "up.png", kUiEventPressed, false, "上移(W)"},
    {775, "down.png", kUiEventPressed, false, "下移(S)"},
    {776, "zoom-in.png", kUiEventPressed, false, "放大(M)"},
    {777, "zoom-out.png", kUiEventPressed, false, "缩小(N)"},
    {778, "rotate-cw-yaxis.png", kUiEventPressed, false, "手动Y轴旋转(Z)"},
    {779, "rotate-ccw-yaxis.png", kUiEventPressed, true, "自动Y轴旋转(X)"},
    {791, "rotate-cw-zaxis.png", kUiEventPressed, false, "手动Z轴旋转(H)"},
    {792, "rotate-ccw-zaxis.png", kUiEventPressed, true, "自动Z轴旋转(J)"},
    {793, "rotate-cw-xaxis.png", kUiEventPressed, false, "手动X轴旋转(Y)"},
    {794, "rotate-ccw-xaxis.png", kUiEventPressed, true, "自动X轴旋转(U)"},
    {788, "favorite.png", kUiEventClicked, false, "收藏模型(O)"},
    {789, "xfavorite.png", kUiEventClicked, false, "收藏夹(L)"},
    {790, "texture.png", kUiEventClicked, false, "打开纹理(T)"},
};

// These buttons are not in a row, so each one carries its own rectangle, relative to the panel.
struct sMiniButton {
  int id;
  const char* skin;
  RECT place;
  const char* tooltip;
};

// A cross inside the 120-pixel square: the play button, 30 by 30, spans 45 to 75 and so is centred
// on 60; the others are 24 by 24, to its left, right, below and above.
constexpr sMiniButton kMiniPanelButtons[] = {
    {770, "prev.png", {8, 48, 32, 72}, "前一张(<-)"},
    {769, "play.png", {45, 45, 75, 75}, "幻灯片(Q)"},
    {771, "next.png", {87, 48, 111, 72}, "后一张(->)"},
    {795, "open.png", {48, 87, 72, 111}, "打开(Ctrl+O)"},
    {796, "return.png", {48, 8, 72, 32}, "完整模式(F)"},
};

// The text is both shown and measured, so its length sets the button's width.
struct sMenuButton {
  int id;
  const char* text;
  const char* tooltip;
};

// Rows run from left to right. BuildMainMenu takes the bar's width from row index 3, so that must
// stay the rightmost button, and the Tools row must keep the id in kToolsButton.
constexpr sMenuButton kMenuButtons[] = {
    {1, "打开", "Open (Ctrl+O)"},
    {2, "主页", "Home (Ctrl+L)"},
    {3, "工具", "Tools (Ctrl+T)"},
    {4, "帮助", "Help (Ctrl+H)"},
};

// Items of a menu: an id and text, or a separator (null text).
struct sMenuItem {
  int id;
  const char* text;
};

// Stops at the first item that fails and leaves the earlier ones in the menu; the caller decides
// whether to delete it. The id of a separator row is ignored.
bool AppendItems(cUiMenu* menu, const sMenuItem* items, int count, bool radio) {
  for (int i = 0; i < count; ++i) {
    const bool made = items[i].text ? menu->AppendItem(items[i].id, items[i].text, radio) : menu->AddSeparator();
    if (!made) return false;
  }
  return true;
}

// A radio submenu of the Tools menu tree, its item `checked` checked; null when it cannot be made.
cUiMenu* MakeRadioSubmenu(int id, const sMenuItem* items, int count, int checked) {
  cUiMenu* menu = CreateApplicationMenu(id);
  if (!menu) return nullptr;
  if (!AppendItems(menu, items, count, true)) {
    delete menu;
    return nullptr;
  }
  // The items must exist before one can be checked, so this comes after AppendItems.
  menu->CheckItemById(checked);
  return menu;
}

// The ids from -15 to -11 are the same numbers ComputeDerived stores in g_transitionGroup, and -16
// is its value for no effect. The two lists have to change together.
constexpr sMenuItem kEffectItems[] = {{-16, "禁用"}, {-15, "随机"}, {0, nullptr}, {-14, "淡出"},
                                      {-13, "扫描"}, {-12, "缩放"}, {-11, "其它"}};
constexpr sMenuItem kCachePeriodItems[] = {{1, "长"}, {2, "中"}, {3, "短"}};
constexpr sMenuItem kViewModeItems[] = {{1, "3D"}, {2, "2D"}, {3, "JJ"}};
constexpr sMenuItem kOnOffItems[] = {{1, "开启"}, {2, "关闭"}};

// Takes the length from the array's type, so a count passed with a table cannot drift from its
// rows.
template <size_t N>
constexpr int Count(const sMenuItem (&)[N]) {
  return int(N);
}

// The Tools menu 1280 with its submenus; null when the menu itself cannot be made.
cUiMenu* MakeToolsMenu() {
  cUiMenu* tools = CreateApplicationMenu(kToolsMenuId);
  if (!tools) return nullptr;
  constexpr sMenuItem kFirstItems[] = {{1282, "复位"}, {1283, "查找"}, {0, nullptr}, {1281, "屏幕截图"},
                                       {1288, "导出图像"}, {0, nullptr}, {1284, "系统光照"}, {1285, "默认材质"},
                                       {0, nullptr}};
  // These items are required: if one fails, the menu is deleted. The submenus further down are
  // optional, and one that fails is simply left out.
  if (!AppendItems(tools, kFirstItems, Count(kFirstItems), false)) {
    delete tools;
    return nullptr;
  }
  // Choice 3 gives -16 + 3 = -13, the scan item; 0 or a value outside 1 to 5 gives -16, the
  // disabled item.
  const int effect = g_imageEffect >= 1 && g_imageEffect <= 5 ? -16 + g_imageEffect : -16;
  if (cUiMenu* effects = MakeRadioSubmenu(1291, kEffectItems, Count(kEffectItems), effect))
    if (!tools->AttachImageEffectsSubmenu(effects)) delete effects;

  if (cUiMenu* cache = CreateApplicationMenu(1292)) {
    // 30000 ms checks the middle item and 10000 ms the short one. Any other period, such as 60000,
    // counts as long.
    const int period = g_cacheTime == 30000 ? 2 : g_cacheTime == 10000 ? 3 : 1;
    // The periods are attached to the cache menu before that menu is attached to Tools. At both
    // steps a refused menu is deleted here, as nobody else holds it.
    if (cUiMenu* periods = MakeRadioSubmenu(1294, kCachePeriodItems, Count(kCachePeriodItems), period))
      if (!cache->AppendSubmenu("更新周期", 1294, periods)) delete periods;
    cache->AppendItem(1293, "释放资源", false);
    if (!tools->AttachImageCacheSubmenu(cache)) delete cache;
  }

  // The last field is the id of the item checked at the start: item 2 for the view mode, and for
  // the two on/off menus 1 or 2 according to the current setting.
  const struct {
    int id;
    const char* text;
    const sMenuItem* items;
    int count;
    int checked;
  } kSubmenus[] = {
      {1286, "查看模式", kViewModeItems, Count(kViewModeItems), 2},
      {1289, "工具提示", kOnOffItems, Count(kOnOffItems), g_showTooltips ? 1 : 2},
      {1290, "历史记录", kOnOffItems, Count(kOnOffItems), g_keepHistory ? 1 : 2},
  };
  for (const auto& s : kSubmenus)
    if (cUiMenu* submenu = MakeRadioSubmenu(s.id, s.items, s.count, s.checked))
      if (!tools->AppendSubmenu(s.text, s.id, submenu)) delete submenu;

  constexpr sMenuItem kLastItems[] = {{0, nullptr}, {1287, "系统配置"}, {1296, "全屏显示"}, {1297, "关闭程序"}};
  // The result is not tested, so the menu is returned even if one of these items could not be
  // added.
  AppendItems(tools, kLastItems, Count(kLastItems), false);
  return tools;
}

}  // namespace

// Gives every menu built here the same font, skins and spacing. The caller owns the result until a
// container or parent menu accepts it; null means nothing was left behind.
cUiMenu* CreateApplicationMenu(int id) {
  cUiMenu* menu = CreateUiMenu(id);
  if (!menu) return nullptr;
  char path[520];
  if (!menu->Create(g_graphics, g_font12, nullptr, FillSkinPath("menu-panel.png", path), nullptr, true, false)) {
    delete menu;
    return nullptr;
  }
  menu->SetMargins(15, 15, 15, 15);
  menu->SetDefaultPadding();
  menu->SetDefaultMargins();
  menu->highlightMargin = 8;
  menu->SetSeparatorSkin(FillSkinPath("dot.png", path));
  menu->SetHighlightSkin(FillSkinPath("menu-highlight.png", path));
  // Menus start hidden, so building one in advance shows nothing on the screen.
  menu->SetVisible(false);
  return menu;
}

// The ids do not follow the order on screen: the open item comes last but has id 1. On false the
// menu may already hold some of the items, and it still belongs to the caller.
bool AppendItemMenuItems(cUiMenu* menu) {
  if (!menu) return false;
  constexpr sMenuItem kItems[] = {{2, "上移"}, {3, "下移"}, {0, nullptr}, {4, "编辑"},
                                  {5, "删除"}, {0, nullptr}, {1, "打开"}};
  return AppendItems(menu, kItems, Count(kItems), false);
}

bool AppendThumbnailCountItems(cUiMenu* menu) {
  if (!menu) return false;
  menu->AddThumbnailCountCaption();
  constexpr sMenuItem kItems[] = {{0, nullptr}, {1, "3 张"}, {2, "5 张"}, {3, "7 张"}, {4, "9 张"}};
  if (!AppendItems(menu, kItems, Count(kItems), true)) return false;
  const int count = g_thumbnailCount;
  // The formula turns a count into an item id: 3 gives 1, 5 gives 2, 7 gives 3 and 9 gives 4. An
  // even count has no item, so none is checked.
  if (count == 3 || count == 5 || count == 7 || count == 9) menu->CheckItemById((count - 1) / 2);
  return true;
}

// The order matters: the buttons come first, because the Tools menu looks up its owner among them
// and the bar's width is read from the last one. The container must exist already.
bool BuildMainMenu() {
  if (!g_menuContainer) return false;
  int x = 0;
  for (const sMenuButton& b : kMenuButtons) {
    cUiButton* button = CreateUiButton(b.id);
    if (!button) return false;
    if (!button->Create(g_graphics, g_font14, nullptr, nullptr, nullptr, true, false)) {
      delete button;
      return false;
    }
    int w = 0, h = 0;
    // Without the font the width stays 0 and the button is only its 10 pixels of padding wide.
    if (g_font14) g_font14->MeasureText(b.text, int(std::strlen(b.text)), w, h);
    const RECT place{x, 0, x + w + 10, 24};
    button->SetRect(&place);
    button->SetText(b.text);
    button->eventMask = kUiEventClicked;
    button->textLook = true;
    button->UseTextColors();
    if (!AddOrDelete(g_menuContainer, button)) return false;
    // The 10 matches the padding in the rectangle above and the 15 is the gap. A text 40 pixels
    // wide gives a button from 0 to 50, and the next one starts at 65.
    x += w + 10 + 15;
  }

  cUiMenu* tools = MakeToolsMenu();
  if (!tools) return false;
  // Ties the menu to the Tools button, which the loop above has already added.
  tools->owner = g_menuContainer->FindAnyChild(kToolsButton);
  if (!AddOrDelete(g_menuContainer, tools)) return false;

  cUiWindow* last = g_menuContainer->FindAnyChild(kMenuButtons[3].id);
  // The buttons start at 0, so the right edge of the last one is the width of the whole row. With
  // a client right edge of 1024 and a width of 245, the bar spans 759 to 1004.
  const int width = last ? int(last->GetRect()->right) : 0;
  const RECT place{g_clientRect.right - width - 20, g_clientRect.top + 5, g_clientRect.right - 20,
                   g_clientRect.top + 35};
  g_menuContainer->Register(kMenuBarId, kPanelOrder);
  g_menuContainer->visible = true;
  g_menuContainer->SetRect(&place);

  for (const sMenuButton& b : kMenuButtons)
    if (cUiButton* button = g_menuContainer->FindButton(b.id)) GiveTooltip(button, b.tooltip);
  return true;
}

// The background goes in first, then one button per slot. Only then is the panel placed, and the
// background is stretched to the size that results.
bool BuildImagePanel() {
  if (!g_imagePanel) return false;
  if (!AddPanelBackground(g_imagePanel, "panel.png", nullptr, true, kPanelColour)) return false;
  for (int slot = 0; slot < kImagePanelSlots; ++slot) {
    const sPanelButton& b = kImagePanelButtons[slot];
    cUiButton* button = AddPanelButton(g_imagePanel, CreateUiButton(b.id), SlotRect(slot), b.skin, b.eventMask);
    if (!button) return false;
    if (b.id == kSlideShowButton) TakeSlideShowSkins(button);
  }
  // Half of the width the slots leave over, so the panel is centred. A client width of 1024 and
  // slots of 50 leave 1024 - 900 = 124, so k is 62 on each side.
  const int k = (g_clientWidth - kImagePanelSlots * g_panelButtonSlot) / 2;
  const RECT place{g_clientRect.left + k, g_clientRect.bottom - 36, g_clientRect.right - k,
                   g_clientRect.bottom - 4};
  g_imagePanel->Register(kImagePanelId, kPanelOrder);
  g_imagePanel->SetRect(&place);
  if (cUiWindow* background = g_imagePanel->FindChild(kPanelBackgroundId)) {
    // The background is a child, so its rectangle starts at 0, 0 and takes only the panel's size,
    // not its place on the screen.
    const RECT whole{0, 0, place.right - place.left, place.bottom - place.top};
    background->SetRect(&whole);
  }
  for (const sPanelButton& b : kImagePanelButtons)
    DressPanelButton(g_imagePanel, b.id, b.tooltip, b.hover != 0, b.hover ? b.hover : kDefaultHover);
  return true;
}

// Unlike the image panel, this sets no rectangle for the panel or its background, and it does not
// touch the shared play and stop skins, although its first button also uses "play.png".
bool BuildModelPanel() {
  if (!g_modelPanel) return false;
  if (!AddPanelBackground(g_modelPanel, "panel.png", nullptr, true, kPanelColour)) return false;
  for (int slot = 0; slot < kModelSlots; ++slot) {
    const sModelButton& b = kModelPanelButtons[slot];
    cUiButton* button = AddPanelButton(g_modelPanel, CreateUiButton(b.id), SlotRect(slot), b.skin, b.eventMask);
    if (!button) return false;
    if (b.toggle) {
      button->toggle = true;
      // The same grey that SetPanelColours uses for a pressed button, so a toggle that is switched
      // on looks held down.
      button->checkedColor = 0xFF909090;
    }
  }
  g_modelPanel->Register(kModelPanelId, kPanelOrder);
  g_modelPanelSlots = kModelSlots;
  for (const sModelButton& b : kModelPanelButtons) DressPanelButton(g_modelPanel, b.id, b.tooltip, false, 0);
  return true;
}

bool BuildMiniPanel() {
  // The panel is built once; later calls keep the existing one, including its position.
  if (g_miniPanel) return true;
  g_miniPanel = new (std::nothrow) cUiContainer;
  if (!g_miniPanel) return false;
  const RECT whole{0, 0, kMiniPanelSize, kMiniPanelSize};
  if (!AddPanelBackground(g_miniPanel, "mini-panel.png", &whole, false, kMiniPanelColour)) return false;
  for (const sMiniButton& b : kMiniPanelButtons) {
    cUiButton* made = new (std::nothrow) cUiButton;
    // This button is made directly with new, so its id has to be set by hand. Without it
    // FindButton could not find the button for its tooltip and colours.
    if (made) made->id = b.id;
    cUiButton* button = AddPanelButton(g_miniPanel, made, b.place, b.skin, kUiEventClicked);
    if (!button) return false;
    if (b.id == kSlideShowButton) {
      TakeSlideShowSkins(button);
      // The slide show may already be running when the panel is built. This must follow
      // TakeSlideShowSkins, which loads the stop skin and reads the play skin from the button.
      if (g_slideShowRunning) button->SetSkinTexture(g_stopSkin);
    }
  }
  for (const sMiniButton& b : kMiniPanelButtons) DressPanelButton(g_miniPanel, b.id, b.tooltip, true, 0xFF6699FF);
  // Centres the panel at the top: a client area starting at 0 and 1024 wide gives 512 - 60 = 452,
  // so the panel spans 452 to 572.
  const int left = g_clientRect.left + g_clientWidth / 2 - kMiniPanelSize / 2;
  const int top = g_clientRect.top + 5;
  const RECT place{left, top, left + kMiniPanelSize, top + kMiniPanelSize};
  g_miniPanel->Register(kMiniPanelId, kPanelOrder);
  g_miniPanel->SetRect(&place);
  g_miniPanel->visible = true;
  // Comes last, when the previous and next buttons are already in the panel.
  UpdatePrevNextButtons(g_miniPanel);
  return true;
}
