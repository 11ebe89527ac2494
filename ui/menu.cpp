// Menus: items and their geometry, radio and check marks, showing and hiding with the submenu delay, the opening
// slide and highlight fade, drawing, and the container's menu handler.
#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/input_box.h"

namespace {

// Lighting and material are looked up as anchors: the image effects item goes before the first,
// the image cache item after the second.
constexpr int kImageEffectsId = 1291;
constexpr int kImageCacheId = 1292;
constexpr int kLightingId = 1284;
constexpr int kMaterialId = 1285;
constexpr int kFullScreenId = 1296;

// The arrow keys stop at these items alone; separators, captions and disabled items are stepped
// over.
bool IsChoosable(const sUiMenuItem* item) {
  return item && (item->kind == kUiMenuItemNormal || item->kind == kUiMenuItemSubmenu) &&
         cUiMenu::IsItemEnabled(item);
}

// All four edges count as inside, so two touching rectangles share a line: with rows 20 to 40 and
// 40 to 60, y = 40 lies in both.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// An item owns its submenu, so deleting a menu deletes the whole tree below it. A submenu must
// therefore be allocated with new and attached to one item.
void FreeItem(sUiMenuItem* item) {
  delete[] item->text;
  delete item->submenu;
  delete item;
}

// The menu and index of the first item with the id, searching depth first.
bool Locate(cUiMenu* menu, int itemId, cUiMenu** holder, int* index) {
  // An item is compared before its submenu is entered, so with duplicate ids the earlier or outer
  // one wins. On failure holder and index are left untouched.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    sUiMenuItem* item = menu->items[i];
    if (item->id == itemId) {
      *holder = menu;
      *index = int(i);
      return true;
    }
    if (item->kind == kUiMenuItemSubmenu && item->submenu && Locate(item->submenu, itemId, holder, index))
      return true;
  }
  return false;
}

// Moves a menu's rectangle to where it is shown for as long as the guard lives.
class cShown {
 public:
  // The old rectangle is saved before PlacedRect reads it. PlacedRect adds the position offsets to
  // the current rect, so a second guard on the same menu while one is alive would apply them
  // twice.
  explicit cShown(cUiMenu* menu) : menu_(menu), saved_(menu->rect) { menu->rect = menu->PlacedRect(&up_); }
  // Anything done to the rect while the guard lived is dropped here; the opening slide in DrawMenu
  // relies on that to shrink the rect freely.
  ~cShown() { menu_->rect = saved_; }
  cShown(const cShown&) = delete;
  cShown& operator=(const cShown&) = delete;
  bool OpensUp() const { return up_; }

 private:
  cUiMenu* menu_;
  RECT saved_;
  bool up_ = false;
};

}  // namespace

cUiMenu::cUiMenu() { InitDefaults(); }

cUiMenu::~cUiMenu() { ReleaseAll(); }

cUiMenu* CreateUiMenu(int id) {
  cUiMenu* menu = new (std::nothrow) cUiMenu;
  if (menu) menu->id = id;
  return menu;
}

void cUiMenu::InitDefaults() {
  type = kUiTypeMenu;
  textFormat = DT_CENTER | DT_VCENTER;
  UpdateRect();
}

// Runs both on destruction and at the start of Create, so items and skins have to be added after
// Create.
void cUiMenu::ReleaseAll() {
  ClearItems();
  ReleaseHandle(highlightImage);
  ReleaseHandle(separatorImage);
}

bool cUiMenu::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                     const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  ReleaseAll();
  const bool made = cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn);
  UpdateRect();
  return made;
}

// A given rectangle is ignored: the size follows from the items through UpdateRect, and the place
// from positionX and positionY.
void cUiMenu::SetRect(const RECT*) {}

// Has to run after every change to contentRect, padding or outer margins. The left and top stay
// put and the extra goes to the right and bottom: content of 100 by 40 with the default padding
// (10 and 6) and margins (0 and 5) gives 125 by 57.
void cUiMenu::UpdateRect() {
  rect = contentRect;
  rect.right += paddingLeft + paddingRight + outerLeft + outerRight;
  rect.bottom += paddingTop + paddingBottom + outerTop + outerBottom;
}

