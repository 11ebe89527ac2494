// Tab bars: tabs and their fades, the line and skinned looks, hit testing and the container's tab-bar handler.
#include "ui/tab_bar.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/container.h"
#include "ui/skin_folder.h"

namespace {

// Keeps a list of heap-allocated tabs, freed through DeleteTab, and fades their colours
// separately. Input goes from HandleTabBar to HandleMouse, which changes states through FadeTab;
// Update moves the running fades on, since drawing does not, and the line look reads the result
// through CurrentTabColor. A tab's state, selectedIndex and hoverIndex describe the same selection
// and have to change together. lineLook picks between the column with its panel and the three skin
// pieces; HandleMouse answers for the column alone.
void DeleteTab(sUiTab* tab) {
  delete[] tab->text;
  delete tab;
}

}  // namespace

cUiTabBar::cUiTabBar() { InitDefaults(); }

cUiTabBar::~cUiTabBar() { ReleaseAll(); }

cUiTabBar* CreateUiTabBar(int id) {
  cUiTabBar* bar = new (std::nothrow) cUiTabBar;
  if (bar) bar->id = id;
  return bar;
}

void cUiTabBar::InitDefaults() {
  type = kUiTypeTabBar;
  textColor = 0xFF000000;
  SetMargins(0, 0, 0, 0);
  kind = 0;
  tabWidth = tabHeight = 1;
  tabOffsetX = tabOffsetY = tabSpacing = 0;
  selectedIndex = 0;
  hoverIndex = -1;
  const D3DCOLOR colours[4] = {0xFFE0E0E0, 0xFFEEEEEE, 0xFFFFFFCC, 0xFFE0E0E0};
  std::copy(colours, colours + 4, tabColors);
  panelColor = 0xE0B0B0B0;
  lineColor = 0xE0E0E0E0;
  selectedTextColor = 0xFFFFFFFF;
  tabTextColor = 0xFFEEEEEE;
  lineLook = false;
}

bool cUiTabBar::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char*,
                       const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // Tabs and skin pieces are dropped here, so InsertTab and LoadSkins have to follow Create.
  ReleaseAll();
  return cUiWindow::Create(graphicsObject, textFont, place, nullptr, overlayFile, ninePatchOn, hollowOn);
}

void cUiTabBar::SetRect(const RECT* place) {
  if (place) rect = *place;
  PlaceTooltip(0, 0);
  // Until LoadSkins has divided the bar, the left piece spans its whole width. Widths set by
  // LoadSkins are kept, so call it again after a resize.
  if (pieceWidths[1] == 0 && pieceWidths[2] == 0) pieceWidths[0] = Width();
}

// selectedIndex and hoverIndex keep their numbers, which is why their users check them against the
// list first.
void cUiTabBar::ClearTabs() {
  for (sUiTab* tab : tabs) DeleteTab(tab);
  tabs.clear();
}

void cUiTabBar::ReleaseAll() {
  ClearTabs();
  ReleaseHandle(tabSkin);
  for (int& piece : barPieces) ReleaseHandle(piece);
}

// An index equal to the number of tabs appends. If the tab or its text cannot be allocated the
// list stays unchanged; null text makes a tab without a caption.
bool cUiTabBar::InsertTab(const char* tabText, int index) {
  if (index < 0 || size_t(index) > tabs.size()) return false;
  sUiTab* tab = new (std::nothrow) sUiTab;
  if (!tab) return false;
  if (tabText) {
    tab->text = CopyWidgetText(tabText, kMaxTabText);
    if (!tab->text) {
      delete tab;
      return false;
    }
  }
  // selectedIndex starts at 0, so the first tab takes the selected state to match.
  tab->state = tabs.empty() ? kTabSelected : kTabNormal;
  tabs.insert(tabs.begin() + index, tab);
  return true;
}

void cUiTabBar::SelectFirstTab() {
  if (selectedIndex == 0 || tabs.empty()) return;
  if (selectedIndex > 0 && size_t(selectedIndex) < tabs.size()) tabs[size_t(selectedIndex)]->state = kTabNormal;
  tabs[0]->state = kTabSelected;
  selectedIndex = 0;
}

D3DCOLOR cUiTabBar::CurrentTabColor(const sUiTab& tab) const {
  if (tab.fading) return tab.colour;
  return tabColors[std::clamp(tab.state, 0, 3)];
}

void cUiTabBar::FadeTab(sUiTab& tab, int toState) {
  // Taken before fading and state change, because CurrentTabColor depends on both. Starting from
  // the colour on show lets a fade that interrupts another go on without a jump.
  const D3DCOLOR from = CurrentTabColor(tab);
  SetColorFromD3DColor(tab.fadeFrom, from);
  SetColorFromD3DColor(tab.fadeTo, tabColors[toState]);
  tab.colour = from;
  tab.fadeStart = timeGetTime();
  tab.fading = true;
  tab.state = toState;
}

