// The 24 x 24 button icons of the image, model and mini panels, the library page and the image cube: white line
// glyphs on a 2-unit pen, so that the buttons' state colours tint them.
#include <cmath>

#include "gui/art.h"
#include "gui/art_paint.h"

namespace skins {

namespace {

// Draws each button picture from distance shapes given on a 24-unit grid. A painter hands a
// callback to Icon, directly or through Ringed, which adds the circle first; Icon scales the grid
// to the canvas and PaintIcon runs the callback on a glyph pen. The calls in a callback build up
// one mask, so their order counts: a cut removes only what was put down before it. The two
// triangle arrows and the three dots skip the grid and work in canvas pixels.
constexpr float kPen = 2.2f;
constexpr float kPi = 3.14159265f;

void Icon(cCanvas& canvas, const GlyphArt& art) {
  // Only the width sets the scale: a canvas 24 pixels wide gives 1, one 48 wide gives 2. The
  // height is not consulted, so a canvas that is not square would crop the grid or leave part of
  // itself empty.
  const float scale = float(canvas.Width()) / 24.0f;
  PaintIcon(canvas, art, sFrame{0, 0, scale});
}

// A move arrow pointing along (dx, dy) from the centre of the grid.
GlyphArt MoveArrow(float dx, float dy) {
  // Captured by value, because the returned callback runs after dx and dy have gone out of scope.
  return [=](cGlyph& g) {
    // The direction must have length 1, since the shaft is not normalised. For (1, 0) the tip is
    // at x = 21, the shaft runs from 3.5 to 18 and the head's base is at 13, so the two overlap.
    const float tipX = 12 + dx * 9, tipY = 12 + dy * 9;
    g.Line(12 - dx * 8.5f, 12 - dy * 8.5f, tipX - dx * 3, tipY - dy * 3, 2.6f);
    g.Head(tipX, tipY, dx, dy, 8, 12);
  };
}

// A circular arrow about (cx, cy): from a0 to a1 with the head at a1 (clockwise) or at a0 (counter-clockwise).
void TurnArrow(cGlyph& g, float cx, float cy, float r, float a0, float a1, bool clockwise, float pen, float head) {
  const float tail = head * 0.55f / r;  // leave room for the head on the arc
  // The arc is shortened only at the end that carries the head. With head 6.5 and r 7.5, tail is
  // about 0.48 radians.
  const float s0 = clockwise ? a0 : a0 + tail, s1 = clockwise ? a1 - tail : a1;
  g.Stroke([=](float x, float y) { return ArcDistance(x, y, cx, cy, r, s0, s1); }, pen);
  const float at = clockwise ? a1 : a0;
  // Grid y grows downwards, so a rising angle moves clockwise on the screen.
  const float tx = cx + r * std::cos(at), ty = cy + r * std::sin(at);
  // The tangent in the direction of travel.
  const float dx = clockwise ? -std::sin(at) : std::sin(at), dy = clockwise ? std::cos(at) : -std::cos(at);
  // The tip goes 0.35 head lengths past the arc's end, which puts the base 0.65 behind it. The
  // stroke stops 0.55 behind, so it ends just inside the head and no gap shows.
  g.Head(tx + dx * head * 0.35f, ty + dy * head * 0.35f, dx, dy, head, head * 1.25f);
}

void Letter(cGlyph& g, char axis, float cx, float cy, float h, float pen) {
  // The letter box is centred on (cx, cy) and is 0.8 as wide as it is high: height 7.2 gives width
  // 5.76.
  const float w = h * 0.8f, l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  switch (axis) {
    case 'X':
      g.Line(l, t, r, b, pen);
      g.Line(r, t, l, b, pen);
      break;
    case 'Y':
      g.Line(l, t, cx, cy, pen);
      g.Line(r, t, cx, cy, pen);
      g.Line(cx, cy, cx, b, pen);
      break;
    // Any axis other than X or Y is drawn as a Z, in one stroke from top left to bottom right.
    default: g.Polyline({{l, t}, {r, t}, {l, b}, {r, b}}, pen); break;
  }
}

GlyphArt AxisTurn(char axis, bool clockwise) {
  return [=](cGlyph& g) {
    // The arc covers about 295 degrees, from 20 degrees right of the top clockwise to the upper
    // left, leaving the gap at the top for both directions.
    TurnArrow(g, 12, 12, 8.6f, -kPi * 0.5f + 0.35f, kPi * 1.25f, clockwise, 2.0f, 5.2f);
    Letter(g, axis, 12, 12.2f, 7.2f, 1.8f);
  };
}

void Magnifier(cGlyph& g) {
  g.Stroke([](float x, float y) { return CircleDistance(x, y, 10, 10, 6.2f); }, kPen);
  // The handle starts about 6.8 units from the lens centre, within the ring's stroke (5.1 to 7.3),
  // so the two join.
  g.Line(14.8f, 14.8f, 19.5f, 19.5f, 3.4f);
}

// The round buttons of the library page and the cube: a ring with a mark in it.
void Ringed(cCanvas& c, const GlyphArt& mark) {
  // Holding mark by reference is enough here, because PaintIcon runs the callback before Icon
  // returns.
  Icon(c, [&mark](cGlyph& g) {
    g.Stroke([](float x, float y) { return CircleDistance(x, y, 12, 12, 8.8f); }, 2);
    mark(g);
  });
}

}  // namespace

void PaintPlay(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    const std::vector<sPoint> tri = {{8, 5.5f}, {19, 12}, {8, 18.5f}};
    // Subtracting from a distance grows the shape by that amount and rounds its corners; the left
    // edge moves from x = 8 to 7.
    g.Fill([tri](float x, float y) { return PolygonDistance(x, y, tri) - 1.0f; });
  });
}