// Only ever grows the content: a text 90 pixels wide asks for 120. Without a font nothing is
// measured, so the font must be there before the items.
void cUiMenu::Widen(const char* itemText) {
  if (!font || !itemText) return;
  int w = 0, h = 0;
  font->MeasureText(itemText, int(std::strlen(itemText)), w, h);
  if (contentRect.right - contentRect.left < w + 30) contentRect.right = contentRect.left + w + 30;
}

// An index out of range is clamped: in a menu of three, -5 inserts first and 99 last. Null text
// makes an item without text. When an allocation checked here fails, the menu is unchanged.
bool cUiMenu::InsertNormal(int index, int itemId, const char* itemText, bool radio) {
  index = std::clamp(index, 0, int(items.size()));
  auto* item = new (std::nothrow) sUiMenuItem;
  if (!item) return false;
  item->kind = kUiMenuItemNormal;
  item->id = itemId;
  item->flags = kUiMenuItemEnabled | (radio ? unsigned(kUiMenuItemRadio) : 0u);
  if (itemText) {
    item->text = CopyWidgetText(itemText, kMaxMenuItemText);
    if (!item->text) {
      delete item;
      return false;
    }
  }
  items.insert(items.begin() + index, item);
  Widen(item->text);
  contentRect.bottom += itemHeight;
  UpdateRect();
  return true;
}

bool cUiMenu::InsertItem(int index, int itemId, const char* itemText, bool radio) {
  return InsertNormal(index, itemId, itemText, radio);
}

bool cUiMenu::AppendItem(int itemId, const char* itemText, bool radio) {
  return InsertItem(int(items.size()), itemId, itemText, radio);
}

// Adds the separator height instead of itemHeight; the mouse handling in HandleMenu steps over
// rows with the same two heights.
bool cUiMenu::AddSeparator() {
  auto* item = new (std::nothrow) sUiMenuItem;
  if (!item) return false;
  item->kind = kUiMenuItemSeparator;
  items.push_back(item);
  contentRect.bottom += kMenuSeparatorHeight;
  UpdateRect();
  return true;
}

// On success the new item owns the submenu; on failure the caller still does. The owner link back
// to this menu is what lets HandleMenu climb from a submenu to its ancestors.
bool cUiMenu::AppendSubmenu(const char* itemText, int itemId, cUiMenu* submenu) {
  if (!AppendItem(itemId, itemText, false)) return false;
  sUiMenuItem* item = items.back();
  item->kind = kUiMenuItemSubmenu;
  item->submenu = submenu;
  if (submenu) {
    submenu->kind = kUiMenuSubmenu;
    submenu->owner = this;
  }
  return true;
}

// The list is emptied before the items are freed, so nothing that runs during the deletions can
// find a freed item in it. The indexes are cleared because they would point at items that are
// gone.
void cUiMenu::ClearItems() {
  std::vector<sUiMenuItem*> all;
  all.swap(items);
  for (sUiMenuItem* item : all) FreeItem(item);
  ClearIndexes();
}

void cUiMenu::SetDefaultPadding() {
  paddingLeft = paddingRight = 10;
  paddingTop = paddingBottom = 6;
  UpdateRect();
}

// The 5 pixels at the right and bottom belong to the menu's rectangle but not to its item area: a
// press there does not close the menu, and a release there chooses nothing.
void cUiMenu::SetDefaultMargins() {
  outerLeft = outerTop = 0;
  outerRight = outerBottom = 5;
  UpdateRect();
}

void cUiMenu::LoadImage(int& handle, const char* file) {
  ReleaseHandle(handle);
  handle = LoadSkinFile(file);
}

void cUiMenu::SetHighlightSkin(const char* file) { LoadImage(highlightImage, file); }

// Each call also resets the separator colour, so another colour has to be set afterwards.
void cUiMenu::SetSeparatorSkin(const char* file) {
  LoadImage(separatorImage, file);
  separatorColor = 0x80909090;
}

