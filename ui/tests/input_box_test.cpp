// Input boxes driven by platform input: typing, deleting, caret moves and selections over Chinese text on whole
// characters, the 255-byte limit, control characters, mouse selection and scrolling, the clipboard keys through
// the real clipboard and through a stand-in for bad clipboard contents, and the selection and caret read back.
#include "ui/input_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/win32.h"
#include "ui/tests/ui_fixture.h"

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms or surrogates).
bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    const auto d = static_cast<unsigned char>(s[i + (n > 1 ? 1 : 0)]);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
      return false;
    i += n;
  }
  return true;
}

class FakeClipboard : public PlatformClipboardBackend {
 public:
  bool Open() override { return !busy; }
  bool GetText(std::string* utf8) override {
    if (text.empty()) return false;
    *utf8 = text;
    return true;
  }
  bool SetText(const std::string& utf8) override {
    text = utf8;
    return true;
  }
  void Close() override {}
  bool busy = false;
  std::string text;
};

class InputBoxTest : public UiTest {
 public:
  // A box at client 20..220 x 20..50 on a container at (10, 10).
  void SetUp() override {
    UiTest::SetUp();
    container_ = AddContainer(RECT{10, 10, 310, 110});
    box_ = CreateUiInputBox(5);
    const RECT place{10, 10, 210, 40};
    ASSERT_TRUE(box_->Create(graphics_, font_, &place, WriteSkin("white.png", 8, 8, 0xFFFFFFFF).c_str(), nullptr,
                             false, false));
    Add(container_, box_);
    int w = 0, h = 0;
    font_->MeasureText("AbCd", 4, w, h);
    average_ = std::max(1, w / 4);
  }
  void TearDown() override {
    PlatformFailGlobalAlloc(false);
    PlatformSetClipboardBackend(nullptr);
    UiTest::TearDown();
  }
  void Focus() {
    LeftDown(25, 30);
    LeftUp(25, 30);
  }
  void Type(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    Pump({e});
  }
  void KeyUp(SDL_Keycode key, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    Pump({e});
  }
  void Press(SDL_Keycode key, SDL_Scancode scancode) {
    KeyDown(key, scancode);
    KeyUp(key, scancode);
  }
  // Ctrl held around a letter key, as the platform turns it into a control character.
  void Ctrl(SDL_Keycode key, SDL_Scancode scancode) {
    KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    Press(key, scancode);
    KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  }
  std::string Text() const { return box_->GetText(); }
  // The box holding the text with the caret (and an empty selection) at the byte.
  void Hold(const std::string& text, int caret) {
    box_->SetText(text.c_str());
    box_->caret = box_->anchor = box_->selectionEnd = caret;
    box_->firstVisible = 0;
    box_->ScrollToCaret();
  }

  cUiContainer* container_ = nullptr;
  cUiInputBox* box_ = nullptr;
  int average_ = 1;
};

TEST_F(InputBoxTest, KeysStepOverWholeCharacters) {
  struct Case {
    const char* name;
    std::string text;
    int caret;
    SDL_Keycode key;
    SDL_Scancode scancode;
    std::string after;
    int caretAfter;
  } cases[] = {
      {"Left over a three-byte character", "a中", 4, SDLK_LEFT, SDL_SCANCODE_LEFT, "a中", 1},
      {"Left over a four-byte character", "a𝄞", 5, SDLK_LEFT, SDL_SCANCODE_LEFT, "a𝄞", 1},
      {"Left at the start", "中", 0, SDLK_LEFT, SDL_SCANCODE_LEFT, "中", 0},
      {"Right over a two-byte character", "éa", 0, SDLK_RIGHT, SDL_SCANCODE_RIGHT, "éa", 2},
      {"Right at the end", "中", 3, SDLK_RIGHT, SDL_SCANCODE_RIGHT, "中", 3},
      {"Backspace removes the whole character", "a中", 4, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "a", 1},
      {"Backspace after a narrow character", "中a", 4, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "中", 3},
      {"Backspace at the start", "中", 0, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "中", 0},
      {"Delete removes the whole character", "a中b", 1, SDLK_DELETE, SDL_SCANCODE_DELETE, "ab", 1},
      {"Delete at the end", "中", 3, SDLK_DELETE, SDL_SCANCODE_DELETE, "中", 3},
  };
  Focus();
  for (const Case& c : cases) {
    Hold(c.text, c.caret);
    Press(c.key, c.scancode);
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_EQ(box_->caret, c.caretAfter) << c.name;
    EXPECT_EQ(box_->anchor, box_->caret) << c.name;
    EXPECT_EQ(box_->length, int(c.after.size())) << c.name;
  }
}

