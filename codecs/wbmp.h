// WBMP reader: type 0 wireless bitmaps, one bit per pixel with a black and white palette.
#pragma once

#include <cstdio>

#include "platform/win32.h"

struct sWbmpImage {
  UINT width = 0;
  UINT height = 0;
  UINT rowBytes = 0;      // (width + 7) / 8
  UINT paletteCount = 0;  // 2
  UINT byteSize = 0;      // rowBytes x height
  BYTE* pixels = nullptr;   // the rows as stored, top row first, most significant bit first; owned (array new)
  BYTE* palette = nullptr;  // paletteCount x (B, G, R, 0): black, white; owned (array new)
  bool loaded = false;
};

// Empties the record and reads the file into it; returns the loaded flag. A failure after the header's checks
// leaves the sizes, and any buffer already allocated, in the record: FreeWbmp empties it.
bool LoadWbmp(sWbmpImage* image, const char* path);

// Frees both buffers (array delete) and clears every field.
void FreeWbmp(sWbmpImage* image);

// One multi-byte integer: 7 value bits a byte, most significant group first, bit 7 set on all but the last.
UINT ReadWbmpInt(FILE* file);
