// "options.dat": reading with its range checks and derived values, and writing every setting back.
#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/helpers.h"
#include "engine/render_settings.h"
#include "platform/win32/file_open.h"

namespace {

// Moves the settings between a text file and plain globals through one table that pairs each key
// with a type and the address of its global. Reading splits a line at its first blank, finds the
// key in the table and converts the value by its type; after the last line, out-of-range numbers
// are replaced and the values that depend on them are computed, in that order. Writing walks the
// same table, builds the whole text in memory and hands it over in one call. Both directions cast
// by the type in the table, so a row and its global must agree.
constexpr const char* kOptionsFile = "options.dat";
constexpr int kLineSize = 1024;
// With the ending NUL this makes 520 bytes, the size of the path buffers used here.
constexpr size_t kMaxTextBytes = 519;  // the text settings are paths and folders

enum eOptionType { kInt, kColour, kFloat, kFlag, kText };

// The address is untyped, so type alone decides the cast in ReadValue and WriteOptions. For kText
// it is the address of the char pointer, not of the characters.
struct sOption {
  const char* key;
  eOptionType type;
  void* value;
};

// Every setting in the order of the file; an abbreviated key finds the first one it begins.
const sOption kOptions[] = {
    {"movespeed", kInt, &g_moveSpeed},
    {"slidespeed", kInt, &g_slideSpeed},
    {"cachetime", kInt, &g_cacheTime},
    {"backred", kInt, &g_backRed},
    {"backgreen", kInt, &g_backGreen},
    {"backblue", kInt, &g_backBlue},
    {"textred", kInt, &g_textRed},
    {"textgreen", kInt, &g_textGreen},
    {"textblue", kInt, &g_textBlue},
    {"librows", kInt, &g_libRows},
    {"libcols", kInt, &g_libCols},
    {"thumbnails", kInt, &g_thumbnailCount},
    {"diffusered", kFloat, &g_lightDiffuseRed},
    {"diffusegreen", kFloat, &g_lightDiffuseGreen},
    {"diffuseblue", kFloat, &g_lightDiffuseBlue},
    {"ambientred", kFloat, &g_lightAmbientRed},
    {"ambientgreen", kFloat, &g_lightAmbientGreen},
    {"ambientblue", kFloat, &g_lightAmbientBlue},
    {"specularred", kFloat, &g_lightSpecularRed},
    {"speculargreen", kFloat, &g_lightSpecularGreen},
    {"specularblue", kFloat, &g_lightSpecularBlue},
    {"diffusecolor", kColour, &g_lightDiffuseColour},
    {"ambientcolor", kColour, &g_lightAmbientColour},
    {"specularcolor", kColour, &g_lightSpecularColour},
    {"matdiffusered", kFloat, &g_matDiffuseRed},
    {"matdiffusegreen", kFloat, &g_matDiffuseGreen},
    {"matdiffuseblue", kFloat, &g_matDiffuseBlue},
    {"matambientred", kFloat, &g_matAmbientRed},
    {"matambientgreen", kFloat, &g_matAmbientGreen},
    {"matambientblue", kFloat, &g_matAmbientBlue},
    {"matspecularred", kFloat, &g_matSpecularRed},
    {"matspeculargreen", kFloat, &g_matSpecularGreen},
    {"matspecularblue", kFloat, &g_matSpecularBlue},
    {"matemissivered", kFloat, &g_matEmissiveRed},
    {"matemissivegreen", kFloat, &g_matEmissiveGreen},
    {"matemissiveblue", kFloat, &g_matEmissiveBlue},
    {"matdiffusecolor", kColour, &g_matDiffuseColour},
    {"matambientcolor", kColour, &g_matAmbientColour},
    {"matspecularcolor", kColour, &g_matSpecularColour},
    {"matemissivecolor", kColour, &g_matEmissiveColour},
    {"normalcolor", kColour, &g_normalColour},
    {"selectedcolor", kColour, &g_selectedColour},
    {"pressedcolor", kColour, &g_pressedColour},
    {"hovercolor", kColour, &g_hoverColour},
    {"disabledcolor", kColour, &g_disabledColour},
    {"tooltip", kFlag, &g_showTooltips},
    {"history", kFlag, &g_keepHistory},
    {"imageeffect", kInt, &g_imageEffect},
    {"lastpath", kText, &g_lastPath},
    {"lastdir", kText, &g_lastDir},
    {"lastimage", kText, &g_lastImage},
    {"lastmodel", kText, &g_lastModel},
    {"lastscrnshot", kText, &g_lastScreenshot},
    {"lastsavepath", kText, &g_lastSavePath},
    {"lastfindtarget", kText, &g_lastFindTarget},
};
// Adding or removing a setting means changing this number too, so a row lost by accident stops the
// build.
static_assert(sizeof(kOptions) / sizeof(kOptions[0]) == 55);

// Compares only the length bytes before the blank: "back" finds backred, while a key longer than
// the table's own does not match. A new key that begins an earlier row's key would be shadowed by
// that row.
const sOption* FindOption(const char* key, size_t length) {
  for (const sOption& option : kOptions) {
    if (std::strncmp(option.key, key, length) == 0) return &option;
  }
  return nullptr;
}

// atoi and atol with the number clamped to the type instead of wrapping.
long long ParseInteger(const char* text, long long low, long long high) {
  errno = 0;
  long long value = std::strtoll(text, nullptr, 10);
  // strtoll stops at its own limits on overflow, so even an endless row of digits ends up clamped:
  // 3000000000 read as an int becomes 2147483647. Text without digits gives 0.
  return value < low ? low : value > high ? high : value;
}

// The value still starts with the blank that ended the key. strtoll and atof skip it themselves;
// the text case has to do so by hand.
void ReadValue(const sOption& option, const char* value) {
  switch (option.type) {
    case kInt:
      *static_cast<int*>(option.value) = int(ParseInteger(value, INT_MIN, INT_MAX));
      break;
    // Opaque white, 0xFFFFFFFF, is written as -1; both -1 and 4294967295 read back as 0xFFFFFFFF.
    case kColour:  // written signed; a value read as unsigned keeps its bits
      *static_cast<D3DCOLOR*>(option.value) = D3DCOLOR(ParseInteger(value, INT_MIN, UINT_MAX));
      break;
    case kFlag:
      *static_cast<bool*>(option.value) = ParseInteger(value, INT_MIN, INT_MAX) != 0;
      break;
    case kFloat: {
      // A value that is no finite number (nan, inf) keeps the setting as it was.
      double number = std::atof(value);
      // The limit lies a little below the largest float, about 3.4e38, so the narrowing stays in
      // range.
      if (std::isfinite(number) && std::fabs(number) <= 3.0e38) *static_cast<float*>(option.value) = float(number);
      break;
    }
    case kText: {
      while (*value == ' ') ++value;
      // Texts are paths: one too long for the platform or not in its code page keeps the setting as it was.
      if (std::strlen(value) <= kMaxTextBytes && IsValidUtf8(value)) {
        // The text needs its own copy, because value points into the line buffer that the next
        // line overwrites.
        SetOptionText(*static_cast<char**>(option.value), value);
      }
      break;
    }
  }
}

// A bad number is replaced by a fixed default, not moved to the nearest limit: a cache time of
// 5000 becomes 30000, not 10000.
void CheckRanges() {
  if (g_cacheTime < 10000 || g_cacheTime > 120000) g_cacheTime = 30000;
  if (g_libRows < 1 || g_libCols < 1) {
    g_libRows = g_libCols = 2;
  } else if (g_libCols > 5) {
    // Too many columns reset the rows as well: 3 rows by 7 columns becomes 5 by 5.
    g_libRows = g_libCols = 5;
  }
  // Rows beyond 5 stay, but never so many that the page's cell count and the grid's row arithmetic (rows x 25
  // pixels and the like) leave the int range.
  if ((long long)g_libRows * g_libCols > INT_MAX / 64) g_libRows = g_libCols = 2;
  // Even counts such as 4 pass this check, though the thumbnail menu offers only odd ones.
  if (g_thumbnailCount < 3 || g_thumbnailCount > 9) g_thumbnailCount = 5;
  if (g_imageEffect < 0 || g_imageEffect > 5) g_imageEffect = 0;
}

// Alpha is fixed at full: 255, 128, 0 gives 0xFFFF8000.
D3DCOLOR PackColour(int red, int green, int blue) {
  return 0xFF000000u | (D3DCOLOR(red) << 16) | (D3DCOLOR(green) << 8) | D3DCOLOR(blue);
}

// Has to follow CheckRanges, since the page size is the product of the corrected rows and columns.
void ComputeDerived() {
  static const int kGroups[] = {0, -15, -14, -13, -12, -11};
  // Choice 0 gives effect -16 and leaves the group as it was; choices 1 to 5 give effect -1 and a
  // group from -15 to -11, so choice 3 selects -13.
  g_transitionEffect = g_imageEffect == 0 ? -16 : -1;
  if (g_imageEffect >= 1 && g_imageEffect <= 5) g_transitionGroup = kGroups[g_imageEffect];
  g_itemsPerPage = g_libRows * g_libCols;
  g_backColour = PackColour(g_backRed, g_backGreen, g_backBlue);
  g_textColour = PackColour(g_textRed, g_textGreen, g_textBlue);
}

// One line "key value", formatted within 1024 bytes, ended by CR LF.
void AppendLine(std::string& text, const char* format, const char* key, ...) {
  char line[kLineSize];
  int used = std::snprintf(line, sizeof(line), "%s ", key);
  // Without this test the remaining size below, which is unsigned, could wrap to a huge number.
  if (used < 0 || used >= kLineSize) return;
  va_list args;
  va_start(args, key);
  // An overlong value is cut at the buffer's end. CR LF is added to the string afterwards, so even
  // a cut line is properly ended.
  std::vsnprintf(line + used, sizeof(line) - size_t(used), format, args);
  va_end(args);
  text += line;
  text += "\r\n";
}

}  // namespace

