// Combo boxes: the box, its arrow and drop list, the list's growth and placement against the client area, the
// opening and closing slides, and the container's combo-box handler.
#include "ui/combo_box.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/font.h"
#include "engine/graphics.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/skin_folder.h"

// Joins a text box, an arrow button and a drop list into one widget and keeps the list against the
// box. Inserting an item grows the list's rectangle; growth, moves and resizes go through
// FitListRect, which may turn the list to open above the box. SetOpen marks a slide as pending,
// and DrawCombo times it, draws the part showing and ends it. The container's handler passes input
// to the arrow, the scroll bar and the list, and posts the choice. The list exists only after
// CreateDropList, so the methods that use it test for it.
cUiComboBox::cUiComboBox() {
  type = kUiTypeComboBox;
  textFormat = DT_VCENTER;
  textColor = 0xFF000000;
  arrow = new (std::nothrow) cUiButton;
  if (arrow) {
    // An empty box has nothing to drop down; InsertItem enables the arrow with the first item.
    arrow->SetEnabled(false);
    arrow->eventMask = 0;
  }
}

cUiComboBox* CreateUiComboBox(int id) {
  cUiComboBox* combo = new (std::nothrow) cUiComboBox;
  // A box without its arrow is given up here, so callers of this function may use `arrow` without
  // a test.
  if (combo && !combo->arrow) {
    delete combo;
    return nullptr;
  }
  if (combo) combo->id = id;
  return combo;
}

cUiComboBox::~cUiComboBox() {
  // Both arrow images are the box's own: the arrow must not release the one it shows.
  if (arrow) arrow->SetSkinTexture(0);
  ReleaseHandle(arrowUpImage);
  ReleaseHandle(arrowDownImage);
  delete arrow;
  delete dropList;
}

void cUiComboBox::Reset() {
  if (dropList) dropList->Clear();
  if (arrow) arrow->SetEnabled(false);
  // Before the first Create there are no graphics, and the steps below, which undo a previous use,
  // are left out.
  if (!graphics) return;
  textFormat = DT_VCENTER;
  textColor = 0xFF000000;
  visibleRows = kComboVisibleRows;
  SetOpensUpward(false);
  open = false;
  autoRowHeight = true;
}

bool cUiComboBox::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                         const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // Empties the list and restores the defaults first, so items added before Create are lost.
  Reset();
  if (!cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn)) return false;
  if (place) SetTextRectFromRect();
  return true;
}

void cUiComboBox::SetTextRectFromRect() {
  // The text starts 2 pixels inside the side margins: a box from 10 to 110 with margins of 4 gives
  // text from 16 to 104. PlaceArrow then pulls the right end in, so it has to run after this.
  textRect = RECT{rect.left + marginLeft + 2, rect.top + marginTop, rect.right - marginRight - 2,
                  rect.bottom - marginBottom};
}

void cUiComboBox::PlaceListUnderBox() {
  if (!dropList) return;
  // An empty list is as high as its two margins and has no room for rows; GrowDropList adds that
  // row by row.
  const RECT under{rect.left, rect.bottom, rect.right, rect.bottom + marginTop + marginBottom};
  dropList->SetRect(&under);
}

// Replaces any earlier list, items included. The box's rectangle, font and margins must be set by
// now, because the list's place and its own margins are taken from them.
void cUiComboBox::CreateDropList(const char* skinFile) {
  delete dropList;
  dropList = new (std::nothrow) cUiListBox;
  if (!dropList) return;
  dropList->selectionMode = 0;
  dropList->eventMask = 0;
  const RECT under{rect.left, rect.bottom, rect.right, rect.bottom + marginTop + marginBottom};
  dropList->Create(graphics, font, &under, skinFile, nullptr, true, false);
  dropList->SetVisible(false);  // until the box opens
  dropList->SetMargins(marginLeft, marginTop, marginRight, marginBottom);
  dropList->SetItemMargins(marginLeft + 2, marginTop, marginRight + 2, marginBottom);
}

