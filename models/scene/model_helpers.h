// The text-line reader, number scanners and small vector and matrix helpers that the model loaders share.
#pragma once

#include <cstdio>

#include "engine/math3d.h"

// Finishes a line fgets has just read into line: drops the line feed (and a carriage return before it), or,
// when the line did not fit, reads and drops the rest of it from file; then trims the bytes 0x01 to 0x20 from
// both ends, moving the text to the start of the buffer. Returns line.
char* ReadTrimmedLine(char* line, FILE* file);

// Scanners over zero-terminated text. Blanks are 0x01 to 0x20, token bytes 0x21 to 0x7F; the zero byte and
// bytes from 0x80 up stop every skip.
const char* SkipBlanks(const char* text);
const char* SkipToken(const char* text);  // the token, then the blanks after it
// atof at the first non-blank (0 for a token that is not a number), then past that token and its blanks.
const char* ReadFloat(const char* text, float* value);
const char* ReadFloats4(const char* text, float* values);
const char* ReadFloats16(const char* text, float* values);
inline char* SkipBlanks(char* text) { return const_cast<char*>(SkipBlanks(static_cast<const char*>(text))); }
inline char* SkipToken(char* text) { return const_cast<char*>(SkipToken(static_cast<const char*>(text))); }
inline char* ReadFloat(char* text, float* value) {
  return const_cast<char*>(ReadFloat(static_cast<const char*>(text), value));
}

// The text after the last "." of path's file name, or null when the name has no dot.
const char* FileExtension(const char* path);

// The centre of the box lo..hi and half its diagonal (either output may be null). A box that no point widened
// (lo above hi) gives centre (0, 0, 0) and radius 1, so that a camera placed by the radius stays finite.
void BoxCenterRadius(const sVector3& lo, const sVector3& hi, sVector3* centre, float* radius);

// v times 1/s (single precision); unchanged when |s| < 0.00001.
void DivideVector3(sVector3* v, float s);
// Component-wise; where the components are equal, or one is not a number, out takes a's. out may be a or b.
void MinVector3(const sVector3* a, const sVector3* b, sVector3* out);
void MaxVector3(const sVector3* a, const sVector3* b, sVector3* out);
// Bit-for-bit against g_identityMatrix: -0.0 for 0.0 counts as a difference.
bool IsIdentityMatrix(const sMatrix* m);
// Sixteen floats, row by row.
void SetMatrix(sMatrix* m, float m11, float m12, float m13, float m14,
               float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34,
               float m41, float m42, float m43, float m44);