TEST_F(InputBoxTest, TypedCharactersEnterWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::string text;
    int caret;
    const char* typed;
    std::string after;
  } cases[] = {
      {"Chinese at the caret", "ab", 1, "中文", "a中文b"},
      {"ASCII into 254 bytes", std::string(254, 'x'), 254, "y", std::string(254, 'x') + "y"},
      {"a three-byte character into 252 bytes", std::string(252, 'x'), 252, "中", std::string(252, 'x') + "中"},
      {"a three-byte character into 253 bytes", std::string(253, 'x'), 253, "中", std::string(253, 'x')},
      {"a two-byte character into 254 bytes", std::string(254, 'x'), 254, "é", std::string(254, 'x')},
      {"anything into 255 bytes", std::string(255, 'x'), 100, "a中", std::string(255, 'x')},
  };
  Focus();
  for (const Case& c : cases) {
    Hold(c.text, c.caret);
    Type(c.typed);
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_TRUE(IsUtf8(Text())) << c.name;
    EXPECT_EQ(box_->caret, c.caret + int(c.after.size() - c.text.size())) << c.name;
  }
}

TEST_F(InputBoxTest, ControlCharactersAndBrokenBytesTypeNothing) {
  Focus();
  Hold("ab", 1);
  Press(SDLK_TAB, SDL_SCANCODE_TAB);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);        // a line feed
  Press(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);  // the delete character
  KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  EXPECT_EQ(Text(), "ab");
  // Bytes that are no UTF-8 character, fed as the platform delivers characters.
  for (unsigned code : {0x80u, 0xBFu, 0xC0u, 0xFFu, 0x1Fu}) EXPECT_FALSE(box_->InsertChar(code)) << code;
  // A lead byte whose character never completes is dropped.
  EXPECT_TRUE(box_->InsertChar(0xE4));
  EXPECT_TRUE(box_->InsertChar('c'));
  // A code point above 255 comes in whole; a surrogate does not.
  EXPECT_TRUE(box_->InsertChar(0x6587));
  EXPECT_FALSE(box_->InsertChar(0xD800));
  EXPECT_EQ(Text(), "ac文b");
}

TEST_F(InputBoxTest, SelectionIsReplacedByTypingAndRemovedByBackspace) {
  Focus();
  struct Case {
    const char* name;
    int anchor, caret;
    std::function<void(InputBoxTest*)> input;
    std::string after;
    int caretAfter;
  } cases[] = {
      {"typing replaces", 3, 9, [](InputBoxTest* t) { t->Type("字"); }, "中字", 6},
      {"typing replaces a backward selection", 9, 3, [](InputBoxTest* t) { t->Type("x"); }, "中x", 4},
      {"Backspace removes only the selection", 3, 9,
       [](InputBoxTest* t) { t->Press(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE); }, "中", 3},
      {"Delete removes only the selection", 0, 6, [](InputBoxTest* t) { t->Press(SDLK_DELETE, SDL_SCANCODE_DELETE); },
       "字", 0},
      {"Left collapses the selection", 0, 6, [](InputBoxTest* t) { t->Press(SDLK_LEFT, SDL_SCANCODE_LEFT); },
       "中文字", 3},
  };
  for (const Case& c : cases) {
    Hold("中文字", 0);
    box_->anchor = c.anchor;
    box_->caret = box_->selectionEnd = c.caret;
    c.input(this);
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_EQ(box_->caret, c.caretAfter) << c.name;
    EXPECT_FALSE(box_->HasSelection()) << c.name;
  }
}

