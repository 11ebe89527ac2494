// List boxes: items, layout of the rows and the scroll bar, selection rules, the caret, the item tooltip, drawing
// and the container's list-box handler.
#include "ui/list_box.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/font.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"

namespace {

// The text came from CopyWidgetText as an array and is owned by the item, so both go together;
// null is accepted.
void FreeItem(sUiListItem* item) {
  if (!item) return;
  delete[] item->text;
  delete item;
}

}  // namespace

cUiListBox::cUiListBox() {
  type = kUiTypeListBox;
  textFormat = DT_VCENTER;
  textColor = 0xFF000000;
  // The allocation may fail and leave this null, which is why the methods test the bar before
  // using it.
  scrollBar = new (std::nothrow) cUiScrollBar;
  if (scrollBar) {
    // One step of the bar is one row.
    scrollBar->step = itemHeight;
    scrollBar->smoothScrolling = true;
    // With an empty mask the bar posts no events of its own; the list reports for itself.
    scrollBar->eventMask = 0;
  }
}

cUiListBox* CreateUiListBox(int id) {
  cUiListBox* list = new (std::nothrow) cUiListBox;
  if (list) list->id = id;
  return list;
}

cUiListBox::~cUiListBox() {
  delete scrollBar;
  for (sUiListItem* item : items) FreeItem(item);
}

bool cUiListBox::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                        const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // The old items go before the base class is created, so the list is empty even when Create then
  // fails.
  Clear();
  if (!cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn)) return false;
  // Created without skin or place: Layout gives it its rect, and SetScrollBarSkins can give it its
  // skins later.
  if (scrollBar) scrollBar->Create(graphics, nullptr, nullptr, nullptr, nullptr, true, false);
  Layout();
  return true;
}

// Everything is computed afresh from rect and the margins, so repeated calls do not shrink the
// item area step by step. Any change of rect or margins has to be followed by this.
void cUiListBox::Layout() {
  itemArea = RECT{rect.left + itemMarginLeft, rect.top + itemMarginTop, rect.right - itemMarginRight,
                  rect.bottom - itemMarginBottom};
  if (!scrollBar) return;
  // A row counts as visible when at least half of it fits.
  scrollBar->SetPageSize(itemHeight * ((itemHeight / 2 + (itemArea.bottom - itemArea.top)) / itemHeight));
  // Taken from the item area before the inset below, so the bar sits at its full right edge.
  const RECT bar{itemArea.right - kListScrollBarWidth, itemArea.top, itemArea.right, itemArea.bottom};
  scrollBar->SetRect(&bar);
  itemArea.left += 2;
  itemArea.right -= 2;
  if (font && font->font) {
    SIZE size{};
    GetTextExtentPoint32A(font->font->GetDC(), "AbCd", 4, &size);
    int average = int(size.cx) / 4;
    if (average < 1) average = 1;
    // The rows are a whole number of average characters wide.
    const int width = itemArea.right - itemArea.left;
    // An average of 7 in a width of 103 leaves a rest of 5, and the rows become 98 wide.
    if (width > 0) itemArea.right -= width % average;
  }
  // Read only after the page size and the rect have been set on the bar; the rows give up the
  // bar's width only while its thumb is shown.
  if (scrollBar->thumbShown) itemArea.right -= kListScrollBarWidth;
}

bool cUiListBox::Draw() { return DrawList(true); }
bool cUiListBox::DrawWithoutTooltip() { return DrawList(false); }

bool cUiListBox::DrawList(bool withTooltip) {
  if (!graphics) return false;
  if (!IsVisible()) return true;
  // The base draws without its tooltip, which has to come last to lie over the rows and the bar.
  if (!cUiWindow::DrawWithoutTooltip()) return false;
  DrawItems();
  if (scrollBar && drawScrollBar && scrollBar->thumbShown) scrollBar->DrawBar(withTooltip);
  if (withTooltip) DrawTooltip();
  return true;
}

