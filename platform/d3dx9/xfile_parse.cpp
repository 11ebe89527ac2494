// The .x parser: text and binary tokens, template declarations, and data objects read member by member in the
// layout their template gives, with inline children and references to objects read before.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include <zlib.h>

#include "platform/d3dx9/xfile_data.h"

namespace zd3dx {

// ---------------------------------------------------------------------------------------------------------------
// Template sets

const XTemplate* XTemplateSet::Find(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &templates_[size_t(i)];
}

int XTemplateSet::IndexOf(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? -1 : it->second;
}

void XTemplateSet::Add(XTemplate t) {
  const int known = IndexOf(t.name);
  // Keeping the old entry makes a repeated declaration harmless, whether it comes from a file or
  // from a second registration. The new declaration's members are not compared.
  if (known >= 0 && templates_[size_t(known)].id == t.id) return;
  // A new id under a known name is appended, not written over the old entry. Objects and earlier
  // templates that point at the old one keep their layout, while later lookups by name find the
  // new one.
  templates_.push_back(std::move(t));
  by_name_[templates_.back().name] = int(templates_.size() - 1);
}

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Tokens

enum class Tok : uint8_t {
  End, Error, Name, String, Integer, Float, Guid, IntList, FloatList,
  OBrace, CBrace, OParen, CParen, OBracket, CBracket, OAngle, CAngle, Dot, Comma, Semicolon,
};

enum class Kw : uint8_t {
  None, Template, Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, Void, String, Unicode, Cstring, Array,
};

// text and list point into the input buffer, so a token must not outlive it. Words of the template
// language are also of kind Name, told apart only by keyword, so an object may bear such a word as
// its name.
struct Token {
  Tok kind = Tok::End;
  Kw keyword = Kw::None;
  std::string_view text;  // names and strings
  int64_t integer = 0;
  double number = 0;
  GUID guid{};
  const uint8_t* list = nullptr;  // list tokens: `count` values of 4 bytes (integers, 32-bit floats) or 8
  uint32_t count = 0;
};

// Folds only the ASCII letters, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    char d = b[i];
    if (d >= 'a' && d <= 'z') d = char(d - 'a' + 'A');
    if (c != d) return false;
  }
  return true;
}

Kw KeywordOf(std::string_view text) {
  static const struct {
    const char* text;
    Kw keyword;
  } kWords[] = {
      {"template", Kw::Template}, {"WORD", Kw::Word},     {"DWORD", Kw::Dword},     {"FLOAT", Kw::Float},
      {"DOUBLE", Kw::Double},     {"CHAR", Kw::Char},     {"UCHAR", Kw::Uchar},     {"BYTE", Kw::Uchar},
      {"SWORD", Kw::Sword},       {"SDWORD", Kw::Sdword}, {"void", Kw::Void},       {"STRING", Kw::String},
      {"LPSTR", Kw::String},      {"unicode", Kw::Unicode}, {"cstring", Kw::Cstring}, {"array", Kw::Array},
  };
  for (const auto& w : kWords)
    if (EqualNoCase(text, w.text)) return w.keyword;
  return Kw::None;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
bool ParseGuidText(std::string_view s, GUID* out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  uint8_t nibbles[32];
  int n = 0;
  for (char c : s) {
    if (c == '-') continue;
    const int d = HexDigit(c);
    if (d < 0) return false;
    nibbles[n++] = uint8_t(d);
  }
  // Joins hex digits in reading order, so "3D82AB43" gives the number 0x3D82AB43. Data4 takes
  // digits 16 to 31 in pairs, one byte each.
  auto hex = [&](int at, int digits) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v << 4 | nibbles[at + i];
    return v;
  };
  out->Data1 = hex(0, 8);
  out->Data2 = uint16_t(hex(8, 4));
  out->Data3 = uint16_t(hex(12, 4));
  for (int i = 0; i < 8; ++i) out->Data4[i] = uint8_t(hex(16 + 2 * i, 2));
  return true;
}

// Puts the value together byte by byte, so p may be unaligned and the host's byte order does not
// matter.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool IsAsciiAlnum(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Bytes from 0x80 up count as name characters, so names in other encodings stay in one token.
bool IsNameChar(uint8_t c) {
  return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80;
}

// Turns either encoding into one stream of tokens with a lookahead of one, so the parser need not
// know which it reads. List tokens are the exception: they come only from binary files, and the
// parser unpacks them.
class Lexer {
 public:
  Lexer(const uint8_t* p, const uint8_t* end, bool binary, int float_bytes)
      : p_(p), end_(end), binary_(binary), float_bytes_(float_bytes) {}

  // The reference leads to next_, which the first Peek after a Take overwrites. Code that needs a
  // token for longer keeps the copy Take returns.
  const Token& Peek() {
    if (!peeked_) {
      next_ = binary_ ? LexBinary() : LexText();
      peeked_ = true;
    }
    return next_;
  }
  Token Take() {
    Peek();
    peeked_ = false;
    return next_;
  }
  bool binary() const { return binary_; }
  int float_bytes() const { return float_bytes_; }
  size_t remaining() const { return size_t(end_ - p_); }

