// The widget base: resources, rectangles, text, flags, tooltips and the skin drawing shared by all widgets.
#include "ui/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32/time.h"

namespace {

// Keeps the state common to widgets and turns it into draw calls. Create takes the graphics object
// and loads skin and overlay as texture handles, where 0 means no texture; drawing looks each
// handle up again in the texture manager. Draw paints the skin, then the overlay, the text and
// finally the tooltip, with the skin going through DrawNinePatch or, when tiled,
// DrawTiledNinePatch. Rectangles are in client coordinates, children's included, so a move is
// passed down to the children and the tooltip is placed again. Create frees texts, children and
// handles, so it has to come before they are set.
int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }
bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

void OffsetRectBy(RECT& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// Pieces with no width or height on screen are dropped here, so DrawNinePatch can compute all nine
// without checking whether the margins fit the destination.
void DrawPiece(cTexture* texture, LONG dl, LONG dt, LONG dr, LONG db, LONG sl, LONG st, LONG sr, LONG sb,
               D3DCOLOR colour) {
  if (dr - dl <= 0 || db - dt <= 0) return;
  const RECT destination{dl, dt, dr, db};
  const RECT source{sl, st, sr, sb};
  texture->Draw(&destination, &source, colour);
}

void DrawRegion(cTexture* texture, float dl, float dt, float dr, float db, float sl, float st, float sr, float sb,
                D3DCOLOR colour) {
  texture->graphics->DrawTextureRegion(texture, dl, dt, dr, db, sl, st, sr, sb, colour);
}

// Tiles of the source region repeated at their own size over the destination, cut (not scaled) at its right and
// bottom edges.
void TileRegion(cTexture* texture, const RECT& source, int left, int top, int right, int bottom, D3DCOLOR colour) {
  // The tile size is also the loop step, so a source of zero size has to be turned away or the
  // loops would not end.
  const int sw = RectWidth(source), sh = RectHeight(source);
  if (sw <= 0 || sh <= 0) return;
  for (int y = top; y < bottom; y += sh) {
    // The source is shortened by the same amount as the destination, which keeps the scale at 1. A
    // 4-pixel source over 10 pixels gives tiles of 4, 4 and 2, the last showing the source's first
    // 2 columns.
    const int h = std::min(sh, bottom - y);
    for (int x = left; x < right; x += sw) {
      const int w = std::min(sw, right - x);
      DrawRegion(texture, float(x), float(y), float(x + w), float(y + h), float(source.left), float(source.top),
                 float(source.left + w), float(source.top + h), colour);
    }
  }
}

// One axis of an overlay fit: the area's edges on it, the area's size and the image's size.
struct sFitAxis {
  // The edges are pointers into the caller's RECT, so fitting changes that rectangle in place.
  // They must stay valid for as long as the axis is used.
  LONG* low;
  LONG* high;
  int area;
  int image;
};

void Inset(const sFitAxis& axis, int fitted) {
  // Half the spare space is rounded down and taken from both ends, so an odd leftover pixel stays
  // with the image: fitting 5 into 20 insets by 7 and leaves 6.
  const int inset = int((axis.area - fitted) * 0.5);
  *axis.low += inset;
  *axis.high -= inset;
}

// Fits the image keeping its aspect ratio, `longer` being the axis of its longer side; false when a fitted size
// comes out 0 (an area too thin to show anything).
bool FitAlong(const sFitAxis& longer, const sFitAxis& shorter) {
  // The longer side is first given the whole area. For an 80 x 10 image in 40 x 20 the other side
  // becomes 10 * 40 / 80 = 5. Multiplying before dividing keeps the whole-number result close, and
  // the image size must be above 0, which DrawOverlayImage checks.
  const int fittedShorter = shorter.image * longer.area / longer.image;
  if (fittedShorter <= 0) return false;
  if (fittedShorter > shorter.area) {
    // The shorter side did not fit, so it takes the full area and the longer one shrinks in
    // proportion. A 40 x 30 image in a 40 x 10 area first gets height 30, then width 10 * 40 / 30
    // = 13. The check above keeps this divisor from being 0.
    const int fittedLonger = shorter.area * longer.area / fittedShorter;
    if (fittedLonger <= 0) return false;
    Inset(longer, fittedLonger);
  } else {
    Inset(shorter, fittedShorter);
  }
  return true;
}

}  // namespace