TEST_F(InputBoxTest, ClicksAndDragsPlaceTheCaretOnCharacterBoundaries) {
  const int left = box_->textRect.left + 10;  // client x of the text's left edge
  Hold("a中文", 0);
  // A wide character counts two average widths.
  LeftDown(left + average_ * 2, 30);
  EXPECT_TRUE(box_->HasFocus());
  EXPECT_EQ(box_->caret, 4) << "inside the first Chinese character: after it";
  LeftUp(left + average_ * 2, 30);
  LeftDown(left + average_ * 3, 30);
  EXPECT_EQ(box_->caret, 4) << "on the boundary";
  LeftUp(left + average_ * 3, 30);
  LeftDown(200, 30);
  EXPECT_EQ(box_->caret, 7) << "right of the text: the end";
  EXPECT_EQ(box_->anchor, 7);
  // Dragging back selects whole characters.
  Move(left + average_ * 2, 30, true);
  EXPECT_EQ(box_->caret, 4) << "dragged leftwards into a character: it stays out of the selection";
  EXPECT_EQ(box_->anchor, 7);
  Move(left + average_ * 2 + 1, 30, true);
  box_->dragOrigin = 0;
  Move(left + average_ * 2, 30, true);
  EXPECT_EQ(box_->caret, 1) << "dragged rightwards into it: the same";
  LeftUp(left, 30);
  // A press elsewhere takes the focus away.
  LeftDown(300, 200);
  EXPECT_FALSE(box_->HasFocus());
  LeftUp(300, 200);
}

TEST_F(InputBoxTest, LongTextsScrollToKeepTheCaretInSight) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "中文";
  Focus();
  box_->SetText(text.c_str());
  EXPECT_EQ(box_->length, 240);
  Ctrl(SDLK_a, SDL_SCANCODE_A);
  EXPECT_EQ(box_->anchor, 0);
  EXPECT_EQ(box_->caret, 240);
  EXPECT_GT(box_->firstVisible, 0) << "the page that holds the end";
  EXPECT_EQ(box_->firstVisible % 3, 0);
  const int width = box_->textRect.right - box_->textRect.left;
  EXPECT_LT(box_->caretOffset, width);
  // Left and Backspace never leave the view inside a character or after the caret.
  for (int i = 0; i < 80; ++i) {
    Press(i % 2 ? SDLK_LEFT : SDLK_BACKSPACE, i % 2 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_BACKSPACE);
    ASSERT_LE(box_->firstVisible, box_->caret) << i;
    ASSERT_EQ(box_->firstVisible % 3, 0) << i;
    ASSERT_EQ(box_->caret % 3, 0) << i;
    ASSERT_LT(box_->caretOffset, width) << i;
  }
  EXPECT_EQ(box_->caret, 0);
  EXPECT_EQ(box_->firstVisible, 0);
  // A drag left of the text rect extends the selection a character per move and brings the view back a
  // character per move, in the box's margin and outside the box alike.
  box_->SetText(text.c_str());  // the caret at the end
  LeftDown(box_->textRect.right + 10 - 1, 30);
  const int start = box_->caret, view = box_->firstVisible;
  ASSERT_GT(view, 9);
  Move(22, 30, true);  // in the box's margin
  Move(21, 30, true);
  EXPECT_EQ(box_->anchor, start);
  EXPECT_EQ(box_->caret, start - 6);
  EXPECT_EQ(box_->firstVisible, view - 6);
  Move(15, 30, true);  // outside the box, inside its container: heard once
  EXPECT_EQ(box_->caret, start - 9);
  EXPECT_EQ(box_->firstVisible, view - 9);
  Move(0, 30, true);  // outside the container too
  EXPECT_EQ(box_->caret, start - 12);
  EXPECT_EQ(box_->firstVisible, view - 12);
  LeftUp(0, 30);
  EXPECT_LE(box_->firstVisible, box_->caret);
  // Right of the box: one character more per move, and the view follows once the selection passes its edge.
  Hold(text, 0);
  Move(25, 30);
  LeftDown(25, 30);
  ASSERT_EQ(box_->caret, 0);
  for (int i = 1; i <= 40; ++i) {
    Move(240, 30, true);
    ASSERT_EQ(box_->caret, 3 * i) << i;
    ASSERT_EQ(box_->selectionEnd, 3 * i) << i;
    ASSERT_EQ(box_->firstVisible % 3, 0) << i;
    ASSERT_LT(box_->caretOffset, width) << i;
  }
  EXPECT_EQ(box_->anchor, 0);
  EXPECT_GT(box_->firstVisible, 0);
  LeftUp(240, 30);
}

