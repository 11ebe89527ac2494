// The single-line text field: at most 255 bytes of UTF-8 text, a caret and a selection that always stand on
// character boundaries, a view that scrolls sideways to keep the caret in sight, a blinking image caret, and
// copy, cut and paste through the clipboard and the container's edit menu. It posts no events.
#pragma once

#include "ui/window.h"

constexpr int kMaxInputText = 255;
// The caret blinks with this phase and stays on this long after an arrow key.
constexpr DWORD kCaretBlinkMs = 400;

class cUiInputBox : public cUiWindow {
 public:
  cUiInputBox();
  ~cUiInputBox() override;

  bool Create(cGraphics* graphics, cFont* font, const RECT* rect, const char* skinFile, const char* overlayFile,
              bool ninePatch, bool hollow) override;
  bool Draw() override;
  bool DrawWithoutTooltip() override;
  const char* GetText() override;  // never null
  void SetText(const char* text) override;
  void SetRect(const RECT* rect) override;
  virtual void SetTextMargins(int left, int top, int right, int bottom);

  void InitDefaults();
  void Clear();
  void SetCaretSkin(const char* file);
  bool DrawInput(bool withTooltip);

  // A typed code: one byte as the platform delivers characters (the bytes of a UTF-8 character arrive one by one
  // and enter the text together once complete), or a Unicode code point above 255. Control codes are refused.
  // False when nothing was taken.
  bool InsertChar(unsigned code);
  // Inserts at the caret, replacing the selection, as much as fits of whole characters; line breaks and tabs
  // become blanks, other control codes and bytes that are not UTF-8 are left out.
  void InsertText(const char* text);
  bool DeleteSelection();
  void DeleteForward();
  void DeleteBackward();
  void SelectAll();
  bool HasSelection() const { return anchor != selectionEnd; }

  void MoveCaretLeft();
  void MoveCaretRight();
  void SetCaretFromX(int x);
  void DragSelectionToX(int x);
  void ScrollToCaret();

  int length = 0;
  int caret = 0;
  int anchor = 0;
  int selectionEnd = 0;
  int dragOrigin = 0;
  char buffer[kMaxInputText + 1] = {};
  int firstVisible = 0;
  D3DCOLOR focusedColor = 0xFFFFFFFF;
  D3DCOLOR unfocusedColor = 0xFFFFFFFF;
  int caretImage = 0;
  DWORD blinkTime = 0;
  DWORD caretMoveTime = 0;
  int caretOffset = 0;
  bool blinkOn = true;

 private:
  int NextChar(int p) const;
  int PreviousChar(int p) const;
  int TextWidth(int from, int to) const;
  int AverageCharWidth() const;
  int TextRectWidth() const { return textRect.right - textRect.left; }
  // The character boundary a point falls on, counting a character of two or more bytes two average widths
  // wide; `start` and `end` give the character it falls inside (both the position when it falls on a boundary).
  int PositionFromX(int x, int* start, int* end) const;
  void ShowCaretPage();
  void PlaceTextRect();
  // Moves bytes [p, p + n) out of the text.
  void RemoveBytes(int p, int n);
  // Puts whole characters at the caret; the caller has made room.
  void PutAtCaret(const char* bytes, int n);
  bool InsertUnit(const char* bytes, int n);

  // The bytes of a typed character that is not complete yet.
  char pending_[4] = {};
  int pendingLength_ = 0;
  int pendingNeed_ = 0;
};

cUiInputBox* CreateUiInputBox(int id);

// Puts the box's selection on the clipboard as text; false (and the clipboard as it was) when the selection is
// empty or the clipboard cannot be opened or filled.
bool CopyInputSelection(cUiInputBox* box);
// Inserts the clipboard's text at the caret. The caller has opened the clipboard; this closes it.
void PasteIntoInputBox(cUiInputBox* box);
// Copies the selection and removes it once it is on the clipboard; nothing with an empty selection.
void CutInputSelection(cUiInputBox* box);
// Opens the clipboard and pastes into the box when it opens.
void PasteFromClipboard(cUiInputBox* box);
