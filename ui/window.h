// The base of every widget, and itself the plain widget: a skinned rectangle with an overlay image, a text line
// and a tooltip that fades in after the cursor rests on it.
#pragma once

#include <vector>

#include "engine/color.h"
#include "engine/gui_container.h"
#include "platform/d3d9.h"
#include "ui/widget_types.h"

class cFont;
class cGraphics;
class cTexture;

constexpr int kMaxWindowText = 511;
// Skin files load as A8R8G8B8.
constexpr D3DFORMAT kSkinFormat = D3DFMT_A8R8G8B8;
// The cursor rests this long before a tooltip shows; it fades in over the next 1200 ms and goes after 6000 ms.
constexpr DWORD kTooltipDelayMs = 1000;
constexpr DWORD kTooltipFadeMs = 1200;
constexpr DWORD kTooltipLifeMs = 6000;

class cUiWindow : public cGuiWidget {
 public:
  cUiWindow();
  ~cUiWindow() override;
  cUiWindow(const cUiWindow&) = delete;
  cUiWindow& operator=(const cUiWindow&) = delete;

  virtual bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile,
                      const char* overlayFile, bool ninePatch, bool hollow);
  virtual bool Draw();
  virtual bool DrawWithoutTooltip();
  // The skin scrolled sideways by the scroll speed; for animated backgrounds.
  virtual bool DrawScrolling(float seconds);
  virtual const char* GetText();
  virtual void SetText(const char* text);
  virtual D3DCOLOR GetColor(bool first);
  virtual void SetColor(D3DCOLOR colour, bool first);
  virtual void MoveTo(int x, int y);
  virtual void Offset(int dx, int dy);
  virtual RECT* GetOverlayRect();
  virtual void SetOverlayRect(const RECT* source);
  virtual RECT* GetSkinRect();
  virtual void SetSkinRect(const RECT* source);
  virtual RECT* GetTextRect();
  virtual void SetTextRect(const RECT* rect);
  virtual RECT* GetRect();
  virtual void SetRect(const RECT* rect);
  virtual void GetMargins(int* left, int* top, int* right, int* bottom);
  virtual void SetMargins(int left, int top, int right, int bottom);
  virtual bool IsVisible();
  virtual bool IsEnabled();
  virtual bool GetUserFlag();
  bool HasFocus() const override;
  bool IsDefault() const override;
  virtual void SetVisible(bool visible);
  virtual void SetEnabled(bool enabled);
  virtual void SetUserFlag(bool on);
  virtual void SetFocus(bool on);
  virtual void SetDefault(bool on);
  virtual void PlaceTooltip(int x, int y);
  virtual void DrawTooltip();
  // The per-frame animation step.
  virtual void Update(DWORD now);
  virtual int GetUserValue();
  virtual void SetUserValue(int value);

  void InitDefaults();
  void ReleaseResources();
  void SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Take a handle the caller already holds; return the previous one for the caller to release (0 when unchanged).
  int SetSkinTexture(int handle);
  int SetOverlayTexture(int handle);
  void SetTooltipText(const char* text);
  void SetTooltipSkin(const char* file);
  void StartTooltipTimer();
  cTexture* GetTexture(int handle);
  void GetClientArea(int* left, int* top, int* right, int* bottom);
  void DrawWindowText();

  // The rectangle's size.
  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  // Both edges belong to the rectangle.
  bool Contains(int x, int y) const { return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom; }

  cGraphics* graphics = nullptr;
  cFont* font = nullptr;
  int type = kUiTypeWindow;
  int id = 0;
  int flags = kUiFlagVisible | kUiFlagEnabled;
  D3DCOLOR color1 = 0xFFFFFFFF;  // modulates the skin
  D3DCOLOR color2 = 0xFFFFFFFF;  // modulates the overlay
  RECT skinRect{};
  RECT overlayRect{};
  RECT rect{};  // relative to the container, except while the container draws or hit-tests the widget
  int skin = 0;
  int overlay = 0;
  D3DCOLOR textColor = 0xFF000000;
  int textFormat = 0;
  RECT textRect{};  // all zero: the text goes into the rectangle
  char* text = nullptr;
  std::vector<cUiWindow*> children;  // owned; moved with the widget
  bool hollow = false;
  bool tile = false;
  bool ninePatch = true;
  int marginLeft = 4;
  int marginTop = 4;
  int marginRight = 4;
  int marginBottom = 4;
  cFont* tooltipFont = nullptr;
  char* tooltipText = nullptr;
  RECT tooltipRect{};
  int tooltipSkin = 0;
  bool tooltipShown = false;  // the cursor rests on the widget: the tooltip is pending or visible
  bool tooltipsEnabled = false;
  bool tooltipFading = false;
  DWORD tooltipShowTime = 0;
  D3DCOLOR tooltipColor = 0xFFFFFFFF;  // its alpha ends the fade-in
  sColor fadeFrom{0, 0, 0, 1.0f};
  sColor fadeTo{0, 0, 0, 1.0f};
  D3DCOLOR fadeColor = 0;
  DWORD fadeStartTime = 0;
  int userValue = 1000;
  bool fadeStartPending = false;
  bool fading = false;
  int scrollSpeed = 20;  // pixels per second
  float scrollOffset = 0.0f;
  int eventMask = -1;  // eUiEvent bits that are posted; 0 silences the widget

 protected:
  // Starts a colour fade: the next Update takes its start time.
  void StartFade(D3DCOLOR from, D3DCOLOR to);
  // The colour `durationMs` into the running fade at `now`; false (and the fade over) once it has run longer.
  bool StepFade(DWORD now, DWORD durationMs);
  cTexture* SkinTexture() { return GetTexture(skin); }
  bool HasTextureManager() const;
  // Loads a skin file through the texture manager; 0 when it cannot.
  int LoadSkinFile(const char* file);
  void ReleaseHandle(int& handle);
};

// A heap copy of at most `limit` bytes, cut before a character that would not fit whole; null for null or when
// memory runs out. Free with delete[].
char* CopyWidgetText(const char* text, size_t limit);

// The skin drawing every widget uses; pieces of no positive size are skipped.
void DrawNinePatch(const RECT& source, const RECT& destination, bool ninePatch, cTexture* texture, D3DCOLOR colour,
                   int left, int top, int right, int bottom, bool hollow, bool tile);
void DrawTiledNinePatch(const RECT& source, const RECT& destination, bool ninePatch, cTexture* texture,
                        D3DCOLOR colour, int left, int top, int right, int bottom, bool hollow, bool tile);
// The overlay centred at its own size when it fits, else fitted keeping its aspect ratio.
void DrawOverlayImage(cUiWindow* widget, cTexture* overlay);
// A widget's skin or overlay alone, whether or not it is visible.
void DrawWindowSkin(cUiWindow* widget);
void DrawWindowOverlay(cUiWindow* widget);