void cUiComboBox::SetOpensUpward(bool upward) {
  opensUpward = upward;
  // The box keeps both images; the handle the arrow gives back stays the box's.
  if (arrow) arrow->SetSkinTexture(upward ? arrowUpImage : arrowDownImage);
}

void cUiComboBox::PlaceArrow() {
  if (!arrow) return;
  const RECT inner{rect.left + marginLeft, rect.top + marginTop, rect.right - marginRight, rect.bottom - marginBottom};
  // The arrow starts as a square at the right end, as high as the box inside its margins, and is
  // then cut down around its centre.
  const int side = inner.bottom - inner.top;
  RECT place{inner.right - side, inner.top, inner.right, inner.bottom};
  // Aims at 7 by 5 pixels, with halves rounded down: a side of 21 gives exactly 7 by 5, a side of
  // 20 gives 8 by 6. A side already at or below a limit is not cut in that direction.
  if (side > 7) {
    place.left += (side - 7) / 2;
    place.right -= (side - 7) / 2;
  }
  if (side > 5) {
    place.top += (side - 5) / 2;
    place.bottom -= (side - 5) / 2;
  }
  // The text ends where the arrow begins.
  textRect.right = place.left;
  arrow->SetRect(&place);
}

void cUiComboBox::LoadArrowSkins() {
  if (!arrow) return;
  arrow->SetSkinTexture(0);  // its Create would release the image it shows
  PlaceArrow();
  arrow->Create(graphics, font, nullptr, nullptr, nullptr, false, false);
  ReleaseHandle(arrowUpImage);
  ReleaseHandle(arrowDownImage);
  arrowUpImage = LoadSkinFile(SkinFilePath("arrow-up.png").c_str());
  arrowDownImage = LoadSkinFile(SkinFilePath("arrow-down.png").c_str());
  // Hands the arrow the new image for the direction the list already has; it has shown none since
  // the top of this method.
  SetOpensUpward(opensUpward);
}

bool cUiComboBox::Draw() { return DrawCombo(true); }
bool cUiComboBox::DrawWithoutTooltip() { return DrawCombo(false); }

// Moves `list` into the client area and reports whether it changed. It works on the caller's
// rectangle but also sets the box's direction and arrow image. `upwardToo` allows a list above the
// box to turn back down, and `rightEdge` allows a shift to the left.
bool cUiComboBox::FitListRect(RECT& list, bool upwardToo, bool rightEdge) {
  if (!graphics) return false;
  int clientLeft, clientTop, clientRight, clientBottom;
  GetClientArea(&clientLeft, &clientTop, &clientRight, &clientBottom);
  const RECT before = list;
  const int height = list.bottom - list.top, width = list.right - list.left;
  // With the client area ending at 600 and a box from 560 to 580, a list from 580 to 700 is moved
  // to 440 to 560, ending at the box's top. The branches exclude each other, so one call turns the
  // list at most once.
  if (!opensUpward && list.bottom > clientBottom) {
    list.bottom = rect.top;
    list.top = rect.top - height;
    SetOpensUpward(true);
  } else if (upwardToo && opensUpward && list.top < clientTop) {
    list.top = rect.bottom;
    list.bottom = rect.bottom + height;
    SetOpensUpward(false);
  }
  if (rightEdge && list.right > clientRight) {
    // The width is kept: with the client area ending at 800, a list from 750 to 850 becomes 700 to
    // 800.
    list.right = clientRight;
    list.left = clientRight - width;
  }
  return list.left != before.left || list.top != before.top || list.right != before.right ||
         list.bottom != before.bottom;
}

void cUiComboBox::Offset(int dx, int dy) {
  cUiWindow::Offset(dx, dy);
  if (arrow) arrow->Offset(dx, dy);
  if (!dropList) return;
  dropList->Offset(dx, dy);
  RECT list = dropList->rect;
  // The list has already moved along with the box; it is placed anew only if the move took it over
  // an edge.
  if (FitListRect(list, true, false)) dropList->SetRect(&list);
}

