// The glass materials, the shadow and the icon pen.
#include <algorithm>
#include <cmath>

#include "gui/art.h"

namespace skins {

// Turns distance functions into masks and layered paint. The two glass functions lay down the body
// first, then a light inner rim, then the outline, each over the last. The glyph pen converts
// every shape from grid units to pixels and adds it to, or cuts it from, its single mask;
// PaintIcon and PaintGlyph create the pen, run the art once and only then fill the finished mask.
// The shared glyphs at the end use that same pen, so they work at any scale.
void DarkGlass(cCanvas& canvas, float x0, float y0, float x1, float y1, float radius, float alpha) {
  auto body = [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, radius); };
  sColour top = kDarkTop, bottom = kDarkBottom;
  top.a = bottom.a = alpha;
  canvas.FillShape(body, VerticalGradient(y0, top, y1, bottom));
  auto inner = [=](float x, float y) {
    return RoundRectDistance(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(radius - 1, 0.5f));
  };
  cMask rim(canvas.Width(), canvas.Height());
  rim.AddStroke(inner, 1.0f);
  canvas.Fill(rim, VerticalGradient(y0, Rgb(0xFFFFFF, 0.22f), y1, Rgb(0xFFFFFF, 0.05f)));
  canvas.StrokeShape(
      [=](float x, float y) {
        return RoundRectDistance(x, y, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, std::max(radius - 0.5f, 0.5f));
      },
      1.0f, Rgb(0x000000, 0.55f));
}

void LightGlass(cCanvas& canvas, float x0, float y0, float x1, float y1, float radius, float alpha) {
  auto body = [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, radius); };
  // Here alpha fades only the body; the rim and the outline keep their own strengths.
  canvas.FillShape(body, VerticalGradient(y0, Rgb(0xFFFFFF, alpha), y1, Rgb(0xE2E8EF, alpha)));
  cMask rim(canvas.Width(), canvas.Height());
  rim.AddStroke(
      [=](float x, float y) {
        return RoundRectDistance(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(radius - 1, 0.5f));
      },
      1.0f);
  canvas.Fill(rim, VerticalGradient(y0, Rgb(0xFFFFFF, 0.9f), y1, Rgb(0xFFFFFF, 0.3f)));
  canvas.StrokeShape(
      [=](float x, float y) {
        return RoundRectDistance(x, y, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, std::max(radius - 0.5f, 0.5f));
      },
      1.0f, kLightEdge);
}

void DropShadow(cCanvas& canvas, float x0, float y0, float x1, float y1, float radius, int dx, int dy, int blur,
                float alpha) {
  // The shadow also covers the area beneath the rectangle, so callers paint it before the body.
  cMask shadow(canvas.Width(), canvas.Height());
  shadow.Add([=](float x, float y) { return RoundRectDistance(x, y, x0 + dx, y0 + dy, x1 + dx, y1 + dy, radius); });
  canvas.Fill(shadow.Blur(blur), Rgb(0x000000, alpha));
}

Distance cGlyph::InPixels(const Distance& shape) const {
  const sFrame f = frame_;
  // The point is taken into grid units and the resulting distance back into pixels. At scale 2
  // with the frame at 0, pixel (24, 24) asks for (12, 12), and a distance of 1.5 becomes 3. The
  // scale must not be zero.
  return [f, shape](float x, float y) { return shape((x - f.x) / f.scale, (y - f.y) / f.scale) * f.scale; };
}

void cGlyph::Fill(const Distance& shape) { mask_.Add(InPixels(shape)); }

void cGlyph::Stroke(const Distance& shape, float width) {
  // The absolute value makes a band centred on the outline: width 2 reaches 1 unit to either side.
  mask_.Add(InPixels([shape, width](float x, float y) { return std::fabs(shape(x, y)) - width * 0.5f; }));
}

void cGlyph::Cut(const Distance& shape) { mask_.Cut(InPixels(shape)); }

void cGlyph::CutStroke(const Distance& shape, float width) {
  mask_.Cut(InPixels([shape, width](float x, float y) { return std::fabs(shape(x, y)) - width * 0.5f; }));
}

void cGlyph::Line(float ax, float ay, float bx, float by, float width) {
  Fill([=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - width * 0.5f; });
}