// Null for any index out of range, including the -1 that stands for no highlight, so callers may
// pass highlightedIndex unchecked.
sUiMenuItem* cUiMenu::GetItem(int index) {
  return index >= 0 && index < int(items.size()) ? items[size_t(index)] : nullptr;
}

sUiMenuItem* cUiMenu::GetLastItem() { return items.empty() ? nullptr : items.back(); }

// Searches the submenus too, unlike IndexOfId, which stays on this level.
sUiMenuItem* cUiMenu::FindItemById(int itemId) {
  cUiMenu* holder = nullptr;
  int index = 0;
  return Locate(this, itemId, &holder, &index) ? holder->items[size_t(index)] : nullptr;
}

bool cUiMenu::IsItemEnabled(const sUiMenuItem* item) { return item && (item->flags & kUiMenuItemEnabled); }

// 0 means no highlight, but is also returned for a highlighted item whose id is 0.
int cUiMenu::GetHighlightedItemId() {
  const sUiMenuItem* item = GetItem(highlightedIndex);
  return item ? item->id : 0;
}

// A disabled or missing item clears the highlight. openSubmenuIndex follows even for a plain item,
// which is harmless because OpenSubmenu checks the kind. Each call restarts the fade, so callers
// skip it when the item is already highlighted.
void cUiMenu::SetHighlight(int index) {
  highlightedIndex = IsItemEnabled(GetItem(index)) ? index : -1;
  openSubmenuIndex = highlightedIndex;
  highlightFadeStart = timeGetTime();
  highlightFading = true;
}

// With no highlight (-1) the search starts at the first item; past the last choosable item the
// highlight stays where it is, without wrapping.
void cUiMenu::HighlightNext() {
  for (int i = highlightedIndex + 1; i < int(items.size()); ++i) {
    if (!IsChoosable(items[size_t(i)])) continue;
    highlightedIndex = i;
    if (items[size_t(i)]->kind == kUiMenuItemSubmenu) openSubmenuIndex = i;
    return;
  }
}

// Does nothing without a highlight, so the Up key cannot start one while Down can.
void cUiMenu::HighlightPrevious() {
  if (highlightedIndex < 0) return;
  for (int i = highlightedIndex - 1; i >= 0; --i) {
    if (!IsChoosable(items[size_t(i)])) continue;
    highlightedIndex = i;
    if (items[size_t(i)]->kind == kUiMenuItemSubmenu) openSubmenuIndex = i;
    return;
  }
}

// Works from the current rect: under a cShown guard the row is where it appears on screen,
// otherwise it is unplaced. The row's top is the sum of the heights above it.
RECT cUiMenu::GetItemRect(int index) {
  if (index < 0 || index >= int(items.size())) return RECT{};
  RECT row{rect.left + outerLeft + paddingLeft, rect.top + outerTop + paddingTop,
           rect.right - outerRight - paddingRight, 0};
  for (int i = 0; i < index; ++i) row.top += RowHeight(items[size_t(i)]);
  row.bottom = row.top + RowHeight(items[size_t(index)]);
  return row;
}

// Also finds items in submenus, and returns true for a found item that has no mark to change.
bool cUiMenu::CheckItemById(int itemId) {
  cUiMenu* holder = nullptr;
  int index = 0;
  if (!Locate(this, itemId, &holder, &index)) return false;
  std::vector<sUiMenuItem*>& list = holder->items;
  sUiMenuItem* item = list[size_t(index)];
  if (item->flags & kUiMenuItemRadio) {
    // The radio group runs to the nearest plain normal item on each side.
    auto endsGroup = [](const sUiMenuItem* other) {
      return other->kind == kUiMenuItemNormal && !(other->flags & kUiMenuItemRadio);
    };
    // Separators, captions and submenu items do not end the group: for radio A, radio B,
    // separator, radio C, plain D, checking C unchecks A and B, and the search stops at D.
    for (int i = index - 1; i >= 0 && !endsGroup(list[size_t(i)]); --i)
      if (list[size_t(i)]->flags & kUiMenuItemRadio) list[size_t(i)]->flags &= ~unsigned(kUiMenuItemChecked);
    for (size_t i = size_t(index) + 1; i < list.size() && !endsGroup(list[i]); ++i)
      if (list[i]->flags & kUiMenuItemRadio) list[i]->flags &= ~unsigned(kUiMenuItemChecked);
    item->flags |= kUiMenuItemChecked;
  } else if (item->flags & kUiMenuItemCheck) {
    item->flags ^= kUiMenuItemChecked;
  }
  return true;
}

