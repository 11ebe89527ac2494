// Fuzzes input-box editing: typed bytes and code points, inserted texts, deletions, caret moves, clicks and drags
// in any order. The text must stay well-formed UTF-8 of at most 255 bytes, with the caret, the selection and the
// view on character boundaries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/input_box.h"

namespace {

// Reads the input as a small program for one input box: a byte modulo 12 picks the operation, and
// the byte after it serves as the argument where one is needed. The box keeps its state from one
// operation to the next, and the checks run after each, so an abort points at the operation that
// broke a rule.
bool Boundary(const cUiInputBox& box, int p) {
  return p >= 0 && p <= box.length && (p == box.length || (static_cast<unsigned char>(box.buffer[p]) & 0xC0) != 0x80);
}

void Check(const cUiInputBox& box) {
  const std::string text = box.buffer;
  bool ok = box.length >= 0 && box.length <= kMaxInputText && int(text.size()) == box.length;
  for (size_t i = 0; ok && i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the character's length: C3 means 2. Continuation bytes, C0, C1 and F5
    // upward give 0, which fails the check.
    const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    ok = n > 0 && i + n <= text.size() && c >= 0x20 && c != 0x7F;
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    i += n ? n : 1;
  }
  ok = ok && Boundary(box, box.caret) && Boundary(box, box.anchor) && Boundary(box, box.selectionEnd) &&
       Boundary(box, box.firstVisible);
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cUiInputBox box;
  box.textRect = RECT{4, 2, 100, 20};
  for (size_t i = 0; i < size;) {
    const uint8_t op = data[i++];
    const uint8_t arg = i < size ? data[i] : 0;
    switch (op % 12) {
      case 0:
      case 1:
      case 2:
        box.InsertChar(arg);
        ++i;
        break;
      case 3: {
        // The length byte is not skipped, so it is also the first byte of the text: 03 02 41 42
        // inserts 02 41 and leaves 42 as the next operation.
        const size_t n = std::min<size_t>(arg, size - i);
        const std::string chunk(reinterpret_cast<const char*>(data + i), n);
        i += n;
        box.InsertText(chunk.c_str());
        break;
      }
      case 4:
        // Spreads the argument over the code points beyond ASCII: 255 gives 1111163, still below
        // the limit of 1114111, and 13 gives 56769, a surrogate.
        box.InsertChar(0x80u + unsigned(arg) * 4357u);
        ++i;
        break;
      case 5: box.DeleteBackward(); break;
      case 6: box.DeleteForward(); break;
      case 7: box.MoveCaretLeft(); break;
      case 8: box.MoveCaretRight(); break;
      case 9:
        box.SetCaretFromX(int(arg) - 20);
        box.anchor = box.selectionEnd = box.caret;
        box.dragOrigin = int(arg);
        ++i;
        break;
      case 10:
        box.DragSelectionToX(int(arg) - 20);
        ++i;
        break;
      default:
        if (arg & 1) box.SelectAll(); else box.DeleteSelection();
        ++i;
        break;
    }
    Check(box);
  }
  return 0;
}