void cUiListBox::DrawItems() {
  if (items.empty() || !scrollBar || !font) return;
  const bool focused = HasFocus();
  RECT row{itemArea.left, itemArea.top, itemArea.right, itemArea.top + itemHeight};
  // Starts at the first scrolled row and draws a last row if at least half of it fits, the same
  // rule by which Layout sizes the page.
  for (int i = scrollBar->position / itemHeight; i < Count() && row.bottom <= itemArea.bottom + itemHeight / 2;
       ++i, row.top += itemHeight, row.bottom += itemHeight) {
    if (i < 0) continue;
    const sUiListItem* item = items[size_t(i)];
    // With multiple selection each item carries its own flag; otherwise only selectedIndex
    // decides.
    const bool selected = IsMultiple() ? item->selected : i == selectedIndex;
    D3DCOLOR colour = textColor;
    // The caret's colour wins over the selection's, but only while the list has the focus.
    if (focused && i == caretIndex)
      colour = caretColor;
    else if (selected)
      colour = focused ? selectedColor : selectedColorWithoutFocus;
    if (item->text) font->DrawTextInRect(row, item->text, DWORD(textFormat), colour);
  }
}

void cUiListBox::Offset(int dx, int dy) {
  rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  // A text rect of all zeros counts as unset and is not moved.
  if (textRect.left || textRect.top || textRect.right || textRect.bottom)
    textRect = RECT{textRect.left + dx, textRect.top + dy, textRect.right + dx, textRect.bottom + dy};
  for (cUiWindow* child : children) child->Offset(dx, dy);
  if (scrollBar) scrollBar->Offset(dx, dy);
  // The item area follows from the moved rect, so it is worked out again rather than shifted.
  Layout();
}

void cUiListBox::SetRect(const RECT* place) {
  // With null the rect stays and only the layout is renewed.
  if (place) rect = *place;
  Layout();
}

void cUiListBox::SetEnabled(bool on) {
  cUiWindow::SetEnabled(on);
  if (scrollBar) scrollBar->SetEnabled(on);
}

void cUiListBox::SetFocus(bool on) {
  cUiWindow::SetFocus(on);
  // On gaining and on losing the focus the caret returns to the selected item, so arrow-key moves
  // that were never confirmed are dropped.
  caretIndex = selectedIndex;
}

void cUiListBox::SetPartsColor(D3DCOLOR colour, bool first) {
  SetColor(colour, first);
  if (scrollBar) scrollBar->SetColor(colour, first);
}

void cUiListBox::PlaceTooltip(int x, int y) {
  // Works on hoveredIndex, so the handler sets that before calling.
  if (!tooltipFont || !IsValidIndex(hoveredIndex)) return;
  const char* itemText = items[size_t(hoveredIndex)]->text;
  if (!itemText) return;
  int w = 0, h = 0;
  tooltipFont->MeasureText(itemText, int(std::strlen(itemText)), w, h);
  int clientRight = 0;
  GetClientArea(nullptr, nullptr, &clientRight, nullptr);
  tooltipRect.top = y - h / 2 - 5;
  tooltipRect.bottom = y + h / 2 + 5;
  // The tooltip flips to the left of the pointer when it would pass the client area. With a client
  // right of 800, x at 700 and a text 120 wide, 840 is too far, so it spans 560 to 700.
  if (x + w + 20 > clientRight) {
    tooltipRect.right = x;
    tooltipRect.left = x - w - 20;
  } else {
    tooltipRect.left = x;
    tooltipRect.right = x + w + 20;
  }
}

void cUiListBox::DrawTooltip() {
  if (!tooltipsEnabled || !tooltipShown) return;
  const char* itemText = IsValidIndex(hoveredIndex) ? items[size_t(hoveredIndex)]->text : nullptr;
  int w = 0, h = 0;
  if (!itemText || !tooltipFont || !tooltipFont->MeasureText(itemText, int(std::strlen(itemText)), w, h) ||
      w < itemArea.right - itemArea.left) {
    // The whole text shows in its row already.
    tooltipShown = false;
    return;
  }
  // The window's tooltip, with the item's text in place of its own.
  char* own = tooltipText;
  // The pointer is only lent for the one draw and put back right after, since the text still
  // belongs to the item.
  tooltipText = const_cast<char*>(itemText);
  cUiWindow::DrawTooltip();
  tooltipText = own;
}

bool cUiListBox::InsertItem(int index, const char* itemText, int data) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > Count()) return false;
  sUiListItem* item = new (std::nothrow) sUiListItem;
  if (!item) return false;
  item->data = data;
  if (itemText) {
    item->text = CopyWidgetText(itemText, kMaxListItemText);
    // If the text cannot be copied the item is discarded and the list stays unchanged.
    if (!item->text) {
      delete item;
      return false;
    }
  }
  try {
    items.insert(items.begin() + index, item);
  } catch (const std::bad_alloc&) {
    // The vector did not take the item, so it is still owned here and has to be freed.
    FreeItem(item);
    return false;
  }
  // The range is the height of all rows in pixels, so it changes with every insert and removal.
  if (scrollBar) scrollBar->SetRange(Count() * itemHeight);
  return true;
}