 private:
  static Token Punct(Tok kind) {
    Token t;
    t.kind = kind;
    return t;
  }

  Token LexText() {
    for (;;) {
      while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n' || *p_ == '\f' || *p_ == 0x1a))
        ++p_;
      if (p_ >= end_) return Punct(Tok::End);
      // Both comment forms run to the end of the line. The loop then starts over, as more blanks
      // or another comment may follow.
      if (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n') ++p_;
        continue;
      }
      break;
    }
    const uint8_t c = *p_;
    switch (c) {
      case '{': ++p_; return Punct(Tok::OBrace);
      case '}': ++p_; return Punct(Tok::CBrace);
      case '(': ++p_; return Punct(Tok::OParen);
      case ')': ++p_; return Punct(Tok::CParen);
      case '[': ++p_; return Punct(Tok::OBracket);
      case ']': ++p_; return Punct(Tok::CBracket);
      case ',': ++p_; return Punct(Tok::Comma);
      case ';': ++p_; return Punct(Tok::Semicolon);
      default: break;
    }
    if (c == '"') {
      const uint8_t* start = ++p_;
      while (p_ < end_ && *p_ != '"') ++p_;
      // A string without a closing quote is an error at the end of the input. There are no
      // escapes: a backslash is kept as it is, which suits paths such as "C:\models\red.png".
      if (p_ >= end_) return Punct(Tok::Error);
      Token t;
      t.kind = Tok::String;
      t.text = std::string_view(reinterpret_cast<const char*>(start), size_t(p_ - start));
      ++p_;
      return t;
    }
    if (c == '<') {
      const uint8_t* start = ++p_;
      while (p_ < end_ && *p_ != '>' && p_ - start < 64) ++p_;
      // The search for '>' gives up after 64 characters, so a stray '<' does not scan the rest of
      // the file.
      if (p_ >= end_ || *p_ != '>') return Punct(Tok::Error);
      Token t;
      t.kind = Tok::Guid;
      if (!ParseGuidText(std::string_view(reinterpret_cast<const char*>(start), size_t(p_ - start)), &t.guid))
        return Punct(Tok::Error);
      ++p_;
      return t;
    }
    // A sign or a dot starts a number only when digits follow: "-1", ".5" and "-.5" are numbers,
    // while "-x" is a name.
    const bool digit_next = p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9';
    if ((c >= '0' && c <= '9') || ((c == '-' || c == '+' || c == '.') && digit_next) ||
        ((c == '-' || c == '+') && p_ + 2 < end_ && p_[1] == '.' && p_[2] >= '0' && p_[2] <= '9'))
      return LexNumber();
    // Must come before the name branch, since IsNameChar accepts a dot too. This way "[...]"
    // yields three Dot tokens.
    if (c == '.') {
      ++p_;
      return Punct(Tok::Dot);
    }
    if (IsNameChar(c)) {
      const uint8_t* start = p_;
      while (p_ < end_ && IsNameChar(*p_)) ++p_;
      Token t;
      t.kind = Tok::Name;
      t.text = std::string_view(reinterpret_cast<const char*>(start), size_t(p_ - start));
      t.keyword = KeywordOf(t.text);
      return t;
    }
    return Punct(Tok::Error);
  }

