// Panels, frames, fields, buttons, bars, thumbs and rules: the nine-patch and tiled skins of the widgets. Every
// nine-patch corner keeps its rounding inside the smallest margin the program passes for it, and the edges are
// even along their length, so the stretched pieces meet without a step.
#include <algorithm>
#include <cmath>

#include "gui/art.h"
#include "gui/art_paint.h"

namespace skins {

namespace {

float W(const cCanvas& c) { return float(c.Width()); }
float H(const cCanvas& c) { return float(c.Height()); }

// The pressed-in field of input boxes and combo boxes: white, a grey rim and a faint shade under the top edge.
void Field(cCanvas& c, float radius) {
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 0, 0, w, h, radius); },
              VerticalGradient(0, Rgb(0xF4F6F9), h, Rgb(0xFFFFFF)));
  cMask shade(c.Width(), c.Height());
  shade.Add([=](float x, float y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, radius - 1); })
      .Cut([=](float x, float y) { return RoundRectDistance(x, y, 1, 2.5f, w - 1, h + 2, radius - 1); });
  c.Fill(shade, Rgb(0x000000, 0.10f));
  c.StrokeShape(
      [=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 0.5f, h - 0.5f, radius - 0.5f); }, 1.0f,
      kLightEdge);
}

// A raised light button: frosted body with a glossy upper half.
void RaisedButton(cCanvas& c, float x0, float x1, float radius) {
  const float h = H(c);
  LightGlass(c, x0, 0, x1, h, radius, 0.97f);
  cMask gloss(c.Width(), c.Height());
  gloss.Add(
      [=](float x, float y) { return RoundRectDistance(x, y, x0 + 1.5f, 1.5f, x1 - 1.5f, h * 0.5f, radius - 1.5f); });
  c.Fill(gloss, VerticalGradient(0, Rgb(0xFFFFFF, 0.75f), h * 0.5f, Rgb(0xFFFFFF, 0.15f)));
}

// A segment of the button group: the round ends on the chosen sides, flat where segments meet.
void Segment(cCanvas& c, bool roundLeft, bool roundRight) {
  const float w = W(c), r = 9.5f;
  const float x0 = roundLeft ? 0 : -2 * r, x1 = roundRight ? w : w + 2 * r;
  RaisedButton(c, x0, x1, r);
}

}  // namespace

void PaintPanel(cCanvas& c) { DarkGlass(c, 0, 0, W(c), H(c), 7, 0.94f); }

void PaintDialogPanel(cCanvas& c) {
  const float w = W(c), h = H(c);
  DropShadow(c, 1, 1, w - 1, h - 1, 7, 0, 1, 1, 0.35f);
  LightGlass(c, 0, 0, w, h, 7, 0.97f);
}

void PaintListBack(cCanvas& c) { LightGlass(c, 0, 0, W(c), H(c), 5, 0.9f); }

void PaintComboList(cCanvas& c) {
  // The drop list's rows are black, and the row under the pointer is pale yellow: this steel blue is the one tone
  // both read against (black at 4.5:1, the yellow at 4.3:1), so the body stays flat where the rows run.
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 0, 0, w, h, 4); }, Rgb(0x6C7586));
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 1.5f, 1.5f, w - 1.5f, h - 1.5f, 2.5f); },
                1.0f, Rgb(0xFFFFFF, 0.18f));
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.5f); }, 1.0f,
                kLightEdge);
}

void PaintComboBox(cCanvas& c) { Field(c, 4); }
void PaintInputBox(cCanvas& c) { Field(c, 3.5f); }

void PaintButton(cCanvas& c) { RaisedButton(c, 0, W(c), 5); }
void PaintDialogButton(cCanvas& c) { RaisedButton(c, 0, W(c), 7.5f); }

void PaintGroupTrack(cCanvas& c) { DarkGlass(c, 0, 0, W(c), H(c), H(c) * 0.5f, 0.9f); }
void PaintGroupHead(cCanvas& c) { Segment(c, true, false); }
void PaintGroupMiddle(cCanvas& c) { Segment(c, false, false); }
void PaintGroupTail(cCanvas& c) { Segment(c, false, true); }

void PaintTooltip(cCanvas& c) { DarkGlass(c, 0, 0, W(c), H(c), 6, 0.92f); }

void PaintFeedback(cCanvas& c) {
  const float w = W(c), h = H(c);
  LightGlass(c, 1, 2, w - 1, h - 2, 9, 0.96f);
  // A warm line along the foot says "message" without taking the red text's place.
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 9, h - 5, w - 9, h - 3.5f, 0.75f); },
              Rgb(0xE8893A, 0.9f));
}

