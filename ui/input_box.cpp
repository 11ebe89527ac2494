// Input boxes: editing by whole UTF-8 characters, the caret and the scrolled view, selection by mouse, drawing,
// the clipboard operations and the container's input-box handler.
#include "ui/input_box.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/codepage.h"
#include "platform/win32/input.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "ui/container.h"
#include "ui/menu.h"

namespace {

// A trail byte has the form 10xxxxxx, so the mask leaves 0x80: true for 0xAD, false for 0x41 or
// the lead byte 0xE4. NextChar and PreviousChar rest on this to find character boundaries.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes a lead byte announces; 0 for a byte that cannot start a character.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms of one-byte characters, so the range begins at
  // 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  // Leads from 0xF5 up would encode code points past U+10FFFF and fall through to 0.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the well-formed character at s (no overlong forms, surrogates or code points past U+10FFFF);
// 0 when the bytes there are not one.
int ValidCharLength(const unsigned char* s, size_t available) {
  if (available == 0) return 0;
  const int n = SequenceLength(s[0]);
  // The length is checked before any trail byte is read, so a character cut off at the end of the
  // input is refused without reading past it.
  if (n == 0 || size_t(n) > available) return 0;
  for (int i = 1; i < n; ++i)
    if (!IsContinuation(s[i])) return 0;
  // After 0xE0 a second byte below 0xA0 would be an overlong form of a code under U+0800; after
  // 0xED one from 0xA0 up would be a surrogate.
  if (n == 3 && ((s[0] == 0xE0 && s[1] < 0xA0) || (s[0] == 0xED && s[1] >= 0xA0))) return 0;
  // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one from 0x90 up would
  // pass U+10FFFF.
  if (n == 4 && ((s[0] == 0xF0 && s[1] < 0x90) || (s[0] == 0xF4 && s[1] >= 0x90))) return 0;
  return n;
}

// Writes up to four bytes without a terminator and returns their number; 0 for surrogates and
// codes past U+10FFFF.
int EncodeUtf8(unsigned code, char* out) {
  if (code < 0x80) {
    out[0] = char(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = char(0xC0 | (code >> 6));
    out[1] = char(0x80 | (code & 0x3F));
    return 2;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code < 0x10000) {
    // U+4E2D, for example, becomes 0xE4, 0xB8, 0xAD: its top 4 bits, its middle 6 and its low 6.
    out[0] = char(0xE0 | (code >> 12));
    out[1] = char(0x80 | ((code >> 6) & 0x3F));
    out[2] = char(0x80 | (code & 0x3F));
    return 3;
  }
  if (code > 0x10FFFF) return 0;
  out[0] = char(0xF0 | (code >> 18));
  out[1] = char(0x80 | ((code >> 12) & 0x3F));
  out[2] = char(0x80 | ((code >> 6) & 0x3F));
  out[3] = char(0x80 | (code & 0x3F));
  return 4;
}

// Bytes from 0x80 up are not counted as controls, so lead bytes of longer characters pass this
// test.
bool IsControl(unsigned code) { return code < 0x20 || code == 0x7F; }

// A character of more than one byte takes the room of two narrow ones.
int Columns(unsigned char lead) { return lead < 0x80 ? 1 : 2; }

}  // namespace

cUiInputBox::cUiInputBox() { InitDefaults(); }

// The caret image is loaded by SetCaretSkin and belongs to the box, so it is released here.
cUiInputBox::~cUiInputBox() { ReleaseHandle(caretImage); }

cUiInputBox* CreateUiInputBox(int id) {
  cUiInputBox* box = new (std::nothrow) cUiInputBox;
  if (box) box->id = id;
  return box;
}

// Zeroes the caret image handle without releasing it, so it suits a box that holds no image yet,
// as in the constructor.
void cUiInputBox::InitDefaults() {
  type = kUiTypeInputBox;
  length = caret = anchor = selectionEnd = dragOrigin = firstVisible = 0;
  buffer[0] = '\0';
  focusedColor = unfocusedColor = 0xFFFFFFFF;
  caretImage = 0;
  blinkTime = caretMoveTime = 0;
  caretOffset = 0;
  blinkOn = true;
  pendingLength_ = pendingNeed_ = 0;
}

bool cUiInputBox::Create(cGraphics* graphicsObject, cFont* textFont, const RECT* place, const char* skinFile,
                         const char* overlayFile, bool ninePatchOn, bool hollowOn) {
  // A caret skin set earlier does not outlive Create: SetCaretSkin has to be called after it.
  ReleaseHandle(caretImage);
  if (!cUiWindow::Create(graphicsObject, textFont, place, skinFile, overlayFile, ninePatchOn, hollowOn)) return false;
  textColor = 0xFF000000;
  textFormat = DT_VCENTER | DT_SINGLELINE;
  PlaceTextRect();
  return true;
}

void cUiInputBox::PlaceTextRect() {
  // Only the left and right margins count here; top and bottom are always inset by 2. With margins
  // of 4, a rect of (10, 10, 210, 34) gives (14, 12, 206, 32).
  textRect = RECT{rect.left + marginLeft, rect.top + 2, rect.right - marginRight, rect.bottom - 2};
}

void cUiInputBox::SetTextMargins(int left, int top, int right, int bottom) {
  SetMargins(left, top, right, bottom);
  PlaceTextRect();
}

void cUiInputBox::SetRect(const RECT* place) {
  if (!place) return;
  rect = *place;
  // The tooltip and the text rect are both derived from the rect, so they are placed again after
  // every change of it.
  PlaceTooltip(0, 0);
  PlaceTextRect();
}

const char* cUiInputBox::GetText() { return buffer; }

void cUiInputBox::SetText(const char* newText) {
  // The text may be the box's own: it is copied before the box empties.
  const std::string copy = newText ? newText : "";
  // The box is emptied first so that InsertText finds the full room and no selection to replace.
  length = caret = anchor = selectionEnd = firstVisible = 0;
  buffer[0] = '\0';
  pendingLength_ = pendingNeed_ = 0;
  if (newText) InsertText(copy.c_str());
}

void cUiInputBox::Clear() {
  length = caret = anchor = selectionEnd = firstVisible = 0;
  buffer[0] = '\0';
  pendingLength_ = pendingNeed_ = 0;
  // On an empty text this puts the caret offset back to 0.
  ScrollToCaret();
}

void cUiInputBox::SetCaretSkin(const char* file) {
  ReleaseHandle(caretImage);
  caretImage = LoadSkinFile(file);
}

// Steps over one byte and then over the trail bytes after it. In "a中b" (1 + 3 + 1 bytes) position
// 1 leads to 4. The result never passes the length.
int cUiInputBox::NextChar(int p) const {
  if (p >= length) return length;
  ++p;
  while (p < length && IsContinuation(static_cast<unsigned char>(buffer[p]))) ++p;
  return p;
}

// The reverse of NextChar: in "a中b" position 4 goes back over two trail bytes to the lead byte at
// 1. It stops at 0.
int cUiInputBox::PreviousChar(int p) const {
  if (p <= 0) return 0;
  --p;
  while (p > 0 && IsContinuation(static_cast<unsigned char>(buffer[p]))) --p;
  return p;
}

int cUiInputBox::TextWidth(int from, int to) const {
  // An empty or reversed range, or a box without a font, measures 0.
  if (!font || to <= from) return 0;
  int w = 0, h = 0;
  font->MeasureText(buffer + from, to - from, w, h);
  return w;
}

int cUiInputBox::AverageCharWidth() const {
  int w = 0, h = 0;
  if (font) font->MeasureText("AbCd", 4, w, h);
  // Never below 1, because ShowCaretPage and PositionFromX divide by it.
  return std::max(1, w / 4);
}

// Keeps firstVisible at or before the caret, then moves it right one character at a time until the
// text up to the caret fits, and stores that width as the pixel offset at which DrawInput puts the
// caret.
void cUiInputBox::ScrollToCaret() {
  if (!font) return;
  if (firstVisible > caret) firstVisible = caret;
  if (length == firstVisible || caret == firstVisible) {
    caretOffset = 0;
    return;
  }
  int w = TextWidth(firstVisible, caret);
  // A width equal to the rect's still scrolls, which leaves room for the caret itself. In a rect
  // 100 wide, 130 pixels of 10-pixel characters lose four characters, and the caret ends at offset
  // 90.
  while (w >= TextRectWidth() && firstVisible < caret) {
    firstVisible = NextChar(firstVisible);
    w = TextWidth(firstVisible, caret);
  }
  caretOffset = w;
}

// Shows the text in pages counted in average-width columns. With 20 columns to a page and the
// caret at column 45, the view starts 45 % 20 = 5 columns before the caret.
void cUiInputBox::ShowCaretPage() {
  const int page = std::max(1, TextRectWidth() / AverageCharWidth());
  int columns = 0;
  for (int p = 0; p < caret; p = NextChar(p)) columns += Columns(static_cast<unsigned char>(buffer[p]));
  firstVisible = 0;
  if (columns > page) {
    firstVisible = caret;
    for (int back = columns % page; back > 0 && firstVisible > 0;) {
      firstVisible = PreviousChar(firstVisible);
      // A two-column character can take this below zero, which ends the loop as well.
      back -= Columns(static_cast<unsigned char>(buffer[firstVisible]));
    }
  }
  // Columns are only an estimate of the width, so the view is corrected here by measured pixels.
  ScrollToCaret();
}

void cUiInputBox::RemoveBytes(int p, int n) {
  // The extra byte carries the terminator along. The caller must then bring caret, selection and
  // view back inside the shorter text.
  std::memmove(buffer + p, buffer + p + n, size_t(length - p - n + 1));
  length -= n;
}

void cUiInputBox::PutAtCaret(const char* bytes, int n) {
  // The tail moves up together with its terminator, so length + n must not exceed kMaxInputText,
  // the last index of the buffer.
  std::memmove(buffer + caret + n, buffer + caret, size_t(length - caret + 1));
  std::memcpy(buffer + caret, bytes, size_t(n));
  length += n;
  caret += n;
  // The selection collapses at the caret, since its old offsets no longer fit the shifted text.
  anchor = selectionEnd = caret;
}

bool cUiInputBox::DeleteSelection() {
  if (!HasSelection() || length == 0) return false;
  // The anchor may lie on either side of selectionEnd, depending on the direction of the drag.
  const int low = std::min(anchor, selectionEnd), high = std::max(anchor, selectionEnd);
  RemoveBytes(low, high - low);
  caret = anchor = selectionEnd = low;
  // ScrollToCaret does nothing without a font, so the start of the view is clamped here for that
  // case too.
  if (firstVisible > caret) firstVisible = caret;
  ScrollToCaret();
  return true;
}

bool cUiInputBox::InsertUnit(const char* bytes, int n) {
  // The selection goes first, so its bytes count as free room and typing over a selection works in
  // a full box.
  DeleteSelection();
  if (length + n > kMaxInputText) return false;
  PutAtCaret(bytes, n);
  ScrollToCaret();
  return true;
}

bool cUiInputBox::InsertChar(unsigned code) {
  char bytes[4];
  if (code > 0xFF) {
    // A whole code point ends any character still being collected byte by byte.
    pendingLength_ = pendingNeed_ = 0;
    const int n = EncodeUtf8(code, bytes);
    return n > 0 && InsertUnit(bytes, n);
  }
  const auto byte = static_cast<unsigned char>(code);
  if (IsContinuation(byte)) {
    if (pendingNeed_ == 0) return false;  // a stray trail byte
    pending_[pendingLength_++] = char(byte);
    // True means the byte was accepted, though the text has not changed yet. 中 arrives as 0xE4,
    // 0xB8, 0xAD and is inserted only with the third byte.
    if (pendingLength_ < pendingNeed_) return true;
    const int n = pendingLength_;
    pendingLength_ = pendingNeed_ = 0;
    // The lead byte fixes only the count, so the finished sequence is checked as a whole: 0xED,
    // 0xA0, 0x80 is collected but refused here as a surrogate.
    if (ValidCharLength(reinterpret_cast<const unsigned char*>(pending_), size_t(n)) != n) return false;
    return InsertUnit(pending_, n);
  }
  // Anything but a trail byte ends a character still waiting for its trail bytes; that one is dropped.
  pendingLength_ = pendingNeed_ = 0;
  const int n = SequenceLength(byte);
  if (n == 0 || IsControl(code)) return false;
  if (n > 1) {
    pending_[0] = char(byte);
    pendingLength_ = 1;
    pendingNeed_ = n;
    return true;
  }
  bytes[0] = char(byte);
  return InsertUnit(bytes, 1);
}

void cUiInputBox::InsertText(const char* text) {
  if (!text || !*text) return;
  // The selected bytes will be replaced, so they count as room: length 250 with 10 bytes selected
  // leaves 255 - 250 + 10 = 15.
  const int room = kMaxInputText - length + std::abs(selectionEnd - anchor);
  if (room <= 0) return;
  std::string taken;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t left = std::strlen(text);
  while (left > 0 && int(taken.size()) < room) {
    const int n = ValidCharLength(s, left);
    if (n == 0) {  // not UTF-8: left out
      // Only one byte is skipped, so that reading picks up again at the next valid lead byte.
      ++s;
      --left;
      continue;
    }
    // Stops before a character that does not fit whole; a shorter one further on is not tried.
    if (int(taken.size()) + n > room) break;
    if (*s == '\r' || *s == '\n' || *s == '\t')
      taken += ' ';
    else if (!IsControl(*s))
      taken.append(reinterpret_cast<const char*>(s), size_t(n));
    s += n;
    left -= size_t(n);
  }
  // When nothing usable remains, the selection and a half-typed character stay as they were.
  if (taken.empty()) return;
  pendingLength_ = pendingNeed_ = 0;
  // The buffer changes only from here on, after the text has been collected in a separate string.
  DeleteSelection();
  PutAtCaret(taken.data(), int(taken.size()));
  ShowCaretPage();
}

void cUiInputBox::DeleteForward() {
  if (!DeleteSelection() && selectionEnd < length) {
    // Without a selection the next character is selected and then deleted as one, so both cases
    // share the same code. At the end of the text nothing happens.
    selectionEnd = NextChar(selectionEnd);
    DeleteSelection();
  }
  anchor = selectionEnd = caret;
}

void cUiInputBox::DeleteBackward() {
  if (DeleteSelection()) return;
  if (caret <= 0) return;
  const int start = PreviousChar(caret);
  RemoveBytes(start, caret - start);
  caret = start;
  // The view keeps a character of context before the caret.
  if (firstVisible > 0) {
    // The view start may now lie past the shortened text, so it is limited before stepping back.
    // With one-byte characters, caret 7 and view start 6 become caret 6 and view start 5.
    firstVisible = PreviousChar(std::min(firstVisible, length));
    if (firstVisible > caret) firstVisible = caret;
  }
  anchor = selectionEnd = caret;
  ScrollToCaret();
}

void cUiInputBox::SelectAll() {
  anchor = 0;
  // The caret moves to the end with selectionEnd, because CopyInputSelection measures from the
  // caret to the anchor.
  caret = selectionEnd = length;
  ShowCaretPage();
}

void cUiInputBox::MoveCaretRight() {
  if (caret < length) {
    caret = NextChar(caret);
    ScrollToCaret();
    // An arrow key drops any selection and continues from the caret, which is the selection's
    // moving end.
    anchor = selectionEnd = caret;
  }
  // Set even when the caret cannot move, so that it stays lit after each arrow key.
  blinkTime = caretMoveTime = timeGetTime();
}

void cUiInputBox::MoveCaretLeft() {
  if (caret > 0) {
    caret = PreviousChar(caret);
    if (caret < firstVisible) firstVisible = caret;
    ScrollToCaret();
    anchor = selectionEnd = caret;
  }
  blinkTime = caretMoveTime = timeGetTime();
}

int cUiInputBox::PositionFromX(int x, int* start, int* end) const {
  // The point is turned into a number of average-width columns, not measured. With an average of
  // 8, a point 20 pixels into "a中b" wants column 2, which lies inside 中: start is 1, and end and
  // the result are 4. A point left of the text gives firstVisible.
  const int wanted = (x - textRect.left) / AverageCharWidth();
  int p = firstVisible, columns = 0;
  while (p < length && columns < wanted) {
    const int next = NextChar(p);
    const int after = columns + Columns(static_cast<unsigned char>(buffer[p]));
    if (after > wanted) {  // inside this character
      *start = p;
      *end = next;
      return next;
    }
    p = next;
    columns = after;
  }
  *start = *end = p;
  return p;
}

void cUiInputBox::SetCaretFromX(int x) {
  int start = 0, end = 0;
  // Moves only the caret; the handler then sets the anchor and selectionEnd to match.
  caret = PositionFromX(x, &start, &end);
  ScrollToCaret();
}

void cUiInputBox::DragSelectionToX(int x) {
  // Past either end of the text rect every move takes one more character and brings the view along.
  if (x < textRect.left) {
    const int from = selectionEnd;
    if (selectionEnd > 0) selectionEnd = PreviousChar(selectionEnd);
    if (firstVisible > 0) {
      // The view goes back by as many bytes as the selection end did. The character at its own
      // start may have another length, so the loop below backs up to a boundary.
      firstVisible = selectionEnd == 0 ? 0 : std::max(0, firstVisible - (from - selectionEnd));
      while (firstVisible > 0 && IsContinuation(static_cast<unsigned char>(buffer[firstVisible]))) --firstVisible;
    }
  } else if (x > textRect.right) {
    const int from = selectionEnd;
    if (selectionEnd < length) selectionEnd = NextChar(selectionEnd);
    // The view follows only once the text up to the selection end is wider than the text rect.
    if (TextWidth(firstVisible, selectionEnd) > TextRectWidth()) {
      firstVisible = std::min(selectionEnd, firstVisible + (selectionEnd - from));
      while (firstVisible < selectionEnd && IsContinuation(static_cast<unsigned char>(buffer[firstVisible])))
        ++firstVisible;
    }
  } else {
    int start = 0, end = 0;
    PositionFromX(x, &start, &end);
    // A character joins the selection only when the pointer has crossed it whole: a leftward drag
    // stops at its right edge, a rightward one at its left edge.
    selectionEnd = dragOrigin > x ? end : start;
  }
  // The caret follows the moving end while the anchor stays, so ScrollToCaret keeps that end in
  // view.
  caret = selectionEnd;
  ScrollToCaret();
}

bool cUiInputBox::Draw() { return DrawInput(true); }
bool cUiInputBox::DrawWithoutTooltip() { return DrawInput(false); }

bool cUiInputBox::DrawInput(bool withTooltip) {
  if (!graphics || !HasTextureManager()) return false;
  // A hidden box counts as drawn; false is kept for missing graphics or texture manager.
  if (!IsVisible()) return true;
  color1 = HasFocus() ? focusedColor : unfocusedColor;
  DrawWindowSkin(this);
  DrawWindowOverlay(this);
  if (font && firstVisible < length) {
    if (!HasSelection()) {
      font->DrawTextInRect(textRect, buffer + firstVisible, DWORD(textFormat), textColor);
    } else {
      // Both ends are limited to the visible part. With the view at 5, a selection of 2 to 8 and
      // length 12, the bounds are 5, 5, 8, 12 and the first run is empty.
      const int low = std::max(firstVisible, std::min(anchor, selectionEnd));
      const int high = std::max(firstVisible, std::max(anchor, selectionEnd));
      const int bounds[4] = {firstVisible, low, high, length};
      const D3DCOLOR colours[3] = {textColor, HasFocus() ? 0xFFFF0000u : 0xFFCC0000u, textColor};
      int x = textRect.left;
      for (int run = 0; run < 3 && x < textRect.right; ++run) {
        const int from = bounds[run], to = bounds[run + 1];
        if (to <= from) continue;
        const std::string bytes(buffer + from, size_t(to - from));
        // The last run takes all the width that is left and need not be measured.
        const int w = run == 2 ? textRect.right - x : TextWidth(from, to);
        const RECT place{x, textRect.top, std::min(LONG(x + w), textRect.right), textRect.bottom};
        font->DrawTextInRect(place, bytes.c_str(), DWORD(textFormat), colours[run]);
        x += w;
      }
    }
  }
  if (HasFocus()) {
    const DWORD now = timeGetTime();
    // The unsigned difference stays right when the millisecond counter wraps around to 0.
    if (now - blinkTime >= kCaretBlinkMs) {
      blinkOn = !blinkOn;
      blinkTime = now;
    }
    cTexture* image = GetTexture(caretImage);
    if (image && (blinkOn || now - caretMoveTime < kCaretBlinkMs)) {
      // Held one pixel inside the right margin, since the caret is drawn one pixel wide.
      const int x = std::min(int(rect.left) + marginLeft + caretOffset, int(rect.right) - marginRight - 1);
      graphics->DrawTexture(image, float(x), float(rect.top + 2), float(x + 1), float(rect.bottom - 2), 0xFFFFFFFF);
    }
  }
  if (withTooltip) DrawTooltip();
  return true;
}

bool CopyInputSelection(cUiInputBox* box) {
  if (!box || !box->HasSelection()) return false;
  if (!OpenClipboard(nullptr)) return false;
  // Measured from the caret, which the selecting methods keep equal to selectionEnd.
  const int low = std::min(box->caret, box->anchor);
  const SIZE_T n = SIZE_T(std::abs(box->caret - box->anchor));
  // The block is ready before the clipboard is emptied, so that a failure leaves its old text in place.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n + 1);
  char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return false;
  }
  std::memcpy(bytes, box->GetText() + low, n);
  bytes[n] = '\0';
  GlobalUnlock(block);
  EmptyClipboard();
  // Once this succeeds the system owns the block, so it is freed only after a failure.
  const bool taken = SetClipboardData(CF_TEXT, block) != nullptr;
  if (!taken) GlobalFree(block);
  CloseClipboard();
  return taken;
}

