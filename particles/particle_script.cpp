// The particle script tokenizer, classifier and value parsers.
#include "particles/particle_script.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns script text into a list of classified tokens and reads values back from that list through
// a cursor. The tokenizer classifies a word as it is cut out, so the parsers look mostly at token
// kinds and seldom at text. A parser checks the kind at the cursor, steps over it and passes the
// cursor on, so the order of the calls is the grammar. A failure returns false and leaves its
// message in g_particleScriptError. A later failure overwrites that message and success does not
// clear it, so callers stop at the first false.
std::string g_particleScriptError = "No Error!";

// The values are the D3DBLEND numbers. The names are upper case because ClassifyParticleToken
// upper-cases a word before ParseBlendMode compares it with them.
const sBlendModeName g_blendModes[kBlendModeCount] = {
    {"BLEND_ZERO", 1},         {"BLEND_ONE", 2},          {"BLEND_SRCCOLOR", 3},     {"BLEND_INVSRCCOLOR", 4},
    {"BLEND_SRCALPHA", 5},     {"BLEND_INVSRCALPHA", 6},  {"BLEND_DESTALPHA", 7},    {"BLEND_INVDESTALPHA", 8},
    {"BLEND_DESTCOLOR", 9},    {"BLEND_INVDESTCOLOR", 10}, {"BLEND_SRCALPHASAT", 11},
};

namespace {

// Text() returns a reference, so at the end of the list it needs a string that outlives the call.
const std::string kNoText;

bool IsScriptSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// These end the word being collected and become tokens of their own. '=' is not among them, so a
// script has to put white space around it: "size = 5".
bool IsSeparator(char c) { return c == '(' || c == ')' || c == ',' || c == '{' || c == '}'; }

void Fail(const char* message) { g_particleScriptError = message; }

// atof with '.' as the decimal point whatever the process locale is.
double ScriptAtof(const std::string& text) {
  // Made once, on the first call, and kept for the life of the process. If it cannot be made,
  // strtod follows the process locale, where a decimal comma would make "0.5" read as 0.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
}

// A number token's value; false, with a message, beyond kMaxScriptNumber in magnitude or not a number at all
// ("-nan"). Within the bound every draw from a range, and every rate between two values, stays finite.
bool ReadNumber(const sParticleTokenCursor& cursor, float& value) {
  const double v = ScriptAtof(cursor.Text());
  // Comparisons with NaN are false, so the negated form rejects NaN together with 1e10 and
  // infinity. Written as v > kMaxScriptNumber it would let NaN through.
  if (!(std::fabs(v) <= kMaxScriptNumber)) {
    SetParticleScriptError("Number \"%s\" is out of range.", cursor.Text());
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

bool Expect(sParticleTokenCursor& cursor, eParticleTokenKind kind, const char* message) {
  // Is() is also false at the end of the list, so a script that breaks off gets the same message
  // as one with a wrong token.
  if (!cursor.Is(kind)) {
    Fail(message);
    return false;
  }
  NextParticleToken(cursor);
  return true;
}

bool ExpectNumber(sParticleTokenCursor& cursor, float& value, const char* message) {
  if (!cursor.Is(kNumber)) {
    Fail(message);
    return false;
  }
  // The cursor moves only after the value is accepted, so an out-of-range number stays under it.
  // ReadNumber has then set its own message, and the caller's message is not used.
  if (!ReadNumber(cursor, value)) return false;
  NextParticleToken(cursor);
  return true;
}

// Numbers as written in a component list: "XYZ(a,b,c)" or "RGBA(a,b,c,d)".
bool ParseComponents(sParticleTokenCursor& cursor, int count, sMinMaxFloat* components, eParticleTokenKind keyword,
                     const char* keywordMessage, const char* parenMessage, const char* commaMessage) {
  // The || stops at the first failure; otherwise a missing keyword would be reported as a missing
  // parenthesis.
  if (!Expect(cursor, keyword, keywordMessage) || !Expect(cursor, kOpenParen, parenMessage)) return false;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !Expect(cursor, kComma, commaMessage)) return false;
    // A component may itself be a range. XYZ(0,MinMax(1,2),3) fills the array with 0 to 0, 1 to 2
    // and 3 to 3. A failure halfway leaves the earlier components written, which is why the
    // callers pass a local array.
    if (!ParseNumberOrMinMax(cursor, components[i])) return false;
  }
  return Expect(cursor, kCloseParen, "Expecting ) to close vector.");
}

void AppendWord(sParticleTokenList& tokens, std::string& word) {
  // The tokenizer calls this at each boundary, even when two separators touch as in "))", so there
  // may be nothing to add.
  if (word.empty()) return;
  sParticleToken token;
  token.text = std::move(word);
  // A moved-from string has an unspecified value, and the tokenizer goes on collecting into this
  // one.
  word.clear();
  ClassifyParticleToken(token);
  tokens.push_back(std::move(token));
}

}  // namespace