void cUiComboBox::SetRect(const RECT* place) {
  // Without a list the call does nothing at all, and even `rect` keeps its old value.
  if (!dropList) return;
  if (place) rect = *place;
  SetTextRectFromRect();
  if (graphics) {
    RECT list = dropList->rect;
    const int height = list.bottom - list.top;
    int width = list.right - list.left;
    // The list may be wider than the box, for long items, but is never set narrower here.
    if (width < Width()) width = Width();
    list.left = rect.left;
    list.right = rect.left + width;
    if (opensUpward) {
      list.bottom = rect.top;
      list.top = rect.top - height;
    } else {
      list.top = rect.bottom;
      list.bottom = rect.bottom + height;
    }
    FitListRect(list, true, true);
    dropList->SetRect(&list);
  }
  // Comes after SetTextRectFromRect, which widened the text again over the arrow's place.
  PlaceArrow();
}

void cUiComboBox::SetMargins(int left, int top, int right, int bottom) {
  if (!dropList) return;
  // Read before the base class stores the new margins, so that the list can grow by the
  // difference: going from 4 and 4 to 6 and 6 adds 4.
  const int before = marginTop + marginBottom;
  cUiWindow::SetMargins(left, top, right, bottom);
  SetTextRectFromRect();
  GrowDropList(top + bottom - before, 0);
  dropList->SetMargins(left, top, right, bottom);
  dropList->SetItemMargins(left + 2, top, right + 2, bottom);
  PlaceArrow();
}

void cUiComboBox::SetPartsColor(D3DCOLOR colour, bool first) {
  SetColor(colour, first);
  if (arrow) arrow->SetColor(colour, first);
  if (dropList) dropList->SetPartsColor(colour, first);
}

void cUiComboBox::SetEnabled(bool on) {
  cUiWindow::SetEnabled(on);  // also stops a slide
  if (!dropList) return;
  if (arrow) arrow->SetEnabled(on);
  dropList->SetEnabled(on);
}

bool cUiComboBox::AddItem(const char* itemText, int data) { return InsertItem(GetItemCount(), itemText, data); }

bool cUiComboBox::InsertItem(int index, const char* itemText, int data) {
  if (!dropList) return false;
  int growth = 0, width = 0;
  if (font) {
    const char* measured = itemText ? itemText : "";
    int length = int(std::strlen(measured));
    // Measures no more of the text than the limit for a list item, so a very long string does not
    // widen the list further.
    if (length > kMaxListItemText) length = kMaxListItemText;
    int w = 0, h = 0;
    font->MeasureText(measured, length, w, h);
    width = w + 4;
    if (autoRowHeight) {
      if (dropList->Count() == 1) dropList->SetItemHeight(h + 4);
      growth = h + 4;
    } else {
      // With a fixed row height the list grows by that height, whatever the text measures.
      growth = dropList->itemHeight;
    }
  }
  if (!dropList->InsertItem(index, itemText, data)) return false;
  if (arrow && !arrow->IsEnabled()) arrow->SetEnabled(true);
  // Grows after the insert, because GrowDropList counts the new item, and a failed insert must
  // leave the size alone.
  GrowDropList(growth, width);
  return true;
}

void cUiComboBox::GrowDropList(int height, int width) {
  if (!dropList) return;
  // A reference, so the changes below and those of FitListRect go straight into the list's own
  // rectangle.
  RECT& list = dropList->rect;
  // Room for the scroll bar is counted in from the start, before there are enough items to scroll.
  const int needed = width + dropList->itemMarginLeft + dropList->itemMarginRight + kListScrollBarWidth;
  if (list.right - list.left < needed) list.right = list.left + needed;
  // Height stops growing at visibleRows: if that is 8, the ninth item can widen the list but not
  // lengthen it. A list opening upward grows at its top, so its lower edge stays at the box.
  if (dropList->Count() <= visibleRows) {
    if (opensUpward)
      list.top -= height;
    else
      list.bottom += height;
  }
  FitListRect(list, false, true);
}