bool cUiListBox::AddItem(const char* itemText, int data) { return InsertItem(Count(), itemText, data); }

bool cUiListBox::SetItem(int index, const char* itemText, int data) {
  if (!IsValidIndex(index)) return false;
  sUiListItem* item = items[size_t(index)];
  // Copied before the old text is freed, so the item's own text may be passed in.
  char* copy = CopyWidgetText(itemText, kMaxListItemText);
  delete[] item->text;
  item->text = copy;
  item->data = data;
  // Null text succeeds and leaves the item without text; false means the copy failed, though the
  // data has been stored.
  return !itemText || copy;
}

void cUiListBox::RemoveItem(int index) {
  if (!IsValidIndex(index)) return;
  FreeItem(items[size_t(index)]);
  items.erase(items.begin() + index);
  if (scrollBar) scrollBar->SetRange(Count() * itemHeight);
  // Removing the last row moves the selection up by one; an emptied list gives -1.
  if (selectedIndex >= Count()) selectedIndex = Count() - 1;
  // The same index may now name a different item, so selecting it again has to count as a change.
  selectionStale = true;
}

void cUiListBox::Clear() {
  for (sUiListItem* item : items) FreeItem(item);
  items.clear();
  // selectedIndex keeps its old value here, which is why the handlers check it with IsValidIndex
  // before posting an event.
  selectionChanged = true;
  if (scrollBar) {
    scrollBar->SetRange(0);
    scrollBar->SetPosition(0);
  }
}

sUiListItem* cUiListBox::GetItem(int index) { return IsValidIndex(index) ? items[size_t(index)] : nullptr; }
// Points into the vector, so it holds only until items are next added or removed; null for an
// empty list.
sUiListItem** cUiListBox::GetItems() { return items.empty() ? nullptr : items.data(); }

const char* cUiListBox::GetItemText(int index) {
  sUiListItem* item = GetItem(index);
  return item ? item->text : nullptr;
}

int cUiListBox::GetItemData(int index) {
  sUiListItem* item = GetItem(index);
  // -1 stands for a missing item, so an item whose data is -1 cannot be told from one.
  return item ? item->data : -1;
}

void cUiListBox::SetItemData(int index, int data) {
  if (sUiListItem* item = GetItem(index)) item->data = data;
}

void cUiListBox::SetItemHeight(int height) {
  // Kept at 1 or more, because the layout, the drawing and the hit test divide by it.
  itemHeight = height > 0 ? height : 1;
  if (scrollBar) scrollBar->step = itemHeight;
}

void cUiListBox::SetItemMargins(int left, int top, int right, int bottom) {
  itemMarginLeft = left;
  itemMarginTop = top;
  itemMarginRight = right;
  itemMarginBottom = bottom;
  Layout();
}

void cUiListBox::SetScrollBarSkins(const char* prefix, const char* thumbFile, int margin) {
  if (!scrollBar) return;
  // Creates the bar again, so the thumb skin, the margins and the layout are all set after it.
  scrollBar->Create(graphics, nullptr, nullptr, prefix, nullptr, true, false);
  const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
  // A thumb skin is loaded only while prefix and file name together stay under 519 characters.
  if (HasTextureManager() && thumbFile && prefixLength + std::strlen(thumbFile) < 519) {
    const std::string path = std::string(prefix ? prefix : "") + thumbFile;
    scrollBar->SetThumbSkin(path.c_str());
  }
  scrollBar->SetMargins(margin, margin, margin, margin);
  Layout();
}

// Walks the selected items when called with -1 and then with each result: flags on 1 and 4 give 1,
// 4, -1. Without multiple selection it returns selectedIndex whatever the argument, so such a loop
// would not end.
int cUiListBox::GetNextSelected(int after) {
  if (!IsMultiple()) return selectedIndex;
  for (int i = after < -1 ? 0 : after + 1; i < Count(); ++i)
    if (items[size_t(i)]->selected) return i;
  return -1;
}

sUiListItem* cUiListBox::GetSelectedItem() { return GetItem(GetNextSelected(-1)); }