void PasteIntoInputBox(cUiInputBox* box) {
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* wide = data ? static_cast<const WCHAR*>(GlobalLock(data)) : nullptr;
  if (wide) {
    char text[kMaxInputText + 1] = {};
    const int n = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, -1, text, sizeof text, nullptr, nullptr);
    // The count includes the terminator, and the clamp keeps the index inside the array. A failed
    // conversion gives 0, which empties the text and skips the insert.
    text[std::clamp(n, 0, kMaxInputText)] = '\0';
    if (box && text[0]) box->InsertText(text);
    // The handle belongs to the clipboard: it is unlocked but not freed.
    GlobalUnlock(data);
  }
  CloseClipboard();
}

void CutInputSelection(cUiInputBox* box) {
  // The text is removed only after the copy has succeeded, so a failed cut loses nothing.
  if (box && box->HasSelection() && CopyInputSelection(box)) box->DeleteSelection();
}

void PasteFromClipboard(cUiInputBox* box) {
  // No close is needed here, because PasteIntoInputBox closes the clipboard on every path.
  if (OpenClipboard(nullptr)) PasteIntoInputBox(box);
}

bool cUiContainer::HandleInputBox(cUiInputBox* box, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!box->IsVisible() || !box->IsEnabled()) return false;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool inside = HitTest(box, x, y);
  const bool focused = box->HasFocus();
  switch (msg) {
    case WM_KEYDOWN:
      if (!focused) break;
      if (wParam == VK_LEFT) {
        box->MoveCaretLeft();
        return true;
      }
      if (wParam == VK_RIGHT) {
        box->MoveCaretRight();
        return true;
      }
      if (wParam == VK_DELETE) {
        box->DeleteForward();
        return true;
      }
      // Letters, digits and the number pad: their character follows.
      if ((wParam >= 0x30 && wParam <= 0x5A) || (wParam >= 0x60 && wParam <= 0x6F)) return true;
      break;
    case WM_CHAR:
      if (!focused) break;
      // Ctrl with a letter arrives as that letter's place in the alphabet: 1 for A, 3 for C, 22
      // for V, 24 for X. Backspace arrives as 8.
      switch (wParam) {
        case 1:
          box->SelectAll();
          break;
        case 3:
          CopyInputSelection(box);
          break;
        case 24:
          CutInputSelection(box);
          break;
        case 22:
          PasteFromClipboard(box);
          break;
        case 8:
          box->DeleteBackward();
          break;
        default:
          // Tab, Return, Escape and the other control codes type nothing.
          box->InsertChar(unsigned(wParam));
          break;
      }
      // A focused box keeps every character but 0, even one that InsertChar refuses.
      return wParam != 0;
    case WM_MOUSEMOVE:
      // A drag goes on outside the box, and every move of it is the box's, so that it is heard once.
      if (focused && (wParam & MK_LBUTTON)) {
        box->DragSelectionToX(x);
        return true;
      }
      break;
    case WM_LBUTTONDOWN:
      if (!inside) {
        // A press elsewhere takes the focus away but is not consumed, so another widget can still
        // receive it.
        box->SetFocus(false);
        return false;
      }
      box->SetCaretFromX(x);
      // The press collapses the selection at the caret. The anchor and dragOrigin then stay fixed
      // while DragSelectionToX moves the other end.
      box->anchor = box->selectionEnd = box->caret;
      box->dragOrigin = x;
      box->SetFocus(true);
      return true;
    case WM_RBUTTONDOWN:
      if (inside && focused && editMenu) {
        cUiMenu* menu = editMenu;
        // The point is in client coordinates, while widgets keep theirs relative to the container.
        menu->positionX = x - rect.left;
        menu->positionY = y - rect.top;
        // Ties the shared menu to the box it was opened for, since one edit menu serves the whole
        // container.
        menu->owner = box;
        menu->SetVisible(true);
        AddChild(menu);
        return true;
      }
      break;
    default:
      break;
  }
  return inside;
}
