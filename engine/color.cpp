// Colour conversions and blends.
#include "engine/color.h"

#include <cmath>

// Converts colours between four floats and packed ARGB bytes, and blends them. Unpacking divides
// each byte by 255; packing rounds each component in ComponentByte and keeps its low byte through
// LowByteOfWhole.
void SetColorFromD3DColor(sColor& colour, D3DCOLOR packed) {
  colour.a = static_cast<float>((packed >> 24) & 0xFF) / 255.0f;
  colour.r = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
  colour.g = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
  colour.b = static_cast<float>(packed & 0xFF) / 255.0f;
}

DWORD LowByteOfWhole(float whole) {
  // Written as a negated comparison so that NaN, which fails every comparison, also returns 0.
  if (!(std::fabs(whole) < 2147483648.0f)) return 0;
  return static_cast<DWORD>(static_cast<int>(whole)) & 0xFF;
}

namespace {

// Above one half the product goes down, at or below it goes up: 0.9 gives 229, 0.001 gives 1, 0.5 gives 128.
DWORD ComponentByte(float c) {
  if (c >= 1.0f) return 255;
  const float v = c * 255.0f;
  const float rounded = c > 0.5f ? std::floor(v) : std::ceil(v);
  return LowByteOfWhole(rounded);
}

}  // namespace

D3DCOLOR ConvertColorToD3DColor(const sColor& colour) {
  return ComponentByte(colour.a) << 24 | ComponentByte(colour.r) << 16 | ComponentByte(colour.g) << 8 |
         ComponentByte(colour.b);
}

// Each component is read before it is written, so out may be the same object as from or to.
void LerpColor(sColor& out, const sColor& from, const sColor& to, float t) {
  out.b = from.b + (to.b - from.b) * t;
  out.g = from.g + (to.g - from.g) * t;
  out.r = from.r + (to.r - from.r) * t;
  out.a = from.a + (to.a - from.a) * t;
}