// Skips leading blanks, collects bytes up to the line feed or the size limit, then trims the end.
// The buffer is emptied first, so each early return after that leaves an empty text.
void ReadTextLine(char* buffer, FILE* file, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!file || size < 2) return;
  int c;
  do {
    c = std::fgetc(file);
    // A line feed among the leading blanks ends the call, so a blank line is not skipped in favour
    // of the next one.
    if (c == EOF || c == '\n') return;
  } while (c <= ' ');
  int length = 0;
  buffer[length++] = char(c);
  bool lineEnded = false;
  while (length < size - 1) {
    c = std::fgetc(file);
    if (c == EOF) break;
    buffer[length++] = char(c);
    if (c == '\n') {
      lineEnded = true;
      break;
    }
  }
  // The buffer is full and no line feed was seen. The rest must be read away, or the next call
  // would return it as a line of its own.
  if (!lineEnded && length == size - 1) {
    do c = std::fgetc(file);
    while (c != EOF && c != '\n');
  }
  // A NUL ends the text where every reader sees it end, so the blanks before it are trailing too.
  length = int(strnlen(buffer, size_t(length)));
  while (length > 1 && static_cast<unsigned char>(buffer[length - 1]) <= ' ') --length;
  // The first byte kept is above a blank and is never trimmed, so length is at least 1 here and at
  // most size - 1.
  buffer[length] = '\0';
}

