// Font faces for D3DX fonts: fontconfig chooses the faces (with per-glyph fallback), FreeType sizes them to the
// GDI cell height, renders glyphs and gives their advances; text is laid out by the DT_* rules.
#include "platform/d3dx9/font_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace zd3dx {

// Finds font files for a description, sizes them to a common cell, renders glyphs on demand and
// places lines of UTF-8 text. Create fills a list of slots in fontconfig's order of preference;
// those after the first usable face are opened only when GlyphFor needs them. MeasureLine and
// Layout both decode with NextCodePoint and take advances from GlyphFor, so measured and placed
// widths agree. Layouts point into the face's glyph cache and are valid only while the FontFace
// lives.
struct FontFace::Impl {
  // One candidate font file. Once tried is set, a null face means that opening failed, and Open
  // does not try the file again.
  struct Slot {
    std::string file;
    int index = 0;
    FcCharSet* charset = nullptr;  // owned by the font set
    bool synthetic_bold = false;
    bool tried = false;
    FT_Face face = nullptr;
    int ascent = 0;  // pixels above the baseline in this face's cell
  };
  FT_Library library = nullptr;
  FcFontSet* set = nullptr;
  std::vector<Slot> slots;
  int height = 0;         // the description's Height
  int baseline = 0;       // the first face's ascent: the baseline of every glyph
  bool want_bold = false;

  // Faces are closed before the library they belong to. The set goes last, since the slots'
  // charsets point into it.
  ~Impl() {
    for (Slot& s : slots)
      if (s.face) FT_Done_Face(s.face);
    if (library) FT_Done_FreeType(library);
    if (set) FcFontSetDestroy(set);
  }

  // Sizes a face so that its ascent plus descent is the cell height (a positive Height) or its em is -Height.
  bool Open(Slot& s) {
    if (s.tried) return s.face != nullptr;
    s.tried = true;
    if (FT_New_Face(library, s.file.c_str(), s.index, &s.face) != 0) {
      s.face = nullptr;
      return false;
    }
    FT_Face f = s.face;
    // FreeType gives the descender as a negative number below the baseline, so it is negated here.
    double ascent = f->ascender, descent = -f->descender;
    // GDI takes its cell height from the OS/2 table's Windows ascent and descent, so these replace
    // the general metrics when present.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0 || f->units_per_EM == 0 || !FT_IS_SCALABLE(f)) {
      FT_Done_Face(f);
      s.face = nullptr;
      return false;
    }
    // With ascent 1600, descent 400 and 1000 units per em, Height 20 gives an em of 10 and an
    // ascent of 16 pixels. Height -16 gives an em of 16 directly.
    const double em = height > 0 ? height * double(f->units_per_EM) / (ascent + descent) : -double(height);
    // The size is in 1/64 points, and at 72 dpi a point is one pixel.
    if (FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72) != 0) {
      FT_Done_Face(f);
      s.face = nullptr;
      return false;
    }
    s.ascent = int(std::lround(ascent * em / f->units_per_EM));
    return true;
  }
};

namespace {

std::once_flag g_fontconfig_once;

// The system's face names fontconfig does not know: SimSun is a Ming face, Arial is metric-compatible with
// Liberation Sans.
std::string FontconfigName(const char* face) {
  std::string name(face);
  std::string lower;
  // Only A to Z are folded, so the bytes of multi-byte names pass through unchanged.
  for (char c : name) lower.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (name == "宋体" || lower == "simsun" || name == "新宋体" || lower == "nsimsun") return "serif:lang=zh-cn";
  if (lower == "arial") return "Liberation Sans";
  return name.empty() ? std::string("sans-serif") : name;
}

}  // namespace

