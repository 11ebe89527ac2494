// The trackball: sphere mapping, drags, the return to the start point at every pixel, pan, zoom and saved states.
#include "engine/trackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/tests/math_expect.h"
#include "platform/win32/messages.h"

namespace {

// Drives a cTrackBall without a window, by direct calls and through MsgProc with hand-made
// messages, against its default rectangle of 640 by 480. BeginDrag starts a drag at a point, and
// Drag turns the rotation held at that moment; the tests check the resulting quaternion and the
// translation row of the matrix. State carries over between the steps of a test, so their order
// matters, while no ball is shared between tests.
TEST(TrackBall, ScreenPointsMapOntoTheBall) {
  cTrackBall ball;
  struct Case {
    int x, y;
    sVector3 expected;
  };
  // The corner (640, 480) lies at (-1, 1), outside the unit circle, and is pulled back to its rim:
  // 1 / sqrt(2) on each axis and z 0. Inside the circle z completes the unit length, so x -0.5
  // gives sqrt(0.75).
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {320, 240, {0, 0, 1}}, {0, 240, {1, 0, 0}},   {640, 240, {-1, 0, 0}},
      {320, 0, {0, -1, 0}},  {640, 480, {-r, r, 0}}, {480, 240, {-0.5f, 0, std::sqrt(0.75f)}},
  };
  for (const Case& c : cases) {
    sVector3 p = ball.ScreenToSphere(c.x, c.y);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.x << "," << c.y;
    EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.x << "," << c.y;
  }
  ball.radiusFactor = 2.0f;  // a larger ball: the right edge is half way round
  // The factor moves the ball's centre as well: column 640, where x was -1, now gives 0.
  EXPECT_NEAR(ball.ScreenToSphere(640, 240).x, 0.0f, 1e-6f);
}

TEST(TrackBall, DragFromTheCentreToTheRightEdgeTurnsAQuarterAboutY) {
  cTrackBall ball;
  ball.BeginDrag(320, 240);
  ASSERT_TRUE(ball.dragging);
  ball.Drag(640, 240);
  // x is mirrored on the ball, so the turn is negative about +y.
  ExpectQuaternionNear(ball.currentQuaternion, BuildQuaternionFromAxisAngle({0, 1, 0}, -kPi / 2));
  // A second drag composes after the first.
  ball.BeginDrag(320, 240);
  ball.Drag(640, 240);
  ExpectQuaternionNear(ball.currentQuaternion, BuildQuaternionFromAxisAngle({0, 1, 0}, -kPi), 1e-5f);
}

TEST(TrackBall, BeginDragOutsideTheRectangleDoesNothing) {
  // One pixel beyond each edge in turn. With no drag begun, Drag must leave the identity alone.
  const int outside[][2] = {{641, 240}, {-1, 240}, {320, 481}, {320, -1}};
  for (const auto& p : outside) {
    cTrackBall ball;
    ball.BeginDrag(p[0], p[1]);
    EXPECT_FALSE(ball.dragging);
    ball.Drag(100, 100);
    EXPECT_TRUE(IsIdentityQuaternion(ball.currentQuaternion));
  }
  cTrackBall ball;
  ball.BeginDrag(640, 480);  // edges belong to the rectangle
  EXPECT_TRUE(ball.dragging);
}

// A drag turns from the rotation held at its start, so the detour to (320, 100) must leave no
// trace on return. All 641 * 481 pixels are tried, among them those outside the circle, whose
// points are pulled to the rim.
TEST(TrackBall, ADragBackToItsStartKeepsTheRotationAtEveryPixel) {
  cTrackBall ball;
  const sQuaternion held = BuildQuaternionFromAxisAngle({1, 2, 3}, 0.7f);
  int bad = 0;
  for (int y = 0; y <= 480; ++y) {
    for (int x = 0; x <= 640; ++x) {
      // Set again for each pixel, or the tiny errors of some 300,000 drags would add up.
      ball.currentQuaternion = held;
      ball.BeginDrag(x, y);
      ball.Drag(320, 100);
      ball.Drag(x, y);
      const sQuaternion& q = ball.currentQuaternion;
      bool same = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
                  std::fabs(q.x - held.x) < 1e-6f && std::fabs(q.y - held.y) < 1e-6f &&
                  std::fabs(q.z - held.z) < 1e-6f && std::fabs(q.w - held.w) < 1e-6f;
      if (!same && ++bad <= 3) ADD_FAILURE() << "start pixel " << x << "," << y << ": " << q.x << " " << q.w;
    }
  }
  EXPECT_EQ(bad, 0);
}