  Token LexNumber() {
    const uint8_t* start = p_;
    bool is_float = false;
    if (*p_ == '-' || *p_ == '+') ++p_;
    // A sign inside the number is accepted only right after the exponent letter, so "1-2" stops
    // after the 1.
    while (p_ < end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E' ||
                         ((*p_ == '-' || *p_ == '+') && (p_[-1] == 'e' || p_[-1] == 'E')))) {
      if (*p_ == '.' || *p_ == 'e' || *p_ == 'E') is_float = true;
      ++p_;
    }
    Token t;
    // Values some writers print for non-finite numbers: 1.#QNAN0, -1.#IND00, 1.#INF00.
    if (p_ + 1 < end_ && *p_ == '#' && p_[-1] == '.') {
      const bool inf = p_ + 2 < end_ && (p_[1] == 'I' || p_[1] == 'i') && (p_[2] == 'N' || p_[2] == 'n');
      ++p_;
      while (p_ < end_ && IsAsciiAlnum(*p_)) ++p_;
      t.kind = Tok::Float;
      t.number = inf ? (*start == '-' ? -HUGE_VAL : HUGE_VAL) : std::nan("");
      return t;
    }
    // The digits read so far are the start of a name when a letter, an underscore or a byte from
    // 0x80 up follows, as in "1Box". A run with a leading sign is not turned into a name.
    if (p_ < end_ && IsNameChar(*p_) && *p_ != '-' && *p_ != '.' && *start != '-' && *start != '+') {
      // A name that starts with digits ("1Box").
      while (p_ < end_ && IsNameChar(*p_)) ++p_;
      t.kind = Tok::Name;
      t.text = std::string_view(reinterpret_cast<const char*>(start), size_t(p_ - start));
      return t;
    }
    // from_chars does not accept a leading plus, so it is skipped: "+2" is read as "2".
    const char* first = reinterpret_cast<const char*>(start + (*start == '+' ? 1 : 0));
    const char* last = reinterpret_cast<const char*>(p_);
    if (!is_float) {
      // An integer too large for 64 bits fails here and is read as a floating-point number below,
      // so twenty nines become about 1e20.
      auto r = std::from_chars(first, last, t.integer);
      if (r.ec == std::errc() && r.ptr == last) {
        t.kind = Tok::Integer;
        // Both forms are set, so a FLOAT member can be written as "1" in the file.
        t.number = double(t.integer);
        return t;
      }
    }
    auto r = std::from_chars(first, last, t.number);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return Punct(Tok::Error);
    // The loop above lets several dots through. For "1.2.3" from_chars stops at the second dot,
    // and the rest makes it an error.
    if (r.ptr != last) return Punct(Tok::Error);
    t.kind = Tok::Float;
    return t;
  }

  Token LexBinary() {
    // The input may end only between tokens. A single byte left over is an error, not an end.
    if (p_ >= end_) return Punct(Tok::End);
    if (end_ - p_ < 2) return Punct(Tok::Error);
    const uint16_t id = Le16(p_);
    p_ += 2;
    Token t;
    switch (id) {
      case 1:    // name
      case 2: {  // string
        if (end_ - p_ < 4) return Punct(Tok::Error);
        const uint32_t n = Le32(p_);
        p_ += 4;
        if (n > remaining()) return Punct(Tok::Error);
        // A name token carries no keyword, even if its text is "DWORD". Type words have token
        // numbers of their own, handled at the end.
        t.kind = id == 1 ? Tok::Name : Tok::String;
        t.text = std::string_view(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return t;
      }
      case 3:
        if (end_ - p_ < 4) return Punct(Tok::Error);
        t.kind = Tok::Integer;
        // The value is kept unsigned: 0xFFFFFFFF is 4294967295 here, and Append later cuts it to
        // the member's width.
        t.integer = Le32(p_);
        t.number = double(t.integer);
        p_ += 4;
        return t;
      case 5:
        if (end_ - p_ < 16) return Punct(Tok::Error);
        t.kind = Tok::Guid;
        t.guid.Data1 = Le32(p_);
        t.guid.Data2 = Le16(p_ + 4);
        t.guid.Data3 = Le16(p_ + 6);
        std::memcpy(t.guid.Data4, p_ + 8, 8);
        p_ += 16;
        return t;
      case 6:
      case 7: {
        if (end_ - p_ < 4) return Punct(Tok::Error);
        const uint32_t n = Le32(p_);
        p_ += 4;
        const size_t width = id == 6 ? 4 : size_t(float_bytes_);
        // Dividing the space left avoids a product that could overflow. With 20 bytes left and
        // 8-byte floats, a count of 2 passes and 3 fails.
        if (n > remaining() / width) return Punct(Tok::Error);
        t.kind = id == 6 ? Tok::IntList : Tok::FloatList;
        // The values stay where they are in the input. The parser reads them from there, since
        // only it knows the members they fill.
        t.list = p_;
        t.count = n;
        p_ += n * width;
        return t;
      }
      case 10: return Punct(Tok::OBrace);
      case 11: return Punct(Tok::CBrace);
      case 12: return Punct(Tok::OParen);
      case 13: return Punct(Tok::CParen);
      case 14: return Punct(Tok::OBracket);
      case 15: return Punct(Tok::CBracket);
      case 16: return Punct(Tok::OAngle);
      case 17: return Punct(Tok::CAngle);
      case 18: return Punct(Tok::Dot);
      case 19: return Punct(Tok::Comma);
      case 20: return Punct(Tok::Semicolon);
      default: break;
    }
    static const struct {
      uint16_t id;
      Kw keyword;
      const char* text;
    } kWords[] = {
        {31, Kw::Template, "template"}, {40, Kw::Word, "WORD"},       {41, Kw::Dword, "DWORD"},
        {42, Kw::Float, "FLOAT"},       {43, Kw::Double, "DOUBLE"},   {44, Kw::Char, "CHAR"},
        {45, Kw::Uchar, "UCHAR"},       {46, Kw::Sword, "SWORD"},     {47, Kw::Sdword, "SDWORD"},
        {48, Kw::Void, "void"},         {49, Kw::String, "STRING"},   {50, Kw::Unicode, "unicode"},
        {51, Kw::Cstring, "cstring"},   {52, Kw::Array, "array"},
    };
    // Keyword tokens become names with their usual spelling, so the parser treats them like the
    // words of a text file.
    for (const auto& w : kWords)
      if (w.id == id) {
        t.kind = Tok::Name;
        t.keyword = w.keyword;
        t.text = w.text;
        return t;
      }
    return Punct(Tok::Error);
  }

  const uint8_t* p_;
  const uint8_t* end_;
  bool binary_;
  int float_bytes_;
  bool peeked_ = false;
  Token next_;
};