void PaintStop(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Fill([](float x, float y) { return RoundRectDistance(x, y, 6.5f, 6.5f, 17.5f, 17.5f, 2.2f); });
  });
}

void PaintPrev(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Fill([](float x, float y) { return RoundRectDistance(x, y, 5, 6, 8, 18, 1); });
    const std::vector<sPoint> tri = {{19, 6.5f}, {19, 17.5f}, {10.5f, 12}};
    g.Fill([tri](float x, float y) { return PolygonDistance(x, y, tri) - 0.8f; });
  });
}

// PaintPrev mirrored about x = 12: the bar at 5 to 8 becomes 16 to 19 and the tip at 10.5 becomes
// 13.5. Change the two together.
void PaintNext(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Fill([](float x, float y) { return RoundRectDistance(x, y, 16, 6, 19, 18, 1); });
    const std::vector<sPoint> tri = {{5, 6.5f}, {5, 17.5f}, {13.5f, 12}};
    g.Fill([tri](float x, float y) { return PolygonDistance(x, y, tri) - 0.8f; });
  });
}

void PaintLeft(cCanvas& c) { Icon(c, MoveArrow(-1, 0)); }
void PaintRight(cCanvas& c) { Icon(c, MoveArrow(1, 0)); }
void PaintUp(cCanvas& c) { Icon(c, MoveArrow(0, -1)); }
void PaintDown(cCanvas& c) { Icon(c, MoveArrow(0, 1)); }

void PaintZoomIn(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    Magnifier(g);
    g.Line(7, 10, 13, 10, 2);
    g.Line(10, 7, 10, 13, 2);
  });
}

void PaintZoomOut(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    Magnifier(g);
    g.Line(7, 10, 13, 10, 2);
  });
}

void PaintRotateRight(cCanvas& c) {
  Icon(c, [](cGlyph& g) { TurnArrow(g, 12, 12.5f, 7.5f, kPi * 0.8f, kPi * 2.15f, true, kPen, 6.5f); });
}