TEST(TrackBall, MessagesPanZoomAndEndDrags) {
  cTrackBall ball;
  EXPECT_EQ(ball.kind, kReceiverInput);
  // Without a window the wheel point is taken as it comes.
  struct Case {
    UINT msg;
    WPARAM wParam;
    int x, y;
    bool handled;
    float panX, panY, zoom;
  };
  // The rows run in order on one ball, each from the state the last one left. Moving from (100,
  // 100) to (110, 90) pans by 10 * 0.5 on x and, as screen y grows downwards, by +5 on y. The
  // wheel counts 120 as one step: 240 gives 2 and -120 brings it back to 1. Points outside change
  // nothing but still count as handled.
  const Case cases[] = {
      {WM_RBUTTONDOWN, MK_RBUTTON, 100, 100, true, 0, 0, 0},
      {WM_MOUSEMOVE, MK_RBUTTON, 110, 90, true, 5, 5, 0},   // pan speed 0.5
      {WM_MOUSEMOVE, MK_RBUTTON, 700, 90, true, 5, 5, 0},   // outside: ignored
      {WM_MOUSEMOVE, 0, 200, 200, true, 5, 5, 0},           // no button
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 10, 10, true, 5, 5, 2},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 10, 10, true, 5, 5, 1},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 900, 10, true, 5, 5, 1},  // outside the rectangle
      {WM_RBUTTONUP, 0, 0, 0, true, 5, 5, 1},
      {WM_LBUTTONDBLCLK, 0, 0, 0, false, 5, 5, 1},
      {WM_KEYDOWN, 0, 0, 0, false, 5, 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ball.MsgProc(nullptr, c.msg, c.wParam, MAKELPARAM(c.x, c.y)), c.handled) << c.msg;
    EXPECT_FLOAT_EQ(ball.translationMatrix.m[3][0], c.panX) << c.msg;
    EXPECT_FLOAT_EQ(ball.translationMatrix.m[3][1], c.panY) << c.msg;
    EXPECT_FLOAT_EQ(ball.translationMatrix.m[3][2], c.zoom) << c.msg;
  }

  ball.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 240));
  EXPECT_TRUE(ball.dragging);
  ball.MsgProc(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(640, 240));
  ExpectQuaternionNear(ball.currentQuaternion, BuildQuaternionFromAxisAngle({0, 1, 0}, -kPi / 2));
  ball.MsgProc(nullptr, WM_CAPTURECHANGED, 0, 0);  // the capture went to this very window
  EXPECT_TRUE(ball.dragging);
  // Only the address matters, as a window handle that differs from the null one passed to MsgProc,
  // so the capture counts as lost.
  int otherWindow;
  EXPECT_TRUE(ball.MsgProc(nullptr, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(&otherWindow)));
  EXPECT_FALSE(ball.dragging);
  ball.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 240));
  EXPECT_TRUE(ball.MsgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(320, 240)));
  EXPECT_FALSE(ball.dragging);
}

TEST(TrackBall, PushAndPopState) {
  cTrackBall ball;
  ball.PopState();  // empty: nothing changes
  EXPECT_TRUE(IsIdentityQuaternion(ball.currentQuaternion));
  EXPECT_EQ(ball.windowRect.right, 640);

  ball.currentQuaternion = BuildQuaternionFromAxisAngle({0, 0, 1}, 0.3f);
  ball.windowRect = {0, 35, 1024, 700};
  ball.panSpeed = 0.25f;
  ball.PushState();
  const sQuaternion saved = ball.currentQuaternion;
  ball.BeginDrag(500, 300);
  ball.Drag(10, 20);
  ball.windowRect = {0, 0, 10, 10};
  ball.panSpeed = 3.0f;
  ball.translationMatrix.m[3][2] = 9.0f;
  ball.PopState();
  // The bytes must match exactly, so PopState has to bring back the saved quaternion itself, not
  // undo the drag by calculation.
  EXPECT_EQ(std::memcmp(&ball.currentQuaternion, &saved, sizeof saved), 0);
  EXPECT_EQ(ball.windowRect.bottom, 700);
  EXPECT_EQ(ball.panSpeed, 0.25f);
  EXPECT_EQ(ball.translationMatrix.m[3][2], 0.0f);
  EXPECT_TRUE(ball.stateStack.empty());
}

}  // namespace
