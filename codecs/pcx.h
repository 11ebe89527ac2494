// PCX reader: run-length decoded scan lines, three or four 8-bit planes interleaved to B, G, R, and a palette.
#pragma once

#include "platform/win32.h"

struct sPcxImage {
  BYTE* pixels = nullptr;   // byteSize bytes: the scan lines one after the other; owned (array new)
  BYTE* palette = nullptr;  // colorCount x (R, G, B), or null; owned (array new)
  UINT width = 0;
  UINT height = 0;
  UINT scanLineBytes = 0;  // planes x bytes per line of a plane
  UINT bitsPerPixel = 0;   // bits per plane x planes
  UINT byteSize = 0;       // scanLineBytes x height
  UINT colorCount = 0;     // 1 << bitsPerPixel up to 8 bits, else 0
  bool loaded = false;
};

// Empties the record and reads the file into it; returns the loaded flag. On failure the record stays empty.
bool LoadPcx(const char* path, sPcxImage* image);

// Frees both buffers and clears every field.
void FreePcx(sPcxImage* image);

// Fills count (at most 256) entries of B, G, R and one untouched byte from the screen's system palette.
void ReadSystemPalette(BYTE* buffer, UINT count);
