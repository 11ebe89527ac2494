// The engine's vector, matrix and quaternion helpers against their formulas.
#include "engine/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/tests/math_expect.h"

namespace {

// Holds the vector, matrix and quaternion functions to written-out formulas, inverses and values
// worked by hand. Vectors are rows here: a translation sits in the last matrix row, and in a
// matrix product the left factor acts first. Results are compared within a tolerance, with a
// tolerance of 0, or byte by byte where even the sign of a zero counts. Building a perspective
// matrix also stores it in a global, and the pick-ray test depends on having made that call first.
constexpr float kTolerance = 1e-5f;

sMatrix Translation(float x, float y, float z) {
  sMatrix m = IdentityMatrix();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// Stricter than comparing the numbers, since 0.0 and -0.0 differ here.
bool SameBytes(const sQuaternion& a, const sQuaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Math3d, InvertMatrixGivesTheInverseOrNothing) {
  sMatrix general = {{{2, 0, 1, 0}, {1, 3, 0, 0}, {0, 1, 4, 0}, {5, -2, 1, 1}}};
  const sMatrix invertible[] = {
      IdentityMatrix(),
      BuildScalingMatrix(2.0f, 0.5f, 4.0f),
      MultiplyMatrices(BuildRotationYMatrix(0.7f), Translation(3, -1, 2)),
      MultiplyMatrices(BuildRotationXMatrix(1.2f), BuildRotationZMatrix(-0.4f)),
      general,
  };
  for (const sMatrix& m : invertible) {
    sMatrix inverse;
    // Success is reported by returning the output pointer itself.
    ASSERT_EQ(InvertMatrix(m, &inverse), &inverse);
    ExpectMatrixNear(MultiplyMatrices(m, inverse), IdentityMatrix());
  }
  // Expanded along the first row of the upper 3 x 3 part: 2 * (3 * 4 - 0 * 1) + 1 * (1 * 1 - 3 *
  // 0) = 25.
  EXPECT_NEAR(ComputeDeterminant(general), 2 * 12 - 0 + 1 * 1, kTolerance);

  // Determinant 0.000005 is below the threshold: null, and the output keeps what it held.
  sMatrix out = Translation(7, 8, 9);
  EXPECT_EQ(InvertMatrix(BuildScalingMatrix(0.01f, 0.01f, 0.05f), &out), nullptr);
  ExpectMatrixNear(out, Translation(7, 8, 9), 0.0f);

  // Input and output are the same object, so an inversion that reads its input after starting to
  // write would fail. The product uses the untouched original.
  sMatrix inPlace = general;
  ASSERT_NE(InvertMatrix(inPlace, &inPlace), nullptr);
  ExpectMatrixNear(MultiplyMatrices(general, inPlace), IdentityMatrix());
}

TEST(Math3d, DecomposeMatrixSplitsScaleRotationAndTranslation) {
  struct Case {
    sVector3 scale;
    sVector3 axis;
    float angle;
    sVector3 translation;
  };
  // The scales are all positive, because two negative ones equal a half turn and could not be told
  // apart from the rotation.
  const Case cases[] = {
      {{1, 1, 1}, {0, 1, 0}, 0.0f, {0, 0, 0}},
      {{2, 3, 4}, {0, 1, 0}, 0.5f, {1, -2, 3}},
      {{0.5f, 0.5f, 0.5f}, {1, 1, 0}, 2.0f, {-4, 0, 9}},
      {{1, 2, 1}, {0, 0, 1}, kPi, {0, 5, 0}},
      {{3, 1, 2}, {1, 0, 0}, -1.0f, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    sQuaternion rotation = BuildQuaternionFromAxisAngle(c.axis, c.angle);
    // Scale acts first, then rotation, then translation. In that order each of the first three
    // rows is a rotation row times one scale, so its length gives the scale back.
    sMatrix m = MultiplyMatrices(MultiplyMatrices(BuildScalingMatrix(c.scale.x, c.scale.y, c.scale.z),
                                                  BuildMatrixFromQuaternion(rotation)),
                                 Translation(c.translation.x, c.translation.y, c.translation.z));
    sVector3 t, s;
    sQuaternion r;
    ASSERT_TRUE(DecomposeMatrix(&m, &t, &r, &s));
    ExpectVectorNear(t, c.translation);
    ExpectVectorNear(s, c.scale, 1e-4f);
    ExpectSameRotation(r, rotation, 1e-4f);
  }
  sMatrix m = IdentityMatrix();
  sVector3 t, s;
  sQuaternion r;
  // A missing input matrix and a missing rotation output are each refused with false.
  EXPECT_FALSE(DecomposeMatrix(nullptr, &t, &r, &s));
  EXPECT_FALSE(DecomposeMatrix(&m, &t, nullptr, &s));
}

TEST(Math3d, QuaternionAndMatrixRoundTripThroughEveryLargestDiagonal) {
  // Half turns about x, y and z make the x, y and z candidates the largest.
  const sQuaternion cases[] = {
      IdentityQuaternion(),
      BuildQuaternionFromAxisAngle({1, 0, 0}, kPi),
      BuildQuaternionFromAxisAngle({0, 1, 0}, kPi),
      BuildQuaternionFromAxisAngle({0, 0, 1}, kPi),
      BuildQuaternionFromAxisAngle({1, 2, 3}, 0.8f),
      BuildQuaternionFromAxisAngle({-1, 0.5f, 0.2f}, 2.9f),
  };
  // A half turn has w = cos(pi / 2), about 0, so a conversion that divided by w in every case
  // would break on those; the identity has w = 1 as its largest part.
  for (const sQuaternion& q : cases) ExpectSameRotation(BuildQuaternionFromMatrix(BuildMatrixFromQuaternion(q)), q);
  // The axis rotations are the matrices of their quaternions.
  ExpectMatrixNear(BuildMatrixFromQuaternion(BuildQuaternionFromAxisAngle({1, 0, 0}, 0.6f)),
                   BuildRotationXMatrix(0.6f));
  ExpectMatrixNear(BuildMatrixFromQuaternion(BuildQuaternionFromAxisAngle({0, 1, 0}, 0.6f)),
                   BuildRotationYMatrix(0.6f));
  // The negative angle checks the direction of turning as well as the amount.
  ExpectMatrixNear(BuildMatrixFromQuaternion(BuildQuaternionFromAxisAngle({0, 0, 1}, -2.1f)),
                   BuildRotationZMatrix(-2.1f));
}

TEST(Math3d, LookAtFollowsItsFormula) {
  struct Case {
    sVector3 eye, at, up;
  };
  const Case cases[] = {
      {{0, 0, -2}, {0, 0, 0}, {0, 1, 0}},
      {{3, 4, 5}, {1, 1, 1}, {0, 1, 0}},
      {{-1, 2, 0.5f}, {4, 0, -3}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    // The z axis points from the eye to the target, which makes the view left-handed.
    sVector3 z = NormalizeVec3({c.at.x - c.eye.x, c.at.y - c.eye.y, c.at.z - c.eye.z});
    sVector3 x = NormalizeVec3(ComputeCrossProduct(c.up, z));
    // Needs no normalising, as z and x already are perpendicular unit vectors.
    sVector3 y = ComputeCrossProduct(z, x);
    const float tx = -ComputeDotProduct(x, c.eye), ty = -ComputeDotProduct(y, c.eye),
                tz = -ComputeDotProduct(z, c.eye);
    sMatrix expected = {{{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {tx, ty, tz, 1}}};
    sMatrix view = BuildLookAtMatrix(c.eye, c.at, c.up);
    // With a tolerance of 0 the function has to round as the lines above do; reordering its
    // arithmetic can fail this check.
    ExpectMatrixNear(view, expected, 0.0f);
    // The eye goes to the origin and the target onto the +z axis.
    ExpectVectorNear(TransformCoord(c.eye, view), {0, 0, 0}, 1e-5f);
    sVector3 d = {c.at.x - c.eye.x, c.at.y - c.eye.y, c.at.z - c.eye.z};
    ExpectVectorNear(TransformCoord(c.at, view), {0, 0, ComputeVec3Length(d)}, 1e-5f);
  }
  sMatrix view = BuildLookAtMatrix({0, 0, -2}, {0, 0, 0}, {0, 1, 0});
  // The axes are those of the world here, so the view is a plain shift by -(1 * -2) = 2 along z.
  ExpectMatrixNear(view, Translation(0, 0, 2), 0.0f);
}

TEST(Math3d, PerspectiveFollowsItsFormulaAndGuardsItsInputs) {
  struct Case {
    float fov, aspect, zn, zf;
    float xs, ys, f;
  };
  // The scale is 1 / tan(fov / 2), hence pi / 8 for the field of view of pi / 4 used in each case.
  const float ys = 1.0f / std::tan(kPi / 8.0f);
  const Case cases[] = {
      {kPi / 4, 4.0f / 3.0f, 1.0f, 100.0f, ys * 0.75f, ys, 100.0f},
      {kPi / 4, 0.0f, 1.0f, 100.0f, ys, ys, 100.0f},  // aspect 0 is taken as 1
      {kPi / 4, 2.0f, 5.0f, 5.0f, ys / 2, ys, 6.0f},  // near = far: far is near + 1
  };
  for (const Case& c : cases) {
    sMatrix p = BuildPerspectiveMatrix(c.fov, c.aspect, c.zn, c.zf);
    sMatrix expected = {};
    expected.m[0][0] = c.xs;
    expected.m[1][1] = c.ys;
    // In the near = far case this is 6 / (6 - 5) = 6 and the entry below is -30; without moving
    // the far plane the divisor would be 0.
    expected.m[2][2] = c.f / (c.f - c.zn);
    expected.m[2][3] = 1.0f;
    expected.m[3][2] = -c.zn * c.f / (c.f - c.zn);
    ExpectMatrixNear(p, expected, 1e-5f);
    // The builder also leaves its result in the global, which must hold the same matrix.
    ExpectMatrixNear(g_projectionMatrix, p, 0.0f);
  }
}

TEST(Math3d, TransformCoordDividesOnlyForProjectiveMatrices) {
  // A 90-degree field gives scales of 1, and the depth factor is 11 / (11 - 1) = 1.1. At z = 3 the
  // depth is (3.3 - 1.1) / 3, about 0.733.
  sMatrix p = BuildPerspectiveMatrix(kPi / 2, 1.0f, 1.0f, 11.0f);
  sVector3 r = TransformCoord({1, 2, 3}, p);
  // W is z = 3.
  ExpectVectorNear(r, {1.0f / 3.0f, 2.0f / 3.0f, (3.0f * 1.1f - 1.1f) / 3.0f});
  ExpectVectorNear(TransformCoord({1, 2, 3}, Translation(1, 1, 1)), {2, 3, 4}, 0.0f);
  // With w = 0 the vector is a direction: the quarter turn takes x to y, and the shift by 5 has no
  // effect.
  sVector4 d = TransformVec4({1, 0, 0, 0}, MultiplyMatrices(BuildRotationZMatrix(kPi / 2), Translation(5, 5, 5)));
  EXPECT_NEAR(d.x, 0.0f, kTolerance);
  EXPECT_NEAR(d.y, 1.0f, kTolerance);
  EXPECT_EQ(d.w, 0.0f);
}

TEST(Math3d, VectorEdgeCases) {
  // A zero vector has no direction and comes back as zero instead of the result of a division by
  // 0.
  ExpectVectorNear(NormalizeVec3({0, 0, 0}), {0, 0, 0}, 0.0f);
  ExpectVectorNear(NormalizeVec3({0, 0, 2}), {0, 0, 1}, 0.0f);
  const sVector3 unit = {0.6f, 0.8f, 0.0f};
  sVector3 same = NormalizeVec3(unit);
  // A vector already of unit length must come back bit for bit; dividing by a rounded length could
  // change its last digits.
  EXPECT_EQ(std::memcmp(&same, &unit, sizeof unit), 0);
  sVector3 zero = {0, 0, 0};
  NormalizeVec3InPlace(zero);
  ExpectVectorNear(zero, {0, 0, 0}, 0.0f);

  const RECT rect = {10, 20, 110, 220};
  struct Point {
    int x, y;
    bool inside;
  };
  // All four borders count as inside, unlike the Windows PtInRect, which leaves out the right and
  // bottom ones.
  const Point points[] = {{10, 20, true}, {110, 220, true}, {110, 100, true}, {50, 220, true},
                          {9, 100, false}, {111, 100, false}, {50, 19, false}, {50, 221, false}};
  for (const Point& p : points) EXPECT_EQ(IsPointInRect(rect, p.x, p.y), p.inside) << p.x << "," << p.y;

  struct Vertex {
    sVector3 position;
    float u, v;
  };
  const Vertex vertices[] = {{{1, 5, -2}, 0, 0}, {{-3, 2, 4}, 0, 0}, {{0, -1, 1}, 0, 0}};
  sVector3 lo, hi;
  // The stride steps over u and v to the next position. Each axis is taken by itself: the low
  // corner gets its x, y and z from three different vertices.
  ASSERT_TRUE(ComputeBoundingBox(vertices, 3, sizeof(Vertex), &lo, &hi));
  ExpectVectorNear(lo, {-3, -1, -2}, 0.0f);
  ExpectVectorNear(hi, {1, 5, 4}, 0.0f);
  EXPECT_FALSE(ComputeBoundingBox(nullptr, 3, sizeof(Vertex), &lo, &hi));
  EXPECT_FALSE(ComputeBoundingBox(vertices, 0, sizeof(Vertex), &lo, &hi));
}

TEST(Math3d, QuaternionProductsAndIdentity) {
  sQuaternion p = BuildQuaternionFromAxisAngle({1, 0, 0}, 0.9f);
  sQuaternion q = BuildQuaternionFromAxisAngle({0, 1, 0}, -0.4f);
  // As rotations of row vectors: q first, then p.
  ExpectMatrixNear(BuildMatrixFromQuaternion(MultiplyQuaternions(p, q)),
                   MultiplyMatrices(BuildMatrixFromQuaternion(q), BuildMatrixFromQuaternion(p)));

  EXPECT_TRUE(IsIdentityQuaternion({0, 0, 0, 1}));
  // -0.0 equals 0 as a number, yet this is not accepted as the identity, so the check is on the
  // exact bits.
  EXPECT_FALSE(IsIdentityQuaternion({-0.0f, 0, 0, 1}));
  // A quaternion of length 0 cannot be scaled to 1, so the identity stands in for it.
  EXPECT_TRUE(SameBytes(NormalizeQuaternion({0, 0, 0, 0}), IdentityQuaternion()));
  ExpectSameRotation(NormalizeQuaternion({0, 0, 0, 2}), IdentityQuaternion());

  sQuaternion inverse = p;
  InvertQuaternion(inverse);
  ExpectSameRotation(MultiplyQuaternions(p, inverse), IdentityQuaternion());
  sQuaternion identity = IdentityQuaternion();
  InvertQuaternion(identity);
  // Inverting flips the signs of x, y and z even when they are zero, which only the byte
  // comparison can see.
  EXPECT_TRUE(SameBytes(identity, {-0.0f, -0.0f, -0.0f, 1.0f}));

  sQuaternion zeroAxis = BuildQuaternionFromAxisAngle({0, 0, 0}, 1.0f);
  // Without an axis the vector part stays 0, but w is still the cosine of half the angle, so the
  // result is not of unit length.
  EXPECT_TRUE(SameBytes(zeroAxis, {0, 0, 0, std::cos(0.5f)}));

  sQuaternion unit = BuildQuaternionFromAxisAngle({1, 2, 2}, 1.3f);
  ExpectSameRotation(ComputeQuaternionExp(ComputeQuaternionLog(unit)), unit);
  sQuaternion log = ComputeQuaternionLog(unit);
  EXPECT_EQ(log.w, 0.0f);
  // The logarithm is the unit axis times half the angle: 1.3 / 2 = 0.65.
  EXPECT_NEAR(ComputeVec3Length({log.x, log.y, log.z}), 0.65f, kTolerance);
}

TEST(Math3d, SlerpAndSquadAtTheEndsAndTheMiddle) {
  const sQuaternion a = BuildQuaternionFromAxisAngle({0, 1, 0}, 0.2f);
  const sQuaternion b = BuildQuaternionFromAxisAngle({0, 1, 0}, 1.8f);
  // The same rotation as a with every sign turned, which gives a dot product of -1 with it.
  const sQuaternion negA = {-a.x, -a.y, -a.z, -a.w};
  struct Case {
    sQuaternion q0, q1;
    float t;
    sQuaternion expected;
    bool exact;
  };
  // A t outside 0 to 1 returns the nearer end unchanged. About a shared axis the angles blend
  // evenly: 0.2 + 0.5 * 1.6 = 1.0 and 0.2 + 0.25 * 1.6 = 0.6.
  const Case cases[] = {
      {a, b, 0.0f, a, true},
      {a, b, -0.5f, a, true},
      {a, b, 1.0f, b, true},
      {a, negA, 1.2f, negA, true},  // past the end: the second argument as given, not negated
      {a, b, 0.5f, BuildQuaternionFromAxisAngle({0, 1, 0}, 1.0f), false},
      {a, b, 0.25f, BuildQuaternionFromAxisAngle({0, 1, 0}, 0.6f), false},
      {a, negA, 0.5f, a, false},  // the shorter arc: q and -q meet at q
      {a, a, 0.3f, a, false},     // nearly equal: linear weights
  };
  for (const Case& c : cases) {
    sQuaternion r = SlerpQuaternions(c.q0, c.q1, c.t);
    if (c.exact) {
      EXPECT_TRUE(SameBytes(r, c.expected)) << "t " << c.t;
    } else {
      EXPECT_NEAR(r.x, c.expected.x, kTolerance) << "t " << c.t;
      EXPECT_NEAR(r.y, c.expected.y, kTolerance) << "t " << c.t;
      EXPECT_NEAR(r.z, c.expected.z, kTolerance) << "t " << c.t;
      EXPECT_NEAR(r.w, c.expected.w, kTolerance) << "t " << c.t;
    }
  }

  const sQuaternion s1 = BuildQuaternionFromAxisAngle({1, 0, 0}, 0.5f);
  const sQuaternion s2 = BuildQuaternionFromAxisAngle({0, 0, 1}, 1.0f);
  // At both ends the weight 2t(1 - t) of the inner curve is 0, so s1 and s2 must leave no trace.
  EXPECT_TRUE(SameBytes(SquadQuaternions(a, b, s1, s2, 0.0f), a));
  EXPECT_TRUE(SameBytes(SquadQuaternions(a, b, s1, s2, 1.0f), b));
  sQuaternion middle = SquadQuaternions(a, b, s1, s2, 0.5f);
  // At t = 0.5 that weight is 2 * 0.5 * 0.5 = 0.5, so the outer blend is halfway between the two
  // inner ones.
  const sQuaternion expected =
      SlerpQuaternions(SlerpQuaternions(a, b, 0.5f), SlerpQuaternions(s1, s2, 0.5f), 0.5f);
  ExpectSameRotation(middle, expected, 0.0f);
}

TEST(Math3d, HermiteMeetsItsEndsAndTangents) {
  const float y0[] = {1, -2}, d0[] = {4, 0}, y1[] = {3, 6}, d1[] = {-1, 2};
  float out[2];
  InterpolateHermite(2, y0, d0, y1, d1, 0.0f, out);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], -2);
  InterpolateHermite(2, y0, d0, y1, d1, 1.0f, out);
  EXPECT_FLOAT_EQ(out[0], 3);
  EXPECT_FLOAT_EQ(out[1], 6);
  InterpolateHermite(2, y0, d0, y1, d1, 0.5f, out);
  // Halfway, each end value weighs 0.5 and the tangents 0.125 and -0.125: 0.5 + 0.5 + 1.5 + 0.125
  // = 2.625.
  EXPECT_FLOAT_EQ(out[0], 0.5f * 1 + 0.125f * 4 + 0.5f * 3 - 0.125f * -1);
  EXPECT_FLOAT_EQ(out[1], 0.5f * -2 + 0.5f * 6 - 0.125f * 2);
}

TEST(Math3d, PickRayAndTriangle) {
  // The returned matrix is dropped on purpose: the ray builder gets no projection as an argument
  // and depends on what this call stores.
  BuildPerspectiveMatrix(kPi / 2, 1.0f, 1.0f, 100.0f);
  const RECT viewport = {0, 0, 200, 200};
  const sMatrix view = BuildLookAtMatrix({0, 0, -5}, {0, 0, 0}, {0, 1, 0});

  // Pixel 100 of 200 is the middle of the view, so the ray runs straight along the line of sight
  // from the eye.
  sRay centre = BuildPickRay(viewport, 100, 100, view, nullptr);
  ExpectVectorNear(centre.origin, {0, 0, -5});
  ExpectVectorNear(centre.direction, {0, 0, 1});
  // With a 90-degree field of view the right edge lies at 45 degrees.
  sRay edge = BuildPickRay(viewport, 200, 100, view, nullptr);
  // The edge direction is (1, 0, 1) before normalising, so both parts become about 0.707.
  ExpectVectorNear(edge.direction, {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
  sRay top = BuildPickRay(viewport, 100, 0, view, nullptr);
  // Screen y grows downwards and view y upwards, so row 0 must give a positive y, here about
  // 0.707.
  EXPECT_GT(top.direction.y, 0.7f);
  // A world matrix takes the ray into the object's own space.
  sMatrix world = Translation(0, 0, 3);
  sRay local = BuildPickRay(viewport, 100, 100, view, &world);
  // The inverse of the world shift is applied to the eye: -5 - 3 = -8.
  ExpectVectorNear(local.origin, {0, 0, -8});

  // Clockwise as seen from the ray's origin (left-handed front face).
  const sVector3 a = {-1, -1, 0}, b = {-1, 1, 0}, c = {1, -1, 0};
  // The ray passes exactly through corner b. That corner still counts as a hit, with u = 1 as the
  // weight of b and v = 0 as that of c.
  sRay ray = {{-1, 1, -5}, {0, 0, 1}};
  float t = 0, u = 0, v = 0;
  ASSERT_TRUE(IntersectTriangle(ray, a, b, c, &t, &u, &v));
  EXPECT_NEAR(t, 5.0f, kTolerance);
  EXPECT_NEAR(u, 1.0f, kTolerance);
  EXPECT_NEAR(v, 0.0f, kTolerance);
  // Swapping two corners reverses the winding, and the triangle is then missed from this side.
  EXPECT_FALSE(IntersectTriangle(ray, a, c, b, &t, &u, &v));  // its back
  EXPECT_FALSE(IntersectTriangle({{2, 2, -5}, {0, 0, 1}}, a, b, c, &t, &u, &v));
  // The outputs for u and v may be null when just the distance is wanted.
  ASSERT_TRUE(IntersectTriangle({{-0.5f, -0.5f, 3}, {0, 0, 1}}, a, b, c, &t, nullptr, nullptr));
  EXPECT_NEAR(t, -3.0f, kTolerance);  // behind the origin, reported all the same
}

}  // namespace