// Returns a new[] copy that the caller must delete[], or null for null text or when memory runs
// out. The limit is in bytes and leaves out the terminator.
char* CopyWidgetText(const char* text, size_t limit) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  if (length > limit) {
    // Here text[length] is the first byte dropped. If it is a UTF-8 continuation byte, the cut
    // lies inside a character and moves back to its lead byte. With 510 letters, a three-byte
    // character and a limit of 511, byte 511 is a continuation and byte 510 the lead, so 510 bytes
    // remain.
    length = limit;
    // Never keep the first bytes of a character without its last.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

cUiWindow::cUiWindow() { InitDefaults(); }

// Handles are given back through the graphics object, so that object and its texture manager must
// outlive the window.
cUiWindow::~cUiWindow() { ReleaseResources(); }

// Overwrites the fields without freeing anything. On a window that already holds texture handles,
// ReleaseResources has to run first or the handles are lost.
void cUiWindow::InitDefaults() {
  graphics = nullptr;
  font = nullptr;
  type = kUiTypeWindow;
  id = 0;
  flags = kUiFlagVisible | kUiFlagEnabled;
  color1 = color2 = 0xFFFFFFFF;
  skinRect = overlayRect = rect = textRect = tooltipRect = RECT{};
  skin = overlay = tooltipSkin = 0;
  textColor = 0xFF000000;
  textFormat = 0;
  hollow = tile = false;
  ninePatch = true;
  marginLeft = marginTop = marginRight = marginBottom = 4;
  tooltipFont = nullptr;
  tooltipShown = tooltipsEnabled = tooltipFading = false;
  tooltipColor = 0xFFFFFFFF;
  fadeFrom = fadeTo = sColor{0, 0, 0, 1.0f};
  fadeStartTime = 0;
  userValue = 1000;
  fadeStartPending = false;
  fading = false;
  scrollSpeed = 20;
  scrollOffset = 0.0f;
  // All bits set, so a test of any event bit against the mask succeeds until the mask is narrowed.
  eventMask = -1;
}

bool cUiWindow::HasTextureManager() const { return graphics && graphics->textureManager; }

// Without a file name or a texture manager the result is 0, the same value the rest of the class
// reads as "no texture", so callers need no separate error path.
int cUiWindow::LoadSkinFile(const char* file) {
  if (!file || !HasTextureManager()) return 0;
  return graphics->textureManager->LoadTexture(graphics, file, kSkinFormat, false);
}

// Takes the handle by reference and zeroes it, so a second call cannot give the same texture back
// twice.
void cUiWindow::ReleaseHandle(int& handle) {
  if (HasTextureManager()) graphics->textureManager->Release(handle);
  handle = 0;
}

// Leaves every released field empty, because it runs both when Create is called again and in the
// destructor. The window owns its children: they must be made with new and belong to one parent,
// and deleting one frees its own children in turn.
void cUiWindow::ReleaseResources() {
  for (cUiWindow* child : children) delete child;
  children.clear();
  delete[] text;
  text = nullptr;
  delete[] tooltipText;
  tooltipText = nullptr;
  if (HasTextureManager()) {
    ReleaseHandle(skin);
    ReleaseHandle(overlay);
    ReleaseHandle(tooltipSkin);
  }
}

bool cUiWindow::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                       const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // Checked before anything is released, so a failed call leaves the window as it was.
  if (!graphicsObject) return false;
  // Must run while graphics still points to the old object, because the old handles belong to that
  // object's texture manager.
  ReleaseResources();
  graphics = graphicsObject;
  font = textFont;
  tooltipFont = textFont;
  ninePatch = ninePatchOn;
  hollow = hollowOn;
  if (graphics->textureManager) {
    skin = LoadSkinFile(skinFile);
    // The source rectangle becomes the whole image. A file that does not load leaves the handle 0
    // and does not make Create fail; the window then draws without that layer.
    if (cTexture* t = GetTexture(skin)) skinRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
    overlay = LoadSkinFile(overlayFile);
    if (cTexture* t = GetTexture(overlay)) overlayRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
  }
  if (place) rect = *place;
  return true;
}