bool IsSeparator(Tok kind) { return kind == Tok::Comma || kind == Tok::Semicolon; }

bool IsIntegerType(XType t) {
  return t == XType::Word || t == XType::Dword || t == XType::Char || t == XType::Uchar || t == XType::Sword ||
         t == XType::Sdword;
}

// ---------------------------------------------------------------------------------------------------------------
// The parser

class Parser {
 public:
  // The budget grows with the input: 100 bytes allow 100 * 8 + 4096 = 4896 elements. It keeps a
  // short file with large counts from asking for huge arrays.
  Parser(Lexer* lexer, XTemplateSet* templates, XDocument* document, size_t size)
      : lex_(*lexer), templates_(*templates), doc_(*document), budget_(uint64_t(size) * 8 + 4096) {}

  HRESULT Run() {
    for (;;) {
      const Token& t = lex_.Peek();
      if (t.kind == Tok::End) return D3D_OK;
      // Separators between top-level objects carry no meaning, so any number of them is passed
      // over.
      if (IsSeparator(t.kind)) {
        lex_.Take();
        continue;
      }
      if (t.kind != Tok::Name) return D3DXFERR_PARSEERROR;
      if (t.keyword == Kw::Template) {
        HRESULT hr = ParseTemplate();
        if (FAILED(hr)) return hr;
        continue;
      }
      XData* object = nullptr;
      HRESULT hr = ParseObject(1, &object);
      if (FAILED(hr)) return hr;
      doc_.top.push_back(object);
      // The limit covers the sum over all top-level objects, because a walk of the whole file
      // visits each of them.
      expanded_ += object->expanded;
      if (expanded_ > kMaxExpandedObjects) return D3DXFERR_BADDATAREFERENCE;
    }
  }

 private:
  // Takes the token even when it is the wrong one, so after false the parse cannot go on and
  // callers must fail.
  bool Expect(Tok kind) { return lex_.Take().kind == kind; }

  // An optional <GUID>; binary files may give the id between angle tokens too.
  bool OptionalGuid(GUID* out, bool* found) {
    *found = false;
    const bool angled = lex_.Peek().kind == Tok::OAngle;
    if (angled) lex_.Take();
    if (lex_.Peek().kind == Tok::Guid) {
      *out = lex_.Take().guid;
      *found = true;
    }
    // False means only that an opening angle has no closing one. Whether an id was there is told
    // by found, so callers that need one must check it too.
    return !angled || Expect(Tok::CAngle);
  }

  HRESULT ParseTemplate() {
    lex_.Take();
    const Token name = lex_.Take();
    if (name.kind != Tok::Name || !Expect(Tok::OBrace)) return D3DXFERR_PARSEERROR;
    XTemplate t;
    t.name = std::string(name.text);
    bool has_id = false;
    if (!OptionalGuid(&t.id, &has_id) || !has_id) return D3DXFERR_PARSEERROR;
    for (;;) {
      const Token& next = lex_.Peek();
      if (next.kind == Tok::CBrace) {
        lex_.Take();
        break;
      }
      if (next.kind == Tok::OBracket) {  // open "[...]" or restricted "[Name <id>, ...]": children are not checked
        lex_.Take();
        for (;;) {
          const Token r = lex_.Take();
          if (r.kind == Tok::CBracket) break;
          if (r.kind != Tok::Name && r.kind != Tok::Guid && r.kind != Tok::Dot && r.kind != Tok::Comma &&
              r.kind != Tok::OAngle && r.kind != Tok::CAngle)
            return D3DXFERR_PARSEERROR;
        }
        // The bracket part has to come last: members after it are refused.
        if (!Expect(Tok::CBrace)) return D3DXFERR_PARSEERROR;
        break;
      }
      HRESULT hr = ParseMember(&t);
      if (FAILED(hr)) return hr;
    }
    // Templates of plain values of one numeric type (Vector, Coords2d, Matrix4x4, ColorRGBA) read as one run.
    t.flat_count = 0;
    for (const XMember& m : t.members) {
      uint64_t n = 1;
      // A dimension read from another member has no size known here. It sets n to 0, which rules
      // the run out.
      for (const XDimension& d : m.dimensions) n = d.member < 0 ? n * d.fixed : 0;
      const bool numeric = m.type != XType::String && m.type != XType::Template;
      // Vector has three single FLOATs and gets flat_count 3. One string, nested template or
      // second type sets the count back to 0, and such templates are read member by member.
      if (!numeric || n == 0 || n > 4096 || (t.flat_count > 0 && m.type != t.flat_type)) {
        t.flat_count = 0;
        break;
      }
      t.flat_type = m.type;
      t.flat_count += uint32_t(n);
    }
    // The name becomes known only now, so a template cannot contain itself, and each
    // template_index leads to an earlier entry.
    templates_.Add(std::move(t));
    return D3D_OK;
  }