// The old text is freed before the new one is copied, so text must not point into the slot's
// present text.
void SetOptionText(char*& slot, const char* text) {
  delete[] slot;
  slot = nullptr;
  if (!text) return;
  size_t n = std::strlen(text);
  slot = new char[n + 1];
  std::memcpy(slot, text, n + 1);
}

// Each slot is null afterwards, so a second call does no harm.
void FreeOptionTexts() {
  for (const sOption& option : kOptions) {
    if (option.type == kText) SetOptionText(*static_cast<char**>(option.value), nullptr);
  }
}

void ReadOptions() {
  // Set before the file is looked for, so a first run without one can still write its settings.
  g_optionsRead = true;
  char path[520];
  if (!ProgramFilePath(kOptionsFile, path)) return;
  FILE* file = PlatformOpenFile(path, "rb");
  if (!file) return;
  char line[kLineSize];
  for (;;) {
    ReadTextLine(line, file, kLineSize);
    if (!line[0]) break;
    const char* blank = std::strchr(line, ' ');
    // Trailing blanks are already gone, so a key with nothing after it has no blank and its
    // setting keeps its value.
    if (!blank) continue;
    if (const sOption* option = FindOption(line, size_t(blank - line))) ReadValue(*option, blank);
  }
  CheckRanges();
  ComputeDerived();
  std::fclose(file);
}

void WriteOptions() {
  char path[520];
  if (!g_optionsRead || !ProgramFilePath(kOptionsFile, path)) return;
  std::string text;
  for (const sOption& option : kOptions) {
    switch (option.type) {
      case kInt:
        AppendLine(text, "%d", option.key, *static_cast<int*>(option.value));
        break;
      case kColour:
        // The cast matches %d, which takes a signed int; the bits stay the same.
        AppendLine(text, "%d", option.key, int(*static_cast<D3DCOLOR*>(option.value)));
        break;
      case kFlag:
        AppendLine(text, "%d", option.key, *static_cast<bool*>(option.value) ? 1 : 0);
        break;
      case kFloat:
        // %f keeps six decimals: 0.5 is written as 0.500000.
        AppendLine(text, "%f", option.key, double(*static_cast<float*>(option.value)));
        break;
      case kText:
        // An unset text gets no line at all, and so is left alone by the next read.
        if (const char* value = *static_cast<char**>(option.value)) AppendLine(text, "%s", option.key, value);
        break;
    }
  }
  WriteWholeFile(path, text);
}
