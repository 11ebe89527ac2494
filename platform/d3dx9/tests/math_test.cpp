// Checks the D3DX matrix builders, transforms and bounding volumes against their formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx9.h"

namespace {

// The tests feed small hand-picked inputs to D3DX functions and compare the results with values
// worked out from the formulas. ExpectNear compares two matrices cell by cell within 1e-5 and
// names the case and the cell on failure. Vectors are rows here, so translation sits in the fourth
// row of a matrix and the left factor of a product acts first.
void ExpectNear(const D3DXMATRIX& got, const D3DXMATRIX& want, const char* what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5f) << what << " [" << i << "][" << j << "]";
}

TEST(D3DXMath, BuildersMatchTheirFormulas) {
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  D3DXMATRIX m;
  // Each builder returns the pointer it was given, and the row copies that matrix at once. Braced
  // initialisers run left to right, so the rows can share m without spoiling each other's result.
  struct Case {
    const char* name;
    D3DXMATRIX got;
    D3DXMATRIX want;
  } cases[] = {
      {"identity", *D3DXMatrixIdentity(&m), D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"scaling", *D3DXMatrixScaling(&m, 2, 3, 4), D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1)},
      {"translation", *D3DXMatrixTranslation(&m, 5, 6, 7),
       D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1)},
      {"rotation x", *D3DXMatrixRotationX(&m, 0.3f), D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1)},
      {"rotation y", *D3DXMatrixRotationY(&m, 0.3f), D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1)},
  };
  for (const Case& k : cases) ExpectNear(k.got, k.want, k.name);

  // The axis is normalised: a long x axis gives rotation x, a long y axis rotation y.
  D3DXVECTOR3 x_axis(5, 0, 0), y_axis(0, 0.5f, 0);
  // ExpectNear takes references, so the expected matrix needs its own storage: with both sides
  // built in m, a matrix would be compared with itself.
  D3DXMATRIX rx, ry;
  ExpectNear(*D3DXMatrixRotationAxis(&m, &x_axis, 0.3f), *D3DXMatrixRotationX(&rx, 0.3f), "axis x");
  ExpectNear(*D3DXMatrixRotationAxis(&m, &y_axis, 0.3f), *D3DXMatrixRotationY(&ry, 0.3f), "axis y");
  // The flip axis of the cube effect: turning (0.5, 0.5, 0) by pi swaps x and y.
  D3DXVECTOR3 diagonal(0.5f, 0.5f, 0), p(1, 0, 0), q;
  // A half turn about a unit axis a sends p to 2(a.p)a - p. With a = (0.707, 0.707, 0) and p = (1,
  // 0, 0) that is (1, 1, 0) - (1, 0, 0) = (0, 1, 0).
  D3DXMatrixRotationAxis(&m, &diagonal, D3DX_PI);
  D3DXVec3TransformCoord(&q, &p, &m);
  EXPECT_NEAR(q.x, 0, 1e-5f);
  EXPECT_NEAR(q.y, 1, 1e-5f);
}

TEST(D3DXMath, PerspectiveAndLookAt) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, D3DX_PI / 4, 800.0f / 600.0f, 1.0f, 10000.0f);
  const float ys = 1.0f / std::tan(D3DX_PI / 8);
  ExpectNear(m, D3DXMATRIX(ys / (800.0f / 600.0f), 0, 0, 0, 0, ys, 0, 0, 0, 0, 10000.0f / 9999.0f, 1, 0, 0,
                           -10000.0f / 9999.0f, 0),
             "perspective");
  // z maps to 0 at the near plane and 1 at the far plane.
  D3DXVECTOR3 near_point(0, 0, 1), far_point(0, 0, 10000), out;
  // The transform divides by w, which this matrix sets to the view z. At z = 10000 the sum is
  // (10000 * 10000 - 10000) / 9999 = 10000, and dividing by w = 10000 gives 1.
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &near_point, &m)->z, 0.0f, 1e-6f);
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &far_point, &m)->z, 1.0f, 1e-5f);

  D3DXVECTOR3 eye(0, 0, -2), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&m, &eye, &at, &up);
  ExpectNear(m, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1), "look at");
  D3DXVECTOR3 side_eye(3, 0, 0);
  D3DXMatrixLookAtLH(&m, &side_eye, &at, &up);
  D3DXVECTOR3 origin(0, 0, 0);
  D3DXVec3TransformCoord(&out, &origin, &m);
  EXPECT_NEAR(out.z, 3.0f, 1e-5f);  // the target lies 3 ahead
}

TEST(D3DXMath, MultiplyAppliesTheFirstArgumentFirst) {
  D3DXMATRIX s, t, st, ts;
  D3DXMatrixScaling(&s, 2, 2, 2);
  D3DXMatrixTranslation(&t, 1, 0, 0);
  D3DXMatrixMultiply(&st, &s, &t);
  D3DXMatrixMultiply(&ts, &t, &s);
  D3DXVECTOR3 p(1, 0, 0), out;
  EXPECT_FLOAT_EQ(D3DXVec3TransformCoord(&out, &p, &st)->x, 3.0f);
  EXPECT_FLOAT_EQ(D3DXVec3TransformCoord(&out, &p, &ts)->x, 4.0f);
  // The output is also an input, so the product must not overwrite elements it has still to read.
  D3DXMatrixMultiply(&s, &s, &t);  // in place
  ExpectNear(s, st, "aliased");
}

