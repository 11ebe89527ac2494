// A vertical list of one-line text items with its own scroll bar: single or multiple selection (Ctrl toggles an
// item, Shift selects a range), a keyboard caret, the wheel, and a tooltip with the full text of an item too wide
// for the list. Scrolling is in pixels: one step is one item height.
#pragma once

#include <vector>

#include "ui/window.h"

class cUiScrollBar;

constexpr int kMaxListItemText = 255;
constexpr int kListSelectMultiple = 1;  // any other mode selects one item
// The list's own scroll bar is this wide at the right of the item area.
constexpr int kListScrollBarWidth = 12;

struct sUiListItem {
  char* text = nullptr;  // owned (new[])
  int data = 0;
  bool selected = false;  // multiple selection only
};

class cUiListBox : public cUiWindow {
 public:
  cUiListBox();
  ~cUiListBox() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void Offset(int dx, int dy) override;
  void SetRect(const RECT* rect) override;
  void SetEnabled(bool enabled) override;
  void SetFocus(bool on) override;
  // The tooltip of the hovered item, beside the cursor.
  void PlaceTooltip(int x, int y) override;
  void DrawTooltip() override;
  virtual void SetPartsColor(D3DCOLOR colour, bool first);

  void Layout();
  bool DrawList(bool withTooltip);
  void DrawItems();
  bool InsertItem(int index, const char* text, int data);
  bool AddItem(const char* text, int data);
  bool SetItem(int index, const char* text, int data);
  void RemoveItem(int index);
  void Clear();
  sUiListItem* GetItem(int index);
  sUiListItem** GetItems();
  const char* GetItemText(int index);
  int GetItemData(int index);
  void SetItemData(int index, int data);
  void SetItemHeight(int height);
  void SetItemMargins(int left, int top, int right, int bottom);
  void SetScrollBarSkins(const char* prefix, const char* thumbFile, int margin);

  int GetNextSelected(int after);
  sUiListItem* GetSelectedItem();
  void SetSelection(int index);
  void SelectIndex(int index);
  void SelectCaretItem();
  bool TakeSelectionChanged();
  void MoveCaretUp();
  void MoveCaretDown();
  void ClampCaret();

  int Count() const { return int(items.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
  bool IsMultiple() const { return selectionMode == kListSelectMultiple; }
  // In multiple mode: only the item at the selected index stays selected.
  void SelectOnlySelectedItem();
  // The item under a point of the item area, by the scroll position; may lie outside the items.
  int ItemAt(int y) const;
  bool InItemArea(int x, int y) const;

  cUiScrollBar* scrollBar = nullptr;  // owned
  RECT itemArea{};
  int itemMarginLeft = 4;
  int itemMarginTop = 4;
  int itemMarginRight = 4;
  int itemMarginBottom = 4;
  int itemHeight = 20;
  int selectedIndex = -1;
  int caretIndex = -1;
  int hoveredIndex = -1;
  int anchorIndex = -1;
  int selectionMode = kListSelectMultiple;
  D3DCOLOR selectedColor = 0xFFFF3300;
  D3DCOLOR selectedColorWithoutFocus = 0xFFFF9900;
  D3DCOLOR caretColor = 0xFFFFFF66;
  bool drawScrollBar = true;
  bool selectionChanged = true;
  bool selectionStale = false;
  std::vector<sUiListItem*> items;  // owned
};

cUiListBox* CreateUiListBox(int id);

// A click at `offset` pixels below the item area's top, with the Ctrl and Shift keys of the message; shared by
// the list box and the combo box's drop list.
void SelectListItemsByClick(cUiListBox* list, int offset, bool ctrl, bool shift);