// The tooltip goes last so that it lies over the window's own layers. DrawWithoutTooltip also
// returns true for a hidden window, which is why visibility is tested again here.
bool cUiWindow::Draw() {
  if (!DrawWithoutTooltip()) return false;
  if (IsVisible()) DrawTooltip();
  return true;
}

bool cUiWindow::DrawWithoutTooltip() {
  // False means the window has no means to draw, while a hidden window counts as success.
  if (!HasTextureManager()) return false;
  if (!IsVisible()) return true;
  DrawWindowSkin(this);
  DrawOverlayImage(this, GetTexture(overlay));
  DrawWindowText();
  return true;
}

// Scrolls the skin leftwards by moving the source offset: one partial column from the offset to
// the skin's right edge, then whole skins after it. The offset moves at each call by scrollSpeed
// times the seconds given, and the visible flag is not consulted.
bool cUiWindow::DrawScrolling(float seconds) {
  if (!HasTextureManager()) return false;
  cTexture* texture = SkinTexture();
  if (!texture) return false;
  const int sw = RectWidth(skinRect), sh = RectHeight(skinRect);
  // A skin of no size cannot advance.
  if (sw <= 0 || sh <= 0 || !texture->deviceTexture) return true;
  scrollOffset += float(scrollSpeed) * seconds;
  // Starts over at 0 instead of keeping the remainder, so with a 50-pixel skin a step from 40 to
  // 60 gives 0, not 10. This also keeps the offset inside the skin for the source rectangle below.
  if (int(scrollOffset) >= sw) scrollOffset = 0.0f;
  const int o = int(scrollOffset);
  // Where the first, partial column ends: a 50-pixel skin at offset 20 shows its last 30 columns,
  // so the next copy starts 30 pixels from the left edge.
  const int firstRight = rect.left + sw - o;
  for (int y = rect.top; y < rect.bottom; y += sh) {
    const int h = std::min(sh, rect.bottom - y);
    DrawRegion(texture, float(rect.left), float(y), float(firstRight), float(y + h), float(skinRect.left + o),
               float(skinRect.top), float(skinRect.right), float(skinRect.top + h), color1);
  }
  // Tiled plainly, with the nine-patch off and the margins unused. It is cut at the right and
  // bottom edges, and its rows line up with the first column because both start at rect.top and
  // step by the skin's height.
  const RECT rest{firstRight, rect.top, rect.right, rect.bottom};
  DrawTiledNinePatch(skinRect, rest, false, texture, color1, 0, 0, 0, 0, false, true);
  return true;
}

// Points into the window's own buffer, or is null when no text is set. The pointer stops being
// valid at the next SetText, SetTextF or Create.
const char* cUiWindow::GetText() { return text; }

// Null clears the text, and a failed allocation ends the same way, so readers of the text must
// expect null.
void cUiWindow::SetText(const char* newText) {
  char* copy = CopyWidgetText(newText, kMaxWindowText);  // before the old text goes: it may be the source
  delete[] text;
  text = copy;
}

void cUiWindow::SetTextF(const char* format, ...) {
  char buffer[kMaxWindowText + 1];
  va_list args;
  va_start(args, format);
  // Formatting goes to a local buffer, so the arguments may point to this window's current text.
  // Output beyond the buffer is dropped and the result is still terminated.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  SetText(buffer);
}