void PaintRotateLeft(cCanvas& c) {
  // The mirror image of PaintRotateRight, where angle a becomes pi - a: 0.8 pi turns into 2.2 pi
  // and 2.15 pi into 0.85 pi, give or take whole turns. The pair is then swapped so that a0 stays
  // below a1, and the head moves to a0.
  Icon(c, [](cGlyph& g) { TurnArrow(g, 12, 12.5f, 7.5f, kPi * 0.85f, kPi * 2.2f, false, kPen, 6.5f); });
}

void PaintRotateCwX(cCanvas& c) { Icon(c, AxisTurn('X', true)); }
void PaintRotateCcwX(cCanvas& c) { Icon(c, AxisTurn('X', false)); }
void PaintRotateCwY(cCanvas& c) { Icon(c, AxisTurn('Y', true)); }
void PaintRotateCcwY(cCanvas& c) { Icon(c, AxisTurn('Y', false)); }
void PaintRotateCwZ(cCanvas& c) { Icon(c, AxisTurn('Z', true)); }
void PaintRotateCcwZ(cCanvas& c) { Icon(c, AxisTurn('Z', false)); }

void PaintDelete(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Line(4.5f, 7, 19.5f, 7, 2);
    g.Polyline({{9.5f, 6.5f}, {9.5f, 4}, {14.5f, 4}, {14.5f, 6.5f}}, 1.8f);
    const std::vector<sPoint> can = {{6.5f, 9}, {17.5f, 9}, {16.5f, 20.5f}, {7.5f, 20.5f}};
    g.Stroke([can](float x, float y) { return PolygonDistance(x, y, can); }, 2);
    g.Line(10.3f, 11.5f, 10.6f, 18, 1.5f);
    g.Line(13.7f, 11.5f, 13.4f, 18, 1.5f);
  });
}

void PaintCopy(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Stroke([](float x, float y) { return RoundRectDistance(x, y, 4, 3.5f, 15, 15.5f, 2); }, 2);
    // Must come between the two sheets. It clears 1.5 units round the front sheet's outline, whose
    // stroke takes back 1, leaving a gap of half a unit between the sheets.
    g.Cut([](float x, float y) { return RoundRectDistance(x, y, 7.5f, 7, 21.5f, 22, 3); });
    g.Stroke([](float x, float y) { return RoundRectDistance(x, y, 9, 8.5f, 20, 20.5f, 2); }, 2);
    g.Line(12, 12.5f, 17, 12.5f, 1.5f);
    g.Line(12, 16, 17, 16, 1.5f);
  });
}

void PaintCut(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Stroke([](float x, float y) { return CircleDistance(x, y, 7.5f, 17, 3); }, 2);
    g.Stroke([](float x, float y) { return CircleDistance(x, y, 16.5f, 17, 3); }, 2);
    // Each blade starts about 3.1 units from its ring's centre, inside the ring's stroke (2 to 4),
    // and the blades cross near (12, 10.5).
    g.Line(9.4f, 14.5f, 16.5f, 3.5f, 2);
    g.Line(14.6f, 14.5f, 7.5f, 3.5f, 2);
  });
}

void PaintWallpaper(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Stroke([](float x, float y) { return RoundRectDistance(x, y, 3.5f, 4, 20.5f, 16.5f, 2); }, 2);
    // The post starts at 17, above the screen's outer edge at 17.5, so that it joins the frame.
    g.Line(12, 17, 12, 19.5f, 2);
    g.Line(8, 20.2f, 16, 20.2f, 2);
    const std::vector<sPoint> hills = {{6.5f, 14}, {10, 9.5f}, {12.5f, 12}, {14.5f, 10.3f}, {17.5f, 14}};
    g.Fill([hills](float x, float y) { return PolygonDistance(x, y, hills) - 0.3f; });
    g.Fill([](float x, float y) { return CircleDistance(x, y, 15.5f, 7.6f, 1.3f); });
  });
}