// Unlike SelectIndex it pulls an index outside the items to the nearest one: 9 in a list of five
// selects 4. It also scrolls the item into view.
void cUiListBox::SetSelection(int index) {
  if (items.empty()) {
    selectedIndex = caretIndex = anchorIndex = -1;
    return;
  }
  if (index < 0) index = 0;
  if (index > Count() - 1) index = Count() - 1;
  if (IsMultiple()) {
    selectionChanged = true;
  } else if (index == selectedIndex && !selectionStale) {
    selectionChanged = false;
  } else {
    selectionStale = false;
    selectionChanged = true;
  }
  if (index == selectedIndex) return;
  // Adds to the selection; the flags of other items stay as they are.
  if (IsMultiple()) items[size_t(index)]->selected = true;
  if (scrollBar) scrollBar->ScrollIntoView(index * itemHeight);
  selectedIndex = caretIndex = anchorIndex = index;
}

void cUiListBox::SelectIndex(int index) {
  // -1 clears the selection; any other index outside the items selects nothing and changes nothing.
  if (index == -1) {
    if (selectedIndex != -1 || selectionStale) {
      selectionChanged = true;
      selectionStale = false;
      selectedIndex = caretIndex = -1;
    }
    // The flags are cleared even when selectedIndex was -1 already, since with multiple selection
    // some may still be set.
    for (sUiListItem* item : items) item->selected = false;
    return;
  }
  if (!IsValidIndex(index)) return;
  if (index != selectedIndex || selectionStale) {
    selectionChanged = true;
    selectionStale = false;
    selectedIndex = caretIndex = index;
  }
  // An anchor that exists is kept, so that a click with Shift can extend from it.
  if (anchorIndex == -1) anchorIndex = index;
}

void cUiListBox::SelectCaretItem() { SelectIndex(caretIndex); }

bool cUiListBox::TakeSelectionChanged() {
  const bool changed = selectionChanged;
  // Reading clears the mark, so each change is reported once, by whichever handler asks first.
  selectionChanged = false;
  return changed;
}

void cUiListBox::MoveCaretUp() {
  // A caret of -1 does not move: something has to be selected, or ClampCaret called, before the
  // arrows work.
  if (caretIndex < 0 || items.empty()) return;
  // A caret left past the end by removals is brought back first: 7 in a list of five becomes 4,
  // then 3.
  if (caretIndex > Count() - 1) caretIndex = Count() - 1;
  if (caretIndex > 0) --caretIndex;
  if (scrollBar) scrollBar->ScrollIntoView(caretIndex * itemHeight);
}

void cUiListBox::MoveCaretDown() {
  if (caretIndex < 0 || items.empty()) return;
  if (caretIndex < Count() - 1) ++caretIndex;
  if (scrollBar) scrollBar->ScrollIntoView(caretIndex * itemHeight);
}

void cUiListBox::ClampCaret() {
  // Compared as unsigned, so that a caret of -1 comes to the last item too.
  if (unsigned(caretIndex) > unsigned(Count() - 1)) caretIndex = Count() - 1;
}

void cUiListBox::SelectOnlySelectedItem() {
  if (!IsMultiple()) return;
  // With a selectedIndex of -1 this clears every flag.
  for (int i = 0; i < Count(); ++i) items[size_t(i)]->selected = i == selectedIndex;
}

int cUiListBox::ItemAt(int y) const {
  const int scrolled = scrollBar ? scrollBar->position / itemHeight : 0;
  // With a scroll position of 40, rows of 20, the area's top at 100 and y at 135 this is 2 + 1 =
  // 3. Below the last row the result passes the items, so callers check it.
  return scrolled + (y - itemArea.top) / itemHeight;
}

bool cUiListBox::InItemArea(int x, int y) const {
  // False for a message that only tells of input elsewhere, as it carries no point; otherwise the
  // edges count as inside.
  return !IsWidgetNotification() && x >= itemArea.left && x <= itemArea.right && y >= itemArea.top &&
         y <= itemArea.bottom;
}

// The offset is measured down from the top of the item area. A press below the last row changes
// nothing.
void SelectListItemsByClick(cUiListBox* list, int offset, bool ctrl, bool shift) {
  const int scrolled = list->scrollBar ? list->scrollBar->position / list->itemHeight : 0;
  const int index = scrolled + offset / list->itemHeight;
  if (!list->IsValidIndex(index)) return;
  list->SelectIndex(index);
  if (!list->IsMultiple()) return;
  // A click without Shift sets a new anchor; one with Shift keeps the old one as the fixed end of
  // the range.
  if (!shift) list->anchorIndex = index;
  if (ctrl) {
    // Ctrl takes precedence over Shift and toggles only the clicked row. selectedIndex names that
    // row even when it has just been switched off.
    list->items[size_t(index)]->selected = !list->items[size_t(index)]->selected;
  } else if (shift) {
    const int from = std::min(list->anchorIndex, list->selectedIndex);
    const int to = std::max(list->anchorIndex, list->selectedIndex);
    // With the anchor at 2, Shift and a click on 5 select 2 to 5 and clear the rest; a further one
    // on 1 gives 1 to 2.
    for (int i = 0; i < list->Count(); ++i) list->items[size_t(i)]->selected = i >= from && i <= to;
  } else {
    for (int i = 0; i < list->Count(); ++i) list->items[size_t(i)]->selected = i == index;
  }
}