const std::string& sParticleTokenCursor::Text() const { return position != end ? position->text : kNoText; }

void NextParticleToken(sParticleTokenCursor& cursor) {
  if (cursor.position != cursor.end) ++cursor.position;
}

void SetParticleScriptError(const char* format, const std::string& text) {
  char message[256];
  // The script's text goes in only as the argument, so a percent sign in it stays plain text. The
  // format itself must come from the code.
  std::snprintf(message, sizeof message, format, text.c_str());
  g_particleScriptError = message;
}

sParticleTokenList TokenizeParticleScript(std::string_view text) {
  // One state per character class being read. "MinMax(1,2) // x" yields MINMAX ( 1 , 2 ) and the
  // comment yields nothing.
  enum { kStart, kWord, kQuoted, kComment } state = kStart;
  sParticleTokenList tokens;
  std::string word;
  const size_t n = text.size();
  auto commentAt = [&](size_t i) { return text[i] == '/' && i + 1 < n && text[i + 1] == '/'; };
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    switch (state) {
      case kStart:
        if (IsScriptSpace(c)) break;
        if (commentAt(i)) {
          state = kComment;
        } else if (c == '"') {
          state = kQuoted;
        } else {
          word.push_back(c);
          state = kWord;
        }
        break;
      case kWord:
        if (IsScriptSpace(c)) {
          AppendWord(tokens, word);
          state = kStart;
        } else if (commentAt(i)) {
          AppendWord(tokens, word);
          state = kComment;
        } else if (c == '"') {
          AppendWord(tokens, word);
          state = kQuoted;
        } else if (IsSeparator(c) || c == '/') {
          // Up to three steps in one: finish the word before the separator, add the separator
          // alone, and stay in kWord with nothing collected so that "1,2" goes straight on. A
          // single '/' also comes here, because "//" was tested first.
          AppendWord(tokens, word);
          word.push_back(c);
          AppendWord(tokens, word);
        } else {
          word.push_back(c);
        }
        break;
      case kQuoted:
        if (c == '"') {
          // Quoted text skips ClassifyParticleToken, so a file name keeps its case and "fade.png"
          // does not become a keyword. An empty pair of quotes adds no token.
          if (!word.empty()) tokens.push_back(sParticleToken{kString, std::move(word)});
          word.clear();
          state = kStart;
        } else {
          word.push_back(c);
        }
        break;
      case kComment:
        if (c == '\n') state = kStart;
        break;
    }
  }
  // A word, or a quoted text that never closed, still being collected.
  if (state != kComment) AppendWord(tokens, word);
  return tokens;
}