void PaintMenuPanel(cCanvas& c) {
  // The menu's outer margins leave 5 pixels on the right and at the bottom for this shadow.
  const float w = W(c) - 5, h = H(c) - 5;
  DropShadow(c, 0, 0, w, h, 6, 3, 3, 2, 0.45f);
  LightGlass(c, 0, 0, w, h, 6, 0.97f);
}

void PaintMenuHighlight(cCanvas& c) {
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 5); },
              VerticalGradient(1, kAccentTop, h - 1, kAccentBottom));
  cMask gloss(c.Width(), c.Height());
  gloss.AddStroke([=](float x, float y) { return RoundRectDistance(x, y, 2, 2, w - 2, h - 2, 4); }, 1.0f);
  c.Fill(gloss, VerticalGradient(0, Rgb(0xFFFFFF, 0.45f), h, Rgb(0xFFFFFF, 0.05f)));
}

void PaintStripBack(cCanvas& c) { DarkGlass(c, 0, 0, W(c), H(c), 6, 0.9f); }

void PaintThumbnailFrame(cCanvas& c) {
  const float w = W(c), h = H(c);
  auto frame = [=](float x, float y) { return RoundRectDistance(x, y, 2.5f, 2.5f, w - 2.5f, h - 2.5f, 4.5f); };
  c.StrokeShape(frame, 3.4f, Rgb(0x000000, 0.45f));
  c.StrokeShape(frame, 2.0f, kWhite);
}

void PaintPane(cCanvas& c) {
  const float w = W(c), h = H(c);
  cMask bezel(c.Width(), c.Height());
  bezel.Add([=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 6); })
      .Cut([=](float x, float y) { return RoundRectDistance(x, y, 6.5f, 6.5f, w - 6.5f, h - 6.5f, 1.5f); });
  c.Fill(bezel, VerticalGradient(0, Rgb(0xFFFFFF, 0.30f), h, Rgb(0xFFFFFF, 0.12f)));
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 5.5f); }, 1.2f,
                Rgb(0xFFFFFF, 0.95f));
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 6.5f, 6.5f, w - 6.5f, h - 6.5f, 1.5f); }, 1.0f,
                Rgb(0xFFFFFF, 0.55f));
}

void PaintNavigatorShadow(cCanvas& c) {
  // Margins 1, 1, 11, 11: a one-pixel line round the picture and a soft shadow in the right and bottom margins.
  // The shadow runs on under the left and top edges so that the stretched edge pieces stay even.
  const float w = W(c), h = H(c);
  cMask outside(c.Width(), c.Height());
  outside.Add([=](float x, float y) { return -RoundRectDistance(x, y, -20, -20, w - 10.5f, h - 10.5f, 0); });
  c.Fill(outside, [=](float x, float y) {
    const float d = RoundRectDistance(x, y, -20, -20, w - 10.5f, h - 10.5f, 0);
    const float t = std::clamp(d / 9.5f, 0.0f, 1.0f);
    return Rgb(0x000000, 0.6f * (1 - t) * (1 - t));
  });
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 10.5f, h - 10.5f, 0); }, 1.0f,
                Rgb(0xFFFFFF, 0.9f));
}

void PaintViewFrame(cCanvas& c) {
  const float w = W(c), h = H(c);
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 0); }, 1.0f,
                kWhite);
}

void PaintWhite(cCanvas& c) { c.Set(Solid(kWhite)); }

void PaintFadingRule(cCanvas& c) {
  const float w = W(c);
  c.Set([w](float x, float) {
    const float edge = std::min(x, w - x) / (w * 0.25f);
    return Rgb(0xFFFFFF, std::min(edge, 1.0f));
  });
}

void PaintDottedRule(cCanvas& c) {
  c.Set([](float x, float) { return Rgb(0xFFFFFF, x < 2 ? 1.0f : 0.0f); });
}

void PaintColourSample(cCanvas& c) {
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 0, 0, w, h, 3); }, kWhite);
  cMask gloss(c.Width(), c.Height());
  gloss.Add([=](float x, float y) { return RoundRectDistance(x, y, 1, 1, w - 1, h * 0.45f, 2); });
  c.Fill(gloss, Rgb(0xFFFFFF, 0.35f));
  c.StrokeShape([=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 2.5f); }, 1.0f,
                Rgb(0x6F7A89));
}

