// D3DX math: matrix builders, vector transforms and bounding volumes, all in 32-bit floats.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3dx9.h"

namespace {

// Builds matrices and applies them to vectors, following the Direct3D row-vector convention: a
// vector is multiplied from the left, translation sits in the fourth row, and in a product the
// left matrix acts first. The matrix operators go through D3DXMatrixMultiply, and the axis and
// camera builders rest on the small vector functions. The bounding functions walk vertices by a
// byte stride, so they can read positions straight out of a vertex buffer. Nothing here keeps
// state.
D3DXMATRIX Identity() {
  return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Row vectors with y down on screen: a positive angle turns +x towards +y, which is clockwise as seen.
D3DXMATRIX RotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  D3DXMATRIX m = Identity();
  m._11 = c;
  // A quarter turn takes (1, 0) to (0, 1) and (0, 1) to (-1, 0).
  m._12 = s;
  m._21 = -s;
  m._22 = c;
  return m;
}

D3DXMATRIX Translation2D(float x, float y) {
  D3DXMATRIX m = Identity();
  m._41 = x;
  m._42 = y;
  return m;
}

const D3DXVECTOR3& PositionAt(const D3DXVECTOR3* first, DWORD index, DWORD stride) {
  // The stride counts bytes, not vectors, because other vertex data may lie between positions.
  // Widening the index first keeps large offsets from wrapping where size_t is 64 bits.
  return *reinterpret_cast<const D3DXVECTOR3*>(reinterpret_cast<const BYTE*>(first) + size_t(index) * stride);
}

}  // namespace

// `a * b` applies a first and then b, so chains read from left to right.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const {
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, this, &b);
  return out;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b) {
  D3DXMatrixMultiply(this, this, &b);
  return *this;
}

// The comparison is exact, without tolerance: 0 equals -0, and a matrix holding a NaN does not
// even equal itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != b.m[i][j]) return false;
  return true;
}

// 0x80FF0000 gives red 1.0, green and blue 0, and alpha 128 / 255, about 0.502.
D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(float((argb >> 16) & 0xff) / 255.0f),
      g(float((argb >> 8) & 0xff) / 255.0f),
      b(float(argb & 0xff) / 255.0f),
      a(float(argb >> 24) / 255.0f) {}

D3DXCOLOR::operator DWORD() const {
  auto byte = [](float c) -> DWORD {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 1.0f) return 255;
    // The added half rounds to the nearest step: 0.5 gives 128 where plain truncation would give
    // 127. It also lets a byte survive the trip to float and back.
    return DWORD(c * 255.0f + 0.5f);
  };
  return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = Identity();
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;  // out may alias a or b
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = Identity();
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = Identity();
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = Identity();
  // A positive angle turns +y towards +z.
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = Identity();
  // A positive angle turns +z towards +x, which is why the signs sit the other way round from the
  // X rotation.
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  // The formula below holds for unit axes only; normalising here lets callers pass an axis of
  // another length.
  D3DXVec3Normalize(&n, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *out = Identity();
  // With the axis (0, 0, 1) these nine terms reduce to RotationZ: _11 and _22 are the cosine, _12
  // the sine, _21 its negative, and _33 is t + c = 1.
  out->_11 = t * n.x * n.x + c;
  out->_12 = t * n.x * n.y + s * n.z;
  out->_13 = t * n.x * n.z - s * n.y;
  out->_21 = t * n.x * n.y - s * n.z;
  out->_22 = t * n.y * n.y + c;
  out->_23 = t * n.y * n.z + s * n.x;
  out->_31 = t * n.x * n.z + s * n.y;
  out->_32 = t * n.y * n.z - s * n.x;
  out->_33 = t * n.z * n.z + c;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  // `fovy` is the full vertical angle in radians. Ninety degrees gives a scale of 1, and `aspect`
  // is width over height, so a wide view shrinks x.
  const float ys = 1.0f / std::tan(fovy / 2.0f);
  const float xs = ys / aspect;
  std::memset(out, 0, sizeof(*out));
  out->_11 = xs;
  out->_22 = ys;
  // Depth is mapped so that zn becomes 0 and zf becomes 1 after the divide by w. With zn 1 and zf
  // 101, _33 is 1.01 and _43 is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. The two
  // distances must differ.
  out->_33 = zf / (zf - zn);
  // Copies the view depth into w, so the later divide makes distant things smaller.
  out->_34 = 1.0f;
  out->_43 = -zn * zf / (zf - zn);
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                      const D3DXVECTOR3* up) {
  D3DXVECTOR3 z = *at - *eye, x, y;
  D3DXVec3Normalize(&z, &z);
  // `up` need not be perpendicular to the view direction, but it must not be parallel to it, or
  // this product is zero and no sideways axis is left.
  D3DXVec3Cross(&x, up, &z);
  D3DXVec3Normalize(&x, &x);
  // z and x are unit length and perpendicular, so y comes out unit length without normalising. The
  // three axes become the matrix columns, and the dot products in the last row move the eye to the
  // origin.
  D3DXVec3Cross(&y, &z, &x);
  *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -D3DXVec3Dot(&x, eye),
                    -D3DXVec3Dot(&y, eye), -D3DXVec3Dot(&z, eye), 1);
  return out;
}

