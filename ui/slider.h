// The slider: a thumb along a track picks an integer from a range. The thumb is dragged, or jumps to a click on
// the track, changes of more than two units gliding there (the whole range in 500 ms); its colour fades between
// states over one second.
#pragma once

#include "ui/window.h"

// A glide over the whole range takes this long.
constexpr float kSliderGlideMs = 500.0f;
// Changes of at most this many units move the thumb at once.
constexpr int kSliderSmallJump = 2;

class cUiSlider : public cUiWindow {
 public:
  cUiSlider();
  ~cUiSlider() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void Offset(int dx, int dy) override;
  void SetRect(const RECT* rect) override;
  void Update(DWORD now) override;

  void InitDefaults();
  void SetValue(int value);
  // The glide's target while gliding: owners see the final value as soon as a glide starts.
  int GetValue() const;
  void AnimateToValue(int value);
  void LayoutThumb();
  // The value whose thumb's leading edge lies at the point.
  void SetValueFromPoint(int x, int y);
  void SetThumbSkin(const char* file);
  void SetThumbState(eUiPartState state);
  bool DrawSlider(bool withTooltip);

  bool Vertical() const { return orientation == 1; }
  int Clamp(int value) const;

  int orientation = 0;  // 1 vertical (the value grows downwards); any other value horizontal
  int maximum = 100;
  int minimum = 0;
  int value = 0;  // the value the thumb shows now
  int thumbWidth = 0;
  int thumbHeight = 0;
  RECT thumbRect{};
  int thumbImage = 0;
  int thumbState = kUiStateNormal;
  bool dragging = false;
  D3DCOLOR thumbColors[5] = {0xFFE0E0E0, 0xFFFFFF99, 0xFF909090, 0xFFFFFFFF, 0x80FFFFCC};
  int glideTarget = 0;
  int glideStartValue = 0;
  DWORD glideStartTime = 0;
  float glideRate = 0.0f;  // ms per unit
  bool gliding = false;

 private:
  // The range as a divisor: an owner's range of no values is taken as one.
  int Span() const { return maximum - minimum > 0 ? maximum - minimum : 1; }
};

cUiSlider* CreateUiSlider(int id);
