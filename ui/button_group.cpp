// Button groups: items and their layout, drawing, and the container's button-group handler.
#include "ui/button_group.h"

#include <new>
#include <string>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "platform/win32/messages.h"
#include "ui/container.h"
#include "ui/skin_folder.h"

// Lays out, draws and handles a row of buttons held as plain items in one widget. Create empties
// the group, so images and items are added after it. ItemRect works out each item's place from the
// current rectangle, and both drawing and input call it, so what is seen and what is hit agree.
// The container's handler changes the items' states directly, without fades, and posts events
// under the item's id; the next draw picks the colours from those states.
cUiButtonGroup::cUiButtonGroup() {
  type = kUiTypeButtonGroup;
  textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

cUiButtonGroup::~cUiButtonGroup() {
  // The items hold bare pointers to their captions, which the vector would not free by itself.
  ClearItems();
  ReleaseImages();
}

cUiButtonGroup* CreateUiButtonGroup() {
  cUiButtonGroup* group = new (std::nothrow) cUiButtonGroup;
  if (group) group->id = kButtonGroupId;
  return group;
}

void cUiButtonGroup::NoOperation() {}

void cUiButtonGroup::ReleaseImages() {
  ReleaseHandle(headImage);
  ReleaseHandle(middleImage);
  ReleaseHandle(tailImage);
  ReleaseHandle(separatorImage);
}

bool cUiButtonGroup::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                            const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // Drops the images, the separator's included, and the items with their captions before the base
  // class sets up the window again.
  ReleaseSkins();
  return cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn);
}

void cUiButtonGroup::LoadSkins() {
  int* images[3] = {&headImage, &middleImage, &tailImage};
  const char* files[3] = {"button-head.png", "button-middle.png", "button-tail.png"};
  for (int i = 0; i < 3; ++i) {
    const int loaded = LoadSkinFile(SkinFilePath(files[i]).c_str());
    // The new handle replaces the old one whatever the load returned. DrawItems skips an image
    // that has no texture.
    ReleaseHandle(*images[i]);
    *images[i] = loaded;
  }
}

void cUiButtonGroup::SetSeparatorSkin(const char* file) {
  ReleaseHandle(separatorImage);
  separatorImage = LoadSkinFile(file);
  separatorWidth = 1;
}

void cUiButtonGroup::ReleaseSkins() {
  ReleaseImages();
  ClearItems();
}

void cUiButtonGroup::ClearItems() {
  // The captions must go before the entries, which hold the pointers to them.
  for (sUiButtonGroupItem& item : items) delete[] item.text;
  items.clear();
}

bool cUiButtonGroup::InsertItem(int index, int itemId, const char* itemText) {
  // Ids stay unique: a second insert with a known id reports success but leaves the existing item,
  // its caption and its place unchanged.
  if (FindItem(itemId)) return true;
  // Positions past the end have no place to go.
  if (index < 0 || size_t(index) > items.size()) return false;
  sUiButtonGroupItem item{kUiStateNormal, itemId, nullptr, false, false, false};
  if (itemText) {
    // The caption is copied before the vector is touched, so a failed allocation leaves the group
    // as it was.
    item.text = CopyWidgetText(itemText, kMaxItemText);
    if (!item.text) return false;
  }
  items.insert(items.begin() + index, item);
  return true;
}

// The pointer stays good until items are inserted or cleared, since either may move or destroy the
// entries.
sUiButtonGroupItem* cUiButtonGroup::FindItem(int itemId) {
  for (sUiButtonGroupItem& item : items)
    if (item.id == itemId) return &item;
  return nullptr;
}

// The bounds check behind the index accessors: an index of -1 or one past the end gives null,
// which they turn into 0, false or no action.
sUiButtonGroupItem* cUiButtonGroup::Item(int index) {
  return index >= 0 && size_t(index) < items.size() ? &items[size_t(index)] : nullptr;
}

int cUiButtonGroup::GetItemId(int index) { return Item(index) ? Item(index)->id : 0; }
int cUiButtonGroup::GetItemState(int index) { return Item(index) ? Item(index)->state : 0; }
void cUiButtonGroup::SetItemState(int index, int itemState) {
  if (sUiButtonGroupItem* item = Item(index)) item->state = itemState;
}
bool cUiButtonGroup::IsItemToggle(int index) { return Item(index) && Item(index)->toggle; }
bool cUiButtonGroup::IsItemChecked(int index) { return Item(index) && Item(index)->checked; }
void cUiButtonGroup::SetItemChecked(int index, bool on) {
  if (sUiButtonGroupItem* item = Item(index)) item->checked = on;
}
bool cUiButtonGroup::IsItemDefault(int index) { return Item(index) && Item(index)->isDefault; }

D3DCOLOR cUiButtonGroup::GetItemColor(const sUiButtonGroupItem& item) const {
  // Checked comes first, then the default colour, which shows while the item is in its normal
  // state; a hovered default item uses the hover colour. A state out of range takes the first
  // colour.
  if (item.checked) return checkedColor;
  if (item.isDefault && item.state == kUiStateNormal) return itemColors[4];
  return itemColors[item.state >= kUiStateNormal && item.state <= kUiStateDisabled ? item.state : 0];
}

RECT cUiButtonGroup::InnerRect() const {
  return RECT{rect.left + stripInset[0], rect.top + stripInset[1], rect.right - stripInset[2],
              rect.bottom - stripInset[3]};
}

