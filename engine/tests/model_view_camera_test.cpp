// The model-view camera: its first view, wheel and pan, turns, drags, disabled input, saved states and reset.
#include "engine/model_view_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/tests/math_expect.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

float Distance(const sVector3& a, const sVector3& b) { return ComputeVec3Length({a.x - b.x, a.y - b.y, a.z - b.z}); }

bool Send(cModelViewCamera& camera, UINT msg, WPARAM wParam, int x, int y, HWND hwnd = nullptr) {
  return camera.MsgProc(hwnd, msg, wParam, MAKELPARAM(x, y));
}

TEST(ModelViewCamera, StartsTwoUnitsBehindTheOrigin) {
  cModelViewCamera camera;
  EXPECT_EQ(camera.kind, kReceiverInput);
  EXPECT_FALSE(camera.dirty);
  EXPECT_FLOAT_EQ(camera.radius, 2.0f);
  // Looking down +z from (0, 0, -2) with y up: the axes stay as they are and the origin lies 2 ahead.
  const sMatrix expected = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 1}}};
  ExpectMatrixNear(camera.UpdateViewMatrix(), expected, 0.0f);
  camera.dirty = true;  // rebuilding from the trackball gives the same view
  ExpectMatrixNear(camera.UpdateViewMatrix(), expected);
  ExpectVectorNear(camera.eye, {0, 0, -2});
}

TEST(ModelViewCamera, WheelNotchesMoveTheEyeByOnePercentEach) {
  struct Case {
    int notches;
    float factor;
  };
  const Case cases[] = {
      {3, 0.97f},
      {-2, 1.02f},
      {100, 0.01f},   // would reach the look-at point
      {250, 0.01f},   // would pass it and turn the view inside out
  };
  for (const Case& c : cases) {
    cModelViewCamera camera;
    for (int i = 0; i < std::abs(c.notches); ++i)
      EXPECT_TRUE(Send(camera, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.notches > 0 ? 120 : -120)), 320, 240));
    EXPECT_TRUE(camera.dirty);
    camera.UpdateViewMatrix();
    EXPECT_NEAR(camera.radius, 2.0f * c.factor, 1e-5f) << c.notches;
    EXPECT_NEAR(Distance(camera.eye, camera.lookAt), 2.0f * c.factor, 1e-5f) << c.notches;
    EXPECT_GT(camera.radius, 0.0f);
  }
  cModelViewCamera camera;
  EXPECT_TRUE(Send(camera, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 700, 240));  // outside the rectangle
  EXPECT_EQ(camera.wheel, 0);
}

TEST(ModelViewCamera, WheelPointIsTestedInClientCoordinates) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ZelmoraCameraTest";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "ZelmoraCameraTest", "", WS_POPUP, 300, 200, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(hwnd, nullptr);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  ASSERT_TRUE(origin.x > 0 || origin.y > 0) << "the test window must not sit at the screen's origin";

  cModelViewCamera camera;
  camera.trackball.windowRect = {0, 0, 100, 100};
  // Client (50, 50) is inside; as given, the screen point would lie outside.
  Send(camera, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), origin.x + 50, origin.y + 50, hwnd);
  EXPECT_EQ(camera.wheel, 120);
  // Screen (50, 50) is client (50 - x, 50 - y): outside.
  Send(camera, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 50, 50, hwnd);
  EXPECT_EQ(camera.wheel, 120);

  cTrackBall ball;
  ball.windowRect = {0, 0, 100, 100};
  ball.MsgProc(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(origin.x + 50, origin.y + 50));
  EXPECT_FLOAT_EQ(ball.translationMatrix.m[3][2], 1.0f);

  DestroyWindow(hwnd);
  UnregisterClassA("ZelmoraCameraTest", nullptr);
}