int cUiMenu::IndexOfId(int itemId) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->id == itemId) return int(i);
  return -1;
}

// Appended as a normal item first so that the width and height are accounted for, then turned into
// a caption, which cannot be highlighted or chosen.
void cUiMenu::AddThumbnailCountCaption() {
  if (!AppendItem(0, "预览图数", false)) return;
  items.back()->kind = kUiMenuItemCaption;
}

// Goes to the top when there is no lighting item.
bool cUiMenu::InsertImageEffectsItem() {
  const int before = IndexOfId(kLightingId);
  return InsertItem(before < 0 ? 0 : before, kImageEffectsId, "图像特效", false);
}

// Goes to the end when there is no material item.
bool cUiMenu::InsertImageCacheItem() {
  const int after = IndexOfId(kMaterialId);
  return InsertItem(after < 0 ? int(items.size()) : after + 1, kImageCacheId, "图像缓存", false);
}

// Takes the first item with the id that is still a normal one; an item already turned into a
// submenu keeps the submenu it owns.
static bool MakeSubmenuItem(cUiMenu* menu, int itemId, cUiMenu* submenu) {
  for (sUiMenuItem* item : menu->items) {
    if (item->id != itemId || item->kind != kUiMenuItemNormal) continue;
    item->kind = kUiMenuItemSubmenu;
    item->submenu = submenu;
    if (submenu) {
      submenu->kind = kUiMenuSubmenu;
      submenu->owner = menu;
    }
    return true;
  }
  return false;
}

// If the insertion fails, the submenu is not attached and stays with the caller.
bool cUiMenu::AttachImageEffectsSubmenu(cUiMenu* submenu) {
  return InsertImageEffectsItem() && MakeSubmenuItem(this, kImageEffectsId, submenu);
}

bool cUiMenu::AttachImageCacheSubmenu(cUiMenu* submenu) {
  return InsertImageCacheItem() && MakeSubmenuItem(this, kImageCacheId, submenu);
}

void cUiMenu::SetItem1296Text(const char* newText) {
  const int index = IndexOfId(kFullScreenId);
  if (index < 0) return;
  sUiMenuItem* item = items[size_t(index)];
  // The copy is made before the old text is freed, so a failed allocation leaves the item as it
  // was.
  char* copy = CopyWidgetText(newText, kMaxMenuItemText);
  if (newText && !copy) return;
  delete[] item->text;
  item->text = copy;
  if (!font) return;
  // Widen can only grow the menu, so the width is measured afresh to let it shrink: with texts 80
  // and 120 wide it is 150, and after the longer becomes 60 it is 110.
  int widest = 0;
  for (const sUiMenuItem* other : items) {
    if ((other->kind != kUiMenuItemNormal && other->kind != kUiMenuItemSubmenu) || !other->text) continue;
    int w = 0, h = 0;
    font->MeasureText(other->text, int(std::strlen(other->text)), w, h);
    widest = std::max(widest, w + 30);
  }
  contentRect.right = contentRect.left + widest;
  UpdateRect();
}

// A button that owns the menu is kept checked while the menu is open. A submenu is not shown here:
// the request is recorded and DrawMenu shows it after submenuDelay. Other kinds become visible at
// once.
void cUiMenu::SetVisible(bool on) {
  auto* button = owner && owner->type == kUiTypeButton ? static_cast<cUiButton*>(owner) : nullptr;
  if (on) {
    if (button && !button->checked) button->SetChecked(true, kUiStatePressed);
    fadeStartPending = fading = true;
    if (kind == kUiMenuSubmenu) {
      if (IsVisible()) return;
      showRequestPending = showStartPending = true;
    } else {
      flags |= kUiFlagVisible | kUiFlagFocus;
    }
    return;
  }
  if (button && button->checked) button->SetChecked(false, kUiStateNormal);
  // Dropping the request as well keeps a submenu closed during its delay from appearing later.
  showRequestPending = showStartPending = false;
  fading = false;
  flags &= ~(kUiFlagVisible | kUiFlagFocus);
}

