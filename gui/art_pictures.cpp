// The pictures among the skins: the welcome emblem, the loading splash, the mini panel's disc, the preview
// placeholder, the particle sprite and the cloud sky.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gui/art.h"
#include "gui/art_paint.h"

namespace skins {

namespace {

float W(const cCanvas& c) { return float(c.Width()); }
float H(const cCanvas& c) { return float(c.Height()); }

// A glossy glass orb of radius r about (cx, cy) with a coloured glyph (24-unit grid scaled to fit).
void Badge(cCanvas& c, float cx, float cy, float r, sColour tint, const GlyphArt& art) {
  cMask shadow(c.Width(), c.Height());
  shadow.Add([=](float x, float y) { return CircleDistance(x, y, cx, cy + 1.5f, r); }).Blur(2);
  c.Fill(shadow, Rgb(0x000000, 0.45f));
  c.FillShape([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
              RadialGradient(cx - r * 0.3f, cy - r * 0.45f, r * 1.6f, Rgb(0xFFFFFF), Rgb(0xC5D2E0)));
  c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, cy, r - 0.75f); }, 1.5f, Rgb(0x7D8FA6));
  const float scale = r * 1.1f / 24.0f * 1.45f;
  const sFrame frame{cx - 12 * scale, cy - 12 * scale, scale};
  PaintGlyph(c, art, frame, VerticalGradient(cy - r * 0.5f, Mix(tint, kWhite, 0.25f), cy + r * 0.5f, tint));
  cMask gloss(c.Width(), c.Height());
  gloss.Add([=](float x, float y) {
    return std::max(CircleDistance(x, y, cx, cy, r - 3), CircleDistance(x, y, cx, cy - r * 0.9f, r * 1.05f));
  });
  c.Fill(gloss, VerticalGradient(cy - r, Rgb(0xFFFFFF, 0.75f), cy, Rgb(0xFFFFFF, 0.0f)));
}

void AlbumGlyph(cGlyph& g) {
  g.Stroke([](float x, float y) { return RoundRectDistance(x, y, 7, 3.5f, 21, 15.5f, 1.5f); }, 1.8f);
  g.Cut([](float x, float y) { return RoundRectDistance(x, y, 1.5f, 7, 18.5f, 22, 2); });
  g.Fill([](float x, float y) { return RoundRectDistance(x, y, 3, 8, 17, 20, 1.5f); });
  const std::vector<sPoint> hills = {{5, 18}, {8.5f, 13}, {11, 15.5f}, {13, 14}, {15.5f, 18}};
  g.Cut([hills](float x, float y) { return PolygonDistance(x, y, hills); });
  g.Cut([](float x, float y) { return CircleDistance(x, y, 13, 11, 1.4f); });
}

// Gradient noise that repeats every `period` lattice cells across x.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Lattice(int x, int y, int period, float dx, float dy) {
  x = ((x % period) + period) % period;
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  const float a = float(h & 0xFFFF) / 65536.0f * 6.2831853f;
  return std::cos(a) * dx + std::sin(a) * dy;
}

float Noise(float x, float y, int period) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  const float u = Fade(fx), v = Fade(fy);
  const float a = Lattice(x0, y0, period, fx, fy), b = Lattice(x0 + 1, y0, period, fx - 1, fy);
  const float c = Lattice(x0, y0 + 1, period, fx, fy - 1), d = Lattice(x0 + 1, y0 + 1, period, fx - 1, fy - 1);
  return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

}  // namespace

void PaintWelcome(cCanvas& c) {
  // Four 75 x 75 cells: pictures (left), models (right), albums (top), favourites (bottom).
  const GlyphArt art[4] = {PictureGlyph, CubeGlyph, AlbumGlyph, [](cGlyph& g) { StarGlyph(g, 12, 12.8f, 10, 4.2f); }};
  const sColour tint[4] = {Rgb(0x1F74D1), Rgb(0xE07A1F), Rgb(0x2E9E55), Rgb(0xE0A90F)};
  for (int i = 0; i < 4; ++i) {
    cCanvas cell(75, 75);
    Badge(cell, 37.5f, 36.5f, 33, tint[i], art[i]);
    c.Draw(cell, 75 * i, 0);
  }
}

void PaintSplash(cCanvas& c) {
  const float w = W(c), h = H(c);
  DarkGlass(c, 0, 0, w, h, 16, 1.0f);
  // A glow along the foot, brightest in the middle and fading out towards both ends.
  auto fade = [=](float x, float inset) {
    return std::clamp(1 - std::fabs(x - w * 0.5f) / (w * 0.5f - inset), 0.0f, 1.0f);
  };
  cMask glow(c.Width(), c.Height());
  glow.Add([=](float x, float y) { return RoundRectDistance(x, y, 40, h - 9, w - 40, h - 7, 1); }).Blur(2);
  c.Fill(glow, [=](float x, float) { return Rgb(0x6AB0F5, 0.9f * fade(x, 40)); });
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 60, h - 8.5f, w - 60, h - 7.5f, 0.5f); },
              [=](float x, float) { return Rgb(0x9FD0FF, fade(x, 60)); });
  // Two quiet rings in the corners frame the loading message.
  for (float cx : {36.0f, w - 36.0f}) {
    c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, h * 0.5f, 9); }, 1.5f, Rgb(0x6AB0F5, 0.55f));
    c.FillShape([=](float x, float y) { return CircleDistance(x, y, cx, h * 0.5f, 3); }, Rgb(0x9FD0FF, 0.8f));
  }
}

