// The widget gallery: one of every widget kind in its states, laid out in captioned cells over a painted
// landscape, drawn through the real device with the skin folder's files and the program's font, and written as
// one PNG screenshot. A kind joins the gallery with one cell in kGalleryCells and the function that builds it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "codecs/png.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "tools/plain_window.h"
#include "ui/button.h"
#include "ui/button_group.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/scroll_bar.h"
#include "ui/skin_folder.h"
#include "ui/slider.h"
#include "ui/tab_bar.h"

namespace gallery {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// What every cell builder works with: the device, the fonts and the container the widgets go into.
struct sGallery {
  cGraphics* graphics = nullptr;
  cFont* font = nullptr;
  cFont* captionFont = nullptr;
  cUiContainer* container = nullptr;
  // Run before the frame that is kept: restart what has to be caught at a given moment (a highlight that has
  // just faded in, a tooltip that has just appeared, a caret that has just moved).
  std::vector<std::function<void()>> beforeLastFrame;
  // Containers of their own, drawn after the gallery's one: a container draws a single tooltip, so a widget whose
  // tooltip shows beside the button's lies in its own, as the program's file list does.
  std::vector<std::unique_ptr<cUiContainer>> panels;

  std::string Skin(const char* file) const { return SkinFilePath(file); }
  template <typename Widget>
  Widget* Add(Widget* widget) {
    container->AddChild(widget);
    return widget;
  }
  cUiWindow* Label(const RECT& place, const char* text, D3DCOLOR colour = 0xFFFFFFFF) {
    cUiWindow* label = CreateUiWidget(kUiTypeWindow, 0);
    label->Create(graphics, font, &place, nullptr, nullptr, false, false);
    label->SetText(text);
    label->textColor = colour;
    label->textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    return Add(label);
  }
  cUiContainer* Panel(const RECT& place) {
    panels.push_back(std::make_unique<cUiContainer>());
    cUiContainer* panel = panels.back().get();
    panel->SetRect(&place);
    panel->visible = true;
    return panel;
  }
};

inline RECT Rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// A plain window: a dialog panel with an overlay image and a text.
inline void BuildWindows(sGallery& g, const RECT& cell) {
  cUiWindow* panel = CreateUiWidget(kUiTypeWindow, 1);
  const RECT place = Rect(cell.left, cell.top, 170, 90);
  panel->Create(g.graphics, g.font, &place, g.Skin("panel1.png").c_str(), g.Skin("favorite.png").c_str(), true,
                false);
  panel->SetMargins(8, 8, 8, 8);
  panel->SetText("窗口 (面板与图标)");
  panel->textColor = 0xFF202020;
  panel->textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  const RECT textPlace{place.left, place.bottom - 30, place.right, place.bottom - 8};
  panel->SetTextRect(&textPlace);
  g.Add(panel);
}

// Buttons in each state, in the skin look and the text look, one showing its tooltip.
inline void BuildButtons(sGallery& g, const RECT& cell) {
  struct sState {
    const char* text;
    int state;
    bool checked, enabled, isDefault;
  } states[] = {{"常态", kUiStateNormal, false, true, false},   {"悬停", kUiStateHover, false, true, false},
                {"按下", kUiStatePressed, false, true, false},  {"选中", kUiStateNormal, true, true, false},
                {"禁用", kUiStateDisabled, false, false, false}, {"默认", kUiStateNormal, false, true, true}};
  // The text look sits on a light strip, as on the program's panels.
  cUiWindow* strip = CreateUiWidget(kUiTypeWindow, 0);
  const RECT stripPlace = Rect(cell.left - 4, cell.top + 31, 62 * int(std::size(states)) + 2, 34);
  strip->Create(g.graphics, g.font, &stripPlace, g.Skin("panel1.png").c_str(), nullptr, true, false);
  strip->SetMargins(8, 8, 8, 8);
  strip->SetColor(0xD0F0F0F0, true);
  g.Add(strip);
  int x = cell.left;
  for (const sState& s : states) {
    for (int look = 0; look < 2; ++look) {
      cUiButton* button = CreateUiButton(10);
      const RECT place = Rect(x, cell.top + look * 34, 56, 28);
      button->Create(g.graphics, g.font, &place, look == 0 ? g.Skin("button1.png").c_str() : nullptr, nullptr,
                     true, false);
      button->SetMargins(8, 8, 8, 8);
      button->SetText(s.text);
      button->textColor = 0xFF000000;
      if (look == 1) {
        button->textLook = true;
        button->UseTextColors();
      }
      if (!s.enabled) button->SetEnabled(false);
      button->toggle = s.checked;
      button->checked = s.checked;
      button->SetDefault(s.isDefault);
      button->state = s.state;
      button->fading = false;
      g.Add(button);
    }
    x += 62;
  }
  // The tooltip of a button the cursor rests on.
  cUiButton* tipped = CreateUiButton(11);
  const RECT place = Rect(cell.left + 62 * 3, cell.top + 100, 80, 28);
  tipped->Create(g.graphics, g.font, &place, g.Skin("button.png").c_str(), nullptr, true, false);
  tipped->SetMargins(8, 8, 8, 8);
  tipped->SetText("提示");
  tipped->state = kUiStateHover;
  tipped->SetTooltipSkin(g.Skin("tooltip.png").c_str());
  tipped->SetTooltipText("鼠标停留时出现的提示");
  tipped->tooltipsEnabled = true;
  g.Add(tipped);
  g.beforeLastFrame.push_back([tipped] {
    tipped->tooltipShown = true;
    tipped->tooltipShowTime = timeGetTime() - kTooltipFadeMs;
    tipped->tooltipFading = false;
  });
}

// A button group whose items show each state.
inline void BuildButtonGroups(sGallery& g, const RECT& cell) {
  cUiButtonGroup* group = CreateUiButtonGroup();
  const RECT place = Rect(cell.left, cell.top, 360, 26);
  group->Create(g.graphics, g.font, &place, g.Skin("bg.png").c_str(), nullptr, true, false);
  group->SetMargins(12, 12, 12, 12);
  group->LoadSkins();
  group->SetSeparatorSkin(g.Skin("dot.png").c_str());
  const char* texts[] = {"常态", "悬停", "按下", "选中", "禁用"};
  for (int i = 0; i < 5; ++i) group->InsertItem(i, 300 + i, texts[i]);
  group->SetItemState(1, kUiStateHover);
  group->SetItemState(2, kUiStatePressed);
  group->items[3].toggle = true;
  group->SetItemChecked(3, true);
  group->SetItemState(4, kUiStateDisabled);
  g.Add(group);
}

// A column of tabs beside their panel: selected, hovered, normal and disabled.
inline void BuildTabBars(sGallery& g, const RECT& cell) {
  cUiTabBar* bar = CreateUiTabBar(20);
  const RECT place = Rect(cell.left, cell.top, 260, 120);
  bar->Create(g.graphics, g.font, &place, nullptr, nullptr, false, false);
  bar->lineLook = true;
  bar->kind = kTabBarLeftColumn;
  bar->tabWidth = 80;
  bar->tabHeight = 26;
  const char* texts[] = {"选中", "悬停", "常态", "禁用"};
  for (int i = 0; i < 4; ++i) bar->InsertTab(texts[i], i);
  bar->SelectFirstTab();
  bar->UseGreyColors();
  bar->tabs[1]->state = kTabHover;
  bar->tabs[3]->state = kTabDisabled;
  g.Add(bar);
  g.Label(Rect(cell.left + 90, cell.top + 40, 160, 30), "标签页内容");
}

// Input boxes: focused with Chinese text, a selection and the caret; unfocused; disabled; empty.
inline void BuildInputBoxes(sGallery& g, const RECT& cell) {
  struct sBox {
    const char* text;
    bool focused, enabled, selected;
  } boxes[] = {{"中文输入框 selected 选中文字", true, true, true},
               {"未获得焦点的输入框", false, true, false},
               {"禁用的输入框", false, false, false},
               {"", false, true, false}};
  int y = cell.top;
  for (const sBox& b : boxes) {
    cUiInputBox* box = CreateUiInputBox(30);
    const RECT place = Rect(cell.left, y, 250, 28);
    box->Create(g.graphics, g.font, &place, g.Skin("inputbox.png").c_str(), nullptr, true, false);
    box->SetTextMargins(8, 8, 8, 8);
    box->SetCaretSkin(g.Skin("inputbox-cursor.png").c_str());
    box->SetText(b.text);
    if (b.selected) {
      box->anchor = 6;  // after "中文"
      box->caret = box->selectionEnd = 15;
      box->ScrollToCaret();
      g.beforeLastFrame.push_back([box] { box->blinkTime = box->caretMoveTime = timeGetTime(); });
    }
    box->SetFocus(b.focused);
    box->focusedColor = 0xFFFFFFFF;
    box->unfocusedColor = 0xFFD8D8D8;
    if (!b.enabled) {
      box->SetEnabled(false);
      box->unfocusedColor = 0xFFA0A0A0;
      box->textColor = 0xFF606060;
    }
    g.Add(box);
    y += 34;
  }
  // The container's edit menu, opened by a right click on the focused box.
  g.container->CreateEditMenu();
  if (cUiMenu* menu = g.container->editMenu) {
    cUiInputBox* focused = static_cast<cUiInputBox*>(g.container->widgets[g.container->widgets.size() - 4]);
    menu->positionX = cell.left + 180;
    menu->positionY = cell.top + 14;
    menu->owner = focused;
    menu->SetVisible(true);
    g.Add(menu);
    g.beforeLastFrame.push_back([menu] { menu->SetHighlight(2); });
  }
}

// A drop-down menu under its button, open, with caption, radio and check items, a separator, a disabled item
// and a highlighted submenu item whose submenu shows beside it.
inline void BuildMenus(sGallery& g, const RECT& cell) {
  cUiButton* owner = CreateUiButton(40);
  const RECT place = Rect(cell.left + 130, cell.top, 60, 26);
  owner->Create(g.graphics, g.font, &place, g.Skin("button.png").c_str(), nullptr, true, false);
  owner->SetMargins(8, 8, 8, 8);
  owner->SetText("工具");
  owner->toggle = true;
  g.Add(owner);

  auto makeMenu = [&](int menuId) {
    cUiMenu* menu = CreateUiMenu(menuId);
    menu->Create(g.graphics, g.font, nullptr, g.Skin("menu-panel.png").c_str(), nullptr, true, false);
    menu->SetMargins(15, 15, 15, 15);
    menu->SetDefaultPadding();
    menu->SetDefaultMargins();
    menu->SetHighlightSkin(g.Skin("menu-highlight.png").c_str());
    menu->highlightMargin = 8;
    menu->SetSeparatorSkin(g.Skin("dot.png").c_str());
    menu->SetVisible(false);
    return menu;
  };
  cUiMenu* submenu = makeMenu(42);
  submenu->AppendItem(1, "浮雕", false);
  submenu->AppendItem(2, "灰度", false);
  submenu->AppendItem(3, "反色", false);

  cUiMenu* menu = makeMenu(41);
  menu->AddThumbnailCountCaption();
  menu->AppendItem(1280, "小", true);
  menu->AppendItem(1281, "大", true);
  menu->AddSeparator();
  menu->AppendItem(1284, "系统光照", false);
  menu->GetLastItem()->flags |= kUiMenuItemCheck;
  menu->AppendItem(1285, "默认材质", false);
  menu->GetLastItem()->flags &= ~unsigned(kUiMenuItemEnabled);
  menu->AttachImageEffectsSubmenu(submenu);
  menu->AppendItem(1296, "全屏显示", false);
  menu->CheckItemById(1281);
  menu->CheckItemById(1284);
  menu->owner = owner;
  menu->positionX = place.right - menu->Width();
  menu->positionY = place.bottom;
  g.Add(menu);
  menu->SetVisible(true);
  for (int i = 0; i < int(menu->items.size()); ++i)
    if (menu->items[size_t(i)]->id == 1291) menu->SetHighlight(i);
  // Beside its row, as the menu's handler places it.
  const RECT row = menu->GetItemRect(menu->highlightedIndex);
  submenu->positionX = g.container->rect.left + row.left + menu->positionX - submenu->Width();
  submenu->positionY = g.container->rect.top + row.top + menu->positionY - submenu->paddingTop - submenu->outerTop;
  submenu->SetVisible(true);
  submenu->SetHighlight(1);
  g.beforeLastFrame.push_back([menu, submenu] {
    menu->SetHighlight(menu->highlightedIndex);
    submenu->SetHighlight(submenu->highlightedIndex);
    PlatformAdvanceFakeTime(kMenuHighlightFadeMs + 100);
  });
}

// A file list with more names than fit: its scroll bar, a selected row, and the tooltip with the whole name of a
// row too long for the list, which the cursor rests on. The list lies in a container of its own.
inline void BuildListBoxes(sGallery& g, const RECT& cell) {
  // Six whole rows of 24 pixels inside the margins.
  cUiContainer* panel = g.Panel(Rect(cell.left, cell.top, 160, 156));
  cUiListBox* list = CreateUiListBox(50);
  const RECT place = Rect(0, 0, 160, 156);
  list->Create(g.graphics, g.font, &place, g.Skin("listback.png").c_str(), nullptr, true, false);
  list->SetColor(0xE8E8E8E8, true);
  list->SetMargins(6, 6, 6, 6);
  list->SetItemMargins(6, 6, 6, 6);
  list->selectionMode = 0;
  list->SetItemHeight(24);
  list->SetScrollBarSkins(g.Skin("").c_str(), "scrollbar-thumb.png", 5);
  if (cUiScrollBar* bar = list->scrollBar) {
    bar->SetPartColors(0x80E0E0E0);
    bar->arrowsShown = false;
    bar->LayoutArrows();
  }
  const char* names[] = {"湖边日落.jpg", "山间小路.png", "雪后初晴.jpg", "春节全家福合影（原图未裁剪）.jpg",
                         "城市夜景.gif", "海浪.bmp",     "古镇.tif",     "星空.jpg",
                         "晨雾.png",     "秋叶.jpg",     "渔船.pcx",     "草原.jpg"};
  for (int i = 0; i < int(std::size(names)); ++i) list->AddItem(names[i], i);
  list->SetSelection(1);
  list->tooltipsEnabled = true;
  list->SetTooltipSkin(g.Skin("tooltip.png").c_str());
  panel->AddChild(list);
  const int row = 3;
  list->hoveredIndex = row;
  g.beforeLastFrame.push_back([list, cell, row] {
    list->PlaceTooltip(cell.left + 60, cell.top + list->itemArea.top + row * list->itemHeight + 12);
    list->tooltipShown = true;
    list->tooltipShowTime = timeGetTime() - kTooltipFadeMs;
    list->tooltipFading = false;
  });
}

// An open combo box with its drop list and the chosen row; a closed one, and a disabled one.
inline void BuildComboBoxes(sGallery& g, const RECT& cell) {
  cUiComboBox* open = BuildComboBox(60, g.font, 5, g.container, Rect(cell.left, cell.top, 100, 26));
  if (open) {
    const char* intervals[] = {"1 秒", "2 秒", "3 秒", "5 秒", "10 秒", "30 秒"};
    for (int i = 0; i < int(std::size(intervals)); ++i) open->AddItem(intervals[i], i);
    open->SetSelectedIndex(2);
    open->SetOpen(true);
    // The cursor rests on the row below the choice.
    if (cUiListBox* list = open->dropList) list->caretIndex = 3;
  }
  cUiComboBox* closed = BuildComboBox(61, g.font, 5, g.container, Rect(cell.left + 120, cell.top, 80, 26));
  if (closed) {
    for (const char* format : {"JPEG", "PNG", "BMP"}) closed->AddItem(format, 0);
    closed->SetSelectedIndex(1);
  }
  cUiComboBox* disabled = BuildComboBox(62, g.font, 5, g.container, Rect(cell.left + 120, cell.top + 36, 80, 26));
  if (disabled) {
    disabled->AddItem("禁用", 0);
    disabled->SetSelectedIndex(0);
    disabled->SetEnabled(false);
    disabled->SetColor(0xFFA0A0A0, true);
    disabled->textColor = 0xFF606060;
  }
}

// A view larger than its pane with its two scroll bars: the vertical thumb hovered, the horizontal one pressed.
inline void BuildScrollBars(sGallery& g, const RECT& cell) {
  cUiWindow* pane = CreateUiWidget(kUiTypeWindow, 0);
  const RECT place = Rect(cell.left, cell.top, 180, 156);
  pane->Create(g.graphics, g.font, &place, g.Skin("panel.png").c_str(), nullptr, true, false);
  pane->SetColor(0xA0303030, true);
  pane->SetMargins(8, 8, 8, 8);
  pane->SetText("视图内容");
  pane->textColor = 0xFFE0E0E0;
  pane->textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  g.Add(pane);
  struct sBar {
    bool vertical;
    RECT place;
    int page, position, state;
  } bars[] = {
      {true, Rect(place.right - 18, place.top + 4, 14, place.bottom - place.top - 22), 300, 250, kUiStateHover},
      {false, Rect(place.left + 4, place.bottom - 18, place.right - place.left - 22, 14), 450, 400, kUiStatePressed}};
  int id = 70;
  for (const sBar& b : bars) {
    auto* bar = static_cast<cUiScrollBar*>(CreateUiWidget(kUiTypeScrollBar, id++));
    bar->Create(g.graphics, nullptr, &b.place, nullptr, nullptr, true, false);
    bar->orientation = b.vertical ? 1 : 0;
    const int margin = b.vertical ? 5 : 6;
    bar->SetMargins(margin, margin, margin, margin);
    bar->arrowsShown = false;
    bar->LayoutArrows();
    bar->SetThumbSkin(g.Skin(b.vertical ? "scrollbar-thumb.png" : "scrollbar-thumb1.png").c_str());
    bar->SetPartColors(0x60E0E0E0);
    bar->SetRange(1000);
    bar->SetPageSize(b.page);
    bar->SetPosition(b.position);
    bar->thumbState = b.state;
    g.Add(bar);
  }
}

// Colour sliders on tinted tracks, their thumbs normal, hovered and pressed; the alpha slider on its own track;
// a vertical slider.
inline void BuildSliders(sGallery& g, const RECT& cell) {
  struct sSlider {
    const char* label;
    const char* track;
    D3DCOLOR tint;
    int value, state;
  } sliders[] = {{"红", "slider-track.png", 0xFFFF0000, 200, kUiStateNormal},
                 {"绿", "slider-track.png", 0xFF00FF00, 120, kUiStateHover},
                 {"蓝", "slider-track.png", 0xFF0000FF, 60, kUiStatePressed},
                 {"透明", "slider-track1.png", 0xFFFFFFFF, 255, kUiStateNormal}};
  auto makeSlider = [&](int id, const RECT& place, const char* track, D3DCOLOR tint, int value, int state) {
    cUiSlider* slider = CreateUiSlider(id);
    slider->Create(g.graphics, nullptr, &place, g.Skin(track).c_str(), nullptr, true, false);
    slider->SetColor(tint, true);
    slider->minimum = 0;
    slider->maximum = 255;
    slider->thumbWidth = slider->thumbHeight = 14;
    slider->SetThumbSkin(g.Skin("slider-thumb.png").c_str());
    slider->value = value;
    slider->LayoutThumb();
    slider->thumbState = state;
    return g.Add(slider);
  };
  int y = cell.top;
  int id = 80;
  for (const sSlider& s : sliders) {
    cUiWindow* label = g.Label(Rect(cell.left, y, 30, 16), s.label);
    label->textFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    makeSlider(id++, Rect(cell.left + 38, y + 6, 100, 4), s.track, s.tint, s.value, s.state);
    y += 18;
  }
  cUiSlider* vertical =
      makeSlider(id, Rect(cell.right - 12, cell.top + 2, 4, 66), "slider-track.png", 0xFFE0E0E0, 90, kUiStateNormal);
  vertical->orientation = 1;
  vertical->LayoutThumb();
}

struct sGalleryCell {
  const char* caption;
  RECT place;  // the cell's widgets start at its top left, below the caption
  void (*build)(sGallery&, const RECT&);
};

// The cells, in drawing order.
inline const sGalleryCell kGalleryCells[] = {
    {"按钮 (皮肤与文字样式)", Rect(20, 64, 380, 140), BuildButtons},
    {"按钮组", Rect(420, 64, 360, 40), BuildButtonGroups},
    {"窗口", Rect(420, 134, 180, 100), BuildWindows},
    {"滑块", Rect(610, 134, 170, 70), BuildSliders},
    {"标签栏", Rect(20, 234, 270, 130), BuildTabBars},
    {"输入框", Rect(310, 234, 260, 140), BuildInputBoxes},
    {"菜单与子菜单", Rect(590, 234, 190, 210), BuildMenus},
    {"组合框", Rect(20, 420, 200, 156), BuildComboBoxes},
    {"滚动条", Rect(240, 420, 180, 156), BuildScrollBars},
    {"列表框", Rect(440, 420, 160, 156), BuildListBoxes},
};

// A landscape at dusk: sky, sun, clouds, ridges, a lake and grass, with film grain; 0xAARRGGBB rows.
inline std::vector<uint32_t> PaintLandscape(int w, int h) {
  auto hash = [](int x, int y, int seed) {
    uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return float((n ^ (n >> 16)) & 0xFFFF) / 65535.0f;
  };
  auto noise = [&](float x, float y, int seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const float fx = x - float(xi), fy = y - float(yi);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = hash(xi, yi, seed), b = hash(xi + 1, yi, seed), c = hash(xi, yi + 1, seed),
                d = hash(xi + 1, yi + 1, seed);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
  };
  auto fractal = [&](float x, float y, int seed) {
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 5; ++octave) {
      sum += amplitude * noise(x, y, seed + octave);
      x *= 2;
      y *= 2;
      amplitude *= 0.5f;
    }
    return sum;
  };
  auto mix = [](float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); };
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  const float horizon = float(h) * 0.62f;
  const float sunX = float(w) * 0.7f, sunY = horizon - float(h) * 0.18f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float fx = float(x) / float(w), fy = float(y);
      float r, gr, b;
      // Sky: deep blue above, warm near the horizon, a glowing sun, drifting clouds.
      const float t = fy / horizon;
      r = mix(40, 250, t * t);
      gr = mix(70, 170, t * t);
      b = mix(140, 130, t);
      const float dx = float(x) - sunX, dy = fy - sunY;
      const float sun = std::exp(-(dx * dx + dy * dy) / 9000.0f);
      r = mix(r, 255, sun * 1.2f);
      gr = mix(gr, 235, sun);
      b = mix(b, 190, sun * 0.8f);
      const float cloud = std::max(0.0f, fractal(fx * 6, fy / 60, 3) - 0.45f) * 2.2f * (1 - t * 0.6f);
      r = mix(r, 255, cloud * 0.8f);
      gr = mix(gr, 200, cloud * 0.8f);
      b = mix(b, 210, cloud * 0.8f);
      // Two ridges of mountains, the far one hazy.
      const float far = horizon - 60 - fractal(fx * 4, 0.5f, 11) * 90;
      const float nearRidge = horizon - 10 - fractal(fx * 3 + 7, 1.5f, 23) * 110;
      if (fy > far) {
        r = mix(r, 110, 0.7f);
        gr = mix(gr, 100, 0.7f);
        b = mix(b, 140, 0.7f);
      }
      if (fy > nearRidge) {
        const float shade = fractal(fx * 20, fy / 20, 31);
        r = 40 + shade * 40;
        gr = 55 + shade * 45;
        b = 60 + shade * 30;
      }
      // A lake mirroring the sky, then grass in the foreground.
      if (fy > horizon) {
        const float mirror = horizon - (fy - horizon) * 0.8f;
        const float m = mirror / horizon;
        const float ripple = noise(fx * 80, fy / 3, 41) * 0.25f;
        r = mix(40, 230, m * m) * (0.75f + ripple);
        gr = mix(70, 160, m * m) * (0.75f + ripple);
        b = mix(150, 150, m) * (0.8f + ripple);
        const float mx = float(x) - sunX;
        const float glitter = std::exp(-(mx * mx) / 1500.0f) * (noise(fx * 200, fy / 2, 43) > 0.6f ? 1.0f : 0.3f);
        r = mix(r, 255, glitter * 0.7f);
        gr = mix(gr, 220, glitter * 0.6f);
      }
      const float shore = float(h) * 0.8f + (fractal(fx * 5, 3.5f, 51) - 0.5f) * 50;
      if (fy > shore) {
        const float blade = fractal(fx * 120, fy / 8, 61);
        r = 30 + blade * 60;
        gr = 70 + blade * 90;
        b = 20 + blade * 30;
      }
      const float grain = (hash(x, y, 97) - 0.5f) * 14;
      auto channel = [&](float v) { return uint32_t(std::clamp(v + grain, 0.0f, 255.0f)); };
      pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | channel(r) << 16 | channel(gr) << 8 | channel(b);
    }
  }
  return pixels;
}