void cUiTabBar::ResetTab(int index) {
  if (index < 0 || size_t(index) >= tabs.size()) return;
  sUiTab& tab = *tabs[size_t(index)];
  if (tab.state == kTabNormal) return;
  if (tab.state == kTabSelected) selectedIndex = -1;
  if (tab.state == kTabHover) hoverIndex = -1;
  FadeTab(tab, kTabNormal);
}

void cUiTabBar::UseGreyColors() {
  tabColors[kTabNormal] = 0x0E909090;
  tabColors[kTabSelected] = 0xE0B0B0B0;
  tabColors[kTabHover] = 0xE0A0A0A0;
  tabColors[kTabDisabled] = 0xE0808080;
  for (sUiTab* tab : tabs) tab->colour = 0x0E909090;
}

// The prefix goes straight before the file names, so a folder needs its trailing separator. rect
// must be set first: a bar 400 wide with a left piece of 100 leaves 400 - 100 - 90 = 210 for the
// right.
void cUiTabBar::LoadSkins(const char* prefix, int leftWidth) {
  if (!HasTextureManager()) return;
  for (int& piece : barPieces) ReleaseHandle(piece);
  pieceWidths[0] = leftWidth;
  pieceWidths[1] = 90;
  pieceWidths[2] = Width() - leftWidth - 90;
  const char* files[3] = {"tabbar1.png", "tabbar2.png", "tabbar3.png"};
  for (int i = 0; i < 3; ++i) {
    std::string path = std::string(prefix ? prefix : "") + files[i];
    if (path.size() > size_t(kMaxSkinPath)) path.resize(size_t(kMaxSkinPath));
    barPieces[i] = LoadSkinFile(path.c_str());
  }
}

// now must come from the clock FadeTab reads and not lie before fadeStart: the unsigned difference
// would wrap to a huge value and end the fade at once. After 300 of 600 ms the colour is halfway.
void cUiTabBar::Update(DWORD now) {
  for (sUiTab* tab : tabs) {
    if (!tab->fading) continue;
    const DWORD elapsed = now - tab->fadeStart;
    if (elapsed > tab->fadeDuration) {
      tab->fading = false;
      tab->colour = ConvertColorToD3DColor(tab->fadeTo);
      continue;
    }
    sColor current;
    LerpColor(current, tab->fadeFrom, tab->fadeTo, float(elapsed) / float(tab->fadeDuration));
    tab->colour = ConvertColorToD3DColor(current);
  }
}

bool cUiTabBar::Draw() { return DrawTabBar(true); }
bool cUiTabBar::DrawWithoutTooltip() { return DrawTabBar(false); }

bool cUiTabBar::DrawTabBar(bool withTooltip) {
  if (!IsVisible()) return true;
  // The line look ends here without a tooltip or a texture manager; kinds other than the left
  // column draw nothing and still report success.
  if (lineLook) {
    if (kind == kTabBarLeftColumn && graphics) DrawLineLook();
    return true;
  }
  if (!HasTextureManager()) return false;
  DrawSkinnedLook();
  if (withTooltip) DrawTooltip();
  return true;
}

void cUiTabBar::DrawSkinnedLook() {
  DrawWindowSkin(this);
  DrawWindowOverlay(this);
  LONG left = rect.left;
  for (int i = 0; i < 3; ++i) {
    const LONG right = left + pieceWidths[i];
    if (cTexture* piece = GetTexture(barPieces[i])) {
      const RECT source{0, 0, LONG(piece->width), LONG(piece->height)};
      const RECT destination{left, rect.top, right, rect.bottom};
      DrawNinePatch(source, destination, ninePatch, piece, color1, marginLeft, marginTop, marginRight, marginBottom,
                    hollow, tile);
    }
    // A missing piece still takes up its width, so the others keep their places.
    left = right;
  }
}