void cUiComboBox::RemoveItem(int index) {
  if (!dropList || !dropList->IsValidIndex(index)) return;
  // While the scroll bar shows no thumb, the list gives up one row's height at the edge away from
  // the box. With a thumb showing, the height stays.
  if (dropList->scrollBar && !dropList->scrollBar->thumbShown) {
    if (opensUpward)
      dropList->rect.top += dropList->itemHeight;
    else
      dropList->rect.bottom -= dropList->itemHeight;
  }
  dropList->RemoveItem(index);
  if (dropList->items.empty() && arrow && arrow->IsEnabled()) arrow->SetEnabled(false);
}

void cUiComboBox::Clear() {
  if (!dropList) return;
  dropList->Clear();
  // Takes the list back to its empty size below the box, so the direction and the arrow are reset
  // with it.
  PlaceListUnderBox();
  SetOpensUpward(false);
  if (arrow) arrow->SetEnabled(false);
}

void cUiComboBox::SetOpen(bool on) {
  // A slide under way runs to its end; requests to open or close during it are dropped.
  if (!dropList || on == open || fading) return;
  if (on) {
    // Opening shows the list before the slide starts. Closing leaves it visible, and DrawCombo
    // hides it when the slide ends.
    dropList->SetVisible(true);
    dropList->SetFocus(true);
  }
  dropList->drawScrollBar = false;
  open = on;
  // The start time is taken at the first draw, so time spent before that frame does not shorten
  // the slide.
  fadeStartPending = true;
  fading = true;
}

int cUiComboBox::ListInsideHeight() const {
  return dropList ? dropList->rect.bottom - dropList->rect.top - marginTop - marginBottom : 0;
}

bool cUiComboBox::DrawCombo(bool withTooltip) {
  if (!IsVisible()) return true;
  if (!(withTooltip ? cUiWindow::Draw() : cUiWindow::DrawWithoutTooltip())) return false;
  if (arrow && !arrow->DrawWithoutTooltip()) return false;
  if (!dropList || dropList->items.empty()) return true;

  const int rows = ListInsideHeight();
  int duration = 0;
  if (rows > 0) {
    // The time grows with the height of the rows: 100 pixels are two whole steps of 40 and half a
    // step, so 2.5 times kComboSlideMsPer40. The limit is tested on the whole steps.
    duration = kComboSlideMsPer40 * (rows / 40);
    if (duration > kComboSlideMaxMs)
      duration = kComboSlideMaxMs;
    else
      duration += kComboSlideMsPer40 * (rows % 40) / 40;
  }
  const DWORD now = timeGetTime();
  if (fading && fadeStartPending) {
    fadeStartTime = now;
    fadeStartPending = false;
  }
  // Unsigned subtraction, so the result stays right when the millisecond counter wraps round to
  // zero.
  const DWORD elapsed = now - fadeStartTime;
  int shown = rows;
  bool cut = false;
  if (fading) {
    // A slide of no length shows or hides the list at once.
    const bool over = duration <= 0 || (open ? elapsed > DWORD(duration) : elapsed >= DWORD(duration));
    if (over) {
      fading = false;
      dropList->drawScrollBar = true;
      if (!open) dropList->SetVisible(false);
    } else {
      cut = true;
      // At 50 ms of a 200 ms slide over 100 pixels, an opening list shows 25 and a closing one 75.
      // The 64-bit product keeps a large elapsed time from overflowing.
      shown = open ? int(int64_t(elapsed) * rows / duration)
                   : int((1.0f - float(elapsed) / float(duration)) * float(rows));
    }
  }
  if (!open && !fading) return true;
  const auto drawList = [&] { return withTooltip ? dropList->Draw() : dropList->DrawWithoutTooltip(); };
  if (!cut) return drawList();
  const RECT full = dropList->rect;
  RECT part = full;
  // `shown` counts row pixels alone, so the margins are added back to get the height of the
  // rectangle.
  const int margins = marginTop + marginBottom;
  if (opensUpward)
    part.top = part.bottom - shown - margins;
  else
    part.bottom = part.top + shown + margins;
  // The list is shortened for this one draw and then restored. The next frame measures the rows
  // from this rectangle, and hit tests use it too.
  dropList->SetRect(&part);
  const bool drawn = drawList();
  dropList->SetRect(&full);
  return drawn;
}

