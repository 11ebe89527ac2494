// Vector, matrix and quaternion helpers in single precision, every intermediate held as a float.
#include "engine/math3d.h"

#include <cmath>
#include <cstring>

// Shared state: the identity until BuildPerspectiveMatrix stores its result here, and read by
// BuildPickRay.
sMatrix g_projectionMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                {0.0f, 1.0f, 0.0f, 0.0f},
                                {0.0f, 0.0f, 1.0f, 0.0f},
                                {0.0f, 0.0f, 0.0f, 1.0f}}};

sMatrix IdentityMatrix() {
  sMatrix m = {};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
  return m;
}

sQuaternion IdentityQuaternion() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

float ComputeSquareRoot(float x) { return std::sqrt(x); }

// All four edges belong to the rectangle: with left 0 and right 10, x = 10 is inside.
bool IsPointInRect(const RECT& rect, int x, int y) {
  return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

sVector3 ComputeCrossProduct(const sVector3& a, const sVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float ComputeDotProduct(const sVector3& a, const sVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float ComputeVec3Length(const sVector3& v) { return ComputeSquareRoot(v.x * v.x + v.y * v.y + v.z * v.z); }

// A zero vector stays zero, so callers get no division by zero but also no unit length.
void NormalizeVec3InPlace(sVector3& v) {
  float length = ComputeVec3Length(v);
  if (length > 0.0f) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
}

sVector3 NormalizeVec3(const sVector3& src) {
  sVector3 dst = src;
  float length = ComputeVec3Length(src);
  if (length != 1.0f && length > 0.0f) {
    dst.x /= length;
    dst.y /= length;
    dst.z /= length;
  }
  return dst;
}

// The point is a row vector with a fourth component of 1, so the translation in the matrix's last
// row takes effect. The result is divided by its fourth component, as a projection needs.
sVector3 TransformCoord(const sVector3& v, const sMatrix& m) {
  sVector4 r = TransformVec4({v.x, v.y, v.z, 1.0f}, m);
  // A fourth component of 0 cannot be divided by; the plain product is the least surprising answer.
  if (r.w == 1.0f || r.w == 0.0f) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Multiplies a row vector by the matrix: component j is the vector's dot product with column j.
sVector4 TransformVec4(const sVector4& v, const sMatrix& m) {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int j = 0; j < 4; ++j) {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) sum += in[k] * m.m[k][j];
    out[j] = sum;
  }
  return {out[0], out[1], out[2], out[3]};
}

// Each point is three floats at the start of a record of stride bytes; copying them out puts no
// alignment demand on the data. The box starts from the first point, so no extreme start values
// are needed. With no points, min and max stay untouched.
bool ComputeBoundingBox(const void* points, DWORD count, DWORD stride, sVector3* min, sVector3* max) {
  if (!points || !min || !max || count == 0) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(points);
  sVector3 p;
  std::memcpy(&p, bytes, sizeof p);
  *min = p;
  *max = p;
  for (DWORD i = 1; i < count; ++i) {
    std::memcpy(&p, bytes + size_t(i) * stride, sizeof p);
    if (p.x < min->x) min->x = p.x;
    if (p.y < min->y) min->y = p.y;
    if (p.z < min->z) min->z = p.z;
    if (p.x > max->x) max->x = p.x;
    if (p.y > max->y) max->y = p.y;
    if (p.z > max->z) max->z = p.z;
  }
  return true;
}

// With row vectors, the product applies a first and then b.
sMatrix MultiplyMatrices(const sMatrix& a, const sMatrix& b) {
  sMatrix out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      out.m[i][j] = sum;
    }
  }
  return out;
}

// The product is complete before it is assigned, so b may be the same matrix as a.
void MultiplyMatrixInPlace(sMatrix& a, const sMatrix& b) { a = MultiplyMatrices(a, b); }

sMatrix TransposeMatrix(const sMatrix& m) {
  sMatrix out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = m.m[j][i];
  return out;
}