void PaintScrollThumb(cCanvas& c) {
  // A rounded bar across most of the 14-pixel bar; its rounding ends inside the margins of 5 and 6.
  const float w = W(c), h = H(c);
  const bool vertical = h > w;
  const float x0 = vertical ? 2 : 1, x1 = vertical ? w - 2 : w - 1, y0 = vertical ? 1 : 2,
              y1 = vertical ? h - 1 : h - 2;
  const float r = 3;
  c.FillShape(
      [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, r); },
      vertical ? HorizontalGradient(x0, kWhite, x1, Rgb(0xD9DFE7)) : VerticalGradient(y0, kWhite, y1, Rgb(0xD9DFE7)));
  c.StrokeShape(
      [=](float x, float y) { return RoundRectDistance(x, y, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, r - 0.5f); },
      1.0f, Rgb(0x5E6978, 0.8f));
}

void PaintSliderThumb(cCanvas& c) {
  const float w = W(c), cx = w * 0.5f, r = w * 0.5f - 0.6f;
  cMask halo(c.Width(), c.Height());
  c.Fill(halo.Add([=](float x, float y) { return CircleDistance(x, y, cx, cx + 0.5f, r - 1); }).Blur(1),
         Rgb(0x000000, 0.45f));
  c.FillShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, r - 0.6f); },
              VerticalGradient(1, kWhite, w - 1, Rgb(0xC9D1DB)));
  c.StrokeShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, r - 1.0f); }, 1.0f, Rgb(0x5E6978));
  c.FillShape([=](float x, float y) { return CircleDistance(x, y, cx, cx, 1.6f); }, Rgb(0x8D98A7));
}

void PaintSliderTrack(cCanvas& c) {
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 0, 0, w, h, h * 0.5f); },
              VerticalGradient(0, Rgb(0xC8CFD8), h, kWhite));
}

void PaintAlphaTrack(cCanvas& c) {
  const float w = W(c), h = H(c);
  c.FillShape([=](float x, float y) { return RoundRectDistance(x, y, 0, 0, w, h, h * 0.5f); },
              HorizontalGradient(2, Rgb(0xFFFFFF, 0.12f), w - 2, kWhite));
}

void PaintCaret(cCanvas& c) { c.Set(Solid(kInk)); }

void PaintHeader(cCanvas& c) {
  // Tiled and scrolled sideways: every term repeats over the width, so the tiles meet without a seam.
  const float w = W(c), h = H(c);
  const float twoPi = 6.2831853f;
  c.Set([=](float x, float y) {
    const float t = y / h;
    sColour base = Mix(Rgb(0xFFFFFF), Rgb(0xDCE3EB), t);
    const float sheen = 0.5f + 0.5f * std::sin(twoPi * (x / w * 2 + y / h * 0.35f));
    const float wave = 0.5f + 0.5f * std::sin(twoPi * (x / w * 5 - y / h * 0.6f));
    base = Mix(base, Rgb(0xFFFFFF), 0.35f * sheen * (1 - t));
    base = Mix(base, Rgb(0xC9D3DE), 0.12f * wave * t);
    base.a = 0.93f;
    if (y > h - 1) base = Rgb(0x8C98A8, 0.95f);
    if (y < 1) base = Rgb(0xFFFFFF, 0.98f);
    return base;
  });
}

void PaintBarLeft(cCanvas& c) {
  c.Set([h = H(c)](float, float y) { return Mix(Rgb(0x3A4554, 0.95f), Rgb(0x1C222B, 0.95f), y / h); });
  c.FillShape([w = W(c)](float x, float y) { return RoundRectDistance(x, y, -1, 0, w + 1, 1, 0); },
              Rgb(0xFFFFFF, 0.28f));
}

void PaintBarRight(cCanvas& c) {
  c.Set([h = H(c)](float, float y) { return Mix(Rgb(0x262D37, 0.92f), Rgb(0x12161C, 0.92f), y / h); });
  c.FillShape([w = W(c)](float x, float y) { return RoundRectDistance(x, y, -1, 0, w + 1, 1, 0); },
              Rgb(0xFFFFFF, 0.16f));
}

void PaintBarMiddle(cCanvas& c) {
  // Blends the raised left piece into the base of the bar with a soft diagonal.
  const float w = W(c), h = H(c);
  c.Set([=](float x, float y) {
    float t = (x - w * 0.2f - (h - y) * 0.6f) / (w * 0.45f);
    t = std::clamp(t, 0.0f, 1.0f);
    t = t * t * (3 - 2 * t);
    const sColour left = Mix(Rgb(0x3A4554, 0.95f), Rgb(0x1C222B, 0.95f), y / h);
    const sColour right = Mix(Rgb(0x262D37, 0.92f), Rgb(0x12161C, 0.92f), y / h);
    sColour out = Mix(left, right, t);
    if (y < 1) out = Mix(out, Rgb(0xFFFFFF), 0.28f - 0.12f * t);
    return out;
  });
}

}  // namespace skins