// Draws the gallery with the skins of `skinFolder` and writes the screenshot to `pngPath`; false when the
// window, the device or the file cannot be made. Runs on a fake clock so that every fade has ended.
inline bool WriteWidgetGallery(const char* skinFolder, const char* pngPath) {
  constexpr char kClass[] = "ZelmoraWidgetGallery";
  PlatformUseFakeTime(true, 200000);
  std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s", skinFolder);
  HWND window = tools::MakePlainWindow(kClass, kWidth, kHeight);
  bool written = false;
  if (window) {
    auto* graphics = new cGraphics;
    auto* manager = new cTextureManager;
    cGraphics* const oldGraphics = g_graphics;
    cTextureManager* const oldManager = g_textureManager;
    cFont* const oldFont = g_font12;
    g_graphics = graphics;
    g_textureManager = manager;
    if (graphics->CreateDevice(window, 0, 0, manager)) {
      cFont font, captionFont;
      font.Create("宋体", 12, false);
      captionFont.Create("宋体", 14, true);
      g_font12 = &font;
      {
        cUiContainer container;
        const RECT everything{0, 0, kWidth, kHeight};
        container.SetRect(&everything);
        container.visible = true;
        sGallery g{graphics, &font, &captionFont, &container, {}, {}};

        // The photo: painted, written beside the screenshot for the loader, and removed once it is loaded.
        const std::string photo = std::string(pngPath) + ".background.png";
        const std::vector<uint32_t> pixels = PaintLandscape(kWidth, kHeight);
        BITMAPINFOHEADER header{};
        header.biWidth = kWidth;
        header.biHeight = kHeight;
        header.biBitCount = 32;
        SavePng(photo.c_str(), &header, pixels.data(), kWidth * 4);
        cUiWindow* background = CreateUiWidget(kUiTypeWindow, 0);
        background->Create(graphics, &font, &everything, photo.c_str(), nullptr, false, false);
        g.Add(background);
        std::error_code ignored;
        std::filesystem::remove(photo, ignored);

        cUiWindow* title = g.Label(Rect(0, 8, kWidth, 24), "部件一览");
        title->font = &captionFont;
        for (const sGalleryCell& cell : kGalleryCells) {
          cUiWindow* caption = g.Label(Rect(cell.place.left, cell.place.top - 22, 300, 20), cell.caption);
          caption->font = &captionFont;
          caption->textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
          cell.build(g, cell.place);
        }
        // Frames to start the slides and the submenu's delay, one to start its slide, then the one that is kept.
        constexpr int kFrames = 4;
        for (int frame = 0; frame < kFrames; ++frame) {
          if (frame > 0) PlatformAdvanceFakeTime(3000);
          if (frame == kFrames - 1)
            for (const auto& step : g.beforeLastFrame) step();
          if (!graphics->BeginFrame(0xFF000000)) break;
          graphics->BeginSprite();
          container.Render();
          for (const auto& panel : g.panels) panel->Render();
          graphics->EndSprite();
          if (frame == kFrames - 1) written = graphics->SaveScreenshot(pngPath, D3DXIFF_PNG);
          graphics->EndFrame();
        }
      }
    }
    delete manager;
    delete graphics;
    g_graphics = oldGraphics;
    g_textureManager = oldManager;
    g_font12 = oldFont;
    DestroyWindow(window);
  }
  UnregisterClassA(kClass, PlatformInstance());
  PlatformUseFakeTime(false);
  return written;
}

}  // namespace gallery
