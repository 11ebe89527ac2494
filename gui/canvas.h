// The skin painter's canvas: antialiased shapes from signed distances, coverage masks, blurs and gradients,
// composited in premultiplied floating point and written as PNG or JPEG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skins {

// Straight (not premultiplied) colour, every channel 0..1.
struct sColour {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with an alpha of 0..1.
sColour Rgb(uint32_t rgb, float alpha = 1.0f);
sColour Mix(const sColour& a, const sColour& b, float t);

// A colour for each point of the canvas, in pixel coordinates (pixel centres at i + 0.5).
using Paint = std::function<sColour(float x, float y)>;
Paint Solid(sColour c);
// From c0 at y0 to c1 at y1, held beyond both ends.
Paint VerticalGradient(float y0, sColour c0, float y1, sColour c1);
Paint HorizontalGradient(float x0, sColour c0, float x1, sColour c1);
Paint RadialGradient(float cx, float cy, float radius, sColour inner, sColour outer);

// Signed distances in pixels: negative inside.
float CircleDistance(float x, float y, float cx, float cy, float r);
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r);
// Unsigned distance to the segment a-b.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by);
struct sPoint {
  float x, y;
};
float PolygonDistance(float x, float y, const std::vector<sPoint>& points);
// Unsigned distance to the arc of radius r about (cx, cy) from angle a0 to a1 (radians, a0 < a1; angles grow
// clockwise on screen since y points down).
float ArcDistance(float x, float y, float cx, float cy, float r, float a0, float a1);

using Distance = std::function<float(float x, float y)>;

// Coverage of a pixel by the shape whose signed distance at its centre is d.
inline float Coverage(float d) { return d >= 0.5f ? 0.0f : d <= -0.5f ? 1.0f : 0.5f - d; }

class cMask {
 public:
  cMask(int width, int height) : width_(width), height_(height), value_(size_t(width) * height, 0.0f) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  float At(int x, int y) const;
  float& Value(int x, int y) { return value_[size_t(y) * width_ + x]; }

  // Union with the shape; with a stroke width, the band of that width along the shape's outline.
  cMask& Add(const Distance& shape);
  cMask& AddStroke(const Distance& shape, float width);
  // Removes the shape from the mask.
  cMask& Cut(const Distance& shape);
  cMask& CutStroke(const Distance& shape, float width);
  cMask& Union(const cMask& other);
  cMask& Scale(float factor);  // clamped to 0..1
  // Three box passes of the given radius, a close stand-in for a Gaussian.
  cMask& Blur(int radius);
  // Moves the mask by whole pixels; what moves in is empty.
  cMask Shifted(int dx, int dy) const;

 private:
  int width_;
  int height_;
  std::vector<float> value_;
};

class cCanvas {
 public:
  cCanvas(int width, int height) : width_(width), height_(height), pixel_(size_t(width) * height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Paints through the mask over what is there (source over).
  void Fill(const cMask& mask, const Paint& paint);
  void Fill(const cMask& mask, sColour colour) { Fill(mask, Solid(colour)); }
  void FillShape(const Distance& shape, const Paint& paint);
  void FillShape(const Distance& shape, sColour colour) { FillShape(shape, Solid(colour)); }
  void StrokeShape(const Distance& shape, float width, sColour colour);
  // Writes every pixel from the paint, replacing what is there.
  void Set(const Paint& paint);
  // Draws another canvas with its top-left at (x, y).
  void Draw(const cCanvas& other, int x, int y);
  // Multiplies every alpha by the mask (1 keeps, 0 clears).
  void Clip(const cMask& mask);

  // Straight-alpha 8-bit R, G, B, A rows, top row first.
  std::vector<uint8_t> Rgba() const;

 private:
  struct sPixel {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
  };
  int width_;
  int height_;
  std::vector<sPixel> pixel_;
};

// Writes straight-alpha R, G, B, A rows as a PNG through the codecs' writer, or their colour as a baseline JPEG.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, int quality);
// Reads a PNG or JPEG file (by extension) into straight-alpha R, G, B, A rows; JPEG pixels are opaque.
bool ReadImage(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba);

}  // namespace skins