// The submenu returned need not be visible yet: it may still be waiting out its delay.
cUiMenu* cUiMenu::OpenSubmenu() {
  sUiMenuItem* item = GetItem(openSubmenuIndex);
  if (!item || item->kind != kUiMenuItemSubmenu || !IsItemEnabled(item)) return nullptr;
  return item->submenu;
}

// A popup that would cross the client area's right or bottom edge is flipped by its full size, not
// pushed back: 100 wide at 750 in a client area ending at 800 moves to 650, its right edge on the
// anchor. opensUp reports the vertical flip.
RECT cUiMenu::PlacedRect(bool* opensUp) {
  RECT placed{rect.left + positionX, rect.top + positionY, rect.right + positionX, rect.bottom + positionY};
  *opensUp = false;
  if (kind != kUiMenuPopup) return placed;
  int clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
  GetClientArea(&clientLeft, &clientTop, &clientRight, &clientBottom);
  const int w = placed.right - placed.left, h = placed.bottom - placed.top;
  if (placed.right > clientRight) {
    placed.left -= w;
    placed.right -= w;
  }
  if (placed.bottom > clientBottom) {
    placed.top -= h;
    placed.bottom -= h;
    *opensUp = true;
  }
  return placed;
}

// Uses the same insets as GetItemRect, so the area's top is the first row's top.
RECT cUiMenu::ItemArea(const RECT& placed) const {
  return RECT{placed.left + outerLeft + paddingLeft, placed.top + outerTop + paddingTop,
              placed.right - outerRight - paddingRight, placed.bottom - outerBottom - paddingBottom};
}

bool cUiMenu::Draw() { return DrawMenu(); }
bool cUiMenu::DrawWithoutTooltip() { return DrawMenu(); }

bool cUiMenu::DrawMenu() {
  if (!graphics) return false;
  const DWORD now = timeGetTime();
  // Comes before the visibility test because this is where a waiting submenu becomes visible. The
  // delay counts from the first draw after the request, so it advances only if the menu is drawn.
  if (showRequestPending) {
    if (showStartPending) {
      showRequestTime = now;
      showStartPending = false;
    }
    if (now - showRequestTime < submenuDelay) return true;
    showRequestPending = false;
    flags |= kUiFlagVisible | kUiFlagFocus;
  }
  if (!IsVisible()) return true;
  cShown shown(this);
  if (fading) {
    if (fadeStartPending) {
      fadeStartTime = now;
      fadeStartPending = false;
    }
    // The slide takes 50 ms per 40 pixels, with the remainder added in proportion: 100 pixels give
    // 100 + 25 = 125 ms.
    const int revealed = Height() - marginTop - marginBottom;
    int duration = 50 * (revealed / 40);
    if (duration > int(kMenuSlideLimitMs))
      duration = int(kMenuSlideLimitMs);
    else
      duration += 50 * (revealed % 40) / 40;
    // The unsigned difference stays right when the millisecond counter wraps around.
    const DWORD elapsed = now - fadeStartTime;
    // A menu with nothing to reveal shows at once.
    if (duration <= 0 || elapsed > DWORD(duration)) {
      fading = false;
    } else {
      // With 100 pixels over 125 ms, 50 ms reveal 40 pixels plus the margins. Rows are laid out
      // from the rect's top, so a menu opening down uncovers rows in place, while one opening up
      // carries them along with its rising top edge.
      const int shownHeight = int(elapsed * DWORD(revealed) / DWORD(duration)) + marginTop + marginBottom;
      if (shown.OpensUp())
        rect.top = rect.bottom - shownHeight;
      else
        rect.bottom = rect.top + shownHeight;
    }
  }
  DrawWindowSkin(this);
  DrawWindowOverlay(this);
  DrawItems();
  return true;
}

