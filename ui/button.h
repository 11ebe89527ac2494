// The push and toggle button: shows its state by a colour that fades between states, and reports presses,
// clicks, double clicks and right-button presses.
#pragma once

#include "ui/window.h"

// A press held longer than this repeats kUiEventPressed every frame.
constexpr DWORD kButtonRepeatDelayMs = 200;

class cUiButton : public cUiWindow {
 public:
  cUiButton();

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void Update(DWORD now) override;

  void InitDefaults();
  void DrawButton(bool withTooltip);
  void SetState(eUiPartState newState);
  void SetChecked(bool on, eUiPartState after);
  void UseTextColors();
  // The colour the button is drawn in now; advances a running fade.
  D3DCOLOR CurrentColor();
  // The colour of a state, the normal state of a default button standing for the fifth colour.
  D3DCOLOR StateColor(int partState) const;

  int state = kUiStateNormal;
  int held = 0;  // 1 from a left press inside a plain button until the hold ends
  DWORD pressTime = 0;
  D3DCOLOR stateColors[5] = {0xFFFFFFFF, 0xFFFF9900, 0xFF909090, 0xFFD6D6D6, 0x80FFFFCC};
  bool textLook = false;
  bool toggle = false;
  bool checked = false;
  D3DCOLOR checkedColor = 0xFFFF0000;
};

cUiButton* CreateUiButton(int id);
