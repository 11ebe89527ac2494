// The house look shared by the painters of the skin files: the palette, the two glass materials and the
// line-icon pen.
#pragma once

#include <functional>

#include "gui/canvas.h"

namespace skins {

// Palette.
inline const sColour kWhite = Rgb(0xFFFFFF);
inline const sColour kInk = Rgb(0x1A2230);        // caret, dark marks on light glass
inline const sColour kAccentTop = Rgb(0x4C9BEB);  // highlights and the splash glow
inline const sColour kAccentBottom = Rgb(0x1F64BE);
inline const sColour kLightEdge = Rgb(0x8995A5);  // outline of light glass
inline const sColour kDarkTop = Rgb(0x313B49);    // dark glass body, top to bottom
inline const sColour kDarkBottom = Rgb(0x141921);

// Rounded rectangle of dark smoked glass: gradient body, black rim, faint light inner edge.
void DarkGlass(cCanvas& canvas, float x0, float y0, float x1, float y1, float radius, float alpha);
// Rounded rectangle of light frosted glass for the widgets that carry black text.
void LightGlass(cCanvas& canvas, float x0, float y0, float x1, float y1, float radius, float alpha);
// A soft drop shadow of a rounded rectangle, moved by (dx, dy).
void DropShadow(cCanvas& canvas, float x0, float y0, float x1, float y1, float radius, int dx, int dy, int blur,
                float alpha);

// Icons are drawn on a 24-unit grid; a frame places that grid on the canvas at a scale.
struct sFrame {
  float x = 0, y = 0, scale = 1;
};

// The icon pen: shapes given in grid units are added to or cut from one coverage mask.
class cGlyph {
 public:
  cGlyph(int width, int height, sFrame frame) : mask_(width, height), frame_(frame) {}

  void Fill(const Distance& shape);
  void Stroke(const Distance& shape, float width);
  void Cut(const Distance& shape);
  void CutStroke(const Distance& shape, float width);
  // A line with round caps, and an open polyline of them.
  void Line(float ax, float ay, float bx, float by, float width);
  void Polyline(const std::vector<sPoint>& points, float width);
  // A filled arrowhead with its tip at (x, y), pointing along (dx, dy).
  void Head(float x, float y, float dx, float dy, float length, float width);

  const cMask& Mask() const { return mask_; }

 private:
  Distance InPixels(const Distance& shape) const;
  cMask mask_;
  sFrame frame_;
};

using GlyphArt = std::function<void(cGlyph&)>;

// A white, top-lit glyph with a dark halo that keeps it legible over photos; the state colours of the buttons
// tint the white.
void PaintIcon(cCanvas& canvas, const GlyphArt& art, sFrame frame);
// The glyph filled with one paint and no halo.
void PaintGlyph(cCanvas& canvas, const GlyphArt& art, sFrame frame, const Paint& paint);

// Glyphs shared by icons and pictures.
void StarGlyph(cGlyph& g, float cx, float cy, float outer, float inner);
void PictureGlyph(cGlyph& g);  // a framed landscape
void CubeGlyph(cGlyph& g);

}  // namespace skins
