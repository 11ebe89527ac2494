// The thumbnail strip: a column of the image list's loaded textures at the right of the viewer, the current image
// in the middle cell.
#pragma once

constexpr int kStripCellButtonId = 65537;  // + cell index: the thumbnail button
constexpr int kStripCellBackId = 66537;    // + cell index: the cell's background window
constexpr int kStripCellMaxSize = 100;

extern int g_stripCellSize;  // edge of a cell's picture in pixels
extern int g_stripWidth;     // g_stripCellSize + 20

// (Re)builds the cells of g_stripContainer from the loaded window of g_imageManager, and places the strip.
void LayoutThumbnailStrip();