// M = T(-sc) R(-sr) S R(sr) T(sc) T(-rc) R(a) T(rc) T(t), each factor the identity when its argument is null.
D3DXMATRIX* WINAPI D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_centre,
                                              float scaling_rotation, const D3DXVECTOR2* scaling,
                                              const D3DXVECTOR2* rotation_centre, float rotation,
                                              const D3DXVECTOR2* translation) {
  const D3DXVECTOR2 sc = scaling_centre ? *scaling_centre : D3DXVECTOR2(0, 0);
  const D3DXVECTOR2 rc = rotation_centre ? *rotation_centre : D3DXVECTOR2(0, 0);
  D3DXMATRIX m = Translation2D(-sc.x, -sc.y);
  // Without `scaling` the scaling rotation is ignored as well, and the two moves by the scaling
  // centre cancel out.
  if (scaling) {
    D3DXMATRIX s = Identity();
    s._11 = scaling->x;
    s._22 = scaling->y;
    // Turning back, scaling and turning forward again stretches along axes tilted by
    // scaling_rotation instead of along x and y.
    m = m * RotationZ(-scaling_rotation) * s * RotationZ(scaling_rotation);
  }
  // The rotation turns about its centre: with centre (10, 0) and a quarter turn, the point (12, 0)
  // moves to (2, 0), turns to (0, 2) and ends at (10, 2).
  m = m * Translation2D(sc.x, sc.y) * Translation2D(-rc.x, -rc.y) * RotationZ(rotation) *
      Translation2D(rc.x, rc.y);
  if (translation) m = m * Translation2D(translation->x, translation->y);
  *out = m;
  return out;
}

D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const float x = v->x * m->_11 + v->y * m->_21 + m->_41;
  const float y = v->x * m->_12 + v->y * m->_22 + m->_42;
  // The vector is treated as (x, y, 0, 1). For matrices made only of scaling, rotation and
  // translation w is 1, and the divide matters for projections. Both results are computed before
  // `out` is written, so it may be the input.
  const float w = v->x * m->_14 + v->y * m->_24 + m->_44;
  out->x = x / w;
  out->y = y / w;
  return out;
}

float WINAPI D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

float WINAPI D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  // A zero vector stays zero instead of becoming NaN. D3DXComputeNormals relies on this for
  // triangles without area and for vertices that no triangle uses.
  const float length = D3DXVec3Length(v);
  *out = length > 0.0f ? *v / length : D3DXVECTOR3(0, 0, 0);
  return out;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  // w must not be 0. After D3DXMatrixPerspectiveFovLH it is the view depth, so that happens for
  // points level with the eye.
  const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  *out = D3DXVECTOR3(x / w, y / w, z / w);
  return out;
}

HRESULT WINAPI D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* min,
                                      D3DXVECTOR3* max) {
  if (!first || !min || !max || count == 0) return D3DERR_INVALIDCALL;
  // Starting from the first vertex, not from zero, keeps the origin out of the box; a single
  // vertex gives equal corners.
  D3DXVECTOR3 lo = PositionAt(first, 0, stride), hi = lo;
  for (DWORD i = 1; i < count; ++i) {
    const D3DXVECTOR3& p = PositionAt(first, i, stride);
    lo = D3DXVECTOR3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = D3DXVECTOR3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  *min = lo;
  *max = hi;
  return D3D_OK;
}

HRESULT WINAPI D3DXComputeBoundingSphere(const D3DXVECTOR3* first, DWORD count, DWORD stride,
                                         D3DXVECTOR3* centre, float* radius) {
  if (!first || !centre || !radius || count == 0) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 sum(0, 0, 0);
  for (DWORD i = 0; i < count; ++i) sum += PositionAt(first, i, stride);
  // The centre is the average of the vertices, so it leans towards where they are dense. For x
  // values 0, 0 and 3 it is 1 and the radius is 2, although a sphere of radius 1.5 could hold
  // them.
  const D3DXVECTOR3 c = sum / float(count);
  float r = 0.0f;
  // The distances need the finished centre, hence a second pass over the vertices.
  for (DWORD i = 0; i < count; ++i) {
    const D3DXVECTOR3 d = PositionAt(first, i, stride) - c;
    r = std::max(r, D3DXVec3Length(&d));
  }
  *centre = c;
  *radius = r;
  return D3D_OK;
}