TEST(D3DXMath, Transformation2DScalesAndTurnsClockwiseAboutTheCentres) {
  D3DXMATRIX m;
  const D3DXVECTOR2 centre(100, 50), zoom(2, 3), pan(10, 20);
  struct Case {
    const D3DXVECTOR2* sc;
    const D3DXVECTOR2* scaling;
    const D3DXVECTOR2* rc;
    float angle;
    const D3DXVECTOR2* t;
    D3DXVECTOR2 in, want;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0, nullptr, {7, 8}, {7, 8}},                    // all null: identity
      {&centre, &zoom, &centre, 0, nullptr, {101, 51}, {102, 53}},                // scaled about the centre
      {&centre, &zoom, &centre, 0, &pan, {100, 50}, {110, 70}},                   // the centre only moves by pan
      {nullptr, nullptr, &centre, D3DX_PI / 2, nullptr, {110, 50}, {100, 60}},    // +x to +y: clockwise, y down
      {&centre, &zoom, &centre, D3DX_PI / 2, &pan, {101, 50}, {110, 72}},         // scale, then turn, then pan
  };
  for (const Case& k : cases) {
    // The last row traced: (101, 50) lies 1 right of the centre, scaling makes that 2, the quarter
    // turn puts it 2 below at (100, 52), and pan gives (110, 72).
    D3DXMatrixTransformation2D(&m, k.sc, 0, k.scaling, k.rc, k.angle, k.t);
    D3DXVECTOR2 out;
    D3DXVec2TransformCoord(&out, &k.in, &m);
    EXPECT_NEAR(out.x, k.want.x, 1e-4f);
    EXPECT_NEAR(out.y, k.want.y, 1e-4f);
  }
  // A scaling rotation of 90 degrees swaps the axes the scaling acts on.
  D3DXMatrixTransformation2D(&m, nullptr, D3DX_PI / 2, &zoom, nullptr, 0, nullptr);
  D3DXVECTOR2 in(1, 0), out;
  D3DXVec2TransformCoord(&out, &in, &m);
  // The scaling acts in turned axes: (1, 0) turns back to (0, -1), y scales by 3 to (0, -3), and
  // turning forward gives (3, 0).
  EXPECT_NEAR(out.x, 3.0f, 1e-5f);
  EXPECT_NEAR(out.y, 0.0f, 1e-5f);
}

TEST(D3DXMath, VectorsColoursAndBounds) {
  D3DXVECTOR3 zero(0, 0, 0), v(0, 0, 2), n;
  EXPECT_EQ(*D3DXVec3Normalize(&n, &zero), zero);
  EXPECT_EQ(*D3DXVec3Normalize(&n, &v), D3DXVECTOR3(0, 0, 1));
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  EXPECT_EQ(*D3DXVec3Cross(&n, &x, &y), D3DXVECTOR3(0, 0, 1));

  D3DXMATRIX projective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
  D3DXVECTOR2 p(4, 6), out;
  EXPECT_EQ(*D3DXVec2TransformCoord(&out, &p, &projective), D3DXVECTOR2(2, 3));

  // Channels are clamped to 0..1 and packed as ARGB: red 1.5 becomes FF, blue -1 becomes 00, and
  // green 0.5 * 255 = 127.5 rounds up to 80 hex.
  EXPECT_EQ(DWORD(D3DXCOLOR(1.5f, 0.5f, -1.0f, 1.0f)), 0xFFFF8000u);
  EXPECT_EQ(DWORD(D3DXCOLOR(0x80FF0000u)), 0x80FF0000u);

  // Positions inside a 20-byte vertex, 3 of them.
  struct Vertex {
    D3DXVECTOR3 p;
    DWORD colour;
    float u;
  } vertices[] = {{{1, -2, 3}, 0, 0}, {{-1, 5, 0}, 0, 0}, {{0, 0, 9}, 0, 0}};
  D3DXVECTOR3 lo, hi, centre;
  float radius = 0;
  ASSERT_EQ(D3DXComputeBoundingBox(&vertices[0].p, 3, sizeof(Vertex), &lo, &hi), D3D_OK);
  EXPECT_EQ(lo, D3DXVECTOR3(-1, -2, 0));
  EXPECT_EQ(hi, D3DXVECTOR3(1, 5, 9));
  EXPECT_EQ(D3DXComputeBoundingBox(&vertices[0].p, 0, sizeof(Vertex), &lo, &hi), D3DERR_INVALIDCALL);
  // The centre is the mean of the points: y = (-2 + 5 + 0) / 3 = 1, z = (3 + 0 + 9) / 3 = 4. The
  // farthest point, (-1, 5, 0), differs from it by (-1, 4, -4), hence the root of 33.
  ASSERT_EQ(D3DXComputeBoundingSphere(&vertices[0].p, 3, sizeof(Vertex), &centre, &radius), D3D_OK);
  EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.y, 1.0f, 1e-6f);
  EXPECT_NEAR(centre.z, 4.0f, 1e-6f);
  EXPECT_NEAR(radius, std::sqrt(1.0f + 16.0f + 16.0f), 1e-5f);
}

}  // namespace