// Each true return moves *at forward, so a caller's loop ends. The bytes E4 BD A0 have two extra
// bytes, yield U+4F60 and advance *at by 3.
bool NextCodePoint(const char* text, size_t end, size_t* at, uint32_t* code_point) {
  if (*at >= end) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  const uint8_t lead = s[*at];
  int extra = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    *code_point = lead;
    ++*at;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    *code_point = 0xFFFD;
    // Stray continuation bytes, C0, C1 and F5 upwards cannot start a character; skipping a single
    // byte lets decoding resume at the next one.
    ++*at;
    return true;
  }
  if (end - *at <= size_t(extra)) {
    // A partial character at the end of the counted bytes: it is not there yet.
    for (size_t k = 1; *at + k < end; ++k)
      if ((s[*at + k] & 0xC0) != 0x80) {
        *code_point = 0xFFFD;
        ++*at;
        return true;
      }
    *at = end;
    // E4 BD at the end of the text lands here: both bytes are consumed and no character is
    // produced.
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((s[*at + k] & 0xC0) != 0x80) {
      *code_point = 0xFFFD;
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its own:
      // E4 41 42 gives U+FFFD, A, B.
      ++*at;
      return true;
    }
    cp = (cp << 6) | (s[*at + k] & 0x3F);
  }
  *at += size_t(extra) + 1;
  *code_point = cp;
  return true;
}

std::unique_ptr<FontFace> FontFace::Create(const D3DXFONT_DESCA& desc) {
  if (desc.Height == 0) return nullptr;
  std::call_once(g_fontconfig_once, [] { FcInit(); });
  char face_name[32];
  std::memcpy(face_name, desc.FaceName, 31);
  face_name[31] = 0;

  auto impl = std::make_unique<Impl>();
  impl->height = desc.Height;
  impl->want_bold = desc.Weight >= 600;
  if (FT_Init_FreeType(&impl->library) != 0) {
    // Keeps the Impl destructor from closing a library that was never initialised.
    impl->library = nullptr;
    return nullptr;
  }
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FontconfigName(face_name).c_str()));
  if (!pattern) return nullptr;
  // Any weight parsed from the name is removed, so the one added next is the only one.
  FcPatternDel(pattern, FC_WEIGHT);
  FcPatternAddInteger(pattern, FC_WEIGHT, impl->want_bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  if (desc.Italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  // Fontconfig expects both substitutions before sorting; they apply the configured aliases and
  // fill in unset properties.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcTrue trims faces that add no characters beyond those of earlier ones, which keeps the
  // fallback list short.
  impl->set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!impl->set || impl->set->nfont == 0) return nullptr;
  for (int i = 0; i < impl->set->nfont; ++i) {
    FcPattern* font = impl->set->fonts[i];
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    Impl::Slot slot;
    slot.file = reinterpret_cast<const char*>(file);
    slot.index = index;
    FcPatternGetCharSet(font, FC_CHARSET, 0, &slot.charset);
    // Only a face lighter than demibold is thickened, so a real bold face is not emboldened twice.
    slot.synthetic_bold = impl->want_bold && weight < FC_WEIGHT_DEMIBOLD;
    impl->slots.push_back(std::move(slot));
  }
  // The first face that opens fixes the cell and the baseline.
  size_t first = 0;
  while (first < impl->slots.size() && !impl->Open(impl->slots[first])) ++first;
  if (first == impl->slots.size()) return nullptr;
  // Drops the faces that failed to open, so slot 0 is an open face; the baseline, the cell height
  // and the missing-glyph fallback rely on that.
  if (first) impl->slots.erase(impl->slots.begin(), impl->slots.begin() + long(first));
  impl->baseline = impl->slots[0].ascent;

  std::unique_ptr<FontFace> face(new FontFace());
  FT_Face f = impl->slots[0].face;
  face->cell_height_ = desc.Height > 0 ? desc.Height
                                       : int(std::lround(double(f->size->metrics.ascender - f->size->metrics.descender) / 64));
  face->impl_ = std::move(impl);
  return face;
}

// Defined here because destroying impl_ needs the complete Impl type.
FontFace::~FontFace() = default;