// Gathers the nine elements outside the given row and column. The target indices advance only for
// kept elements: leaving out row 1 puts rows 0, 2 and 3 into 0, 1 and 2.
float ComputeMinor3x3(const sMatrix& m, int row, int column) {
  float s[3][3];
  for (int i = 0, si = 0; i < 4; ++i) {
    if (i == row) continue;
    for (int j = 0, sj = 0; j < 4; ++j) {
      if (j == column) continue;
      s[si][sj++] = m.m[i][j];
    }
    ++si;
  }
  return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
         s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

// Expands along the first row, with signs plus, minus, plus, minus.
float ComputeDeterminant(const sMatrix& m) {
  float det = 0.0f;
  for (int j = 0; j < 4; ++j) {
    float term = m.m[0][j] * ComputeMinor3x3(m, 0, j);
    det += (j % 2 == 0) ? term : -term;
  }
  return det;
}

// Divides the transposed cofactors by the determinant. On null, out is left unwritten, so callers
// must test the result. The inverse is built in a local, so out may point to m itself.
sMatrix* InvertMatrix(const sMatrix& m, sMatrix* out) {
  if (!out) return nullptr;
  float det = ComputeDeterminant(m);
  // The limit is absolute, so small scales count as singular too: a uniform scale of 0.02 has a
  // determinant of 0.000008 and is refused.
  if (std::fabs(det) < 0.00001f) return nullptr;
  sMatrix inverse;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Row and column are swapped here, which does the transposing.
      float cofactor = ComputeMinor3x3(m, j, i);
      if ((i + j) % 2 != 0) cofactor = -cofactor;
      inverse.m[i][j] = cofactor / det;
    }
  }
  *out = inverse;
  return out;
}

// Takes the matrix as scale, then rotation, then translation. The translation is the last row, the
// scales are the lengths of the first three rows and so never negative, and the rows at unit
// length give the rotation.
bool DecomposeMatrix(const sMatrix* m, sVector3* translation, sQuaternion* rotation, sVector3* scale) {
  if (!m || !translation || !rotation || !scale) return false;
  *translation = {m->m[3][0], m->m[3][1], m->m[3][2]};
  sMatrix r = {};
  float lengths[3];
  for (int i = 0; i < 3; ++i) {
    sVector3 row = {m->m[i][0], m->m[i][1], m->m[i][2]};
    lengths[i] = ComputeVec3Length(row);
    // A row of length 0 stays zero instead of being divided by its length.
    if (lengths[i] != 0.0f) {
      row.x /= lengths[i];
      row.y /= lengths[i];
      row.z /= lengths[i];
    }
    r.m[i][0] = row.x;
    r.m[i][1] = row.y;
    r.m[i][2] = row.z;
  }
  r.m[3][3] = 1.0f;
  *scale = {lengths[0], lengths[1], lengths[2]};
  *rotation = BuildQuaternionFromMatrix(r);
  return true;
}

sMatrix BuildScalingMatrix(float sx, float sy, float sz) {
  sMatrix m = IdentityMatrix();
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  m.m[2][2] = sz;
  return m;
}

namespace {

// A turn in the plane of axes a and b, from a toward b.
sMatrix BuildPlaneRotation(int a, int b, float angle) {
  sMatrix m = IdentityMatrix();
  float c = std::cos(angle), s = std::sin(angle);
  m.m[a][a] = c;
  // Row a is where axis a ends up: at 90 degrees it becomes axis b.
  m.m[a][b] = s;
  m.m[b][a] = -s;
  m.m[b][b] = c;
  return m;
}

}  // namespace

sMatrix BuildRotationXMatrix(float angle) { return BuildPlaneRotation(1, 2, angle); }
// The axes go in cyclic order, so this turns z toward x; swapping the two would reverse the
// direction.
sMatrix BuildRotationYMatrix(float angle) { return BuildPlaneRotation(2, 0, angle); }
sMatrix BuildRotationZMatrix(float angle) { return BuildPlaneRotation(0, 1, angle); }