int TokenContains(const std::string& text, const char* keyword) {
  const size_t at = text.find(keyword);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

void ClassifyParticleToken(sParticleToken& token) {
  std::string& text = token.text;
  if (text.empty()) {
    token.kind = kUnknown;
    return;
  }
  const char first = text[0];
  // The first character alone decides, so a fraction has to be written 0.5 and not .5.
  if ((first >= '0' && first <= '9') || first == '-') {
    token.kind = kNumber;
    return;
  }
  switch (first) {
    case '=': token.kind = kEquals; return;
    case ',': token.kind = kComma; return;
    case '(': token.kind = kOpenParen; return;
    case ')': token.kind = kCloseParen; return;
    case '{': token.kind = kOpenBrace; return;
    case '}': token.kind = kCloseBrace; return;
    case '"': token.kind = kQuote; return;
    default: break;
  }
  // Changes the token's own text, which makes keywords independent of case. Only ASCII letters are
  // touched.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  struct sKeyword {
    const char* word;
    eParticleTokenKind kind;
    bool twoLetters;  // only a text of exactly two characters
  };
  // The first entry contained in the text wins, so the order matters: BLEND_SRCCOLOR also contains
  // COLOR and must meet BLEND_ first. Matching by containment also lets COLORRED count as a colour
  // property.
  static const sKeyword kKeywords[] = {
      {"PARTICLESYSTEM", kParticleSystem, false},
      {"EVENTSEQUENCE", kEventSequence, false},
      {"MINMAX", kMinMax, false},
      {"XYZ", kXyz, false},
      {"RGBA", kRgba, false},
      {"FADE", kFade, false},
      {"INITIAL", kInitial, false},
      {"FINAL", kFinal, false},
      {"TEXTURE", kTexture, false},
      {"SO", kSo, true},
      {"AT", kAt, true},
      {"BLEND_", kBlendMode, false},
      {"SOURCEBLENDMODE", kBlendProperty, false},
      {"DESTBLENDMODE", kBlendProperty, false},
      {"LIFETIME", kNumberProperty, false},
      {"EMITRATE", kNumberProperty, false},
      {"NUMPARTICLES", kNumberProperty, false},
      {"SPAWNDIR", kVectorProperty, false},
      {"GRAVITY", kVectorProperty, false},
      {"EMITRADIUS", kVectorProperty, false},
      {"POSITION", kPosition, false},
      {"SIZE", kSizeProperty, false},
      {"EVENTTIMER", kSizeProperty, false},
      {"VELOCITY", kVelocityProperty, false},
      {"COLOR", kColorProperty, false},
  };
  for (const sKeyword& k : kKeywords) {
    // Without this EMITRATE would be taken for AT and SOURCEBLENDMODE for SO, since both short
    // words stand earlier in the table.
    if (k.twoLetters && text.size() != 2) continue;
    if (TokenContains(text, k.word) >= 0) {
      token.kind = k.kind;
      return;
    }
  }
  token.kind = kUnknown;
}

bool ParseNumberOrMinMax(sParticleTokenCursor& cursor, sMinMaxFloat& value) {
  if (cursor.Is(kNumber)) {
    float v = 0.0f;
    if (!ExpectNumber(cursor, v, "")) return false;
    // A plain number is a range of no width, so users of the value need no separate case for
    // constants.
    value.min = value.max = v;
    return true;
  }
  if (!cursor.Is(kMinMax)) {
    Fail("Expecting either MinMax(...) or a number value.");
    return false;
  }
  NextParticleToken(cursor);
  // Filled separately, so that value stays untouched when a later part, such as the closing
  // parenthesis, is missing.
  sMinMaxFloat range;
  if (!Expect(cursor, kOpenParen, "Expecting opening paren after MinMax keyword.")) return false;
  if (!ExpectNumber(cursor, range.min, "Expecting first number within MinMax(...).")) return false;
  if (!Expect(cursor, kComma, "Expecting comma within MinMax(...).")) return false;
  if (!ExpectNumber(cursor, range.max, "Expecting second number within MinMax(...).")) return false;
  if (!Expect(cursor, kCloseParen, "Missing closing paren on MinMax(...).")) return false;
  value = range;
  return true;
}

