// Decoding of DXT1/3/5 blocks into A8R8G8B8 pixels, for drivers without S3TC.
#include "platform/d3d9/dxt.h"

namespace zd3d {

namespace {

struct Rgba {
  int r, g, b, a;
};

// Repeats the top bits in the freed low ones, so that the full range is reached: 31 becomes 248 |
// 7 = 255, and 0 stays 0.
Rgba Expand565(uint16_t c) {
  int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return Rgba{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

// The weights add up to d, so results stay within 0 to 255; 255 and 0 mixed 2:1 give 170.
Rgba Mix(const Rgba& x, const Rgba& y, int wx, int wy, int d) {
  return Rgba{(x.r * wx + y.r * wy) / d, (x.g * wx + y.g * wy) / d, (x.b * wx + y.b * wy) / d, 255};
}

// The colour half of a block: 16 colours, row by row.
void ColourBlock(const uint8_t* p, bool allow_transparent, Rgba out[16]) {
  uint16_t c0 = uint16_t(p[0] | (p[1] << 8)), c1 = uint16_t(p[2] | (p[3] << 8));
  Rgba palette[4] = {Expand565(c0), Expand565(c1), {}, {}};
  // The order of the two end colours picks the palette. Equal colours take the second branch when
  // transparency is allowed, which only DXT1 asks for.
  if (c0 > c1 || !allow_transparent) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
    palette[3] = Rgba{0, 0, 0, 0};
  }
  uint32_t bits = uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24);
  for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

// Sets alpha alone, so it runs after ColourBlock, which writes whole texels with alpha 255.
void AlphaBlock5(const uint8_t* p, Rgba out[16]) {
  int a[8] = {p[0], p[1]};
  if (a[0] > a[1]) {
    // For the ends 255 and 0, the first step is (6 * 255 + 0) / 7 = 218.
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  uint64_t bits = 0;
  // Sixteen 3-bit codes take 48 bits, more than 32 bits could hold.
  for (int i = 0; i < 6; ++i) bits |= uint64_t(p[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i].a = a[(bits >> (3 * i)) & 7];
}

}  // namespace

void DecodeDxt(D3DFORMAT format, const uint8_t* blocks, UINT width, UINT height, uint8_t* bgra) {
  const bool dxt1 = format == D3DFMT_DXT1;
  const UINT block_bytes = dxt1 ? 8 : 16;
  const UINT bw = (width + 3) / 4, bh = (height + 3) / 4;
  for (UINT by = 0; by < bh; ++by) {
    for (UINT bx = 0; bx < bw; ++bx) {
      const uint8_t* p = blocks + (size_t(by) * bw + bx) * block_bytes;
      Rgba texel[16];
      if (dxt1) {
        ColourBlock(p, true, texel);
      } else {
        ColourBlock(p + 8, false, texel);
        if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
          for (int i = 0; i < 16; ++i) {
            int nibble = (p[i / 2] >> (4 * (i & 1))) & 15;
            // 17 spreads 0 to 15 over 0 to 255 exactly.
            texel[i].a = nibble * 17;
          }
        } else {
          AlphaBlock5(p, texel);
        }
      }
      for (int i = 0; i < 16; ++i) {
        UINT x = bx * 4 + UINT(i % 4), y = by * 4 + UINT(i / 4);
        // Blocks at the edge may reach past the picture: at width 6, columns 6 and 7 of the second
        // block are dropped.
        if (x >= width || y >= height) continue;
        uint8_t* d = bgra + (size_t(y) * width + x) * 4;
        d[0] = uint8_t(texel[i].b);
        d[1] = uint8_t(texel[i].g);
        d[2] = uint8_t(texel[i].r);
        d[3] = uint8_t(texel[i].a);
      }
    }
  }
}

}  // namespace zd3d