Glyph& FontFace::GlyphFor(uint32_t code_point) {
  auto found = glyphs_.find(code_point);
  if (found != glyphs_.end()) return found->second;
  // The entry is stored before rendering, so a glyph that fails to load stays cached as empty with
  // no advance. References into an unordered_map survive later insertions, which lets layouts keep
  // pointers to glyphs.
  Glyph& glyph = glyphs_[code_point];
  if (code_point < 0x20 || code_point == 0x7F) return glyph;  // control characters take no room

  Impl::Slot* slot = nullptr;
  FT_UInt index = 0;
  for (Impl::Slot& s : impl_->slots) {
    // Checking the charset first avoids opening font files that do not list the character.
    if (s.charset && !FcCharSetHasChar(s.charset, code_point)) continue;
    if (!impl_->Open(s)) continue;
    index = FT_Get_Char_Index(s.face, code_point);
    // Index 0 is the missing glyph, so the search goes on to the next face.
    if (index) {
      slot = &s;
      break;
    }
  }
  if (!slot) slot = &impl_->slots[0];  // the first face's missing-glyph box
  FT_Face f = slot->face;
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  // Emboldening works on the outline, so it comes before rendering, and it can widen the advance,
  // which is read afterwards.
  if (slot->synthetic_bold) FT_GlyphSlot_Embolden(f->glyph);
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = f->glyph->bitmap;
  // Advances are in 1/64 pixel and are rounded to the nearest whole one: 600 becomes 632 >> 6, or
  // 9.
  glyph.advance = int((f->glyph->advance.x + 32) >> 6);
  glyph.left = f->glyph->bitmap_left;
  // bitmap_top counts upwards from the baseline, so baseline 16 and bitmap_top 12 put the bitmap 4
  // pixels below the cell's top. Fallback faces use the first face's baseline too, which lines
  // mixed text up.
  glyph.top = impl_->baseline - f->glyph->bitmap_top;
  // A space has no bitmap: it keeps its advance but a zero size.
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.coverage.resize(size_t(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y)
      std::memcpy(&glyph.coverage[size_t(y) * glyph.width], bitmap.buffer + ptrdiff_t(y) * bitmap.pitch, size_t(glyph.width));
  }
  return glyph;
}

int FontFace::MeasureLine(const char* text, size_t bytes) {
  int width = 0;
  size_t at = 0;
  uint32_t cp;
  while (NextCodePoint(text, bytes, &at, &cp)) width += GlyphFor(cp).advance;
  return width;
}

TextLayout FontFace::Layout(const char* text, size_t bytes, const RECT& rect, DWORD format) {
  struct Line {
    size_t begin, end;
    int width;
  };
  std::vector<Line> lines;
  size_t start = 0;
  // Running to i == bytes closes the last line, so text ending in a newline gets an empty final
  // line. "ab\r\ncd" gives the ranges 0 to 2 and 4 to 6. Under DT_SINGLELINE, breaks stay in the
  // line as control characters without width.
  for (size_t i = 0; i <= bytes; ++i) {
    const bool end = i == bytes;
    if (!end && ((format & DT_SINGLELINE) || (text[i] != '\n' && text[i] != '\r'))) continue;
    lines.push_back({start, i, MeasureLine(text + start, i - start)});
    if (!end && text[i] == '\r' && i + 1 < bytes && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  TextLayout layout;
  layout.height = int(lines.size()) * cell_height_;
  for (const Line& l : lines) layout.width = std::max(layout.width, l.width);
  layout.top = rect.top;
  // Text 40 pixels high in a rectangle of 100 starts 30 below the top; taller text starts above
  // it.
  if (format & DT_VCENTER) layout.top = rect.top + (rect.bottom - rect.top - layout.height) / 2;
  int y = layout.top;
  for (const Line& l : lines) {
    int x = rect.left;
    // Each line is aligned by its own width, and DT_CENTER wins if DT_RIGHT is also set.
    if (format & DT_CENTER) x = rect.left + (rect.right - rect.left - l.width) / 2;
    else if (format & DT_RIGHT) x = rect.right - l.width;
    size_t at = l.begin;
    uint32_t cp;
    while (NextCodePoint(text, l.end, &at, &cp)) {
      Glyph& g = GlyphFor(cp);
      layout.glyphs.push_back({&g, x, y});
      x += g.advance;
    }
    y += cell_height_;
  }
  return layout;
}

}  // namespace zd3dx
