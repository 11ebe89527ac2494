// Line trimming, number scanning and the vector helpers of the model loaders.
#include "models/scene/model_helpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "models/scene/scene.h"

namespace {

// Zero is not a blank, which is what stops SkipBlanks at the end of the text.
bool IsBlank(unsigned char c) { return c >= 0x01 && c <= 0x20; }
bool IsTokenByte(unsigned char c) { return c >= 0x21 && c <= 0x7F; }

}  // namespace

char* ReadTrimmedLine(char* line, FILE* file) {
  if (!line) return line;
  size_t length = std::strlen(line);
  // A line feed at the end proves that fgets got the whole line; "  ab \r\n" ends up as "ab".
  if (length > 0 && line[length - 1] == '\n') {
    line[--length] = 0;
    if (length > 0 && line[length - 1] == '\r') line[--length] = 0;
  } else if (file) {
    // An int, so that EOF stays distinct from the byte 0xFF. Reading up to the line feed makes the
    // next fgets start on a fresh line.
    int c;
    do {
      c = std::fgetc(file);
    } while (c != EOF && c != '\n');
  }
  while (length > 0 && IsBlank(static_cast<unsigned char>(line[length - 1]))) line[--length] = 0;
  size_t start = 0;
  while (start < length && IsBlank(static_cast<unsigned char>(line[start]))) ++start;
  // The ranges overlap, hence memmove; the extra byte is the terminator. For "  ab" it moves 3
  // bytes from offset 2.
  if (start > 0) std::memmove(line, line + start, length - start + 1);
  return line;
}

const char* SkipBlanks(const char* text) {
  while (IsBlank(static_cast<unsigned char>(*text))) ++text;
  return text;
}

const char* SkipToken(const char* text) {
  while (IsTokenByte(static_cast<unsigned char>(*text))) ++text;
  return SkipBlanks(text);
}

// The whole token is passed over even when atof stops early: "1.5,2.0 3" gives 1.5 and leaves the
// text at "3". At the end of the text the value is 0 and the position does not move.
const char* ReadFloat(const char* text, float* value) {
  text = SkipBlanks(text);
  *value = static_cast<float>(std::atof(text));
  return SkipToken(text);
}

const char* ReadFloats4(const char* text, float* values) {
  for (int i = 0; i < 4; ++i) text = ReadFloat(text, &values[i]);
  return text;
}

// A line with fewer than 16 numbers is no error; the values left over become 0.
const char* ReadFloats16(const char* text, float* values) {
  for (int i = 0; i < 16; ++i) text = ReadFloat(text, &values[i]);
  return text;
}

void DivideVector3(sVector3* v, float s) {
  // A divisor this close to 0 would blow the vector up, so it is kept as it is.
  if (!v || std::fabs(s) < 0.00001f) return;
  const float inverse = 1.0f / s;
  v->x *= inverse;
  v->y *= inverse;
  v->z *= inverse;
}

namespace {

// b's component only when it is strictly on the wanted side of a's; a NaN on either side keeps a's.
float Pick(float a, float b, bool wantLess) { return (wantLess ? b < a : b > a) ? b : a; }

}  // namespace

// The three picks are made before the assignment, which is why out may be the same vector as a or
// b.
void MinVector3(const sVector3* a, const sVector3* b, sVector3* out) {
  *out = {Pick(a->x, b->x, true), Pick(a->y, b->y, true), Pick(a->z, b->z, true)};
}

void MaxVector3(const sVector3* a, const sVector3* b, sVector3* out) {
  *out = {Pick(a->x, b->x, false), Pick(a->y, b->y, false), Pick(a->z, b->z, false)};
}

bool IsIdentityMatrix(const sMatrix* m) { return m && std::memcmp(m, &g_identityMatrix, sizeof(sMatrix)) == 0; }

void SetMatrix(sMatrix* m, float m11, float m12, float m13, float m14,
               float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34,
               float m41, float m42, float m43, float m44) {
  *m = {{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}}};
}

const char* FileExtension(const char* path) {
  if (!path) return nullptr;
  const char* dot = std::strrchr(path, '.');
  // A separator after the dot means the dot belongs to a folder: "a.b/file" gives null, while
  // "x.tar.gz" gives "gz" and "name." an empty text. The result points into path.
  if (!dot || std::strpbrk(dot, "\\/")) return nullptr;
  return dot + 1;
}

void BoxCenterRadius(const sVector3& lo, const sVector3& hi, sVector3* centre, float* radius) {
  // Written as a negated test so that a NaN also counts as empty. A box from (0, 0, 0) to (2, 4,
  // 4) has its centre at (1, 2, 2) and radius 3.
  const bool empty = !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z);
  if (centre) {
    *centre = empty ? sVector3{0, 0, 0}
                    : sVector3{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  }
  if (radius) {
    const sVector3 half{(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    *radius = empty ? 1.0f : ComputeVec3Length(half);
  }
}
