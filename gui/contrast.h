// How well the program's text colours read against the skins they are drawn over: the contrast ratio of the
// relative luminances of two sRGB colours, (lighter + 0.05) / (darker + 0.05), between a text colour and the
// average colour of the skin where that text sits; and the table of every such pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skins {

// Relative luminance of an 0xRRGGBB colour, 0 (black) .. 1 (white).
double RelativeLuminance(uint32_t rgb);
// Contrast ratio of two 0xRRGGBB colours, 1 .. 21, whichever is lighter.
double ContrastRatio(uint32_t rgb1, uint32_t rgb2);
// An A8R8G8B8 colour drawn over an opaque 0xRRGGBB background.
uint32_t OverBackground(uint32_t argb, uint32_t background);

enum eSkinPlace : uint8_t {
  // The skin is drawn as a nine-patch at width x height with equal margins; the text box is in its pixels.
  kNinePatch,
  // The cloud sky of the help and configuration screens; the text box is in client pixels relative to the
  // client centre (y grows downwards). The sky turns under the text, so the text sits over every longitude of
  // the rows it covers; rows below the horizon lie over the black clear colour, not the sky.
  kSkyRows,
};

struct sTextOnSkin {
  uint32_t colour;  // A8R8G8B8, as the widget draws the text
  const char* skin;
  eSkinPlace place;
  int width, height, margin;  // kNinePatch: the size the skin is drawn at and its margins
  int x0, y0, x1, y1;         // where the text sits
  double need;                // the ratio the skin must give this text
  const char* what;
  // Null when the skin serves this text fully; otherwise why no skin can give it the 4.5 that text needs
  // (another colour on the same place needs the opposite background), and need is what the skin keeps.
  const char* sharedWith;
};

const sTextOnSkin* TextsOnSkins(size_t* count);

// The rectangle of skin pixels a text lies on (x1 and y1 exclusive); false when it lies on no part of the skin.
struct sSkinRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool SkinRegionOf(const sTextOnSkin& pair, int width, int height, sSkinRegion* out);

struct sContrast {
  uint32_t average = 0;  // 0xRRGGBB: the skin's colour where the text sits, averaged by alpha
  uint32_t text = 0;     // 0xRRGGBB: the text colour over that average
  double ratio = 0;
};

// Measures a pair on the skin's straight-alpha R, G, B, A rows; false when the text lies on no part of the skin.
bool MeasureContrast(const sTextOnSkin& pair, int width, int height, const std::vector<uint8_t>& rgba,
                     sContrast* out);

}  // namespace skins