void cGlyph::Polyline(const std::vector<sPoint>& p, float width) {
  Fill([p, width](float x, float y) {
    // The nearest segment wins, which joins them all into one shape with round corners. With fewer
    // than two points the large start value stays and nothing is drawn.
    float best = 1e9f;
    for (size_t i = 1; i < p.size(); ++i)
      best = std::min(best, SegmentDistance(x, y, p[i - 1].x, p[i - 1].y, p[i].x, p[i].y));
    return best - width * 0.5f;
  });
}

void cGlyph::Head(float x, float y, float dx, float dy, float length, float width) {
  // Any length of direction will do except zero, which would divide by zero. A tip at (21, 12)
  // pointing along (1, 0) with length 6.5 and width 9.5 has base corners at (14.5, 16.75) and
  // (14.5, 7.25).
  const float n = std::hypot(dx, dy);
  dx /= n;
  dy /= n;
  const float bx = x - dx * length, by = y - dy * length;
  const std::vector<sPoint> tri = {
      {x, y}, {bx - dy * width * 0.5f, by + dx * width * 0.5f}, {bx + dy * width * 0.5f, by - dx * width * 0.5f}};
  Fill([tri](float px, float py) { return PolygonDistance(px, py, tri) - 0.35f; });
}

void PaintIcon(cCanvas& canvas, const GlyphArt& art, sFrame frame) {
  cGlyph glyph(canvas.Width(), canvas.Height(), frame);
  art(glyph);
  // The halo is a separate mask, so the blur leaves the glyph itself sharp. Its shift and blur are
  // in pixels and do not grow with the frame.
  cMask halo = glyph.Mask().Shifted(0, 1);
  halo.Union(glyph.Mask()).Blur(1).Scale(1.8f);
  canvas.Fill(halo, Rgb(0x05080C, 0.62f));
  const float top = frame.y + 3 * frame.scale, bottom = frame.y + 21 * frame.scale;
  canvas.Fill(glyph.Mask(), VerticalGradient(top, kWhite, bottom, Rgb(0xD3DAE3)));
}

void PaintGlyph(cCanvas& canvas, const GlyphArt& art, sFrame frame, const Paint& paint) {
  cGlyph glyph(canvas.Width(), canvas.Height(), frame);
  art(glyph);
  canvas.Fill(glyph.Mask(), paint);
}

void StarGlyph(cGlyph& g, float cx, float cy, float outer, float inner) {
  std::vector<sPoint> star;
  for (int i = 0; i < 10; ++i) {
    // Starts at the top and steps 36 degrees; even corners take the outer radius, giving five
    // points.
    const float a = -1.5707963f + float(i) * 0.62831853f;
    const float r = i % 2 ? inner : outer;
    star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  g.Fill([star](float x, float y) { return PolygonDistance(x, y, star) - 0.6f; });
}

void PictureGlyph(cGlyph& g) {
  g.Stroke([](float x, float y) { return RoundRectDistance(x, y, 3.5f, 5, 20.5f, 19, 2); }, 2.0f);
  const std::vector<sPoint> hills = {{6, 16.5f}, {10.5f, 10.5f}, {13.5f, 14}, {15.5f, 12}, {18, 16.5f}};
  g.Fill([hills](float x, float y) { return PolygonDistance(x, y, hills) - 0.4f; });
  g.Fill([](float x, float y) { return CircleDistance(x, y, 15.5f, 8.8f, 1.6f); });
}

void CubeGlyph(cGlyph& g) {
  const float c = 12, r = 9.2f;
  std::vector<sPoint> hex;
  for (int i = 0; i < 6; ++i) {
    const float a = -1.5707963f + float(i) * 1.0471976f;
    hex.push_back({c + r * std::cos(a), c + r * std::sin(a)});
  }
  g.Stroke([hex](float x, float y) { return PolygonDistance(x, y, hex); }, 2.0f);
  // Corner 0 is the top, so 1, 5 and 3 are upper right, upper left and bottom: the three edges
  // that meet at the cube's near corner.
  g.Line(c, c, hex[1].x, hex[1].y, 2.0f);
  g.Line(c, c, hex[5].x, hex[5].y, 2.0f);
  g.Line(c, c, hex[3].x, hex[3].y, 2.0f);
}

}  // namespace skins