// Only the alpha is blended: from 0 to 255 over 200 ms, 50 ms give 63. Once the fade is over the
// colour's own alpha applies. A duration of 0 fails the test, which also avoids dividing by it.
D3DCOLOR cUiMenu::CurrentHighlightColor(DWORD now) {
  const DWORD elapsed = now - highlightFadeStart;
  if (highlightFading && elapsed < highlightFadeDuration) {
    const int alpha = highlightAlphaFrom + int((highlightAlphaTo - highlightAlphaFrom) * int(elapsed) /
                                               int(highlightFadeDuration));
    return (D3DCOLOR(alpha) << 24) | (highlightColor & 0x00FFFFFF);
  }
  highlightFading = false;
  return highlightColor;
}

void cUiMenu::DrawItems() {
  const DWORD now = timeGetTime();
  cTexture* highlight = GetTexture(highlightImage);
  cTexture* separator = GetTexture(separatorImage);
  cUiMenu* submenu = nullptr;
  for (int i = 0; i < int(items.size()); ++i) {
    RECT row = GetItemRect(i);
    // During the slide rect.bottom is the moving edge: rows below it are skipped and the row
    // across it is cut there.
    if (row.top >= rect.bottom) break;
    const bool lastRow = row.bottom >= rect.bottom;
    row.bottom = std::min(row.bottom, rect.bottom);
    const sUiMenuItem* item = items[size_t(i)];
    const bool enabled = IsItemEnabled(item);
    // A checked item is shown by its text colour alone; no mark is drawn.
    const bool marked = (item->flags & (kUiMenuItemRadio | kUiMenuItemCheck)) && (item->flags & kUiMenuItemChecked);
    D3DCOLOR colour = 0xFF000000;
    switch (item->kind) {
      case kUiMenuItemSeparator:
        if (separator) {
          const RECT line{rect.left + outerLeft + paddingLeft, row.top + 2, rect.right - outerRight - paddingRight,
                          row.top + 3};
          graphics->DrawTextureInRect(separator, line, separatorColor);
        }
        break;
      case kUiMenuItemCaption:
        break;
      default:
        if (enabled && i == highlightedIndex) {
          if (highlight) {
            const RECT source{0, 0, LONG(highlight->width), LONG(highlight->height)};
            DrawNinePatch(source, row, true, highlight, CurrentHighlightColor(now), highlightMargin, highlightMargin,
                          highlightMargin, highlightMargin, false, false);
          }
          colour = 0xFFFFFFFF;
          // Remembered and drawn after the loop, so that the submenu lies on top of the rows that
          // follow.
          if (item->kind == kUiMenuItemSubmenu) submenu = item->submenu;
        } else if (item->kind == kUiMenuItemSubmenu) {
          colour = enabled ? 0xFF000000 : 0x80000000;
        } else if (enabled) {
          colour = marked ? 0xFFFF6600 : 0xFF000000;
        } else {
          colour = marked ? 0xFFFFCC99 : 0x80000000;
        }
        break;
    }
    if (font && item->text && item->kind != kUiMenuItemSeparator)
      font->DrawTextInRect(row, item->text, DWORD(textFormat), colour);
    if (lastRow) break;
  }
  // The call is made for a hidden submenu too, since its delay runs inside DrawMenu; its place was
  // set by HandleMenu.
  if (submenu) submenu->DrawMenu();
}

// The edit menu's owner is the input box it was opened for. It is cleared before the action, so it
// has to be set again for the next one.
void cUiContainer::RunEditAction(int itemId) {
  auto* box = static_cast<cUiInputBox*>(editMenu->owner);
  editMenu->owner = nullptr;
  if (!box) return;
  switch (itemId) {
    case 0:
      box->SelectAll();
      break;
    case 1:
      CutInputSelection(box);
      break;
    case 2:
      CopyInputSelection(box);
      break;
    case 3:
      PasteFromClipboard(box);
      break;
    default:
      break;
  }
}