  HRESULT ParseMember(XTemplate* t) {
    Token first = lex_.Take();
    if (first.kind != Tok::Name) return D3DXFERR_PARSEERROR;
    const bool array = first.keyword == Kw::Array;
    const Token type = array ? lex_.Take() : first;
    if (type.kind != Tok::Name) return D3DXFERR_PARSEERROR;
    XMember m;
    switch (type.keyword) {
      case Kw::Word: m.type = XType::Word; break;
      case Kw::Dword: m.type = XType::Dword; break;
      case Kw::Float: m.type = XType::Float; break;
      case Kw::Double: m.type = XType::Double; break;
      case Kw::Char: m.type = XType::Char; break;
      case Kw::Uchar: m.type = XType::Uchar; break;
      case Kw::Sword: m.type = XType::Sword; break;
      case Kw::Sdword: m.type = XType::Sdword; break;
      case Kw::String:
      case Kw::Unicode:
      case Kw::Cstring: m.type = XType::String; break;
      case Kw::None: {
        m.type = XType::Template;
        m.template_index = templates_.IndexOf(std::string(type.text));
        if (m.template_index < 0) return D3DXFERR_BADVALUE;
        // One more than the member's template: a template with a Vector member, whose depth is 1,
        // gets depth 2. The limit bounds the recursion of ReadMembers.
        const int depth = templates_.At(m.template_index).depth + 1;
        if (depth > kMaxTemplateDepth) return D3DXFERR_BADVALUE;
        t->depth = std::max(t->depth, depth);
        break;
      }
      default: return D3DXFERR_PARSEERROR;
    }
    if (lex_.Peek().kind == Tok::Name) m.name = std::string(lex_.Take().text);
    if (array) {
      // A single member may go without a name, but an array must have one.
      if (m.name.empty() || lex_.Peek().kind != Tok::OBracket) return D3DXFERR_PARSEERROR;
      while (lex_.Peek().kind == Tok::OBracket) {
        lex_.Take();
        const Token size = lex_.Take();
        XDimension d;
        if (size.kind == Tok::Integer && size.integer >= 0 && size.integer <= UINT32_MAX) {
          d.fixed = uint32_t(size.integer);
        } else if (size.kind == Tok::Name) {
          // Only single integer members declared earlier in this template qualify, because
          // ReadMembers keeps the value of those alone. If two share the name, the later one
          // counts.
          for (size_t i = 0; i < t->members.size(); ++i)
            if (t->members[i].name == size.text && IsIntegerType(t->members[i].type) &&
                t->members[i].dimensions.empty())
              d.member = int(i);
          if (d.member < 0) return D3DXFERR_BADARRAYSIZE;
        } else {
          return D3DXFERR_PARSEERROR;
        }
        if (!Expect(Tok::CBracket)) return D3DXFERR_PARSEERROR;
        m.dimensions.push_back(d);
      }
    }
    if (!Expect(Tok::Semicolon)) return D3DXFERR_PARSEERROR;
    t->members.push_back(std::move(m));
    return D3D_OK;
  }

  HRESULT ParseObject(int depth, XData** out) {
    // Each level of nesting is a recursive call, so this limit also bounds the stack. Run starts
    // at 1, so level 257 is refused.
    if (depth > kMaxObjectDepth) return D3DXFERR_PARSEERROR;
    const Token type_name = lex_.Take();
    // Finds the template that holds the name at this moment. The pointer stays valid when more
    // templates are added, since the set's entries do not move.
    const XTemplate* type = templates_.Find(std::string(type_name.text));
    if (!type) return D3DXFERR_BADVALUE;
    auto object = std::make_unique<XData>();
    object->type = type;
    if (lex_.Peek().kind == Tok::Name) object->name = std::string(lex_.Take().text);
    if (!Expect(Tok::OBrace)) return D3DXFERR_PARSEERROR;
    if (!OptionalGuid(&object->id, &object->has_id)) return D3DXFERR_PARSEERROR;
    HRESULT hr = ReadMembers(*type, object.get());
    if (FAILED(hr)) return hr;
    list_left_ = 0;  // values a list holds beyond the members are not the children's
    for (;;) {
      const Token& next = lex_.Peek();
      if (IsSeparator(next.kind)) {
        lex_.Take();
      } else if (next.kind == Tok::CBrace) {
        lex_.Take();
        break;
      } else if (next.kind == Tok::OBrace) {
        lex_.Take();
        std::string name;
        GUID id{};
        bool has_id = false;
        if (lex_.Peek().kind == Tok::Name) name = std::string(lex_.Take().text);
        if (!OptionalGuid(&id, &has_id) || !Expect(Tok::CBrace)) return D3DXFERR_PARSEERROR;
        // Only objects read to their end are named: a reference to a missing object, to one still open around
        // it (a cycle) or to one further on is passed over, as the objects that cannot be read are.
        XData* target = Resolve(name, has_id ? &id : nullptr);
        if (target) object->children.push_back({target, true});
      } else if (next.kind == Tok::Name) {
        XData* child = nullptr;
        hr = ParseObject(depth + 1, &child);
        if (FAILED(hr)) return hr;
        object->children.push_back({child, false});
      } else {
        return D3DXFERR_PARSEERROR;
      }
    }
    // Each child brings its own total, references included, so a frame that names a target of 3
    // objects twice counts 1 + 3 + 3 = 7. The cap at one above the limit keeps the sum small and
    // still shows the excess.
    for (const XChild& c : object->children)
      object->expanded = std::min(object->expanded + c.object->expanded, kMaxExpandedObjects + 1);
    if (object->expanded > kMaxExpandedObjects) return D3DXFERR_BADDATAREFERENCE;
    XData* done = object.get();
    // An object is stored and named only once it is complete, so children come before their
    // parents here and a reference cannot close a cycle.
    doc_.objects.push_back(std::move(object));
    // emplace keeps the first entry, so of two objects with the same name, references find the one
    // completed first.
    if (!done->name.empty()) by_name_.emplace(done->name, done);
    if (done->has_id) by_id_.emplace(std::string(reinterpret_cast<const char*>(&done->id), sizeof(GUID)), done);
    *out = done;
    return D3D_OK;
  }

