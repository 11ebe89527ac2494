// Tolerant comparisons of the engine's vectors, matrices and quaternions for the tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/math3d.h"

// Compares component by component within an absolute tolerance through EXPECT_NEAR, which records
// a failure and carries on, so one bad result reports each component that is off, while
// ExpectSameRotation only settles the sign before using ExpectQuaternionNear.
inline void ExpectVectorNear(const sVector3& a, const sVector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectMatrixNear(const sMatrix& a, const sMatrix& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "at [" << i << "][" << j << "]";
}

inline void ExpectQuaternionNear(const sQuaternion& a, const sQuaternion& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const sQuaternion& a, const sQuaternion& b, float tolerance = 1e-5f) {
  // A negative dot product means the two lie on opposite sides: (0, 0, 0, 1) with (0, 0, 0, -1)
  // gives -1, so b is negated first.
  float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
  ExpectQuaternionNear(a, {sign * b.x, sign * b.y, sign * b.z, sign * b.w}, tolerance);
}

inline constexpr float kPi = 3.14159265358979f;