TEST_F(InputBoxTest, ClipboardKeysGoThroughTheRealClipboard) {
  Focus();
  box_->SetText("复制粘贴");
  Ctrl(SDLK_a, SDL_SCANCODE_A);
  Ctrl(SDLK_c, SDL_SCANCODE_C);
  EXPECT_EQ(Text(), "复制粘贴");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "复制粘贴");
  GlobalUnlock(data);
  CloseClipboard();

  // Cut a backward selection of the last two characters, paste it at the start.
  box_->anchor = 12;
  box_->caret = box_->selectionEnd = 6;
  Ctrl(SDLK_x, SDL_SCANCODE_X);
  EXPECT_EQ(Text(), "复制");
  EXPECT_EQ(box_->caret, 6);
  Press(SDLK_LEFT, SDL_SCANCODE_LEFT);
  Press(SDLK_LEFT, SDL_SCANCODE_LEFT);
  Ctrl(SDLK_v, SDL_SCANCODE_V);
  EXPECT_EQ(Text(), "粘贴复制");
  EXPECT_EQ(box_->caret, 6);

  // Cut with an empty selection deletes nothing and leaves the clipboard alone.
  Ctrl(SDLK_x, SDL_SCANCODE_X);
  EXPECT_EQ(Text(), "粘贴复制");
  box_->anchor = 0;
  Ctrl(SDLK_v, SDL_SCANCODE_V);  // replaces the selection
  EXPECT_EQ(Text(), "粘贴复制");
}

TEST_F(InputBoxTest, FailedCopiesKeepTheTextAndTheClipboard) {
  FakeClipboard fake;
  PlatformSetClipboardBackend(&fake);
  Focus();
  struct Case {
    const char* name;
    bool busy, allocFails;
  } cases[] = {{"clipboard held by another program", true, false}, {"no memory for the block", false, true}};
  for (const Case& c : cases) {
    fake.text = "old";
    fake.busy = c.busy;
    PlatformFailGlobalAlloc(c.allocFails);
    box_->SetText("文字");
    box_->anchor = 0;
    box_->caret = box_->selectionEnd = 6;
    EXPECT_FALSE(CopyInputSelection(box_)) << c.name;
    Ctrl(SDLK_x, SDL_SCANCODE_X);
    EXPECT_EQ(Text(), "文字") << c.name;
    EXPECT_EQ(fake.text, "old") << c.name;
    PlatformFailGlobalAlloc(false);
  }
  fake.busy = false;
  box_->anchor = box_->caret = box_->selectionEnd = 3;
  EXPECT_FALSE(CopyInputSelection(box_));
  EXPECT_EQ(fake.text, "old") << "an empty selection copies nothing";
  // A backward selection copies the same bytes as a forward one.
  box_->anchor = 6;
  box_->caret = box_->selectionEnd = 3;
  EXPECT_TRUE(CopyInputSelection(box_));
  EXPECT_EQ(fake.text, "字");
}

TEST_F(InputBoxTest, PastedTextNeverBreaksTheBox) {
  FakeClipboard fake;
  PlatformSetClipboardBackend(&fake);
  std::string megabyte;
  while (megabyte.size() < (1u << 20)) megabyte += "中";
  struct Case {
    const char* name;
    std::string clipboard;
    bool busy;
    std::string before;
    int caret;
    std::string after;
  } cases[] = {
      {"line breaks and tabs become blanks", "a\r\nb\tc\x01", false, "", 0, "a  b c"},
      {"a megabyte is cut before the character that does not fit", megabyte, false, "x", 1,
       "x" + megabyte.substr(0, 252)},
      {"pasted into 254 bytes", "中", false, std::string(254, 'y'), 254, std::string(254, 'y')},
      {"stops at a NUL", std::string("ab\0cd", 5), false, "", 0, "ab"},
      {"empty clipboard", "", false, "z", 1, "z"},
      {"clipboard held by another program", "q", true, "z", 1, "z"},
  };
  Focus();
  for (const Case& c : cases) {
    fake.text = c.clipboard;
    fake.busy = c.busy;
    Hold(c.before, c.caret);
    Ctrl(SDLK_v, SDL_SCANCODE_V);
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_LE(box_->length, kMaxInputText) << c.name;
    EXPECT_EQ(box_->caret, c.caret + int(c.after.size() - c.before.size())) << c.name;
  }
  // Bytes that are not UTF-8 and lone surrogates never reach the box as such.
  for (const std::string& bad : {std::string("\xff\xfe" "ab\xc3"), std::string("\xed\xa0\x80" "cd"),
                                 std::string("e\xe4\xb8")}) {
    fake.text = bad;
    Hold("", 0);
    Ctrl(SDLK_v, SDL_SCANCODE_V);
    EXPECT_TRUE(IsUtf8(Text())) << Text();
    box_->SetText(bad.c_str());
    EXPECT_TRUE(IsUtf8(Text())) << Text();
  }
  box_->SetText("\xff" "a\xe4\xb8" "b\n");
  EXPECT_EQ(Text(), "ab ");
}