  // The id goes first, and the name is tried when the id is unknown or absent. An empty name
  // matches nothing.
  XData* Resolve(const std::string& name, const GUID* id) {
    if (id) {
      auto it = by_id_.find(std::string(reinterpret_cast<const char*>(id), sizeof(GUID)));
      if (it != by_id_.end()) return it->second;
    }
    if (name.empty()) return nullptr;
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
  }

  HRESULT ReadMembers(const XTemplate& t, XData* out) {
    // Most of the work is recursion over small templates, and up to 16 members need no heap
    // memory. Only slots of single number members are filled, the only ones a dimension can refer
    // to.
    uint64_t small[16];
    std::vector<uint64_t> large;
    uint64_t* values = small;
    if (t.members.size() > std::size(small)) {
      large.resize(t.members.size());
      values = large.data();
    }
    for (size_t i = 0; i < t.members.size(); ++i) {
      const XMember& m = t.members[i];
      uint64_t count = 1;
      for (const XDimension& d : m.dimensions) {
        count *= d.member >= 0 ? values[d.member] : d.fixed;
        // Checked after each factor, so an oversized array is refused before any room is made for
        // it.
        if (count > budget_) return D3DXFERR_BADARRAYSIZE;
      }
      if (count > budget_) return D3DXFERR_BADARRAYSIZE;
      // The budget is shared by the whole file and is not given back. A single member costs 1, an
      // array its element count.
      budget_ -= count;
      if (m.type == XType::Template) {
        const XTemplate& inner = templates_.At(m.template_index);
        if (inner.flat_count > 0 && count <= (lex_.remaining() + list_left_) / inner.flat_count) {
          // Six Vectors become one run of 6 * 3 = 18 floats. The bytes are the same as when read
          // member by member, because the layout has no padding.
          if (!ReadRun(inner.flat_type, count * inner.flat_count, out)) return D3DXFERR_PARSEERROR;
          continue;
        }
        for (uint64_t k = 0; k < count; ++k) {
          HRESULT hr = ReadMembers(inner, out);
          if (FAILED(hr)) return hr;
        }
        continue;
      }
      if (m.type == XType::String) {
        for (uint64_t k = 0; k < count; ++k)
          if (!ReadString(out)) return D3DXFERR_PARSEERROR;
        continue;
      }
      if (m.dimensions.empty()) {
        double number;
        int64_t integer;
        if (!ReadNumber(&number, &integer)) return D3DXFERR_PARSEERROR;
        Append(m.type, number, integer, out);
        // Kept for later members that use this one as their size. A written -1 becomes 4294967295,
        // far above the budget of a small file.
        values[i] = uint64_t(integer) & 0xFFFFFFFFu;
        continue;
      }
      if (count > lex_.remaining() + list_left_) return D3DXFERR_BADARRAYSIZE;
      if (!ReadRun(m.type, count, out)) return D3DXFERR_PARSEERROR;
    }
    return D3D_OK;
  }

