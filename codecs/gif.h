// GIF 87a/89a reader: the logical screen and every image block as a palette-index frame.
#pragma once

#include <vector>

#include "platform/win32.h"

struct sGifFrame {
  WORD left = 0;
  WORD top = 0;
  WORD width = 1;
  WORD height = 1;
  WORD paletteCount = 0;  // the local table's size, or 256 for a copy of the global table
  BYTE disposal = 0;
  BYTE transparentIndex = 0;
  bool hasTransparency = false;
  BYTE* palette = nullptr;  // paletteCount x (R, G, B); owned
  BYTE* pixels = nullptr;   // width x height palette indices, rows top to bottom; owned, freed by Clear
};

struct sGifImage {
  UINT width = 0;  // logical screen
  UINT height = 0;
  UINT frameCount = 0;    // frames decoded so far
  UINT currentFrame = 0;  // 0 once loaded; the animation advances it
  UINT delay = 0;         // milliseconds, from the last graphic control extension: one value for the file
  DWORD backgroundColor = 0xFFFFFFFF;
  // Pending values of the last graphic control extension, copied into the next frame.
  BYTE transparentIndex = 0;
  BYTE disposal = 0;
  bool is87a = false;
  bool hasTransparency = false;
  bool hasGlobalTable = false;
  bool loaded = false;  // set at the trailer, or at the end of the file after a whole frame
  std::vector<sGifFrame*> frames;

  sGifImage() = default;
  sGifImage(const sGifImage&) = delete;
  sGifImage& operator=(const sGifImage&) = delete;
  ~sGifImage() { Clear(); }

  // Deletes every frame with its buffers and puts the fields back to their initial values.
  void Clear();

  // Each answers for the current frame; while the record is not loaded: null, 0, 0, (0, 0), (0, 0), false.
  BYTE* GetFramePixels() const;
  BYTE GetTransparentIndex() const;
  // 0xFF000000 | R << 16 | G << 8 | B of the palette entry, or 0 for an index at or past the entry count.
  DWORD GetPaletteColor(BYTE index) const;
  void GetFramePosition(UINT& left, UINT& top) const;
  void GetFrameSize(UINT& width, UINT& height) const;
  bool HasTransparency() const;

 private:
  const sGifFrame* CurrentFrame() const;
};

// Clears the record and reads the file into it. True when the trailer was reached, or when the file ends
// without one after at least one whole frame (a frame that the end cuts off is dropped); on false the frames
// read so far stay in the record until it is cleared or deleted. Not reentrant: one decode at a time.
bool LoadGif(const char* path, sGifImage* image);
