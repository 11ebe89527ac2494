// PNG decoding of icon entries and PNG writing of the image export, over libpng.
#pragma once

#include <cstdio>

#include "platform/win32.h"

struct sPngImage {
  UINT width;
  UINT height;
  UINT bitsPerPixel;  // always 32 after a successful read
  UINT byteSize;      // width x height x 4
  BYTE* pixels;       // R, G, B, A per pixel, rows top to bottom; owned
  bool loaded;        // cleared by LoadPng; the caller stores LoadPng's result here
};

// Decodes the PNG stream at the file's current position into 32-bit R, G, B, A pixels. Images whose
// pixels would take more than 0x10000000 bytes are refused. On failure the record is left cleared and
// the file's position is wherever decoding stopped.
bool LoadPng(sPngImage* image, FILE* file);

// Deletes the pixels and clears every field.
void FreePng(sPngImage* image);

// Writes 24-bit (B, G, R) or 32-bit (B, G, R, A) rows as an 8-bit RGB or RGBA PNG. Only biWidth, biHeight
// and biBitCount of the header are read; row r starts at pixels + r x stride, and the first row in memory
// is the top row. A file that fails part-way stays on disk.
bool SavePng(const char* path, const BITMAPINFOHEADER* header, const void* pixels, int stride);