void PaintMiniPanel(cCanvas& c) {
  const float w = W(c), cx = w * 0.5f, r = w * 0.5f - 2;
  cMask shadow(c.Width(), c.Height());
  shadow.Add([=](float x, float y) { return CircleDistance(x, y, cx, cx + 1, r); }).Blur(1);
  c.Fill(shadow, Rgb(0x000000, 0.5f));
  c.FillShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, r); },
              VerticalGradient(0, Rgb(0x333D4B, 0.94f), w, Rgb(0x12161D, 0.94f)));
  c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, r - 1.5f); }, 1.0f, Rgb(0xFFFFFF, 0.18f));
  c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, r - 0.5f); }, 1.0f, Rgb(0x000000, 0.6f));
  // The ring about the play button, and the groove the four outer buttons sit on.
  c.FillShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, 21); },
              VerticalGradient(cx - 21, Rgb(0x4A5666, 0.9f), cx + 21, Rgb(0x1E252F, 0.9f)));
  c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, 20.5f); }, 1.0f, Rgb(0xFFFFFF, 0.22f));
  c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, 40); }, 1.0f, Rgb(0xFFFFFF, 0.07f));
}

void PaintPreviewPlaceholder(cCanvas& c) {
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 0, 0, w, h, 6); },
              VerticalGradient(0, Rgb(0xEEF1F5), h, Rgb(0xDDE3EA)));
  // A dashed rim.
  cMask dashes(c.Width(), c.Height());
  dashes.AddStroke([=](float x, float y) { return RoundRectDistance(x, y, 3.5f, 3.5f, w - 3.5f, h - 3.5f, 4); }, 1.2f);
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (((x + y) / 5) % 2) dashes.Value(x, y) = 0;
    }
  }
  c.Fill(dashes, Rgb(0x98A4B3));
  const float scale = 2.6f;
  PaintGlyph(c, PictureGlyph, sFrame{w * 0.5f - 12 * scale, h * 0.5f - 12 * scale, scale}, Solid(Rgb(0xA3AEBC)));
}

void PaintParticle(cCanvas& c) {
  const float w = W(c), cx = w * 0.5f;
  c.Set([=](float x, float y) {
    const float d = std::hypot(x - cx, y - cx) / cx;
    if (d >= 1) return Rgb(0xFFFFFF, 0);
    const float edge = std::exp(-4.5f);
    const float a = (std::exp(-4.5f * d * d) - edge) / (1 - edge);
    return Rgb(0xFFFFFF, std::clamp(a * 1.15f, 0.0f, 1.0f));
  });
}

void PaintClouds(cCanvas& c) {
  // A night sky. The dome maps u round the horizon and v from the zenith (0) down to the horizon (1); the
  // screens see only its lower half (v 0.5 .. 1), and that is where their pale labels and red figures sit, so
  // that half is kept close to black: thin moonlit clouds and a few stars on deep navy. The noise repeats across
  // the width, so the dome closes without a seam; clouds thin out towards the zenith, where the columns converge.
  const float w = W(c), h = H(c);
  const int period = 12;
  c.Set([=](float x, float y) {
    const float u = x / w, v = y / h;
    float sum = 0, amp = 0.5f;
    int p = period;
    for (int octave = 0; octave < 5; ++octave) {
      sum += amp * Noise(u * float(p), v * 5.0f * float(p) / float(period) + float(octave) * 17.3f, p);
      amp *= 0.5f;
      p *= 2;
    }
    const float density = std::clamp((sum + 0.02f) * 2.4f, 0.0f, 1.0f);
    const float zenith = std::clamp(v * 4.0f, 0.0f, 1.0f);
    const float cover = density * density * (3 - 2 * density) * zenith;
    sColour sky = Mix(Rgb(0x020B4E), Rgb(0x010208), std::clamp(v * 2.2f, 0.0f, 1.0f));
    sky = Mix(sky, Rgb(0x040308), std::clamp((v - 0.85f) * 6.7f, 0.0f, 1.0f));
    // Stars: one pixel in a few hundred, dimmed by the clouds in front of them.
    uint32_t hash = uint32_t(x) * 2654435761u ^ uint32_t(y) * 2246822519u;
    hash = (hash ^ (hash >> 15)) * 2654435769u;
    hash ^= hash >> 13;
    if (hash % 509 == 0) {
      const float glow = 0.35f + 0.5f * float(hash >> 24 & 255) / 255.0f;
      sky = Mix(sky, Rgb(0xDDE6FF), glow * (1 - cover) * (1 - 0.5f * v));
    }
    const sColour cloud = Mix(Rgb(0x1A1E2D), Rgb(0x0A0D16), std::clamp(sum * 1.5f, 0.0f, 0.6f));
    return Mix(sky, cloud, cover * 0.6f);
  });
}

}  // namespace skins
