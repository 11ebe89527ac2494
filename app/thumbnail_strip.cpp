// The thumbnail strip: one cell per texture of the image list's loaded window, the current image in the middle
// cell, its button disabled; the widgets are made once and reused by id from layout to layout.
#include "app/thumbnail_strip.h"

#include <cstdio>
#include <vector>

#include "app/document_globals.h"
#include "app/event_pump.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/window.h"

int g_stripCellSize = 0;
int g_stripWidth = 0;

namespace {

constexpr int kCellGap = 4;
constexpr int kCellMargin = 8;
constexpr D3DCOLOR kCellBackColour = 0xA0C0C0C0;
// Normal, hover, pressed, disabled, default.
constexpr D3DCOLOR kThumbnailColours[5] = {0xA0FFFFFF, 0xE0FFCC00, 0xE0990066, 0xA0CCCCCC, 0x80FFFFCC};

cUiWindow* FindWidget(int id) {
  cUiWindow* widget = g_stripContainer->FindChild(id);
  return widget ? widget : g_stripContainer->FindPopup(id);
}

// The cell's background, found and placed or made; null when it cannot be made or added.
cUiWindow* PlaceBackground(int cell, const RECT& rect) {
  const int id = kStripCellBackId + cell;
  if (cUiWindow* found = FindWidget(id)) {
    found->SetRect(&rect);
    return found;
  }
  char skin[520];
  FillSkinPath("back.png", skin);
  auto* window = new cUiWindow;
  window->id = id;
  if (!window->Create(g_graphics, nullptr, &rect, skin, nullptr, true, false)) {
    delete window;
    return nullptr;
  }
  window->SetMargins(kCellMargin, kCellMargin, kCellMargin, kCellMargin);
  window->SetColor(kCellBackColour, true);
  if (!g_stripContainer->AddChild(window)) {
    delete window;
    return nullptr;
  }
  return window;
}

// The cell's thumbnail button showing the texture handle (0: none), found and placed or made; null when it
// cannot be made or added, or when the id is taken by another kind of widget.
cUiButton* PlaceButton(int cell, const RECT& rect, int handle) {
  const int id = kStripCellButtonId + cell;
  if (cUiWindow* found = FindWidget(id)) {
    if (found->type != kUiTypeButton) return nullptr;
    auto* button = static_cast<cUiButton*>(found);
    // The textures belong to the image list: the previous handle is not released.
    button->SetOverlayTexture(handle);
    button->SetRect(&rect);
    return button;
  }
  char skin[520];
  FillSkinPath("border.png", skin);
  cUiButton* button = CreateUiButton(id);
  if (!button) return nullptr;
  if (!button->Create(g_graphics, nullptr, &rect, skin, nullptr, true, true)) {
    delete button;
    return nullptr;
  }
  button->SetMargins(kCellMargin, kCellMargin, kCellMargin, kCellMargin);
  for (int state = 0; state < 5; ++state) button->stateColors[state] = kThumbnailColours[state];
  if (!g_stripContainer->AddChild(button)) {
    delete button;
    return nullptr;
  }
  // Shown by handle only: the strip never holds a reference of the list's textures.
  button->SetOverlayTexture(handle);
  return button;
}

// Fills the cells from the loaded window; false when a widget could not be made.
bool FillCells(int n) {
  cImageManager& list = *g_imageManager;
  const cImageManager::Position none = list.End();
  std::vector<cImageManager::Position> cellEntry(size_t(n), none);
  const int middle = n / 2;
  const cImageManager::Position current = list.current;
  if (current < list.End()) {
    cImageManager::Position p = current;
    for (int cell = middle;; --cell, --p) {
      cellEntry[size_t(cell)] = p;
      if (p <= list.firstLoaded || cell == 0) break;
    }
    p = current + 1;
    for (int cell = middle + 1; cell < n && p <= list.lastLoaded && p < list.End(); ++cell, ++p) {
      cellEntry[size_t(cell)] = p;
    }
  }
  for (int cell = 0; cell < n; ++cell) {
    const int top = (g_stripCellSize + kCellGap) * cell;
    const RECT rect{0, top, g_stripWidth, top + g_stripCellSize};
    const bool filled = cellEntry[size_t(cell)] != none;
    const int handle = filled ? list.entries[cellEntry[size_t(cell)]].textureHandle : 0;
    cUiWindow* back = PlaceBackground(cell, rect);
    if (!back) return false;
    cUiButton* button = PlaceButton(cell, rect, handle);
    if (!button) return false;
    if (!button->IsEnabled()) button->SetEnabled(true);
    if (filled) {
      if (!back->IsVisible()) back->SetVisible(true);
      if (!button->IsVisible()) button->SetVisible(true);
    } else {
      if (back->IsVisible()) back->SetVisible(false);
      if (button->IsVisible()) button->SetVisible(false);
    }
  }
  if (cUiWindow* middleButton = FindWidget(kStripCellButtonId + middle)) middleButton->SetEnabled(false);
  return true;
}

}  // namespace

void LayoutThumbnailStrip() {
  if (!g_imageManager || !g_stripContainer) return;
  const int n = g_thumbnailCount;
  if (n <= 0) return;
  const int H = g_clientRect.bottom - g_clientRect.top;
  int size = (H - kCellGap * n - 76) / n;
  // Compared unsigned, so that a negative size is capped too.
  if (unsigned(size) > unsigned(kStripCellMaxSize)) size = kStripCellMaxSize;
  g_stripCellSize = size;
  g_stripWidth = size + 20;
  const cImageManager& list = *g_imageManager;
  if (list.End() > 0 && list.firstLoaded < list.End()) {
    if (!FillCells(n)) return;
  }
  const int cellsHeight = (kCellGap * n - kCellGap) + size * n;
  // A logical shift, as the layout has always done; only a client shorter than the strip makes it differ.
  const unsigned offset = unsigned(H - cellsHeight) >> 1;
  RECT place{};
  place.left = g_clientRect.right - g_stripWidth - 10;
  place.right = g_clientRect.right - 10;
  place.top = LONG(unsigned(g_clientRect.top) + offset);
  place.bottom = LONG(unsigned(place.top) + unsigned(cellsHeight));
  g_stripContainer->Register(kStripId, 1);
  g_stripContainer->SetRect(&place);
}
