// The trackball: screen points map onto a unit sphere (x mirrored, y downward) and pairs of them to rotations.
#include "engine/trackball.h"

#include <algorithm>

#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

// Turns mouse messages into a rotation, a pan and a zoom. A left press inside the rectangle stores
// the current quaternion and the sphere point under the pointer; each drag move finds the rotation
// from that point to the new one and combines it with the stored quaternion. Pan and zoom go
// straight into the fourth row of the translation matrix. Dragging leaves the rotation matrix
// untouched.
sQuaternion QuaternionFromBallPoints(const sVector3& from, const sVector3& to) {
  // In floats the dot product of a point with itself can exceed 1; the roots below need it within -1 .. 1.
  float d = std::clamp(ComputeDotProduct(from, to), -1.0f, 1.0f);
  sVector3 axis = ComputeCrossProduct(from, to);
  NormalizeVec3InPlace(axis);
  // Half-angle formulas: d is the cosine of the angle, s the sine of half of it. Points 90 degrees
  // apart give d = 0, so s and w are both about 0.707.
  float s = ComputeSquareRoot((1.0f - d) * 0.5f);
  return {axis.x * s, axis.y * s, axis.z * s, ComputeSquareRoot((d + 1.0f) * 0.5f)};
}

POINT WheelPointInClient(HWND hwnd, LPARAM lParam) {
  POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(hwnd, &point);
  return point;
}

cTrackBall::cTrackBall()
    : rotationMatrix(IdentityMatrix()),
      translationMatrix(IdentityMatrix()),
      dragStartQuaternion(IdentityQuaternion()),
      currentQuaternion(IdentityQuaternion()) {
  kind = kReceiverInput;
  order = kOrderMiddle;
}

sVector3 cTrackBall::ScreenToSphere(int x, int y) const {
  float w = float(windowRect.right - windowRect.left);
  float h = float(windowRect.bottom - windowRect.top);
  float sx = 1.0f - float(x - windowRect.left) / (w * radiusFactor * 0.5f);
  float sy = float(y - windowRect.top) / (h * radiusFactor * 0.5f) - 1.0f;
  float m = sx * sx + sy * sy;
  // Points off the ball are pulled to its rim. In the default 640 x 480 rectangle the centre gives
  // (0, 0, 1); the corner (0, 0) gives m = 2 and lands on (0.707, -0.707, 0).
  if (m > 1.0f) {
    float root = ComputeSquareRoot(m);
    return {sx / root, sy / root, 0.0f};
  }
  return {sx, sy, ComputeSquareRoot(1.0f - m)};
}

void cTrackBall::BeginDrag(int x, int y) {
  if (!IsPointInRect(windowRect, x, y)) return;
  dragStartQuaternion = currentQuaternion;
  dragStartPoint = ScreenToSphere(x, y);
  dragging = true;
}

void cTrackBall::Drag(int x, int y) {
  if (!dragging) return;
  currentPoint = ScreenToSphere(x, y);
  // Measured from the press, not from the previous move, so rounding errors do not pile up during
  // a drag.
  currentQuaternion = MultiplyQuaternions(QuaternionFromBallPoints(dragStartPoint, currentPoint), dragStartQuaternion);
}

void cTrackBall::PushState() {
  stateStack.push_back({rotationMatrix, translationMatrix, dragStartQuaternion, currentQuaternion, windowRect, lastX,
                        lastY, radiusFactor, zoomSpeed, panSpeed});
}

void cTrackBall::PopState() {
  if (stateStack.empty()) return;
  const sTrackBallState& s = stateStack.back();
  rotationMatrix = s.rotationMatrix;
  translationMatrix = s.translationMatrix;
  dragStartQuaternion = s.dragStartQuaternion;
  currentQuaternion = s.currentQuaternion;
  windowRect = s.windowRect;
  lastX = s.lastX;
  lastY = s.lastY;
  radiusFactor = s.radiusFactor;
  zoomSpeed = s.zoomSpeed;
  panSpeed = s.panSpeed;
  // s refers into the stack, so the entry may go only after the last copy.
  stateStack.pop_back();
}

bool cTrackBall::MsgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int x = GET_X_LPARAM(lParam);
  int y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      BeginDrag(x, y);
      return true;
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON) {
        Drag(x, y);
      } else if ((wParam & MK_RBUTTON) && IsPointInRect(windowRect, x, y)) {
        // With panSpeed 0.5, a move from (100, 100) to (110, 110) adds 5 to pan x and takes 5 from
        // pan y.
        translationMatrix.m[3][0] -= float(lastX - x) * panSpeed;
        translationMatrix.m[3][1] += float(lastY - y) * panSpeed;
        lastX = x;
        lastY = y;
      }
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      SetCapture(hwnd);
      lastX = x;
      lastY = y;
      return true;
    case WM_RBUTTONUP:
      ReleaseCapture();
      return true;
    case WM_MOUSEWHEEL: {
      POINT point = WheelPointInClient(hwnd, lParam);
      if (IsPointInRect(windowRect, point.x, point.y))
        translationMatrix.m[3][2] += float(GET_WHEEL_DELTA_WPARAM(wParam)) / 120.0f * zoomSpeed;
      return true;
    }
    case WM_LBUTTONUP:
      ReleaseCapture();
      dragging = false;
      return true;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture. If it is another one, the button-up may never
      // arrive here, so the drag must end now.
      if (reinterpret_cast<HWND>(lParam) != hwnd) {
        ReleaseCapture();
        dragging = false;
      }
      return true;
    default:
      return false;
  }
}
