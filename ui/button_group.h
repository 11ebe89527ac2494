// A horizontal strip of captioned buttons sharing one widget: the items divide the strip's width, are drawn
// from a head, a middle and a tail image with separators between them, and post events with their own ids.
#pragma once

#include <vector>

#include "ui/window.h"

constexpr int kMaxItemText = 255;
// The library browser's page switch.
constexpr int kButtonGroupId = 272;

struct sUiButtonGroupItem {
  int state;  // eUiPartState
  int id;     // unique in the group; the control id of its events
  char* text;  // owned (new[]), or null
  bool isDefault;  // a Return that reaches the group clicks it
  bool toggle;
  bool checked;
};

class cUiButtonGroup : public cUiWindow {
 public:
  cUiButtonGroup();
  ~cUiButtonGroup() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  // Both draw the items; a button group shows no tooltip.
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  virtual void NoOperation();

  void DrawItems();
  void LoadSkins();
  void SetSeparatorSkin(const char* file);
  void ReleaseSkins();
  bool InsertItem(int index, int itemId, const char* itemText);
  void ClearItems();
  sUiButtonGroupItem* FindItem(int itemId);
  int GetItemId(int index);
  int GetItemState(int index);
  void SetItemState(int index, int itemState);
  bool IsItemToggle(int index);
  bool IsItemChecked(int index);
  void SetItemChecked(int index, bool on);
  bool IsItemDefault(int index);
  D3DCOLOR GetItemColor(const sUiButtonGroupItem& item) const;
  // Where item `index` lies, in the coordinates of the rectangle; the drawing and the input share it.
  RECT ItemRect(size_t index) const;

  int headImage = 0;
  int middleImage = 0;
  int tailImage = 0;
  int separatorImage = 0;
  int separatorWidth = 1;
  int itemMargins[4] = {4, 4, 4, 4};  // left, top, right, bottom
  int stripInset[4] = {1, 1, 1, 1};   // left, top, right, bottom
  D3DCOLOR itemColors[5] = {0xFFFFFFFF, 0xFFFF9900, 0xFF909090, 0xFFD6D6D6, 0x80FFFFCC};
  D3DCOLOR checkedColor = 0xFFFF0000;
  std::vector<sUiButtonGroupItem> items;  // left to right

 private:
  void ReleaseImages();
  sUiButtonGroupItem* Item(int index);
  RECT InnerRect() const;
};

// A group with the browser's id 272.
cUiButtonGroup* CreateUiButtonGroup();
