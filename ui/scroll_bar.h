// The vertical or horizontal scroll bar: a track, a thumb and two optional arrows drawn from images, an integer
// position inside a range, paging and arrow repeats while the button is held, and an optional glide to a new
// position, 320 ms per page of distance.
#pragma once

#include "ui/window.h"

class cUiContainer;

// A smooth scroll takes this long per page of distance; a held arrow or track press waits as long before repeating.
constexpr DWORD kScrollPageMs = 320;
// A held arrow steps this often once it repeats.
constexpr DWORD kScrollRepeatMs = 50;
// The thumb is never shorter than this.
constexpr int kScrollMinThumb = 20;

enum eUiScrollRepeat : int {
  kScrollRepeatNone = 0,
  kScrollRepeatFirstWaiting = 1,
  kScrollRepeatSecondWaiting = 2,
  kScrollRepeatPaging = 3,
  kScrollRepeatFirst = 4,
  kScrollRepeatSecond = 5,
};

// One arrow part of the bar.
struct sUiScrollArrow {
  RECT rect{};
  RECT sourceRect{};
  int state = kUiStateNormal;
  int image = 0;
};

class cUiScrollBar : public cUiWindow {
 public:
  cUiScrollBar();
  ~cUiScrollBar() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  void Offset(int dx, int dy) override;
  void SetRect(const RECT* rect) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void Update(DWORD now) override;

  bool DrawBar(bool withTooltip);
  void SetRange(int maximum);
  void SetPosition(int position);
  void SetPageSize(int page);
  void ScrollBy(int delta);
  void ScrollSmoothlyTo(int target);
  void ScrollIntoView(int value);
  // During a smooth scroll, the rectangle the thumb will have at its target.
  void GetThumbRect(RECT* out);
  void SetUpArrowState(eUiPartState state);
  void SetDownArrowState(eUiPartState state);
  void SetThumbState(eUiPartState state);
  void SetPartColors(D3DCOLOR normal);
  void SetThumbSkin(const char* file);
  void LayoutArrows();
  // The thumb at the current position; leaves `out` alone and hides the thumb when the page covers the range.
  void ComputeThumbRect(RECT* out);
  void ReleaseSkins();

  // A position brought into the range.
  int Clamp(int value) const;
  bool Vertical() const { return orientation == 1; }
  // The track's ends along the bar: the rectangle less the arrows.
  int TrackStart() const;
  int TrackEnd() const;
  // The value the bar's events carry.
  int EventValue() const { return step != 0 ? position / step : position; }

  int orientation = 1;  // 1 vertical; any other value horizontal
  D3DCOLOR partColors[4] = {0xFFE0E0E0, 0xFFFFFFCC, 0xFFC0C0C0, 0xFFEFEFEF};  // by eUiPartState
  int minimum = 0;
  int maximum = 1;
  int position = 0;
  int step = 1;
  int page = 1;
  int arrowWidth = 0;
  int arrowHeight = 0;
  sUiScrollArrow firstArrow;   // up or left
  sUiScrollArrow secondArrow;  // down or right
  bool dragging = false;
  int thumbState = kUiStateNormal;
  RECT thumbSourceRect{};
  RECT thumbRect{};
  int thumbImage = 0;
  int grabOffset = 0;
  int smoothTarget = 0;
  int smoothStart = 0;
  DWORD smoothStartTime = 0;
  float smoothRate = 0.0f;  // ms per unit
  bool smoothRunning = false;
  bool smoothScrolling = false;
  int repeatMode = kScrollRepeatNone;
  DWORD repeatTime = 0;
  POINT pagingPoint{};  // client coordinates
  bool thumbFading = false;
  bool firstArrowFading = false;
  bool secondArrowFading = false;
  bool thumbShown = true;
  bool arrowsShown = true;
  void (*scrollCallback)() = nullptr;

 private:
  void SetPartState(int& partState, bool& partFading, eUiPartState newState);
  void StopPartFades();
  void ResetPartStates();
  void ThumbRectAt(int at, RECT* out);
  void AdvanceSmoothScroll(DWORD now);
  D3DCOLOR PartColor(int partState, bool partFading) const;
};

// The bar's per-frame step: its fades, and the arrow and track repeats while the button is held. A list's own
// bar (`ofList`) pages on until its thumb covers the pressed point.
void StepScrollBar(cUiContainer* container, cUiScrollBar* bar, bool ofList);
