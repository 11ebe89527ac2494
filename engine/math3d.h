// Vectors, matrices and quaternions of the engine (left-handed, row vectors, D3DX layouts), and pick rays.
#pragma once

#include "platform/win32/types.h"

struct sVector3 {
  float x, y, z;
};

// A four-component vector; turns directions when w is 0.
struct sVector4 {
  float x, y, z, w;
};

struct sQuaternion {
  float x, y, z, w;
};

// Row-major, m[row][column]; translation in the fourth row.
struct sMatrix {
  float m[4][4];
};

struct sRay {
  sVector3 origin;
  sVector3 direction;
};

static_assert(sizeof(sVector3) == 12, "D3DXVECTOR3 layout");
static_assert(sizeof(sVector4) == 16, "D3DXVECTOR4 layout");
static_assert(sizeof(sQuaternion) == 16, "D3DXQUATERNION layout");
static_assert(sizeof(sMatrix) == 64, "D3DXMATRIX layout");
static_assert(sizeof(sRay) == 24, "origin then direction");

// Written by BuildPerspectiveMatrix, read by BuildPickRay.
extern sMatrix g_projectionMatrix;

sMatrix IdentityMatrix();
sQuaternion IdentityQuaternion();

// Vectors and rectangles.
float ComputeSquareRoot(float x);
bool IsPointInRect(const RECT& rect, int x, int y);  // all four edges inclusive
sVector3 ComputeCrossProduct(const sVector3& a, const sVector3& b);
float ComputeDotProduct(const sVector3& a, const sVector3& b);
float ComputeVec3Length(const sVector3& v);
void NormalizeVec3InPlace(sVector3& v);
sVector3 NormalizeVec3(const sVector3& src);
sVector3 TransformCoord(const sVector3& v, const sMatrix& m);
sVector4 TransformVec4(const sVector4& v, const sMatrix& m);
// points: count positions, stride bytes apart. False for a null pointer or no points.
bool ComputeBoundingBox(const void* points, DWORD count, DWORD stride, sVector3* min, sVector3* max);

// Matrices.
sMatrix MultiplyMatrices(const sMatrix& a, const sMatrix& b);
void MultiplyMatrixInPlace(sMatrix& a, const sMatrix& b);
sMatrix TransposeMatrix(const sMatrix& m);
float ComputeMinor3x3(const sMatrix& m, int row, int column);
float ComputeDeterminant(const sMatrix& m);
// out, or null (out untouched) when |determinant| < 0.00001. out may be &m.
sMatrix* InvertMatrix(const sMatrix& m, sMatrix* out);
bool DecomposeMatrix(const sMatrix* m, sVector3* translation, sQuaternion* rotation, sVector3* scale);
sMatrix BuildScalingMatrix(float sx, float sy, float sz);
sMatrix BuildRotationXMatrix(float angle);
sMatrix BuildRotationYMatrix(float angle);
sMatrix BuildRotationZMatrix(float angle);
sMatrix BuildLookAtMatrix(const sVector3& eye, const sVector3& at, const sVector3& up);
sMatrix BuildPerspectiveMatrix(float fov, float aspect, float zNear, float zFar);
sMatrix BuildMatrixFromQuaternion(const sQuaternion& q);

// Quaternions.
sQuaternion MultiplyQuaternions(const sQuaternion& p, const sQuaternion& q);  // q first, then p
bool IsIdentityQuaternion(const sQuaternion& q);  // bitwise: -0 is not 0
sQuaternion NormalizeQuaternion(const sQuaternion& src);
void InvertQuaternion(sQuaternion& q);
sQuaternion BuildQuaternionFromAxisAngle(const sVector3& axis, float angle);
sQuaternion BuildQuaternionFromMatrix(const sMatrix& m);
sQuaternion ComputeQuaternionExp(const sQuaternion& q);
sQuaternion ComputeQuaternionLog(const sQuaternion& q);
sQuaternion SlerpQuaternions(const sQuaternion& q0, const sQuaternion& q1, float t);
sQuaternion SquadQuaternions(const sQuaternion& q1, const sQuaternion& q2, const sQuaternion& a,
                             const sQuaternion& b, float t);
void InterpolateHermite(int count, const float* y0, const float* d0, const float* y1, const float* d1, float t,
                        float* out);

// Picking. world may be null; the ray then stays in world space.
sRay BuildPickRay(const RECT& viewport, int x, int y, const sMatrix& view, const sMatrix* world);
// One-sided: a ray reaching the back of A-B-C misses. t, u and v may be null.
bool IntersectTriangle(const sRay& ray, const sVector3& a, const sVector3& b, const sVector3& c, float* t,
                       float* u, float* v);