  // `count` values of one type. Runs of a binary list that already hold the packed form are copied whole.
  bool ReadRun(XType type, uint64_t count, XData* out) {
    while (count > 0) {
      // Only DWORDs from an integer list and FLOATs from a list of 4-byte floats have the same
      // form in file and object. The rest is converted value by value.
      const bool same = list_left_ > 0 && ((type == XType::Dword && !list_floats_) ||
                                           (type == XType::Float && list_floats_ && lex_.float_bytes() == 4));
      if (same) {
        // Lists and members need not line up. For 18 floats in lists of 10 and 8, this copies 10,
        // then ReadNumber opens the second list and takes one value, and the last 7 are copied
        // whole.
        const uint32_t n = uint32_t(std::min<uint64_t>(count, list_left_));
        const size_t at = out->bytes.size();
        out->bytes.resize(at + size_t(n) * 4);
        std::memcpy(out->bytes.data() + at, list_, size_t(n) * 4);
        list_ += size_t(n) * 4;
        list_left_ -= n;
        count -= n;
        continue;
      }
      double number;
      int64_t integer;
      if (!ReadNumber(&number, &integer)) return false;
      Append(type, number, integer, out);
      --count;
    }
    return true;
  }

  // Floating types use number and the others integer, so callers must supply both. Integers are
  // cut to the member's width: -1 in a SWORD is stored as 0xFFFF, and 65537 in a WORD as 1.
  static void Append(XType type, double number, int64_t integer, XData* out) {
    uint8_t bytes[8];
    size_t n = 0;
    switch (type) {
      case XType::Word:
      case XType::Sword: {
        const uint16_t v = uint16_t(integer);
        std::memcpy(bytes, &v, n = 2);
        break;
      }
      case XType::Char:
      case XType::Uchar: bytes[0] = uint8_t(integer), n = 1; break;
      case XType::Dword:
      case XType::Sdword: {
        const uint32_t v = uint32_t(integer);
        std::memcpy(bytes, &v, n = 4);
        break;
      }
      case XType::Float: {
        const float v = float(number);
        std::memcpy(bytes, &v, n = 4);
        break;
      }
      case XType::Double: std::memcpy(bytes, &number, n = 8); break;
      default: return;
    }
    const size_t at = out->bytes.size();
    out->bytes.resize(at + n);
    std::memcpy(out->bytes.data() + at, bytes, n);
  }

  // The next number of the member data: from the binary list in progress, or the next value token.
  bool ReadNumber(double* number, int64_t* integer) {
    for (;;) {
      // An open list is used up before the next token is taken. memcpy is used because its values
      // can be unaligned.
      if (list_left_ > 0) {
        --list_left_;
        if (list_floats_) {
          if (lex_.float_bytes() == 8) {
            std::memcpy(number, list_, 8);
            list_ += 8;
          } else {
            float f;
            std::memcpy(&f, list_, 4);
            list_ += 4;
            *number = f;
          }
          *integer = std::isfinite(*number) && std::fabs(*number) < 9.2e18 ? int64_t(*number) : 0;
        } else {
          *integer = Le32(list_);
          list_ += 4;
          *number = double(*integer);
        }
        return true;
      }
      const Token t = lex_.Take();
      switch (t.kind) {
        // Separators are skipped in any number, so "1,2", "1;;2" and "1 2" read the same.
        case Tok::Comma:
        case Tok::Semicolon: continue;
        case Tok::Integer:
          *integer = t.integer;
          *number = t.number;
          return true;
        // For integer members the fraction is dropped, so 2.9 gives 2. Infinities, NaN and
        // magnitudes from 9.2e18 up give 0, because converting a value outside the 64-bit range is
        // undefined.
        case Tok::Float:
          *number = t.number;
          *integer = std::isfinite(t.number) && std::fabs(t.number) < 9.2e18 ? int64_t(t.number) : 0;
          return true;
        // Only opens the list; the next turn of the loop takes its first value. An empty list is
        // passed over the same way.
        case Tok::IntList:
        case Tok::FloatList:
          list_ = t.list;
          list_left_ = t.count;
          list_floats_ = t.kind == Tok::FloatList;
          continue;
        default: return false;
      }
    }
  }

  bool ReadString(XData* out) {
    // Numbers left in a list do not carry over a string member.
    list_left_ = 0;
    Token t;
    do t = lex_.Take();
    while (IsSeparator(t.kind));
    // An unquoted word is accepted as a string too.
    if (t.kind != Tok::String && t.kind != Tok::Name) return false;
    // The token's text lies in the input buffer, which is gone after parsing, and has no
    // terminator, so the object gets its own copy.
    auto copy = std::make_unique<char[]>(t.text.size() + 1);
    std::memcpy(copy.get(), t.text.data(), t.text.size());
    copy[t.text.size()] = 0;
    // The packed bytes hold this address. It stays right when the strings vector grows, because
    // only the owning pointers move, not the characters.
    const char* pointer = copy.get();
    out->strings.push_back(std::move(copy));
    const size_t at = out->bytes.size();
    out->bytes.resize(at + sizeof(pointer));
    std::memcpy(out->bytes.data() + at, &pointer, sizeof(pointer));
    return true;
  }

  Lexer& lex_;
  XTemplateSet& templates_;
  XDocument& doc_;
  uint64_t budget_;  // array elements a file may ask for: a few per byte
  uint64_t expanded_ = 0;
  // Read position in the binary list in progress. It lies in the input, and list_left_ counts the
  // values still to come from there.
  const uint8_t* list_ = nullptr;
  uint32_t list_left_ = 0;
  bool list_floats_ = false;
  std::unordered_map<std::string, XData*> by_name_;
  std::unordered_map<std::string, XData*> by_id_;
};

}  // namespace