void PaintFavorite(cCanvas& c) {
  // The centre is set low because a star reaches 9.2 up but only about 7.4 down; from 3.6 to 20.2
  // it looks centred on 12.
  Icon(c, [](cGlyph& g) { StarGlyph(g, 12, 12.8f, 9.2f, 3.9f); });
}

void PaintFavourites(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    const std::vector<sPoint> folder = {{3.5f, 5.5f},  {9.5f, 5.5f}, {11.5f, 7.8f},
                                        {20.5f, 7.8f}, {20.5f, 19},  {3.5f, 19}};
    g.Stroke([folder](float x, float y) { return PolygonDistance(x, y, folder); }, 2);
    StarGlyph(g, 12, 13.8f, 4.6f, 1.9f);
  });
}

void PaintListView(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    for (float y : {6.5f, 12.0f, 17.5f}) {
      // The callback's own parameters are px and py because y is the captured row centre.
      g.Fill([y](float px, float py) { return RoundRectDistance(px, py, 3.5f, y - 1.6f, 6.7f, y + 1.6f, 0.6f); });
      g.Line(10, y, 20, y, 2.2f);
    }
  });
}

void PaintPreview(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    auto eye = [](float x, float y) {
      // The larger of two distances is the overlap of the circles: a lens from y = 6.5 to 17.5,
      // with its corners near x = 3 and 21.
      return std::max(CircleDistance(x, y, 12, 16.6f, 10.1f), CircleDistance(x, y, 12, 7.4f, 10.1f));
    };
    g.Stroke(eye, 2);
    g.Fill([](float x, float y) { return CircleDistance(x, y, 12, 12, 3.2f); });
  });
}

void PaintTexture(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Stroke([](float x, float y) { return RoundRectDistance(x, y, 3.5f, 3.5f, 20.5f, 20.5f, 2.5f); }, 2);
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        // Skipping odd sums leaves the four corners and the middle of the 3 x 3 board.
        if ((i + j) % 2) continue;
        const float x0 = 6.5f + float(i) * 3.7f, y0 = 6.5f + float(j) * 3.7f;
        g.Fill([=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x0 + 3.7f, y0 + 3.7f, 0.3f); });
      }
    }
  });
}

void PaintOpen(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Polyline({{4, 18}, {4, 5.5f}, {9.3f, 5.5f}, {11.3f, 7.8f}, {18.5f, 7.8f}, {18.5f, 10.3f}}, 2);
    const std::vector<sPoint> flap = {{4, 18.8f}, {7.3f, 11}, {21.2f, 11}, {17.8f, 18.8f}};
    g.Stroke([flap](float x, float y) { return PolygonDistance(x, y, flap); }, 2);
  });
}

void PaintReturn(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    // Each bracket is the one before it turned a quarter about (12, 12), so (x, y) becomes (24 -
    // y, x).
    g.Polyline({{4, 9.5f}, {4, 4}, {9.5f, 4}}, 2.2f);
    g.Polyline({{14.5f, 4}, {20, 4}, {20, 9.5f}}, 2.2f);
    g.Polyline({{20, 14.5f}, {20, 20}, {14.5f, 20}}, 2.2f);
    g.Polyline({{9.5f, 20}, {4, 20}, {4, 14.5f}}, 2.2f);
    g.Fill([](float x, float y) { return RoundRectDistance(x, y, 8.5f, 8.5f, 15.5f, 15.5f, 1.2f); });
  });
}

void PaintExit(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Polyline({{13, 4.5f}, {4.5f, 4.5f}, {4.5f, 19.5f}, {13, 19.5f}}, 2.2f);
    g.Line(9, 12, 16.5f, 12, 2.2f);
    // The head's base is at 21 - 6.5 = 14.5, so the shaft, which ends at 16.5, runs into it.
    g.Head(21, 12, 1, 0, 6.5f, 9.5f);
  });
}

