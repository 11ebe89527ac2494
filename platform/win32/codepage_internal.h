// UTF-8 and UTF-16 conversion shared by the code-page calls and the clipboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win32_internal {

// Malformed UTF-8 becomes U+FFFD (and sets *bad when given).
std::u16string Utf8ToUtf16(const char* s, size_t n, bool* bad);
// At most limit bytes, ending between characters; lone surrogates become U+FFFD (and set *bad when given).
std::string Utf16ToUtf8(const char16_t* s, size_t n, size_t limit, bool* bad);

}  // namespace win32_internal