RECT cUiButtonGroup::ItemRect(size_t index) const {
  const RECT inner = InnerRect();
  const size_t n = items.size();
  // One item fills the strip, and an empty group must leave here because the width is divided by n
  // below.
  if (n < 2) return inner;
  // Unsigned, as the layout has always been computed: a strip narrower than its separators comes out wrong
  // but stays arithmetic without overflow.
  const uint32_t separator = uint32_t(separatorWidth);
  // With an inner span of 1 to 101, three items and separators of 1, avail is 99, w is 32, rest is
  // 2 and extra is 1. The items then span 1 to 34, 35 to 67 and 68 to 101.
  const uint32_t avail = uint32_t(inner.right) - separator * uint32_t(n - 1);
  const uint32_t w = (avail - uint32_t(inner.left)) / uint32_t(n);
  const uint32_t rest = avail - w * uint32_t(n) - uint32_t(inner.left);
  // Half of what the division leaves over goes to the first item and half to the last, which keeps
  // the middle items equally wide. An odd remainder leaves one pixel unused at the right.
  const uint32_t extra = rest / 2;
  uint32_t left = uint32_t(inner.left);
  uint32_t right = left + w + extra;
  for (size_t i = 1; i <= index; ++i) {
    left = right + separator;
    right = left + w + (i + 1 == n ? extra : 0);
  }
  return RECT{LONG(int32_t(left)), inner.top, LONG(int32_t(right)), inner.bottom};
}

bool cUiButtonGroup::Draw() {
  if (!graphics) return false;
  if (IsVisible()) DrawItems();
  return true;
}

bool cUiButtonGroup::DrawWithoutTooltip() { return Draw(); }

void cUiButtonGroup::DrawItems() {
  // Without a texture manager nothing is drawn, captions included.
  if (!HasTextureManager()) return;
  DrawWindowSkin(this);
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    const RECT place = ItemRect(i);
    if (i > 0) {
      if (cTexture* separator = GetTexture(separatorImage)) {
        const RECT previous = ItemRect(i - 1);
        // Fills the gap ItemRect left between the two items, one pixel shorter at the top and at
        // the bottom.
        const RECT between{previous.right, place.top + 1, previous.right + separatorWidth, place.bottom - 1};
        separator->Draw(&between, nullptr, color2);
      }
    }
    // The head test comes first, so a single item is drawn with the head image; two items use head
    // and tail.
    const int image = i == 0 ? headImage : i + 1 == n ? tailImage : middleImage;
    if (cTexture* texture = GetTexture(image)) {
      const RECT source{0, 0, LONG(texture->width), LONG(texture->height)};
      DrawNinePatch(source, place, true, texture, GetItemColor(items[i]), itemMargins[0], itemMargins[1],
                    itemMargins[2], itemMargins[3], false, false);
    }
    // The caption does not depend on the image, so an item without a texture still shows its text.
    if (font && items[i].text)
      font->DrawTextAt(place.left, place.top, place.right - place.left, place.bottom - place.top, items[i].text,
                       textColor, DWORD(textFormat));
  }
}

bool cUiContainer::HandleButtonGroup(cUiButtonGroup* group, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!group->IsVisible() || !group->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool inside = HitTest(group, x, y);
  // WM_MOUSELEAVE lies outside the range of mouse messages and has to be named.
  const bool mouse = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE;
  if (group->items.empty()) return mouse && inside;
  bool returnTaken = false;
  for (size_t i = 0; i < group->items.size(); ++i) {
    const RECT place = group->ItemRect(i);
    sUiButtonGroupItem& item = group->items[i];
    // Both edges count as inside. Items spanning 1 to 34 and 35 to 67 still share no x, because
    // the separator keeps them apart.
    const bool inItem =
        !IsWidgetNotification() && x >= place.left && x <= place.right && y >= place.top && y <= place.bottom;
    switch (msg) {
      case WM_KEYDOWN:
        if (wParam == VK_RETURN && item.isDefault) {
          PostWidgetEvent(kUiEventClicked, group, this, item.id, 0, 0);
          // Remembered instead of returned at once, so the loop still reaches the other items.
          returnTaken = true;
        }
        break;
      case WM_LBUTTONDOWN:
        if (!inItem) break;
        if (item.toggle) {
          // The state is set along with the flag, so an item unchecked under the mouse shows the
          // hover colour at once.
          item.checked = !item.checked;
          item.state = item.checked ? kUiStatePressed : kUiStateHover;
        } else if (!item.checked) {
          item.state = kUiStatePressed;
        }
        PostWidgetEvent(kUiEventPressed, group, this, item.id, 0, 0);
        break;
      case WM_LBUTTONUP:
        if (!inItem) break;
        if (!item.checked) item.state = kUiStateHover;
        // The click goes to the item under the release, whichever item was pressed before.
        PostWidgetEvent(kUiEventClicked, group, this, item.id, 0, 0);
        break;
      case WM_MOUSEMOVE:
      case WM_MOUSELEAVE:
        // A checked item keeps its state while the mouse moves over it or away.
        if (item.checked) break;
        if (inItem)
          item.state = (wParam & MK_LBUTTON) ? kUiStatePressed : kUiStateHover;
        else if (item.state != kUiStateNormal)
          item.state = kUiStateNormal;
        break;
      default:
        break;
    }
  }
  if (returnTaken) return true;
  return mouse && inside;
}
