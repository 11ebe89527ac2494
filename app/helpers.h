// Small helpers shared by the viewer and the library: the frame counter, the slide-show restart, the cube
// viewport, button checks, random integers, skin and data-file paths, file queries and the image and model
// tests by extension, ASCII case conversion and bounded text formatting.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win32/types.h"

class cUiButton;
class cUiMenu;

// The number of calls counted during the last whole second; 0 during the first.
int CountFramesPerSecond();
// The slide-show timer starts its period afresh now and runs; it is not registered here.
void RestartSlideShowTimer();
void GetCubeViewport(int* left, int* top, int* right, int* bottom);
// Changes the button's checked state only when it differs, so that no colour fade restarts.
void SetButtonChecked(bool checked, cUiButton* button);
// Whether the menu holds the item and the item is enabled; false for an absent item or no menu.
bool IsMenuItemEnabled(int itemId, cUiMenu* menu);
// low ... high inclusive, from the platform's never-seeded generator.
int RandomInRange(int low, int high);

// Cuts path (520 bytes, beginning with g_skinFolder) back to the skin folder and appends name when the result
// stays within 519 bytes; otherwise path keeps the folder alone. Returns path.
char* SkinPath(const char* name, char* path);
// The skin folder's file of the name into path (520 bytes): g_skinFolder copied in, then SkinPath. Returns path.
char* FillSkinPath(const char* name, char* path);
// The program's folder followed by name, into path (520 bytes); false, with path empty, when it would not fit.
bool ProgramFilePath(const char* name, char* path);
// Writes text to path whole or not at all: through a file beside it that replaces path only once complete.
// False, with path untouched, when the folder or the file cannot be written.
bool WriteWholeFile(const char* path, const std::string& text);

// The low 32 bits of the file's size; 0 when nothing is found.
DWORD QueryFileSize(const char* path);
// An entry (file or folder) exists for the path.
bool FileExists(const char* path);
bool IsImageFile(const char* path);
bool IsModelFile(const char* path);
// Whether text is well-formed UTF-8 (the platform's code page).
bool IsValidUtf8(const char* text);

void StrToLower(char* text);
void StrToUpper(char* text);
void FormatText512(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatText10(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends "0x" within the 20-byte buffer; null when the buffer holds no terminated text with room for it.
char* AppendHexPrefix(char* buffer);
// Appends source to *destination, which must have room; returns *destination.
char* AppendString(const char* source, char** destination);