// Returns false only for a hidden or disabled menu; otherwise the message counts as handled even
// if nothing changed. The guard holds through the nested call for a submenu, so the submenu sees
// its parent's rect where it is shown.
bool cUiContainer::HandleMenu(cUiMenu* menu, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!menu->IsVisible() || !menu->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  cShown shown(menu);
  const RECT& placed = menu->rect;
  int clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
  menu->GetClientArea(&clientLeft, &clientTop, &clientRight, &clientBottom);

  // An open submenu beside the highlighted row hears the message first.
  if (cUiMenu* submenu = menu->OpenSubmenu()) {
    const RECT row = menu->GetItemRect(menu->highlightedIndex);
    const int w = submenu->Width(), h = submenu->Height();
    // The left side is preferred, then the right, then flush with the client's right edge. With
    // the client from 0 to 800, a row from 100 to 250 and a submenu 120 wide, -20 does not fit, so
    // it opens at 250.
    int left = row.left - w;
    if (left < clientLeft) left = row.right + w <= clientRight ? int(row.right) : clientRight - w;
    // Lifting the submenu by its own top insets puts its first row level with the row that opens
    // it.
    int top = row.top - submenu->paddingTop - submenu->outerTop;
    if (top + h > clientBottom) top = clientBottom - h;
    // Stored as an offset from the submenu's unplaced rect, because PlacedRect adds it back.
    submenu->positionX = left - submenu->rect.left;
    submenu->positionY = top - submenu->rect.top;
    // Read before the calls below, which may show or hide the submenu.
    const bool shown = submenu->IsVisible();
    // A pending request is not repeated: SetVisible would restart the delay with every message.
    if (!shown && !submenu->showRequestPending) submenu->SetVisible(true);
    HandleMenu(submenu, msg, wParam, lParam);
    // A choice in the submenu may have closed this menu as well.
    if (submenu->IsVisible() || !menu->IsVisible()) return true;
    // Return in a shown submenu closes the submenu alone: this menu stays open, its submenu closed.
    if (shown && msg == WM_KEYDOWN && wParam == VK_RETURN) {
      menu->openSubmenuIndex = -1;
      return true;
    }
  }

  const RECT area = menu->ItemArea(placed);
  const bool inPlaced = Inside(placed, x, y), inArea = Inside(area, x, y);
  const bool isEditMenu = menu == editMenu;
  sUiMenuItem* highlighted = menu->GetItem(menu->highlightedIndex);
  const bool choosable = highlighted && highlighted->kind == kUiMenuItemNormal && cUiMenu::IsItemEnabled(highlighted);
  // Acts on the highlighted item, not on the one under the pointer. The edit menu's action runs
  // directly, while other menus post an event with the item id.
  auto choose = [&](bool hideFirst) {
    const int itemId = highlighted->id;
    menu->CheckItemById(itemId);
    if (hideFirst) menu->SetVisible(false);
    if (isEditMenu) {
      RunEditAction(itemId);
    } else {
      PostWidgetEvent(kUiEventSelected, menu, this, menu->id, itemId, 0);
    }
  };

  switch (msg) {
    case WM_KEYDOWN:
      if (!menu->HasFocus()) break;
      if (wParam == VK_RETURN) {
        if (choosable)
          choose(true);
        else if (highlighted && highlighted->kind == kUiMenuItemSubmenu)
          menu->SetVisible(false);
        menu->ClearIndexes();
      } else if (wParam == VK_ESCAPE) {
        menu->ClearIndexes();
        menu->SetVisible(false);
      } else if (cUiMenu* waiting = menu->OpenSubmenu()) {
        if (wParam == VK_LEFT) {
          menu->openSubmenuIndex = -1;
          waiting->SetVisible(false);
          waiting->ClearIndexes();
        }
      } else if (wParam == VK_UP) {
        menu->HighlightPrevious();
      } else if (wParam == VK_DOWN) {
        menu->HighlightNext();
      } else if (wParam == VK_RIGHT) {
        // Reopens a submenu that Left had closed, since the highlight stayed on its row.
        if (highlighted && highlighted->kind == kUiMenuItemSubmenu) menu->openSubmenuIndex = menu->highlightedIndex;
      } else if (wParam == VK_LEFT) {
        if (menu->kind == kUiMenuSubmenu) menu->SetVisible(false);
      }
      break;
    case WM_MOUSEMOVE:
      if (inPlaced) {
        if (!inArea) break;
        // Taken before the highlight moves, because SetHighlight changes openSubmenuIndex and the
        // old submenu could no longer be found.
        cUiMenu* wasOpen = menu->OpenSubmenu();
        const int before = menu->highlightedIndex;
        int top = area.top;
        for (int i = 0; i < int(menu->items.size()); ++i) {
          const sUiMenuItem* item = menu->items[size_t(i)];
          const int height = item->kind == kUiMenuItemSeparator ? kMenuSeparatorHeight : menu->itemHeight;
          // The lower edge belongs to the next row, unlike in Inside: with 20-pixel rows from 100,
          // y = 120 is in the second. Over a separator or caption the highlight stays.
          if (y >= top && y < top + height) {
            if (item->kind == kUiMenuItemNormal || item->kind == kUiMenuItemSubmenu) {
              if (!cUiMenu::IsItemEnabled(item))
                menu->ClearIndexes();
              else if (i != menu->highlightedIndex)
                menu->SetHighlight(i);
            }
            break;
          }
          top += height;
        }
        if (wasOpen && menu->highlightedIndex != before) {
          wasOpen->ClearIndexes();
          wasOpen->SetVisible(false);
        }
      } else if (menu->kind == kUiMenuSubmenu && menu->owner && menu->owner->type == kUiTypeMenu) {
        auto* parent = static_cast<cUiMenu*>(menu->owner);
        if (Inside(parent->rect, x, y)) {
          // The parent's rectangle is where it is shown: its handler is running around this one.
          if (Inside(parent->ItemArea(parent->rect), x, y) &&
              !Inside(parent->GetItemRect(parent->highlightedIndex), x, y))
            menu->SetVisible(false);
          break;
        }
        // Over a menu further up, this submenu closes and the parent loses its highlight. The
        // climb ends at the first menu that is not a submenu, whose owner may be a button.
        for (cUiWindow* up = parent->owner; up && up->type == kUiTypeMenu;) {
          auto* ancestor = static_cast<cUiMenu*>(up);
          if (Inside(ancestor->rect, x, y)) {
            menu->SetVisible(false);
            menu->ClearIndexes();
            parent->ClearIndexes();
            break;
          }
          up = ancestor->kind == kUiMenuSubmenu ? ancestor->owner : nullptr;
        }
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press outside closes a submenu first; its parent then gets the same press and tests it
      // against its own rectangle.
      if (!inPlaced) {
        menu->SetVisible(false);
        menu->ClearIndexes();
      }
      break;
    case WM_LBUTTONUP:
      // A click on a row with an enabled submenu chooses nothing, and one on a disabled row leaves
      // the menu open.
      if (inArea && !menu->OpenSubmenu()) {
        if (!choosable) break;
        choose(false);
        // A choice in a submenu closes every menu above it as well, after which the callers'
        // handlers see their menu hidden and stop.
        if (!isEditMenu && menu->kind == kUiMenuSubmenu) {
          for (cUiWindow* up = menu->owner; up && up->type == kUiTypeMenu;) {
            auto* ancestor = static_cast<cUiMenu*>(up);
            ancestor->SetVisible(false);
            ancestor->ClearIndexes();
            up = ancestor->kind == kUiMenuSubmenu ? ancestor->owner : nullptr;
          }
        }
        menu->ClearIndexes();
        menu->SetVisible(false);
        ArmDoubleClickFilter();
      } else if (!inArea) {
        cUiMenu* waiting = menu->OpenSubmenu();
        // A release outside the item area closes the menu if its submenu is still waiting to
        // appear; otherwise the menu stays as it is.
        if (waiting && waiting->showRequestPending) {
          menu->ClearIndexes();
          menu->SetVisible(false);
        }
      }
      break;
    default:
      break;
  }
  return true;
}