// The z axis looks from eye to at, and x and y are built at right angles to it. The last row moves
// eye to the origin. If up is parallel to the line of sight, the cross product is zero and gives
// no usable x and y axes.
sMatrix BuildLookAtMatrix(const sVector3& eye, const sVector3& at, const sVector3& up) {
  sVector3 z = NormalizeVec3({at.x - eye.x, at.y - eye.y, at.z - eye.z});
  sVector3 x = NormalizeVec3(ComputeCrossProduct(up, z));
  sVector3 y = ComputeCrossProduct(z, x);
  return {{{x.x, y.x, z.x, 0.0f},
           {x.y, y.y, z.y, 0.0f},
           {x.z, y.z, z.z, 0.0f},
           {-ComputeDotProduct(x, eye), -ComputeDotProduct(y, eye), -ComputeDotProduct(z, eye), 1.0f}}};
}

sMatrix BuildPerspectiveMatrix(float fov, float aspect, float zNear, float zFar) {
  float ys = 1.0f / std::tan(fov / 2.0f);
  if (std::fabs(aspect) < 0.00001f) aspect = 1.0f;
  float xs = ys / aspect;
  // Equal near and far planes would divide by zero below, so the far plane is then taken one unit
  // behind the near one.
  float f = std::fabs(zFar - zNear) < 0.00001f ? zNear + 1.0f : zFar;
  sMatrix m = {};
  m.m[0][0] = xs;
  m.m[1][1] = ys;
  // Depth runs from 0 at the near plane to 1 at the far one. For 1 and 101 the factor is 1.01 and
  // the offset -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
  m.m[2][2] = f / (f - zNear);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zNear * f / (f - zNear);
  // Picking uses the projection built last, so building one for another purpose changes
  // BuildPickRay's results too.
  g_projectionMatrix = m;
  return m;
}

// Expects a unit quaternion; another length brings scaling and distortion into the matrix.
sMatrix BuildMatrixFromQuaternion(const sQuaternion& q) {
  sMatrix m = IdentityMatrix();
  m.m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  m.m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
  m.m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
  m.m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
  m.m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  m.m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
  m.m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
  m.m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
  m.m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  return m;
}

