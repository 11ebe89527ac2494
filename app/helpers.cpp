// Small helpers shared by the viewer and the library.
#include "app/helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/screen_globals.h"
#include "engine/model_view_camera.h"
#include "engine/timer_task.h"
#include "platform/win32/files.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/menu.h"

namespace {

// Provides the small services that the viewer and library share: timing, random numbers, path
// building, file tests and bounded text. Paths are built in caller-owned buffers of this size, and
// names that do not fit are left out rather than cut. The image and model tests both go through
// ExtensionOf, which first requires that the path exists, so they answer false for a name not yet
// on disk.
constexpr int kPathSize = 520;

// The text after the last dot of path, lower-cased, when it has one of at most 9 characters; "" otherwise
// (so a longer extension never matches).
bool ExtensionOf(const char* path, char (&extension)[10]) {
  extension[0] = '\0';
  if (!path || !FileExists(path)) return false;
  const char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  // strncpy writes no terminator when nine or more characters follow the dot, so the next line
  // sets one. A longer extension is cut to nine, still too long to equal a known one of at most
  // four.
  std::strncpy(extension, dot + 1, 9);
  extension[9] = '\0';
  StrToLower(extension);
  return true;
}

}  // namespace

// The statics carry the count between calls. Until a second has passed the previous total is
// returned, so the number shown holds steady: after 60 counted calls, the call that finds the
// second over returns 60 and starts again from zero.
int CountFramesPerSecond() {
  static bool started = false;
  static float secondStart = 0.0f;
  static int count = 0;
  static int lastCount = 0;
  if (!started) {
    secondStart = float(timeGetTime()) * 0.001f;
    started = true;
  }
  float now = float(timeGetTime()) * 0.001f;
  if (now - secondStart >= 1.0f) {
    secondStart = now;
    lastCount = count;
    count = 0;
    return lastCount;
  }
  ++count;
  return lastCount;
}

void RestartSlideShowTimer() {
  if (!g_slideShowTimer) return;
  g_slideShowTimer->last = timeGetTime();
  g_slideShowTimer->enabled = true;
}

// Gives four zeros while there is no cube camera; a caller may pass null for an edge it does not
// need.
void GetCubeViewport(int* left, int* top, int* right, int* bottom) {
  RECT r{};
  if (g_cubeCamera) r = g_cubeCamera->trackball.windowRect;
  if (left) *left = r.left;
  if (top) *top = r.top;
  if (right) *right = r.right;
  if (bottom) *bottom = r.bottom;
}

void SetButtonChecked(bool checked, cUiButton* button) {
  if (button && button->checked != checked) button->SetChecked(checked, kUiStateNormal);
}

bool IsMenuItemEnabled(int itemId, cUiMenu* menu) {
  const sUiMenuItem* item = menu ? menu->FindItemById(itemId) : nullptr;
  return item && (item->flags & kUiMenuItemEnabled);
}

int RandomInRange(int low, int high) {
  if (high == low) return low;
  // The bounds may come in either order, and long long keeps their difference from overflowing
  // int. For 3 and 7 the span is 4, so PlatformRand() % 5 is added to 3.
  long long span = high > low ? (long long)high - low : (long long)low - high;
  return int(std::min<long long>(low, high) + PlatformRand() % (span + 1));
}

char* SkinPath(const char* name, char* path) {
  if (!path) return path;
  // Cutting back to the folder lets one buffer serve for several names in turn; path must already
  // hold the folder, as FillSkinPath arranges.
  path[g_skinFolderLength] = '\0';
  if (!name) return path;
  size_t n = std::strlen(name);
  // Leaves room for the terminator: after a 20-character folder, a name of 499 ends at 519, the
  // buffer's last index, and one of 500 is refused.
  if (size_t(g_skinFolderLength) + n > size_t(kPathSize - 1)) return path;
  std::memcpy(path + g_skinFolderLength, name, n + 1);
  return path;
}

char* FillSkinPath(const char* name, char* path) {
  std::snprintf(path, kPathSize, "%s", g_skinFolder);
  return SkinPath(name, path);
}