namespace {

// MSZIP: the expanded size, then blocks of {WORD expanded size, WORD stored size, "CK", raw deflate data}, each
// inflated with the output before it (up to 32 KB) as its dictionary.
HRESULT Expand(const uint8_t* p, size_t size, std::vector<uint8_t>* out) {
  constexpr size_t kMaxExpanded = size_t(1) << 30;
  if (size < 4) return D3DXFERR_BADFILE;
  // The declared size only guides the reservation, capped at 64 times the stored size: 1000 bytes
  // reserve at most 64000. The blocks decide the real length, and the two are not compared.
  out->reserve(std::min<size_t>(Le32(p), std::min(kMaxExpanded, size * 64)));
  p += 4;
  size -= 4;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return E_OUTOFMEMORY;
  HRESULT hr = D3D_OK;
  while (size > 0) {
    if (size < 4) {
      hr = D3DXFERR_BADFILE;
      break;
    }
    const size_t expanded = Le16(p), stored = Le16(p + 2);
    p += 4;
    size -= 4;
    // The stored size includes the signature, hence at least 2. Both size checks must come before
    // the signature is read, so that p[0] and p[1] exist.
    if (stored < 2 || stored > size || p[0] != 'C' || p[1] != 'K' || out->size() + expanded > kMaxExpanded) {
      hr = D3DXFERR_BADFILE;
      break;
    }
    // Each block is a deflate stream of its own. The dictionary has to be set after the reset,
    // which clears the earlier state.
    inflateReset(&z);
    const size_t history = std::min<size_t>(out->size(), 32768);
    if (history) inflateSetDictionary(&z, out->data() + out->size() - history, uInt(history));
    const size_t at = out->size();
    // The buffer may move here, so next_out is taken afterwards. The dictionary is unaffected, as
    // zlib has copied it into its window.
    out->resize(at + expanded);
    z.next_in = const_cast<Bytef*>(p + 2);
    z.avail_in = uInt(stored - 2);
    z.next_out = out->data() + at;
    z.avail_out = uInt(expanded);
    const int r = inflate(&z, Z_FINISH);
    // The block must fill its declared size exactly. Z_BUF_ERROR is let through because inflate
    // can report it when the output is full before the end of the stream was seen.
    if (z.avail_out != 0 || (r != Z_STREAM_END && r != Z_OK && r != Z_BUF_ERROR)) {
      hr = D3DXFERR_BADFILE;
      break;
    }
    p += stored;
    size -= stored;
  }
  // Errors leave the loop with break instead of returning, so that the zlib state is freed here.
  inflateEnd(&z);
  return hr;
}

}  // namespace

// The header is 16 bytes in four fields: signature, version, format and float size, as in "xof
// 0302txt 0064". When parsing fails halfway, templates declared before that point are already in
// the set, so a caller that must not keep them passes a copy.
HRESULT ParseXFile(const uint8_t* data, size_t size, XTemplateSet* templates, XDocument* document) {
  if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return D3DXFERR_BADFILETYPE;
  if (std::memcmp(data + 4, "0302", 4) != 0 && std::memcmp(data + 4, "0303", 4) != 0) return D3DXFERR_BADFILEVERSION;
  bool binary, compressed = false;
  if (std::memcmp(data + 8, "txt ", 4) == 0) binary = false;
  else if (std::memcmp(data + 8, "bin ", 4) == 0) binary = true;
  else if (std::memcmp(data + 8, "tzip", 4) == 0) binary = false, compressed = true;
  else if (std::memcmp(data + 8, "bzip", 4) == 0) binary = true, compressed = true;
  else return D3DXFERR_BADFILETYPE;
  int float_bytes;
  if (std::memcmp(data + 12, "0032", 4) == 0) float_bytes = 4;
  else if (std::memcmp(data + 12, "0064", 4) == 0) float_bytes = 8;
  else return D3DXFERR_BADFILEFLOATSIZE;
  // Tokens point into this buffer, so it has to live until the parser is done. Names and strings
  // are copied into the objects, and nothing refers to it afterwards.
  std::vector<uint8_t> expanded;
  const uint8_t* begin = data + 16;
  const uint8_t* end = data + size;
  if (compressed) {
    HRESULT hr = Expand(begin, size - 16, &expanded);
    if (FAILED(hr)) return hr;
    begin = expanded.data();
    end = begin + expanded.size();
  }
  // Takes the data objects when the caller wants only templates, and drops them on return. Such
  // objects are still parsed in full, so an error in one fails the call.
  XDocument scratch;
  Lexer lexer(begin, end, binary, float_bytes);
  Parser parser(&lexer, templates, document ? document : &scratch, size_t(end - begin));
  return parser.Run();
}

}  // namespace zd3dx