D3DCOLOR cUiWindow::GetColor(bool first) { return first ? color1 : color2; }

void cUiWindow::SetColor(D3DCOLOR colour, bool first) { (first ? color1 : color2) = colour; }

// Expressed as a shift so that children and the text rectangle keep their places relative to the
// window.
void cUiWindow::MoveTo(int x, int y) { Offset(x - rect.left, y - rect.top); }

void cUiWindow::Offset(int dx, int dy) {
  OffsetRectBy(rect, dx, dy);
  // All zero means the text uses the window's rectangle. Shifting it would make it a real
  // rectangle of no size and the text would lose its place.
  if (!IsZero(textRect)) OffsetRectBy(textRect, dx, dy);
  for (cUiWindow* child : children) child->Offset(dx, dy);
  // Placed afresh instead of shifted, since at the new position the tooltip may belong on the
  // other side of the window.
  PlaceTooltip(0, 0);
}

RECT* cUiWindow::GetOverlayRect() { return &overlayRect; }
// Chooses which part of the overlay image is shown. A size other than the image's own makes
// DrawOverlayImage stretch that part over the area instead of fitting it.
void cUiWindow::SetOverlayRect(const RECT* source) {
  if (source) overlayRect = *source;
}
RECT* cUiWindow::GetSkinRect() { return &skinRect; }
void cUiWindow::SetSkinRect(const RECT* source) {
  if (source) skinRect = *source;
}
RECT* cUiWindow::GetTextRect() { return &textRect; }
// Passing an all-zero rectangle returns the text to the window's own rectangle; passing null
// changes nothing.
void cUiWindow::SetTextRect(const RECT* r) {
  if (r) textRect = *r;
}
RECT* cUiWindow::GetRect() { return &rect; }
// Unlike Offset, this leaves children and a separate text rectangle where they are.
void cUiWindow::SetRect(const RECT* r) {
  if (r) rect = *r;
  PlaceTooltip(0, 0);
}

void cUiWindow::GetMargins(int* left, int* top, int* right, int* bottom) {
  if (left) *left = marginLeft;
  if (top) *top = marginTop;
  if (right) *right = marginRight;
  if (bottom) *bottom = marginBottom;
}

// The same four numbers cut the skin's source and its destination, and with the nine-patch on they
// also shrink the overlay's area.
void cUiWindow::SetMargins(int left, int top, int right, int bottom) {
  marginLeft = left;
  marginTop = top;
  marginRight = right;
  marginBottom = bottom;
}

bool cUiWindow::IsVisible() { return flags & kUiFlagVisible; }
bool cUiWindow::IsEnabled() { return flags & kUiFlagEnabled; }
bool cUiWindow::GetUserFlag() { return flags & kUiFlagUser; }
bool cUiWindow::HasFocus() const { return flags & kUiFlagFocus; }
bool cUiWindow::IsDefault() const { return flags & kUiFlagDefault; }

