// The vertical text menu: normal, radio and check items, separators, captions and submenu items drawn on a panel
// skin, with a highlight that fades in behind the item under the pointer or keyboard, an opening slide, and
// submenus that appear beside their item after a short delay. Menus live among their container's popups.
#pragma once

#include <vector>

#include "ui/window.h"

enum eUiMenuKind : int {
  kUiMenuDropDown = 0,  // opened from an owner button, which shows checked while the menu is open
  kUiMenuPopup = 1,     // opened at the pointer and kept inside the client area
  kUiMenuSubmenu = 2,   // held by a submenu item of another menu
};

enum eUiMenuItemKind : int {
  kUiMenuItemNormal = 1,
  kUiMenuItemSeparator = 2,
  kUiMenuItemCaption = 3,
  kUiMenuItemSubmenu = 4,
};

enum eUiMenuItemFlag : unsigned {
  kUiMenuItemRadio = 1,
  kUiMenuItemCheck = 2,
  kUiMenuItemEnabled = 0x40000000,
  kUiMenuItemChecked = 0x80000000,
};

constexpr int kMaxMenuItemText = 255;
constexpr int kMenuSeparatorHeight = 5;
constexpr DWORD kSubmenuDelayMs = 320;
constexpr DWORD kMenuHighlightFadeMs = 600;
// The longest opening slide.
constexpr DWORD kMenuSlideLimitMs = 600;

class cUiMenu;

struct sUiMenuItem {
  int kind = kUiMenuItemNormal;
  int id = 0;
  unsigned flags = 0;
  char* text = nullptr;       // owned
  cUiMenu* submenu = nullptr;  // owned
};

class cUiMenu : public cUiWindow {
 public:
  cUiMenu();
  ~cUiMenu() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void SetRect(const RECT* rect) override;  // nothing: the rectangle follows the content
  void SetVisible(bool visible) override;

  void InitDefaults();
  void ReleaseAll();
  bool InsertItem(int index, int itemId, const char* itemText, bool radio);
  bool AppendItem(int itemId, const char* itemText, bool radio);
  bool AddSeparator();
  bool AppendSubmenu(const char* itemText, int itemId, cUiMenu* submenu);
  void ClearItems();
  void SetDefaultPadding();
  void SetDefaultMargins();
  void SetHighlightSkin(const char* file);
  void SetSeparatorSkin(const char* file);
  void UpdateRect();

  sUiMenuItem* GetItem(int index);
  sUiMenuItem* GetLastItem();
  sUiMenuItem* FindItemById(int itemId);
  static bool IsItemEnabled(const sUiMenuItem* item);
  int GetHighlightedItemId();
  void SetHighlight(int index);
  void HighlightPrevious();
  void HighlightNext();
  RECT GetItemRect(int index);
  bool CheckItemById(int itemId);

  void AddThumbnailCountCaption();
  bool InsertImageEffectsItem();
  bool AttachImageEffectsSubmenu(cUiMenu* submenu);
  bool InsertImageCacheItem();
  bool AttachImageCacheSubmenu(cUiMenu* submenu);
  void SetItem1296Text(const char* newText);

  bool DrawMenu();
  void DrawItems();
  // The submenu of the open submenu index when that names an enabled submenu item; else null.
  cUiMenu* OpenSubmenu();
  // The highlighted and open submenu indexes both cleared.
  void ClearIndexes() { highlightedIndex = openSubmenuIndex = -1; }
  // The rectangle moved by the position, and for a popup kept inside the client area; `opensUp` when it had to
  // move above the point.
  RECT PlacedRect(bool* opensUp);
  RECT ItemArea(const RECT& placed) const;

  int kind = kUiMenuDropDown;
  RECT contentRect{};
  int highlightedIndex = -1;
  int openSubmenuIndex = -1;
  int positionX = 0;
  int positionY = 0;
  int paddingLeft = 10, paddingTop = 5, paddingRight = 10, paddingBottom = 5;
  int outerLeft = 0, outerTop = 0, outerRight = 0, outerBottom = 0;
  int itemHeight = 24;
  D3DCOLOR separatorColor = 0xFFFFFFFF;
  int highlightMargin = 4;
  int highlightImage = 0;
  int separatorImage = 0;
  cUiWindow* owner = nullptr;
  int highlightAlphaFrom = 96;
  int highlightAlphaTo = 224;
  D3DCOLOR highlightColor = 0xE0FFFFFF;
  DWORD highlightFadeStart = 0;
  DWORD highlightFadeDuration = kMenuHighlightFadeMs;
  bool highlightFading = false;
  DWORD showRequestTime = 0;
  DWORD submenuDelay = kSubmenuDelayMs;
  bool showRequestPending = false;
  bool showStartPending = false;
  std::vector<sUiMenuItem*> items;  // owned, top to bottom

 private:
  bool InsertNormal(int index, int itemId, const char* itemText, bool radio);
  int IndexOfId(int itemId) const;
  void Widen(const char* itemText);
  int RowHeight(const sUiMenuItem* item) const {
    return item->kind == kUiMenuItemSeparator ? kMenuSeparatorHeight : itemHeight;
  }
  D3DCOLOR CurrentHighlightColor(DWORD now);
  void LoadImage(int& handle, const char* file);
};

cUiMenu* CreateUiMenu(int id);