TEST_F(InputBoxTest, SelectionShowsRedAndTheCaretBlinks) {
  box_->textColor = 0xFF0000FF;
  box_->SetCaretSkin(WriteSkin("caret.png", 2, 16, 0xFF00FF00).c_str());
  box_->SetText("选中");
  const int y = 35;
  const int split = box_->textRect.left + 10 + [&] {
    int w = 0, h = 0;
    font_->MeasureText("选", 3, w, h);
    return w;
  }();
  auto hasColour = [&](const std::vector<uint32_t>& p, int from, int to, uint32_t colour) {
    for (int x = from; x < to; ++x)
      for (int dy = -6; dy <= 6; ++dy)
        if (ColourNear(At(p, x, y + dy), colour, 40)) return true;
    return false;
  };
  Focus();
  box_->anchor = 3;
  box_->caret = box_->selectionEnd = 6;
  std::vector<uint32_t> p = DrawFrame();
  SaveScreen(p, "input_box_selection.png");
  EXPECT_TRUE(hasColour(p, box_->textRect.left + 10, split, 0xFF0000FF)) << "unselected in the text colour";
  EXPECT_FALSE(hasColour(p, box_->textRect.left + 10, split, 0xFFFF0000));
  EXPECT_TRUE(hasColour(p, split, split + 14, 0xFFFF0000)) << "selected in red";
  // The caret stands after the selection's moving end.
  const int caretX = box_->rect.left + 10 + box_->marginLeft + box_->caretOffset;
  const bool shown = ColourNear(At(p, caretX, y), 0xFF00FF00, 8);
  Advance(kCaretBlinkMs);
  p = DrawFrame();
  EXPECT_NE(ColourNear(At(p, caretX, y), 0xFF00FF00, 8), shown) << "blinked";
  Advance(kCaretBlinkMs);
  p = DrawFrame();
  EXPECT_EQ(ColourNear(At(p, caretX, y), 0xFF00FF00, 8), shown) << "blinked back";
  // Arrow keys keep it on, however often the phase flips.
  Press(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
  Advance(kCaretBlinkMs - 1);
  p = DrawFrame();
  const int endX = box_->rect.left + 10 + box_->marginLeft + box_->caretOffset;
  EXPECT_TRUE(ColourNear(At(p, endX, y), 0xFF00FF00, 8));
  // Without the focus the selection shows darker and no caret.
  box_->anchor = 0;
  LeftDown(300, 200);
  LeftUp(300, 200);
  p = DrawFrame();
  EXPECT_TRUE(hasColour(p, box_->textRect.left + 10, split, 0xFFCC0000));
  EXPECT_FALSE(ColourNear(At(p, endX, y), 0xFF00FF00, 8));
}

TEST_F(InputBoxTest, TheFocusFollowsClicksBetweenBoxes) {
  cUiInputBox* other = CreateUiInputBox(6);
  const RECT place{10, 50, 210, 80};
  ASSERT_TRUE(other->Create(graphics_, font_, &place, nullptr, nullptr, false, false));
  Add(container_, other);
  Focus();
  EXPECT_EQ(container_->focusedInputBox, box_);
  Type("一");
  LeftDown(30, 70);
  LeftUp(30, 70);
  EXPECT_FALSE(box_->HasFocus());
  EXPECT_TRUE(other->HasFocus());
  EXPECT_EQ(container_->focusedInputBox, other);
  Type("二");
  EXPECT_EQ(Text(), "一");
  EXPECT_STREQ(other->GetText(), "二");
  cUiWindow* made = CreateUiWidget(kUiTypeInputBox, 9);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->type, kUiTypeInputBox);
  EXPECT_EQ(made->id, 9);
  delete made;
}

}  // namespace