static void SetFlag(int& flags, int flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

void cUiWindow::SetVisible(bool visible) {
  SetFlag(flags, kUiFlagVisible, visible);
  // Hiding drops a running fade, so showing the window again does not resume it halfway.
  if (!visible) fading = false;
}

void cUiWindow::SetEnabled(bool enabled) {
  // Ends a running fade on either change, enabling included. Disabling also takes the tooltip
  // down.
  fading = false;
  SetFlag(flags, kUiFlagEnabled, enabled);
  if (!enabled) tooltipShown = false;
}

void cUiWindow::SetUserFlag(bool on) { SetFlag(flags, kUiFlagUser, on); }
void cUiWindow::SetFocus(bool on) { SetFlag(flags, kUiFlagFocus, on); }
void cUiWindow::SetDefault(bool on) { SetFlag(flags, kUiFlagDefault, on); }

void cUiWindow::Update(DWORD) {}
int cUiWindow::GetUserValue() { return userValue; }
void cUiWindow::SetUserValue(int value) { userValue = value; }

// The clock is not read here. The first StepFade sets the start time, so the fade runs its full
// length even if that step comes late.
void cUiWindow::StartFade(D3DCOLOR from, D3DCOLOR to) {
  SetColorFromD3DColor(fadeFrom, from);
  SetColorFromD3DColor(fadeTo, to);
  fadeStartPending = true;
  fading = true;
}

// Returns true while fadeColor holds a fresh blend, such as the halfway colour at 500 of 1000 ms.
// Once it returns false, fadeColor still holds the last blend, so the caller has to use its own
// final colour.
bool cUiWindow::StepFade(DWORD now, DWORD durationMs) {
  if (!fading) return false;
  if (fadeStartPending) {
    fadeStartTime = now;
    fadeStartPending = false;
  }
  // Unsigned subtraction gives the right span even when the millisecond counter wraps to 0 between
  // the two readings. A span equal to the duration still counts and yields the end colour.
  const DWORD elapsed = now - fadeStartTime;
  if (elapsed > durationMs) {
    fading = false;
    return false;
  }
  sColor current;
  LerpColor(current, fadeFrom, fadeTo, float(elapsed) / float(durationMs));
  fadeColor = ConvertColorToD3DColor(current);
  return true;
}

// Returns the handle the window gave up, which the caller must now release, or 0 when there is
// nothing to release. The new handle becomes the window's, which releases it later. The source
// rectangle is reset to the full image if the handle resolves, replacing one set through
// SetSkinRect.
int cUiWindow::SetSkinTexture(int handle) {
  if (handle == skin) return 0;
  const int previous = skin;
  skin = handle;
  if (cTexture* t = GetTexture(handle)) skinRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
  return previous;
}

int cUiWindow::SetOverlayTexture(int handle) {
  if (handle == overlay) return 0;
  const int previous = overlay;
  overlay = handle;
  if (cTexture* t = GetTexture(handle)) overlayRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
  return previous;
}

void cUiWindow::SetTooltipText(const char* newText) {
  // Its own length is passed as the limit, so tooltip text is not shortened. The copy is made
  // before the old text is freed, as in SetText.
  char* copy = newText ? CopyWidgetText(newText, std::strlen(newText)) : nullptr;
  delete[] tooltipText;
  tooltipText = copy;
  if (tooltipText) PlaceTooltip(0, 0);
}

// Call it after Create: before that there is no texture manager to load with, and Create releases
// the tooltip skin along with the rest.
void cUiWindow::SetTooltipSkin(const char* file) {
  ReleaseHandle(tooltipSkin);
  tooltipSkin = LoadSkinFile(file);
}

// Sets the moment of appearance and arms the fade. The tooltip still stays hidden unless
// tooltipShown and tooltipsEnabled are set.
void cUiWindow::StartTooltipTimer() {
  tooltipShowTime = timeGetTime() + kTooltipDelayMs;
  tooltipFading = true;
}

cTexture* cUiWindow::GetTexture(int handle) {
  if (handle == 0 || !HasTextureManager()) return nullptr;
  return graphics->textureManager->GetTexture(handle);
}

void cUiWindow::GetClientArea(int* left, int* top, int* right, int* bottom) {
  int l = 0, t = 0, r = 0, b = 0;
  if (graphics) graphics->GetClientRect(l, t, r, b);
  if (left) *left = l;
  if (top) *top = t;
  if (right) *right = r;
  if (bottom) *bottom = b;
}

void cUiWindow::DrawWindowText() {
  if (!font || !text) return;
  font->DrawTextInRect(IsZero(textRect) ? rect : textRect, text, DWORD(textFormat), textColor);
}

// Both parameters are ignored; the position follows from the window's rectangle, the text size and
// the client area. Without text or a font the old tooltip rectangle is kept.
void cUiWindow::PlaceTooltip(int, int) {
  if (!tooltipText || !*tooltipText || !tooltipFont) return;
  int w = 0, h = 0;
  tooltipFont->MeasureText(tooltipText, int(std::strlen(tooltipText)), w, h);
  int clientLeft, clientTop, clientRight, clientBottom;
  GetClientArea(&clientLeft, &clientTop, &clientRight, &clientBottom);
  // The box is h + 10 high with a gap of 5 to the window, hence 15. For a window top of 100 and a
  // text height of 20 it runs from 65 to 95. Touching the client top exactly still counts as
  // fitting.
  if (rect.top - h - 15 >= clientTop) {
    tooltipRect.top = rect.top - h - 15;
    tooltipRect.bottom = rect.top - 5;
  } else {
    tooltipRect.top = rect.bottom + 5;
    tooltipRect.bottom = rect.bottom + h + 15;
  }
  const int c = rect.left + Width() / 2;
  // The box is the text width plus 20. With the centre at 310, a text width of 30 and a client
  // right edge of 320, it would end at 360, so it runs from 260 to 310 instead.
  if (c + w + 20 > clientRight) {
    tooltipRect.left = c - w - 20;
    tooltipRect.right = c;
  } else {
    tooltipRect.left = c;
    tooltipRect.right = c + w + 20;
  }
}

void cUiWindow::DrawTooltip() {
  if (!tooltipsEnabled || !tooltipShown) return;
  const DWORD now = timeGetTime();
  // The show time lies in the future while the tooltip is pending.
  if (LONG(now - tooltipShowTime) < 0) return;
  const DWORD since = now - tooltipShowTime;
  if (since > kTooltipLifeMs) {
    // Once expired, the tooltip stays away until tooltipShown is set again. This comes before the
    // text check, so a tooltip without text runs out as well.
    tooltipShown = false;
    return;
  }
  if (!tooltipFont || !tooltipText) return;
  D3DCOLOR colour = tooltipColor;
  if (tooltipFading && since < kTooltipFadeMs) {
    // The fade scales the tooltip colour's own alpha, so a translucent tooltip rises only to its
    // set level. A quarter of the way with alpha 255 gives 63.
    const DWORD alpha = DWORD(float(since) / float(kTooltipFadeMs) * float(tooltipColor >> 24));
    colour = (alpha << 24) | (tooltipColor & 0x00FFFFFF);
  } else {
    tooltipFading = false;
  }
  if (cTexture* t = GetTexture(tooltipSkin)) {
    const RECT source{0, 0, LONG(t->width), LONG(t->height)};
    // The tooltip skin has fixed margins of 8 and does not use the window's margins, hollow or
    // tile settings.
    DrawNinePatch(source, tooltipRect, true, t, colour, 8, 8, 8, 8, false, false);
  }
  tooltipFont->DrawTextAt(tooltipRect.left, tooltipRect.top, RectWidth(tooltipRect), RectHeight(tooltipRect),
                          tooltipText, 0xFFFFFFFF, DT_CENTER | DT_VCENTER);
}

// Cuts source s and destination d with the same margins, so corners are copied at their own size,
// edges stretch along one axis and the centre along both. A 12-pixel skin with margins of 4 on a
// 60-pixel window stretches its 4 middle columns over 52. Without the nine-patch the source is
// stretched over the destination as a whole.
void DrawNinePatch(const RECT& s, const RECT& d, bool ninePatch, cTexture* texture, D3DCOLOR colour, int l, int t,
                   int r, int b, bool hollow, bool tile) {
  if (!texture) return;
  if (tile) {
    DrawTiledNinePatch(s, d, ninePatch, texture, colour, l, t, r, b, hollow, tile);
    return;
  }
  if (!ninePatch) {
    texture->Draw(&d, &s, colour);
    return;
  }
  // The pieces go top row, sides, bottom row, centre. When the destination is smaller than two
  // margins the corners overlap, and this order decides which one is seen.
  DrawPiece(texture, d.left, d.top, d.left + l, d.top + t, s.left, s.top, s.left + l, s.top + t, colour);
  DrawPiece(texture, d.left + l, d.top, d.right - r, d.top + t, s.left + l, s.top, s.right - r, s.top + t, colour);
  DrawPiece(texture, d.right - r, d.top, d.right, d.top + t, s.right - r, s.top, s.right, s.top + t, colour);
  DrawPiece(texture, d.left, d.top + t, d.left + l, d.bottom - b, s.left, s.top + t, s.left + l, s.bottom - b,
            colour);
  DrawPiece(texture, d.right - r, d.top + t, d.right, d.bottom - b, s.right - r, s.top + t, s.right, s.bottom - b,
            colour);
  DrawPiece(texture, d.left, d.bottom - b, d.left + l, d.bottom, s.left, s.bottom - b, s.left + l, s.bottom, colour);
  DrawPiece(texture, d.left + l, d.bottom - b, d.right - r, d.bottom, s.left + l, s.bottom - b, s.right - r,
            s.bottom, colour);
  DrawPiece(texture, d.right - r, d.bottom - b, d.right, d.bottom, s.right - r, s.bottom - b, s.right, s.bottom,
            colour);
  if (!hollow) {
    DrawPiece(texture, d.left + l, d.top + t, d.right - r, d.bottom - b, s.left + l, s.top + t, s.right - r,
              s.bottom - b, colour);
  }
}

// Repeats the edges and centre where DrawNinePatch stretches them. The last flag is ignored,
// because by the time this is called tiling has been chosen.
void DrawTiledNinePatch(const RECT& s, const RECT& d, bool ninePatch, cTexture* texture, D3DCOLOR colour, int l,
                        int t, int r, int b, bool hollow, bool) {
  if (!texture || !texture->deviceTexture || !texture->graphics) return;
  if (!ninePatch) {
    TileRegion(texture, s, d.left, d.top, d.right, d.bottom, colour);
    return;
  }
  // Size comes from the margins, not from the destination, so corners keep their full size even
  // when they overlap. A margin of 0 drops its corners.
  auto corner = [&](LONG dl, LONG dt, LONG sl, LONG st, int w, int h) {
    if (w > 0 && h > 0)
      DrawRegion(texture, float(dl), float(dt), float(dl + w), float(dt + h), float(sl), float(st), float(sl + w),
                 float(st + h), colour);
  };
  corner(d.left, d.top, s.left, s.top, l, t);
  corner(d.right - r, d.top, s.right - r, s.top, r, t);
  corner(d.left, d.bottom - b, s.left, s.bottom - b, l, b);
  corner(d.right - r, d.bottom - b, s.right - r, s.bottom - b, r, b);

  // A skin no larger than its margins has no middle piece to repeat: its edges and centre stay empty.
  const int middleWidth = RectWidth(s) - l - r, middleHeight = RectHeight(s) - t - b;
  // Edge tiles always show their whole middle piece, the last one narrowed or shortened.
  auto rowOfTiles = [&](LONG top, LONG bottom, LONG sourceTop, LONG sourceBottom) {
    // The middle width is the loop step, so 0 would repeat without end. The second test skips the
    // row when its margin is 0.
    if (middleWidth <= 0 || bottom - top <= 0) return;
    // The last tile is squeezed, not cut: a 4-pixel middle over 10 pixels gives tiles of 4, 4 and
    // 2, the last showing all 4 source columns in 2 pixels.
    for (int x = d.left + l; x < d.right - r; x += middleWidth)
      DrawRegion(texture, float(x), float(top), float(std::min(x + middleWidth, int(d.right - r))), float(bottom),
                 float(s.left + l), float(sourceTop), float(s.right - r), float(sourceBottom), colour);
  };
  auto columnOfTiles = [&](LONG left, LONG right, LONG sourceLeft, LONG sourceRight) {
    if (middleHeight <= 0 || right - left <= 0) return;
    for (int y = d.top + t; y < d.bottom - b; y += middleHeight)
      DrawRegion(texture, float(left), float(y), float(right), float(std::min(y + middleHeight, int(d.bottom - b))),
                 float(sourceLeft), float(s.top + t), float(sourceRight), float(s.bottom - b), colour);
  };
  rowOfTiles(d.top, d.top + t, s.top, s.top + t);
  rowOfTiles(d.bottom - b, d.bottom, s.bottom - b, s.bottom);
  columnOfTiles(d.left, d.left + l, s.left, s.left + l);
  columnOfTiles(d.right - r, d.right, s.right - r, s.right);
  if (!hollow) {
    // The centre goes through TileRegion, so unlike the edge tiles its last column and row are cut
    // at their own scale.
    const RECT middle{s.left + l, s.top + t, s.right - r, s.bottom - b};
    TileRegion(texture, middle, d.left + l, d.top + t, d.right - r, d.bottom - b, colour);
  }
}

void DrawOverlayImage(cUiWindow* widget, cTexture* overlay) {
  if (!widget || !overlay || !widget->graphics) return;
  // A copy, because the steps below shrink it and the widget's rectangle must stay as it is.
  RECT area = widget->rect;
  if (widget->ninePatch) {
    area.left += widget->marginLeft;
    area.top += widget->marginTop;
    area.right -= widget->marginRight;
    area.bottom -= widget->marginBottom;
  }
  const int iw = int(overlay->width), ih = int(overlay->height);
  const RECT& source = widget->overlayRect;
  // A source of another size than the image is taken as a chosen part of it and stretched over the
  // whole area, with no regard to its proportions.
  if (RectWidth(source) != iw || RectHeight(source) != ih) {
    widget->graphics->DrawTextureRegionInRect(overlay, source, area, widget->color2);
    return;
  }
  const int aw = RectWidth(area), ah = RectHeight(area);
  // An area or an image of no size has nothing to fit into, nor anything to fit.
  if (aw <= 0 || ah <= 0 || iw <= 0 || ih <= 0) return;
  // The image must be smaller on both axes to keep its size. If it equals the area on one axis it
  // goes through fitting, which for a 40 x 20 image in a 40 x 20 area changes nothing.
  if (aw > iw && ah > ih) {
    const int dx = int((aw - iw) * 0.5), dy = int((ah - ih) * 0.5);
    area = RECT{area.left + dx, area.top + dy, area.right - dx, area.bottom - dy};
  } else {
    sFitAxis horizontal{&area.left, &area.right, aw, iw}, vertical{&area.top, &area.bottom, ah, ih};
    // The image's longer side leads, and a square counts as wide. Both axes point into area, so
    // the fitted rectangle is ready once this returns.
    const bool fitted = iw >= ih ? FitAlong(horizontal, vertical) : FitAlong(vertical, horizontal);
    if (!fitted) return;
  }
  // The overlay is tinted with color2 while the skin uses color1, so the two can be coloured
  // separately.
  widget->graphics->DrawTextureInRect(overlay, area, widget->color2);
}

void DrawWindowSkin(cUiWindow* widget) {
  if (!widget || !widget->skin || !widget->graphics || !widget->graphics->textureManager) return;
  cTexture* texture = widget->GetTexture(widget->skin);
  if (!texture) return;
  DrawNinePatch(widget->skinRect, widget->rect, widget->ninePatch, texture, widget->color1, widget->marginLeft,
                widget->marginTop, widget->marginRight, widget->marginBottom, widget->hollow, widget->tile);
}

void DrawWindowOverlay(cUiWindow* widget) {
  if (!widget) return;
  // Handle 0 gives a null texture, which DrawOverlayImage ignores, so widgets without an overlay
  // need no test here.
  DrawOverlayImage(widget, widget->GetTexture(widget->overlay));
}
