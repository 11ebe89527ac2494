// A row of text tabs, one of them selected, whose colours fade as the cursor moves over them. The line look
// stacks the tabs in a column at the left beside a panel; the skinned look draws a bar of three skin pieces.
#pragma once

#include <vector>

#include "engine/color.h"
#include "ui/window.h"

constexpr int kMaxTabText = 255;
constexpr DWORD kTabFadeMs = 600;
// The only kind the line look draws: tabs in a column at the left.
constexpr int kTabBarLeftColumn = 2;

enum eUiTabState : int {
  kTabNormal = 0,
  kTabSelected = 1,
  kTabHover = 2,
  kTabDisabled = 3,
};

struct sUiTab {
  int state = kTabNormal;
  sColor fadeFrom{0, 0, 0, 1.0f};
  sColor fadeTo{0, 0, 0, 1.0f};
  D3DCOLOR colour = 0;  // the fade's colour while it runs
  DWORD fadeStart = 0;
  DWORD fadeDuration = kTabFadeMs;
  bool fading = false;
  char* text = nullptr;  // owned
};

class cUiTabBar : public cUiWindow {
 public:
  cUiTabBar();
  ~cUiTabBar() override;

  // A tab bar has no window skin: the skin file is not loaded; the overlay is.
  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void SetRect(const RECT* rect) override;
  void Update(DWORD now) override;

  void InitDefaults();
  bool DrawTabBar(bool withTooltip);
  bool InsertTab(const char* text, int index);
  void SelectFirstTab();
  void ResetTab(int index);
  void ClearTabs();
  void ReleaseAll();
  void LoadSkins(const char* prefix, int leftWidth);
  void UseGreyColors();
  // Mode 1 is a press, 64 a move; true when a tab lies under the point.
  bool HandleMouse(int mode, int x, int y);

  int kind = 0;
  int tabWidth = 1;
  int tabHeight = 1;
  int tabOffsetX = 0;  // skinned look only
  int tabOffsetY = 0;
  int tabSpacing = 0;
  int selectedIndex = 0;  // -1: none
  int hoverIndex = -1;
  D3DCOLOR tabColors[4] = {0xFFE0E0E0, 0xFFEEEEEE, 0xFFFFFFCC, 0xFFE0E0E0};  // by eUiTabState
  int tabSkin = 0;
  int barPieces[3] = {0, 0, 0};    // left, middle, right
  int pieceWidths[3] = {0, 0, 0};  // left, middle, right
  D3DCOLOR panelColor = 0xE0B0B0B0;
  D3DCOLOR lineColor = 0xE0E0E0E0;
  D3DCOLOR selectedTextColor = 0xFFFFFFFF;
  D3DCOLOR tabTextColor = 0xFFEEEEEE;
  bool lineLook = false;
  std::vector<sUiTab*> tabs;  // owned, in display order

 private:
  D3DCOLOR CurrentTabColor(const sUiTab& tab) const;
  void FadeTab(sUiTab& tab, int toState);
  void DrawLineLook();
  void DrawSkinnedLook();

  std::vector<POINT> linePoints_;
};

cUiTabBar* CreateUiTabBar(int id);
