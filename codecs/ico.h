// Icon and cursor files: one entry chosen from the directory, kept as its bitmap or as decoded PNG pixels.
#pragma once

#include "platform/win32.h"

struct sIcoImage {
  UINT width;          // the entry's width byte; for a PNG entry the PNG's width
  UINT height;         // the entry's height byte; for a PNG entry the PNG's height
  UINT bitsPerPixel;   // the bitmap header's bit count; 32 for a PNG entry
  UINT colorRowBytes;  // bytes per colour row, from the bitmap header
  UINT maskRowBytes;   // bytes per AND-mask row, from the entry's width
  UINT dataSize;       // bytes in data
  BYTE* data;          // the bitmap as stored (array new), or a PNG entry's R, G, B, A rows top-down; owned
  BYTE* colorBits;     // first colour row inside data; rows are top-down after loading
  BYTE* andMask;       // colorBits + height x colorRowBytes; mask rows stay bottom-up
  BYTE* colorTable;    // 4-byte entries B, G, R, 0 right behind the bitmap header
  bool isPng;
  bool loaded;
};

// Reads the icon or cursor at path into image, whose data (when set) is freed first. Returns the loaded
// flag. A bitmap entry whose header, colour table, colour rows or mask would reach past its data is refused,
// except that a 32-bit entry may lack its mask or part of it: data then holds the missing mask rows as 0 (all
// visible) and dataSize counts them. The colour rows always hold at least width pixels of bitsPerPixel bits.
// Bytes of an entry that the end of the file cuts off read as 0.
bool LoadIco(const char* path, sIcoImage* image);

// The address of a bitmap's pixel bits: behind its header and colour table. The colour count is the low
// 16 bits of biClrUsed, or when those are 0 the full palette of 1, 4 and 8-bit bitmaps; the table size
// is taken modulo 65536 bytes.
BYTE* GetDibPixelBits(BITMAPINFOHEADER* header);