void PaintEdit(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Fill([](float x, float y) { return SegmentDistance(x, y, 9, 15, 16.8f, 7.2f) - 2.6f; });
    g.CutStroke([](float x, float y) { return SegmentDistance(x, y, 13.6f, 4.5f, 19.5f, 10.4f); }, 1.3f);
    g.Fill([](float x, float y) { return SegmentDistance(x, y, 16.3f, 5.5f, 18.5f, 7.7f) - 1.7f; });
    // The base of the tip is centred about 1.9 units from the barrel's end at (9, 15), within its
    // rounding of 2.6, so they meet.
    const std::vector<sPoint> tip = {{4, 20}, {5.6f, 14.3f}, {9.7f, 18.4f}};
    g.Fill([tip](float x, float y) { return PolygonDistance(x, y, tip) - 0.3f; });
    g.Line(12.5f, 20.2f, 20, 20.2f, 2);
  });
}

void PaintPlus(cCanvas& c) {
  Ringed(c, [](cGlyph& g) {
    g.Line(7.8f, 12, 16.2f, 12, 2.4f);
    g.Line(12, 7.8f, 12, 16.2f, 2.4f);
  });
}

void PaintMinus(cCanvas& c) {
  Ringed(c, [](cGlyph& g) { g.Line(7.8f, 12, 16.2f, 12, 2.4f); });
}

void PaintPageUp(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    g.Polyline({{6, 12}, {12, 6}, {18, 12}}, 2.4f);
    g.Polyline({{6, 18.5f}, {12, 12.5f}, {18, 18.5f}}, 2.4f);
  });
}

void PaintPageDown(cCanvas& c) {
  Icon(c, [](cGlyph& g) {
    // PaintPageUp flipped about y = 12: 18.5 becomes 5.5 and 12.5 becomes 11.5.
    g.Polyline({{6, 5.5f}, {12, 11.5f}, {18, 5.5f}}, 2.4f);
    g.Polyline({{6, 12}, {12, 18}, {18, 12}}, 2.4f);
  });
}

void PaintImageCube(cCanvas& c) { Icon(c, CubeGlyph); }

void PaintClose(cCanvas& c) {
  Ringed(c, [](cGlyph& g) {
    g.Line(8.8f, 8.8f, 15.2f, 15.2f, 2.3f);
    g.Line(15.2f, 8.8f, 8.8f, 15.2f, 2.3f);
  });
}

// The combo box's arrow: a plain white triangle that the arrow button's colours tint.
void PaintArrowDown(cCanvas& c) {
  // Sizes are in pixels, so the triangle stretches with the canvas: 10 x 6 gives a base from 0.5
  // to 9.5 and a tip at (5, 5.4).
  const float w = float(c.Width()), h = float(c.Height());
  const std::vector<sPoint> tri = {{0.5f, 0.8f}, {w - 0.5f, 0.8f}, {w * 0.5f, h - 0.6f}};
  c.FillShape([tri](float x, float y) { return PolygonDistance(x, y, tri); }, kWhite);
}

void PaintArrowUp(cCanvas& c) {
  const float w = float(c.Width()), h = float(c.Height());
  const std::vector<sPoint> tri = {{0.5f, h - 0.8f}, {w - 0.5f, h - 0.8f}, {w * 0.5f, 0.6f}};
  c.FillShape([tri](float x, float y) { return PolygonDistance(x, y, tri); }, kWhite);
}

// Three dark dots for the browse buttons, drawn untinted over the light button.
void PaintMore(cCanvas& c) {
  const float r = float(c.Height()) * 0.5f;
  // The outer dots touch the ends, so the width must be over three times the height or so to keep
  // them apart: 16 x 4 puts the centres at 2, 8 and 14.
  for (float x : {r, float(c.Width()) * 0.5f, float(c.Width()) - r}) {
    c.FillShape([=](float px, float py) { return CircleDistance(px, py, x, r, r - 0.1f); }, Rgb(0x2C3440));
  }
}

}  // namespace skins