// The product turns by q first and then by p, the reverse of the order in MultiplyMatrices.
sQuaternion MultiplyQuaternions(const sQuaternion& p, const sQuaternion& q) {
  return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

// Compares bits, not values: a component of -0.0 does not match, nor does (0, 0, 0, -1), though it
// stands for the same rotation.
bool IsIdentityQuaternion(const sQuaternion& q) {
  const sQuaternion identity = IdentityQuaternion();
  return std::memcmp(&q, &identity, sizeof q) == 0;
}

sQuaternion NormalizeQuaternion(const sQuaternion& src) {
  float square = src.x * src.x + src.y * src.y + src.z * src.z + src.w * src.w;
  if (square == 1.0f) return src;
  float length = ComputeSquareRoot(square);
  if (length > 0.0f) return {src.x / length, src.y / length, src.z / length, src.w / length};
  return IdentityQuaternion();
}

void InvertQuaternion(sQuaternion& q) {
  // Tested before the signs change, since negating 0.0 gives -0.0, which the bitwise comparison
  // tells apart.
  bool identity = IsIdentityQuaternion(q);
  q.x = -q.x;
  q.y = -q.y;
  q.z = -q.z;
  if (!identity) q = NormalizeQuaternion(q);
}

// The axis may have any length except 0. Half the angle is used: 180 degrees about z gives about
// (0, 0, 1, 0).
sQuaternion BuildQuaternionFromAxisAngle(const sVector3& axis, float angle) {
  sVector3 a = axis;
  NormalizeVec3InPlace(a);
  float s = std::sin(angle / 2.0f);
  return {a.x * s, a.y * s, a.z * s, std::cos(angle / 2.0f)};
}

sQuaternion BuildQuaternionFromMatrix(const sMatrix& m) {
  const float m00 = m.m[0][0], m01 = m.m[0][1], m02 = m.m[0][2];
  const float m10 = m.m[1][0], m11 = m.m[1][1], m12 = m.m[1][2];
  const float m20 = m.m[2][0], m21 = m.m[2][1], m22 = m.m[2][2];
  // For a rotation matrix these are four times the squares of w, x, y and z. They add up to 4, so
  // the largest is at least 1 and the division below stays well away from zero.
  const float candidates[4] = {1.0f + m00 + m11 + m22, 1.0f + m00 - m11 - m22, 1.0f - m00 + m11 - m22,
                               1.0f - m00 - m11 + m22};
  int pick = 0;
  for (int i = 1; i < 4; ++i)
    if (candidates[i] > candidates[pick]) pick = i;
  sQuaternion q;
  switch (pick) {
    case 0:
      q = {m12 - m21, m20 - m02, m01 - m10, candidates[0]};
      break;
    case 1:
      q = {candidates[1], m10 + m01, m20 + m02, m12 - m21};
      break;
    case 2:
      q = {m10 + m01, candidates[2], m21 + m12, m20 - m02};
      break;
    default:
      q = {m20 + m02, m21 + m12, candidates[3], m01 - m10};
      break;
  }
  // Turns the chosen square back into its component and scales the others to match. For the
  // identity the candidate is 4 and the scale 0.25, so w is 1.
  float scale = ComputeSquareRoot(0.25f / candidates[pick]);
  return {q.x * scale, q.y * scale, q.z * scale, q.w * scale};
}

// Uses only the vector part and ignores w. Near zero, sin(theta) / theta tends to 1, which also
// avoids dividing 0 by 0.
sQuaternion ComputeQuaternionExp(const sQuaternion& q) {
  float theta = ComputeSquareRoot(q.x * q.x + q.y * q.y + q.z * q.z);
  float factor = std::fabs(theta) < 0.00001f ? 1.0f : std::sin(theta) / theta;
  return {q.x * factor, q.y * factor, q.z * factor, std::cos(theta)};
}

sQuaternion ComputeQuaternionLog(const sQuaternion& q) {
  float factor = 1.0f;
  // Expects a unit quaternion. At w = 1 or -1 the sine below would be 0, so the vector part is
  // passed on unscaled.
  if (std::fabs(q.w) < 1.0f) {
    float theta = std::acos(q.w);
    factor = theta / std::sin(theta);
  }
  return {q.x * factor, q.y * factor, q.z * factor, 0.0f};
}

sQuaternion SlerpQuaternions(const sQuaternion& q0, const sQuaternion& q1, float t) {
  if (t <= 0.0f) return q0;
  if (t >= 1.0f) return q1;
  sQuaternion end = q1;
  float c = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
  // A quaternion and its negative are the same rotation; flipping the end when the dot product is
  // negative takes the shorter way round.
  if (c < 0.0f) {
    c = -c;
    end = {-q1.x, -q1.y, -q1.z, -q1.w};
  }
  float w0, w1;
  // Nearly equal rotations would divide by a sine close to 0, so plain linear weights are used.
  if (c > 0.99999f) {
    w0 = 1.0f - t;
    w1 = t;
  } else {
    float theta = std::acos(c);
    float s = std::sin(theta);
    w0 = std::sin((1.0f - t) * theta) / s;
    w1 = std::sin(t * theta) / s;
  }
  return {w0 * q0.x + w1 * end.x, w0 * q0.y + w1 * end.y, w0 * q0.z + w1 * end.z, w0 * q0.w + w1 * end.w};
}

sQuaternion SquadQuaternions(const sQuaternion& q1, const sQuaternion& q2, const sQuaternion& a,
                             const sQuaternion& b, float t) {
  // The outer weight is 0 at both ends and 0.5 at t = 0.5, so the curve starts at q1 and ends at
  // q2, while a and b only bend it in between.
  return SlerpQuaternions(SlerpQuaternions(q1, q2, t), SlerpQuaternions(a, b, t), 2.0f * t * (1.0f - t));
}

void InterpolateHermite(int count, const float* y0, const float* d0, const float* y1, const float* d1, float t,
                        float* out) {
  if (!y0 || !d0 || !y1 || !d1 || !out) return;
  float t2 = t * t, t3 = t2 * t;
  // The weights give y0 at t = 0 and y1 at t = 1. Halfway they are 0.5, 0.125, 0.5 and -0.125, for
  // y0, d0, y1 and d1 in turn.
  float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  float h10 = t3 - 2.0f * t2 + t;
  float h01 = 3.0f * t2 - 2.0f * t3;
  float h11 = t3 - t2;
  for (int i = 0; i < count; ++i) out[i] = h00 * y0[i] + h10 * d0[i] + h01 * y1[i] + h11 * d1[i];
}

namespace {

// Takes the ray into the space that m maps to the ray's current space; a singular m leaves it as it is.
void TransformRayByInverse(sRay& ray, const sMatrix& m) {
  sMatrix inverse;
  if (!InvertMatrix(m, &inverse)) return;
  ray.origin = TransformCoord(ray.origin, inverse);
  // A fourth component of 0 keeps the translation out of the direction.
  sVector4 d = TransformVec4({ray.direction.x, ray.direction.y, ray.direction.z, 0.0f}, inverse);
  ray.direction = {d.x, d.y, d.z};
}

}  // namespace

sRay BuildPickRay(const RECT& viewport, int x, int y, const sMatrix& view, const sMatrix* world) {
  const sMatrix& p = g_projectionMatrix;
  float w = float(viewport.right - viewport.left);
  float h = float(viewport.bottom - viewport.top);
  sRay ray;
  ray.origin = {0.0f, 0.0f, 0.0f};
  // Maps the pixel to -1 to 1 and undoes the projection's scaling: in a viewport 800 wide starting
  // at 0, x = 600 gives (1200 - 800) / 800 = 0.5. The y axis is flipped, as pixels count downward.
  ray.direction = {(2.0f * float(x) - 2.0f * float(viewport.left) - w) / w / p.m[0][0],
                   (2.0f * float(viewport.top) - 2.0f * float(y) + h) / h / p.m[1][1], 1.0f};
  TransformRayByInverse(ray, view);
  // With a world matrix the ray ends up in the object's own space; without one it stays in world
  // space.
  if (world) TransformRayByInverse(ray, *world);
  // Done last, because a scale in the matrices changes the direction's length.
  NormalizeVec3InPlace(ray.direction);
  return ray;
}

bool IntersectTriangle(const sRay& ray, const sVector3& a, const sVector3& b, const sVector3& c, float* t,
                       float* u, float* v) {
  sVector3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
  sVector3 e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
  sVector3 p = ComputeCrossProduct(ray.direction, e2);
  float det = ComputeDotProduct(p, e1);
  // Accepts only triangles whose normal, the cross product of e1 and e2, points against the ray;
  // those facing away or seen edge-on are missed.
  if (det < 0.0001f) return false;
  sVector3 s = {ray.origin.x - a.x, ray.origin.y - a.y, ray.origin.z - a.z};
  float hitU = ComputeDotProduct(s, p);
  // hitU and hitV are still multiplied by det, so they are compared with det, and the division
  // waits until a hit is certain.
  if (hitU < 0.0f || hitU > det) return false;
  sVector3 q = ComputeCrossProduct(s, e1);
  float hitV = ComputeDotProduct(ray.direction, q);
  if (hitV < 0.0f || hitU + hitV > det) return false;
  float hitT = ComputeDotProduct(e2, q);
  if (t) *t = hitT / det;
  // The hit point is a + u * (b - a) + v * (c - a), so u and v can also blend values held at the
  // corners.
  if (u) *u = hitU / det;
  if (v) *v = hitV / det;
  return true;
}
