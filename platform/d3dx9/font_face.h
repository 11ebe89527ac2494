// Glyphs of a GDI-style font description: faces found by fontconfig, rendered and measured by FreeType.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3dx9.h"

namespace zd3dx {

struct Glyph {
  int advance = 0;           // pixels to the next pen position
  int left = 0, top = 0;     // bitmap origin relative to the pen position on the cell's top line
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width x height, 0..255
  // Where the glyph sits in the font's atlas (set by the font).
  int page = -1, atlas_x = 0, atlas_y = 0;
};

// One glyph placed by a layout: its pen position (cell top-left) in the destination.
struct PlacedGlyph {
  Glyph* glyph;
  int x, y;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int width = 0;   // the widest line
  int height = 0;  // lines x cell height
  int top = 0;     // y of the first line's cell
};

class FontFace {
 public:
  // Null when no face can be found for the description.
  static std::unique_ptr<FontFace> Create(const D3DXFONT_DESCA& desc);
  ~FontFace();

  int cell_height() const { return cell_height_; }
  // The glyph of a code point (rendered and cached on first use), from the first face that has it.
  Glyph& GlyphFor(uint32_t code_point);
  // Width of the first `bytes` bytes of UTF-8 text on one line (a trailing partial character counts nothing).
  int MeasureLine(const char* text, size_t bytes);
  // Lines of the text laid out in the rectangle by the DT_* format (DT_CALCRECT, DT_NOCLIP aside).
  TextLayout Layout(const char* text, size_t bytes, const RECT& rect, DWORD format);

 private:
  FontFace() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int cell_height_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
};

// Decodes one UTF-8 character at text[*at] (at most `end`), advancing *at; false at a partial or bad sequence's
// end of text. Bad bytes decode as U+FFFD one at a time.
bool NextCodePoint(const char* text, size_t end, size_t* at, uint32_t* code_point);

}  // namespace zd3dx
