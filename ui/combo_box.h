// The drop-down list: a box showing the chosen item's text, an arrow button at its right end, and a list box that
// slides open below the box (above it when there is no room below) and slides shut again, 50 ms per 40 px of rows.
#pragma once

#include "ui/window.h"

class cUiButton;
class cUiContainer;
class cUiListBox;
struct sUiListItem;

// The list grows by one row per item up to this many rows.
constexpr int kComboVisibleRows = 10;
// The slide's duration: this long per 40 px of rows, at most kComboSlideMaxMs.
constexpr int kComboSlideMsPer40 = 50;
constexpr int kComboSlideMaxMs = 600;

class cUiComboBox : public cUiWindow {
 public:
  cUiComboBox();
  ~cUiComboBox() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void Offset(int dx, int dy) override;
  void SetRect(const RECT* rect) override;
  void SetMargins(int left, int top, int right, int bottom) override;
  void SetEnabled(bool enabled) override;
  virtual void SetPartsColor(D3DCOLOR colour, bool first);

  void Reset();
  void CreateDropList(const char* skinFile);
  void LoadArrowSkins();
  bool DrawCombo(bool withTooltip);
  bool AddItem(const char* text, int data);
  bool InsertItem(int index, const char* text, int data);
  void RemoveItem(int index);
  void Clear();
  // Starts the opening or closing slide; nothing while a slide runs.
  void SetOpen(bool open);
  void GrowDropList(int height, int width);
  int GetSelectedIndex();
  void SetSelectedIndex(int index);
  sUiListItem* GetSelectedItem();
  int GetItemCount();
  bool IsEmpty();

  // Open, or sliding either way: then the box is drawn with the popups, above every container's widgets.
  bool IsListShown() const { return open || fading; }
  bool IsSliding() const { return fading; }
  // Takes the chosen item's text when the list's selection changed to an item; false when it did not.
  bool TakeChoice();
  void PlaceArrow();
  // Sets the direction and gives the arrow its image.
  void SetOpensUpward(bool upward);

  cUiButton* arrow = nullptr;       // owned
  cUiListBox* dropList = nullptr;   // owned
  int arrowUpImage = 0;             // owned
  int arrowDownImage = 0;           // owned
  int visibleRows = kComboVisibleRows;
  bool opensUpward = false;
  bool open = false;
  bool autoRowHeight = true;
  // The slide keeps its state in the window's fade fields: start pending, fading (sliding) and the start time.

 private:
  int ListInsideHeight() const;
  void SetTextRectFromRect();
  // A list placed under the box with the rows' margins only.
  void PlaceListUnderBox();
  // Keeps a list rectangle inside the client area: below the box or above it, and (`rightEdge`) not past the
  // right edge; a downward list turns upward (and, `upwardToo`, an upward one downward). True when it moved.
  bool FitListRect(RECT& list, bool upwardToo, bool rightEdge);
};

cUiComboBox* CreateUiComboBox(int id);

// The application's combo box: the combo-box skins of the skin folder, equal margins, a list with the scroll-bar
// thumb and no arrows, and the arrow colours; added to the container. Null when it cannot be added.
cUiComboBox* BuildComboBox(int id, cFont* font, int margin, cUiContainer* container, const RECT& place);
