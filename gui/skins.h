// The skin files of the gui/ folder: one table of every file, its size, the alpha its use needs and what draws
// it, and the painter that writes them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace skins {

class cCanvas;

// Which corners of a file must be see-through (round buttons, rounded panels, frames).
enum eCorners : uint8_t {
  kNoCorners = 0,
  kTopLeft = 1,
  kTopRight = 2,
  kBottomLeft = 4,
  kBottomRight = 8,
  kLeftCorners = kTopLeft | kBottomLeft,
  kRightCorners = kTopRight | kBottomRight,
  kAllCorners = 15,
};

struct sSkinFile {
  const char* name;
  int width;
  int height;
  uint8_t corners;    // eCorners that must have alpha 0
  uint8_t centreMin;  // alpha bounds of the centre pixel: a panel that must hide what is under it is opaque there,
  uint8_t centreMax;  // a hollow frame is empty there
  bool seamless;      // wrapped or tiled across: its left and right columns must meet without a seam
  // The smallest nine-patch margins (left, top, right, bottom) the program draws the file with; 0 for files drawn
  // whole. Edge pieces are stretched along their length, so they must not change along it.
  uint8_t margins[4];
  const char* drawnBy;
  void (*paint)(cCanvas& canvas);
};

// Every file, in name order.
const sSkinFile* SkinFiles(size_t* count);
const sSkinFile* FindSkinFile(const char* name);

// Paints one file at its size and writes it into the folder; false with a message when the file cannot be written.
bool WriteSkinFile(const sSkinFile& file, const std::string& folder, std::string* error);

}  // namespace skins