// Puts the newly chosen item's text into the box, and returns true only when the selection changed
// and names an item.
bool cUiComboBox::TakeChoice() {
  if (!dropList || !dropList->TakeSelectionChanged()) return false;
  // A change that names no item (the list emptied, or nothing chosen yet) is no choice.
  sUiListItem* item = dropList->GetItem(dropList->selectedIndex);
  if (!item) return false;
  SetText(item->text);
  return true;
}

int cUiComboBox::GetSelectedIndex() { return dropList ? dropList->selectedIndex : -1; }

void cUiComboBox::SetSelectedIndex(int index) {
  if (!dropList) return;
  if (index != dropList->selectedIndex) dropList->SelectIndex(index);
  // Runs even if the index was already selected, so the box shows the item's text again after it
  // was set to something else.
  if (sUiListItem* item = dropList->GetSelectedItem()) SetText(item->text);
}

sUiListItem* cUiComboBox::GetSelectedItem() { return dropList ? dropList->GetSelectedItem() : nullptr; }
int cUiComboBox::GetItemCount() { return dropList ? dropList->Count() : 0; }
bool cUiComboBox::IsEmpty() { return !dropList || dropList->items.empty(); }

// The order matters: Create resets the box, the margins must be there before the list copies them,
// and LoadArrowSkins places the arrow by the same margins.
cUiComboBox* BuildComboBox(int id, cFont* font, int margin, cUiContainer* container, const RECT& place) {
  cUiComboBox* combo = CreateUiComboBox(id);
  if (!combo) return nullptr;
  combo->Create(g_graphics, font, &place, SkinFilePath("combobox.png").c_str(), nullptr, true, false);
  // The box's own SetMargins waits for the list, which takes its margins from these.
  combo->cUiWindow::SetMargins(margin, margin, margin, margin);
  combo->CreateDropList(SkinFilePath("combobox-list.png").c_str());
  if (cUiListBox* list = combo->dropList) {
    list->SetScrollBarSkins(nullptr, SkinFilePath("scrollbar-thumb.png").c_str(), 6);
    if (list->scrollBar) {
      list->scrollBar->arrowsShown = false;
      // The layout has to be redone after the flag changes, to give the arrows' room back.
      list->scrollBar->LayoutArrows();
    }
  }
  combo->LoadArrowSkins();
  const D3DCOLOR colours[5] = {0xFF000000, 0xFFFF0000, 0xFF663300, 0xCC000000, 0x80FFFFCC};
  for (int i = 0; i < 5; ++i) combo->arrow->stateColors[i] = colours[i];
  // Without a container, or if it does not take the box, the box is deleted here and the caller
  // gets null.
  if (!container || !container->AddChild(combo)) {
    delete combo;
    return nullptr;
  }
  return combo;
}