// Fills and text go out during the walk, while the lines are gathered and drawn last, on top of
// the fills.
void cUiTabBar::DrawLineLook() {
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  const int w = tabWidth, h = tabHeight, s = tabSpacing;
  std::vector<POINT>& lines = linePoints_;  // kept between frames so that drawing does not allocate
  lines.clear();
  auto line = [&](int x1, int y1, int x2, int y2) {
    lines.push_back(POINT{x1, y1});
    lines.push_back(POINT{x2, y2});
  };
  int y = T;
  int selectedTop = T, selectedBottom = T;
  const bool hasSelection = selectedIndex >= 0 && size_t(selectedIndex) < tabs.size();
  for (size_t i = 0; i < tabs.size(); ++i) {
    const sUiTab& tab = *tabs[i];
    const bool selected = int(i) == selectedIndex;
    const bool last = i + 1 == tabs.size();
    if (selected) {
      // One pixel wider than the other tabs, so that it meets the panel's fill, which starts at L
      // + w + 1.
      graphics->FillRectLines(L + 1, y + 1, L + w + 1, y + h, panelColor);
      selectedTop = y;
      selectedBottom = y + h;
    } else {
      graphics->FillRectLines(L + 1, y + 1, L + w, y + h, CurrentTabColor(tab));
    }
    if (font && tab.text)
      font->DrawTextAt(L, y, w, h, tab.text, selected ? selectedTextColor : tabTextColor, DT_CENTER | DT_VCENTER);
    line(L, y, L, y + h);
    line(L, y + h, last ? L + w + 1 : L + w, y + h);
    if (s > 0 && !last) {
      y += s;
      // y has moved by the gap alone, so this is the next tab's top edge: with T 0, height 20 and
      // spacing 5 it lies at 25.
      line(L, y + h, L + w, y + h);
    }
    y += h;
  }
  const int columnBottom = std::max(B, y);
  if (!tabs.empty()) {
    // The column's right edge stays open beside the selected tab, which joins the panel.
    if (!hasSelection) {
      line(L + w, T, L + w, columnBottom);
    } else if (selectedIndex == 0) {
      line(L + w, T + h, L + w, columnBottom);
    } else {
      // For tabs 20 high from T = 0 without spacing, selecting the second leaves the edge open
      // between 21 and 40.
      line(L + w, T, L + w, selectedTop + 1);
      line(L + w, selectedBottom, L + w, columnBottom);
    }
  }
  line(L, T, R, T);
  line(R, T, R, B);
  if (tabs.empty()) {
    line(R, B, L, B);
    line(L, B, L, T);
  } else {
    line(R, B, L + w - 1, B);
  }
  graphics->FillRectLines(L + w + 1, T + 1, R, B, panelColor);
  graphics->DrawLines(lines.data(), int(lines.size() / 2), lineColor);
}

bool cUiTabBar::HandleMouse(int mode, int x, int y) {
  if (tabs.empty()) return false;
  // Skinned tabs are neither drawn nor hit: the system gives its skinned bar none.
  if (!lineLook || kind != kTabBarLeftColumn) return false;
  const int L = rect.left, w = tabWidth, h = tabHeight, s = tabSpacing;
  bool hit = false;
  int top = rect.top;
  for (size_t i = 0; i < tabs.size(); ++i) {
    sUiTab& tab = *tabs[i];
    const int tabTop = top;
    // Moved on before the disabled test, so a disabled tab still takes its place in the column.
    top += h + s + (s == 0 && i != 0 ? 1 : 0);
    if (tab.state == kTabDisabled) continue;
    const bool under = !IsWidgetNotification() && x >= L && x <= L + w && y >= tabTop && y <= tabTop + h;
    if (!under) {
      if (tab.state == kTabHover) FadeTab(tab, kTabNormal);
      continue;
    }
    hit = true;
    if (mode == 1) {
      if (int(i) != selectedIndex) {
        if (selectedIndex >= 0 && size_t(selectedIndex) < tabs.size())
          FadeTab(*tabs[size_t(selectedIndex)], kTabNormal);
        FadeTab(tab, kTabSelected);
        selectedIndex = int(i);
      }
    } else if (mode == 64) {
      // A tab already in hover is left alone, or each move would restart its fade.
      if (int(i) != selectedIndex && tab.state != kTabHover) {
        FadeTab(tab, kTabHover);
        hoverIndex = int(i);
      }
    }
  }
  return hit;
}

bool cUiContainer::HandleTabBar(cUiTabBar* tabBar, UINT msg, WPARAM, LPARAM lParam) {
  if (!tabBar->IsVisible() || !tabBar->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool inside = HitTest(tabBar, x, y);
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      if (inside) return tabBar->HandleMouse(64, x, y);
      // A hovered tab that was then pressed keeps hoverIndex equal to selectedIndex; resetting it
      // would clear the selection. Hover on tab 2, press it and leave: both are 2 and the tab
      // stays selected.
      if (tabBar->hoverIndex >= 0 && tabBar->hoverIndex != tabBar->selectedIndex) tabBar->ResetTab(tabBar->hoverIndex);
      tabBar->hoverIndex = -1;
      return false;
    case WM_LBUTTONDOWN: {
      if (!inside) return false;
      const int before = tabBar->selectedIndex;
      const bool took = tabBar->HandleMouse(1, x, y);
      // Pressing the selected tab again is taken but posts nothing.
      if (tabBar->selectedIndex != before)
        PostWidgetEvent(kUiEventPressed, tabBar, this, tabBar->id, tabBar->selectedIndex, 0);
      return took;
    }
    default:
      return false;
  }
}