TEST(ModelViewCamera, RightDragPansTheLookAtPoint) {
  cModelViewCamera camera;
  camera.SetViewParams({0, 0, -10}, {0, 0, 0});
  camera.trackball.windowRect = {0, 0, 800, 600};
  camera.trackball.panSpeed = 0.5f;
  EXPECT_TRUE(Send(camera, WM_RBUTTONDOWN, MK_RBUTTON, 300, 300));
  EXPECT_TRUE(Send(camera, WM_MOUSEMOVE, MK_RBUTTON, 350, 300));
  EXPECT_TRUE(Send(camera, WM_MOUSEMOVE, MK_RBUTTON, 400, 300));
  EXPECT_TRUE(Send(camera, WM_MOUSEMOVE, MK_RBUTTON, 900, 300));  // outside: ignored
  EXPECT_TRUE(Send(camera, WM_RBUTTONUP, 0, 400, 300));
  camera.UpdateViewMatrix();
  // 100 pixels over a half width of 400, radius 10, speed 0.5: 1.25 along the view's -x.
  ExpectVectorNear(camera.lookAt, {-1.25f, 0, 0});
  ExpectVectorNear(camera.eye, {-1.25f, 0, -10});

  // Down the screen moves the look-at point up.
  Send(camera, WM_RBUTTONDOWN, MK_RBUTTON, 400, 300);
  Send(camera, WM_MOUSEMOVE, MK_RBUTTON, 400, 330);
  camera.UpdateViewMatrix();
  ExpectVectorNear(camera.lookAt, {-1.25f, 30.0f / 300.0f * 10 * 0.5f, 0});
}

TEST(ModelViewCamera, TurnsOrbitTheLookAtPoint) {
  struct Case {
    void (cModelViewCamera::*turn)(float);
    sVector3 axis;
  };
  const Case cases[] = {
      {&cModelViewCamera::RotateX, {1, 0, 0}},
      {&cModelViewCamera::RotateY, {0, 1, 0}},
      {&cModelViewCamera::RotateZ, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    cModelViewCamera camera;
    camera.SetViewParams({0, 0, -3}, {1, 1, 1});
    (camera.*c.turn)(kPi / 2);
    EXPECT_TRUE(camera.dirty);
    camera.UpdateViewMatrix();
    EXPECT_NEAR(Distance(camera.eye, camera.lookAt), camera.radius, 1e-4f);
    sVector3 offset = {camera.eye.x - 1, camera.eye.y - 1, camera.eye.z - 1};
    const sVector3 start = {-1, -1, -4};
    // The offset from the look-at point keeps its part along the axis: a turn about that world axis.
    EXPECT_NEAR(ComputeDotProduct(offset, c.axis), ComputeDotProduct(start, c.axis), 1e-4f);
    // A quarter turn: the part across the axis turns by 90 degrees.
    sVector3 across = {offset.x - c.axis.x * ComputeDotProduct(offset, c.axis),
                       offset.y - c.axis.y * ComputeDotProduct(offset, c.axis),
                       offset.z - c.axis.z * ComputeDotProduct(offset, c.axis)};
    sVector3 startAcross = {start.x - c.axis.x * ComputeDotProduct(start, c.axis),
                            start.y - c.axis.y * ComputeDotProduct(start, c.axis),
                            start.z - c.axis.z * ComputeDotProduct(start, c.axis)};
    EXPECT_NEAR(ComputeDotProduct(across, startAcross), 0.0f, 1e-3f);
    // The look-at point stays in front of the eye.
    ExpectVectorNear(TransformCoord(camera.lookAt, camera.viewMatrix), {0, 0, camera.radius});
  }

  cModelViewCamera camera;
  camera.RotateY(kPi / 2);
  camera.UpdateViewMatrix();
  ExpectVectorNear(camera.eye, {2, 0, 0});
}

TEST(ModelViewCamera, LeftDragTurnsTheViewThroughTheTrackBall) {
  cModelViewCamera camera;
  EXPECT_TRUE(Send(camera, WM_LBUTTONDOWN, MK_LBUTTON, 320, 240));
  EXPECT_TRUE(Send(camera, WM_MOUSEMOVE, MK_LBUTTON, 640, 240));
  EXPECT_TRUE(Send(camera, WM_LBUTTONUP, 0, 640, 240));
  EXPECT_FALSE(camera.trackball.dragging);
  // From the centre (sphere point (0, 0, 1)) to the right edge ((-1, 0, 0), x mirrored): a turn of -90 degrees
  // about y, whose inverse carries the view's forward axis onto +x, so the eye goes to (-2, 0, 0), looking
  // along +x with y still up.
  ExpectSameRotation(camera.trackball.currentQuaternion, {0, -std::sqrt(0.5f), 0, std::sqrt(0.5f)});
  const sMatrix expected = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 1}}};
  ExpectMatrixNear(camera.UpdateViewMatrix(), expected, 1e-5f);
  ExpectVectorNear(camera.eye, {-2, 0, 0}, 1e-5f);
  EXPECT_FALSE(Send(camera, WM_LBUTTONDBLCLK, 0, 1, 1));
  EXPECT_FALSE(Send(camera, WM_KEYDOWN, VK_LEFT, 0, 0));
}

