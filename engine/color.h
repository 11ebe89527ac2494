// Colours of four floats and their conversions to and from packed 32-bit ARGB, with the linear blend of fades.
#pragma once

#include "platform/d3d9.h"

// Memory order b, g, r, a: the byte order of a packed A8R8G8B8 value in memory.
struct sColor {
  float b;
  float g;
  float r;
  float a;
};

void SetColorFromD3DColor(sColor& colour, D3DCOLOR packed);
D3DCOLOR ConvertColorToD3DColor(const sColor& colour);
// t is not clamped.
void LerpColor(sColor& out, const sColor& from, const sColor& to, float t);
// The low 8 bits of a whole-valued float, for any float: from 2^31 up a float is a multiple of 256, so its low
// byte is 0, and the conversion to int stays where it is defined (material colours come from the options file).
DWORD LowByteOfWhole(float whole);