bool cUiContainer::HandleListBox(cUiListBox* list, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!list->IsVisible() || !list->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // The bar sees every message first, but the list's own cases still run when it has handled one.
  bool handled = list->scrollBar && HandleScrollBar(list->scrollBar, msg, wParam, lParam);
  const bool inArea = list->InItemArea(x, y);
  const bool inWindow = HitTest(list, x, y);
  const bool withItems = !list->items.empty();
  switch (msg) {
    case WM_MOUSEMOVE:
      if (!inArea) {
        list->tooltipShown = false;
        break;
      }
      if (list->tooltipsEnabled) {
        const int candidate = list->ItemAt(y);
        // Moves within the same row do not restart the tooltip timer.
        if (list->IsValidIndex(candidate) && candidate != list->hoveredIndex) {
          list->tooltipShown = true;
          list->StartTooltipTimer();
          list->hoveredIndex = candidate;
          list->PlaceTooltip(x, y);
        }
      }
      handled = true;
      break;
    case WM_KEYDOWN:
      if (!list->HasFocus()) break;
      switch (wParam) {
        case VK_DOWN:
          list->MoveCaretDown();
          handled = true;
          break;
        case VK_UP:
          list->MoveCaretUp();
          handled = true;
          break;
        case VK_RETURN:
          // The arrows move only the caret; Return turns it into the selection and posts an event
          // only if that changed something.
          list->SelectCaretItem();
          list->SelectOnlySelectedItem();
          if (list->TakeSelectionChanged() && list->IsValidIndex(list->selectedIndex))
            PostWidgetEvent(kUiEventListKey, list, this, list->id, VK_RETURN, 0);
          handled = true;
          break;
        case VK_ESCAPE:
          list->SelectOnlySelectedItem();
          // The focus goes before the event is posted, so its reader finds the list already
          // unfocused.
          list->SetFocus(false);
          PostWidgetEvent(kUiEventFocusOut, list, this, list->id, 0, 0);
          handled = true;
          break;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
      if (inWindow) {
        if (!list->HasFocus()) {
          list->SetFocus(true);
          PostWidgetEvent(kUiEventFocusIn, list, this, list->id, 0, 0);
        }
        if (inArea && withItems) {
          // The press selects, and the event follows on release, when the change mark is taken.
          SelectListItemsByClick(list, y - list->itemArea.top, wParam & MK_CONTROL, wParam & MK_SHIFT);
          handled = true;
        }
      } else {
        // A press outside ends a multiple selection: only the selected item keeps its flag, and
        // the next range starts from it.
        list->anchorIndex = list->selectedIndex;
        const bool wasFocused = list->HasFocus();
        if (wasFocused) list->SetFocus(false);
        list->SelectOnlySelectedItem();
        if (wasFocused) PostWidgetEvent(kUiEventFocusOut, list, this, list->id, 0, 0);
      }
      break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (!inArea || !withItems) break;
      // A change that named no item (a press below the last one, or the list emptied) is no choice.
      if (list->TakeSelectionChanged() && list->IsValidIndex(list->selectedIndex))
        PostWidgetEvent(msg == WM_LBUTTONUP ? kUiEventClicked : kUiEventDoubleClick, list, this, list->id,
                        list->selectedIndex, 0);
      handled = true;
      break;
    case WM_MOUSEWHEEL:
      // The wheel moves the caret by a row and scrolls along with it; the selection stays until
      // Return or a click.
      if (!list->HasFocus()) break;
      if (GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA >= 0)
        list->MoveCaretUp();
      else
        list->MoveCaretDown();
      handled = true;
      break;
    default:
      break;
  }
  // Other mouse input inside the list is kept from what lies behind it. Key presses are excepted,
  // since their lParam holds no point.
  if (!handled && msg != WM_KEYDOWN && inWindow) handled = true;
  return handled;
}