TEST(ModelViewCamera, DisabledInputChangesNothing) {
  cModelViewCamera camera;
  camera.inputEnabled = false;
  const UINT messages[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_MOUSEWHEEL, WM_LBUTTONUP};
  for (UINT msg : messages) EXPECT_FALSE(Send(camera, msg, MK_LBUTTON | MAKEWPARAM(0, 120), 320, 240)) << msg;
  EXPECT_FALSE(camera.dirty);
  EXPECT_FALSE(camera.trackball.dragging);
  EXPECT_EQ(camera.wheel, 0);
}

TEST(ModelViewCamera, PopStateRestoresTheViewAndResetTheDefaults) {
  cModelViewCamera camera;
  camera.SetViewParams({1, 2, -6}, {0, 1, 0});
  camera.UpdateViewMatrix();
  const sMatrix view = camera.viewMatrix;
  const sVector3 eye = camera.eye;
  const sQuaternion rotation = camera.trackball.currentQuaternion;
  camera.PopState();  // nothing saved: nothing happens
  EXPECT_FALSE(camera.dirty);

  camera.PushState();
  EXPECT_TRUE(camera.dirty);
  Send(camera, WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
  Send(camera, WM_MOUSEMOVE, MK_LBUTTON, 400, 300);
  Send(camera, WM_LBUTTONUP, 0, 400, 300);
  camera.RotateX(0.4f);
  camera.SetViewParams({5, 5, 5}, {0, 0, 0});
  camera.inputEnabled = false;
  camera.UpdateViewMatrix();
  camera.PopState();
  EXPECT_TRUE(camera.dirty);
  EXPECT_TRUE(camera.inputEnabled);
  EXPECT_EQ(std::memcmp(&camera.viewMatrix, &view, sizeof view), 0);
  EXPECT_EQ(std::memcmp(&camera.trackball.currentQuaternion, &rotation, sizeof rotation), 0);
  ExpectMatrixNear(camera.UpdateViewMatrix(), view);
  ExpectVectorNear(camera.eye, eye);

  // Reset goes back to the last SetViewParams, dropping turns, pans and pending wheel notches.
  camera.RotateY(1.0f);
  Send(camera, WM_RBUTTONDOWN, MK_RBUTTON, 100, 100);
  Send(camera, WM_MOUSEMOVE, MK_RBUTTON, 150, 100);
  Send(camera, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 100, 100);
  camera.Reset();
  EXPECT_EQ(camera.wheel, 0);
  EXPECT_EQ(camera.panX, 0.0f);
  ExpectMatrixNear(camera.UpdateViewMatrix(), view);
  ExpectVectorNear(camera.eye, eye);
}

}  // namespace
