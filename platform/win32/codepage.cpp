// UTF-8 (the ANSI code page here) to UTF-16 and back; output that does not fit is cut at a character boundary.
#include "platform/win32/codepage.h"

#include <cstring>
#include <string>

#include "platform/win32/codepage_internal.h"

namespace win32_internal {

// Decodes one UTF-8 character at s[*i] (advancing *i); malformed input gives U+FFFD for one byte.
static char32_t DecodeUtf8(const unsigned char* s, size_t n, size_t* i, bool* bad) {
  // The caller guarantees *i < n. On every path *i moves forward by at least one, which is what
  // ends the loop in Utf8ToUtf16.
  unsigned char c = s[*i];
  if (c < 0x80) {
    ++*i;
    return c;
  }
  // The lead byte fixes how many continuation bytes follow. -1 covers stray continuation bytes, C0
  // and C1 (which could only start overlong forms) and F5 and up (beyond U+10FFFF).
  int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  // The last byte needed is s[*i + extra], so a sequence cut off by the end of input is malformed:
  // E2 82 with n = 2 gives 0 + 2 >= 2.
  if (extra < 0 || *i + size_t(extra) >= n) {
    *bad = true;
    ++*i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: E2 has extra = 2 and mask 0x0F, leaving 2; then 82
  // and AC bring cp to 0x82 and 0x20AC.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = s[*i + k];
    if ((t & 0xC0) != 0x80) {
      *bad = true;
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives U+FFFD and then 'A'.
      ++*i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF));
  // Surrogates are no characters in UTF-8: ED A0 80 computes to D800 and is refused here.
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *bad = true;
    ++*i;
    return 0xFFFD;
  }
  *i += size_t(extra) + 1;
  return cp;
}

std::u16string Utf8ToUtf16(const char* s, size_t n, bool* bad) {
  std::u16string out;
  bool dummy = false;
  // DecodeUtf8 writes through bad without a test, so a null pointer is replaced. The flag is only
  // ever set, so the caller must clear it first.
  if (!bad) bad = &dummy;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) {
    char32_t cp = DecodeUtf8(u, n, &i, bad);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

// UTF-8 of UTF-16, one string per character so callers can cut between characters.
static void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(char(cp));
  } else if (cp < 0x800) {
    out->push_back(char(0xC0 | (cp >> 6)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(char(0xE0 | (cp >> 12)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (cp >> 18)));
    out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(const char16_t* s, size_t n, size_t limit, bool* bad) {
  std::string out;
  for (size_t i = 0; i < n;) {
    char32_t cp = s[i];
    size_t used = 1;
    // The i + 1 < n test comes before s[i + 1] is read, so a high surrogate at the end counts as
    // lone.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      used = 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
      if (bad) *bad = true;
    }
    std::string one;
    AppendUtf8(cp, &one);
    // Stops at the first character that does not fit, so the result is always a prefix: "a" plus
    // U+20AC with limit 3 gives just "a", since 1 + 3 > 3.
    if (out.size() + one.size() > limit) break;
    out += one;
    i += used;
  }
  return out;
}

}  // namespace win32_internal

using namespace win32_internal;

namespace {

bool NarrowIsUtf8(UINT code_page) { return code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_UTF8; }

}  // namespace

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_bytes, LPWSTR dst, int dst_chars) {
  if (!NarrowIsUtf8(code_page) || !src || src_bytes == 0 || src_bytes < -1 || dst_chars < 0 || (dst_chars && !dst))
    return 0;
  size_t n = src_bytes == -1 ? std::strlen(src) + 1 : size_t(src_bytes);  // -1 takes the terminator along
  bool bad = false;
  std::u16string wide = Utf8ToUtf16(src, n, &bad);
  if (bad && (flags & MB_ERR_INVALID_CHARS)) return 0;
  // A size query: the count is in UTF-16 units, so "abc" with src_bytes -1 needs 4.
  if (dst_chars == 0) return int(wide.size());
  if (wide.size() > size_t(dst_chars)) return 0;  // does not fit: nothing written
  std::memcpy(dst, wide.data(), wide.size() * sizeof(WCHAR));
  return int(wide.size());
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR src, int src_chars, LPSTR dst, int dst_bytes, LPCSTR,
                               LPBOOL used_default) {
  if (!NarrowIsUtf8(code_page) || !src || src_chars == 0 || src_chars < -1 || dst_bytes < 0 || (dst_bytes && !dst))
    return 0;
  // The terminator is left out of n and added separately, so that it survives when the text is
  // cut.
  bool terminated = src_chars == -1;
  size_t n = 0;
  if (terminated) {
    while (src[n]) ++n;
  } else {
    n = size_t(src_chars);
  }
  bool bad = false;
  if (dst_bytes == 0) {
    std::string all = Utf16ToUtf8(src, n, SIZE_MAX, &bad);
    if (used_default) *used_default = bad;
    return int(all.size() + (terminated ? 1 : 0));
  }
  // Text longer than the buffer keeps its whole leading characters (and the terminator when asked for).
  size_t room = size_t(dst_bytes) - (terminated ? 1 : 0);
  std::string out = Utf16ToUtf8(src, n, room, &bad);
  std::memcpy(dst, out.data(), out.size());
  // out.size() is at most dst_bytes - 1 here, so the terminator stays inside the buffer.
  if (terminated) dst[out.size()] = '\0';
  if (used_default) *used_default = bad;
  return int(out.size() + (terminated ? 1 : 0));
}