bool ParseXyz(sParticleTokenCursor& cursor, sMinMaxVector& value) {
  sMinMaxFloat c[3];
  if (!ParseComponents(cursor, 3, c, kXyz, "Expecting XYZ(...)!", "Expecting ( after XYZ!",
                       "Vector components must be seperated by a comma."))
    return false;
  // Turns three ranges into two corners: XYZ(0,MinMax(1,2),3) gives min (0,1,3) and max (0,2,3).
  value.min = sVector3{c[0].min, c[1].min, c[2].min};
  value.max = sVector3{c[0].max, c[1].max, c[2].max};
  return true;
}

bool ParseRgba(sParticleTokenCursor& cursor, sMinMaxColor& value) {
  sMinMaxFloat c[4];
  if (!ParseComponents(cursor, 4, c, kRgba, "Expecting RGBA(...)!", "Expecting ( after RGBA!",
                       "Color components must be seperated by a comma."))
    return false;
  for (int i = 0; i < 4; ++i) {
    value.min.c[i] = c[i].min;
    value.max.c[i] = c[i].max;
  }
  return true;
}

bool ParseBlendMode(sParticleTokenCursor& cursor, int& value) {
  if (!cursor.Is(kBlendMode)) {
    Fail("Expecting alpha blend mode (BLEND_SRCALPHA, BLEND_INVSRCALPHA, etc.).");
    return false;
  }
  const std::string& text = cursor.Text();
  for (const sBlendModeName& mode : g_blendModes) {
    // Containment plus equal length means equality. The length is needed because BLEND_SRCALPHA
    // comes earlier in the table and is contained in BLEND_SRCALPHASAT.
    if (TokenContains(text, mode.name) >= 0 && text.size() == std::strlen(mode.name)) {
      value = mode.value;
      NextParticleToken(cursor);
      return true;
    }
  }
  Fail("Invalid alpha blending mode!");
  return false;
}

namespace {

// Steps over the keyword without checking it, so the caller must already have recognised the
// property at the cursor.
template <typename Value, typename Parse>
bool ParseProperty(sParticleTokenCursor& cursor, Value& value, Parse parse) {
  NextParticleToken(cursor);
  if (!Expect(cursor, kEquals, "Expecting = after property.")) return false;
  return parse(cursor, value);
}

}  // namespace

bool ParseNumberProperty(sParticleTokenCursor& cursor, sMinMaxFloat& value) {
  return ParseProperty(cursor, value, ParseNumberOrMinMax);
}

bool ParseVectorProperty(sParticleTokenCursor& cursor, sMinMaxVector& value) {
  return ParseProperty(cursor, value, ParseXyz);
}

bool ParseColorProperty(sParticleTokenCursor& cursor, sMinMaxColor& value) {
  return ParseProperty(cursor, value, ParseRgba);
}

bool ParseTimeSpec(sParticleTokenCursor& cursor, sMinMaxFloat& time, bool& fade, float initialTime,
                   float finalTime) {
  // Written before the rest is checked, so fade means something only when the function returns
  // true.
  fade = false;
  if (cursor.Is(kFade)) {
    NextParticleToken(cursor);
    if (!Expect(cursor, kSo, "Expecting \"so\" after \"fade\".")) return false;
    fade = true;
  }
  if (cursor.Is(kAt)) {
    NextParticleToken(cursor);
    // Returns here because the number parser moves the cursor itself; "initial" and "final" are
    // single words and are stepped over at the end.
    return ParseNumberOrMinMax(cursor, time);
  }
  if (cursor.Is(kInitial)) {
    // A fade needs an earlier moment to start from, and nothing comes before the initial time.
    if (fade) {
      Fail("Cannot use \"fade so\" modifier on \"initial\" times.");
      return false;
    }
    time.min = time.max = initialTime;
  } else if (cursor.Is(kFinal)) {
    time.min = time.max = finalTime;
  } else {
    Fail("Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"");
    return false;
  }
  NextParticleToken(cursor);
  return true;
}