bool ProgramFilePath(const char* name, char* path) {
  // Emptied before the checks, so each failure leaves an empty string; path itself must not be
  // null.
  path[0] = '\0';
  if (!name) return false;
  size_t folder = std::strlen(g_programFolder);
  size_t n = std::strlen(name);
  if (folder + n >= size_t(kPathSize)) return false;
  std::memcpy(path, g_programFolder, folder);
  std::memcpy(path + folder, name, n + 1);
  return true;
}

bool WriteWholeFile(const char* path, const std::string& text) {
  if (!path || !*path) return false;
  std::string temporary = std::string(path) + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered data may fail to reach the disk only here or at the close, so both results count.
  // Each call stands left of the && so that it still runs, and the file is closed, after an
  // earlier failure.
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  // The rename comes last, so path keeps its old content until the new text is complete.
  if (!written || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

DWORD QueryFileSize(const char* path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  return data.nFileSizeLow;
}

bool FileExists(const char* path) {
  if (!path) return false;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

bool IsImageFile(const char* path) {
  static const char* const kImageExtensions[] = {"bmp", "cur", "dds", "dib", "gif", "hdr", "ico", "jpg", "pcx",
                                                 "pfm", "ppm", "png", "tga", "tif", "jpeg", "tiff", "wbmp"};
  char extension[10];
  if (!ExtensionOf(path, extension)) return false;
  size_t n = std::strlen(extension);
  // Each extension in the list has three or four letters, so other lengths are turned away early.
  // IsModelFile cannot do this, because it accepts "x".
  if (n != 3 && n != 4) return false;
  for (const char* known : kImageExtensions) {
    if (std::strcmp(extension, known) == 0) return true;
  }
  return false;
}

bool IsModelFile(const char* path) {
  static const char* const kModelExtensions[] = {"obj", "3ds", "dae", "lwo", "lxo", "md2", "md3",
                                                 "ms3d", "x", "b3d", "stl", "ply", "prj", "ter"};
  char extension[10];
  if (!ExtensionOf(path, extension)) return false;
  for (const char* known : kModelExtensions) {
    if (std::strcmp(extension, known) == 0) return true;
  }
  return false;
}

bool IsValidUtf8(const char* text) {
  // Unsigned bytes are needed for the range tests below; a plain char may be negative from 0x80
  // up.
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    unsigned c = *s++;
    if (c < 0x80) continue;
    int more;
    unsigned value;
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      value = c & 0x07;
    } else {
      return false;
    }
    for (int i = 0; i < more; ++i, ++s) {
      // The terminating zero fails this test too, so a sequence cut short at the end of the text
      // is rejected without reading past it.
      if ((*s & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      value = (value << 6) | (*s & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((more == 2 && value < 0x800) || (more == 3 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
  }
  return true;
}

void StrToLower(char* text) {
  if (!text) return;
  for (; *text; ++text) {
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay intact.
    if (*text >= 'A' && *text <= 'Z') *text = char(*text + 32);
  }
}

void StrToUpper(char* text) {
  if (!text) return;
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = char(*text - 32);
  }
}

void FormatText512(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters and a terminator; the buffer must really have 512 bytes.
  std::vsnprintf(buffer, 512, format, args);
  va_end(args);
}

void FormatText10(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, 10, format, args);
  va_end(args);
}

char* AppendHexPrefix(char* buffer) {
  if (!buffer) return nullptr;
  const void* end = std::memchr(buffer, '\0', 20);
  if (!end) return nullptr;
  size_t used = size_t(static_cast<const char*>(end) - buffer);
  // Two characters and the terminator must fit: 17 used bytes are accepted, 18 are not.
  if (used + 2 >= 20) return nullptr;
  std::memcpy(buffer + used, "0x", 3);
  return buffer;
}

char* AppendString(const char* source, char** destination) {
  if (!destination || !*destination) return nullptr;
  if (source) std::strcat(*destination, source);
  return *destination;
}