bool cUiContainer::HandleComboBox(cUiComboBox* combo, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!combo->IsVisible() || !combo->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool inBox = HitTest(combo, x, y);
  cUiButton* arrow = combo->arrow;
  cUiListBox* list = combo->dropList;
  const bool withItems = list && !list->items.empty();

  if (arrow && arrow->IsEnabled()) {
    if (inBox) {
      if (msg == WM_MOUSEMOVE || msg == WM_MOUSELEAVE) {
        arrow->SetState((wParam & MK_LBUTTON) ? kUiStatePressed : kUiStateHover);
      } else if (msg == WM_LBUTTONDOWN) {
        arrow->SetState(kUiStatePressed);
        // A press in the box opens or closes the list. When it opens, the same message runs on
        // into the part for an open list below.
        if (withItems) combo->SetOpen(!combo->open);
      } else if (msg == WM_LBUTTONUP) {
        arrow->SetState(kUiStateHover);
      }
    } else if (msg == WM_MOUSEMOVE) {
      arrow->SetState(kUiStateNormal);
    }
  }
  if (msg == WM_RBUTTONDOWN && inBox)
    PostWidgetEvent(kUiEventRightButton, combo, this, combo->id, combo->GetSelectedIndex(), x | (y << 16));
  // A closed box claims just what falls inside it. An open one claims every message, through the
  // return at the end, wherever the mouse is.
  if (!withItems || !combo->open) return inBox;

  if (!list->HasFocus()) list->SetFocus(true);
  // The scroll bar goes first, so the row worked out below uses its new position.
  if (list->scrollBar) HandleScrollBar(list->scrollBar, msg, wParam, lParam);
  const bool inArea = list->InItemArea(x, y);
  // A press in the box is not outside; otherwise the press that opens the list would close it at
  // once.
  const bool outside = !inBox && !HitTest(list, x, y);
  const auto postChoice = [&] {
    if (combo->TakeChoice())
      PostWidgetEvent(kUiEventClicked, combo, this, combo->id, list->selectedIndex, 0);
  };
  switch (msg) {
    case WM_KEYDOWN:
      if (!list->HasFocus()) break;
      if (wParam == VK_DOWN) {
        list->MoveCaretDown();
      } else if (wParam == VK_UP) {
        list->MoveCaretUp();
      } else if (wParam == VK_RETURN) {
        // The caret's item must be selected before postChoice looks for a changed selection.
        list->SelectCaretItem();
        combo->SetOpen(false);
        postChoice();
      } else if (wParam == VK_ESCAPE) {
        // Escape closes the list without posting a choice.
        combo->SetOpen(false);
      }
      break;
    case WM_MOUSEMOVE:
      if (!inArea) {
        list->tooltipShown = false;
        break;
      }
      {
        const cUiScrollBar* bar = list->scrollBar;
        // The test for a zero step avoids a division by zero. At position 40 with a step of 20,
        // two rows are scrolled away; 45 pixels down the area, with rows of 20, is then row 2 + 2
        // = 4.
        const int scrolled = bar && bar->step ? bar->position / bar->step : 0;
        int index = scrolled + (y - list->itemArea.top) / list->itemHeight;
        // The empty space below the last row counts as the last row.
        if (index > list->Count() - 1) index = list->Count() - 1;
        if (index < 0) index = 0;
        // Hovering moves the caret, not the selection, so a Return afterwards takes the row under
        // the mouse.
        list->caretIndex = index;
        if (list->tooltipsEnabled && index != list->hoveredIndex) {
          list->tooltipShown = true;
          list->StartTooltipTimer();
          list->hoveredIndex = index;
          list->PlaceTooltip(x, y);
        }
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (inArea) {
        // The press selects and the list stays open; the left button's release inside the area
        // closes it and posts the choice.
        SelectListItemsByClick(list, y - list->itemArea.top, wParam & MK_CONTROL, wParam & MK_SHIFT);
        if (msg == WM_RBUTTONDOWN)
          PostWidgetEvent(kUiEventRightButton, combo, this, combo->id, list->selectedIndex, x | (y << 16));
      } else if (outside) {
        list->SetFocus(false);
        combo->SetOpen(false);
      }
      break;
    case WM_LBUTTONUP:
      // A release elsewhere leaves the list open, such as the one that ends the click on the box
      // that opened it.
      if (!inArea) break;
      combo->SetOpen(false);
      postChoice();
      ArmDoubleClickFilter();
      break;
    default:
      break;
  }
  return true;
}
