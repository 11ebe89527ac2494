// Crossings into global memory blocks for the clipboard half.
#pragma once

#include <string>

#include "platform/win32/messages.h"

namespace win32_internal {

// The bytes of a live block (up to its first NUL when text is set). False for a handle that is not a block.
bool ReadGlobalBytes(HGLOBAL handle, std::string* bytes, bool text);
// A new block holding a copy of data, or null.
HGLOBAL MakeGlobalBytes(const void* data, SIZE_T bytes);

}  // namespace win32_internal
