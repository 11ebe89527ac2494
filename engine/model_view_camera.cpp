// The model-view camera: the view rotation is the trackball's quaternion, the eye sits radius behind the
// look-at point along the rotated forward axis.
#include "engine/model_view_camera.h"

#include <cmath>

#include "platform/win32/input.h"
#include "platform/win32/messages.h"

namespace {

// However many wheel notches arrive before one update, the eye never reaches the look-at point or passes it.
constexpr float kSmallestZoomFactor = 0.01f;

}  // namespace

// The look-at matrix is built at once and dirty stays false, so UpdateViewMatrix returns this view
// until input or a turn arrives. The starting radius is 2, the distance from (0, 0, -2) to the
// origin.
cModelViewCamera::cModelViewCamera() : viewMatrix(IdentityMatrix()) {
  kind = kReceiverInput;
  order = kOrderMiddle;
  SetViewParams({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f});
}

// Rotation and radius are derived here because UpdateViewMatrix rebuilds the eye from them. The
// two points must differ and must not lie on one vertical line, or the fixed up vector gives no
// right axis.
void cModelViewCamera::SetViewParams(const sVector3& newEye, const sVector3& newLookAt) {
  viewMatrix = BuildLookAtMatrix(newEye, newLookAt, {0.0f, 1.0f, 0.0f});
  trackball.currentQuaternion = BuildQuaternionFromMatrix(viewMatrix);
  radius = ComputeVec3Length({newLookAt.x - newEye.x, newLookAt.y - newEye.y, newLookAt.z - newEye.z});
  eye = defaultEye = newEye;
  lookAt = defaultLookAt = newLookAt;
}

// Pending pan and wheel amounts are dropped so that the next update cannot add them to the
// restored view. SetViewParams then replaces the identity rotation with that of the default view.
void cModelViewCamera::Reset() {
  trackball.translationMatrix = IdentityMatrix();
  trackball.currentQuaternion = IdentityQuaternion();
  panX = panY = 0.0f;
  wheel = 0;
  dirty = true;
  SetViewParams(defaultEye, defaultLookAt);
}

// The new turn is the second factor and so applies first, about the world's axes and not the
// camera's current ones.
void cModelViewCamera::Turn(const sQuaternion& turn) {
  trackball.currentQuaternion = MultiplyQuaternions(trackball.currentQuaternion, turn);
  dirty = true;
}

// Angles are in radians and halved for the quaternion: a quarter turn, pi / 2, gives x = w =
// 0.7071.
void cModelViewCamera::RotateX(float angle) {
  Turn({std::sin(angle / 2.0f), 0.0f, 0.0f, std::cos(angle / 2.0f)});
}

void cModelViewCamera::RotateY(float angle) {
  Turn({0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f)});
}

void cModelViewCamera::RotateZ(float angle) {
  Turn({0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)});
}

const sMatrix& cModelViewCamera::UpdateViewMatrix() {
  if (!dirty) return viewMatrix;
  if (wheel != 0) {
    // One notch forward (120) gives 0.99, so radius 2 becomes 1.98; 100 notches would give 0 and
    // are held at 0.01. The zoom comes before the pan, which scales by the new radius.
    float factor = 1.0f - 0.01f * float(wheel) / 120.0f;
    if (factor < kSmallestZoomFactor) factor = kSmallestZoomFactor;
    radius *= factor;
    wheel = 0;
  }
  trackball.rotationMatrix = BuildMatrixFromQuaternion(trackball.currentQuaternion);
  sMatrix inverse = IdentityMatrix();
  InvertMatrix(trackball.rotationMatrix, &inverse);
  sVector3 up = TransformCoord({0.0f, 1.0f, 0.0f}, inverse);
  sVector3 forward = TransformCoord({0.0f, 0.0f, 1.0f}, inverse);
  if (panX != 0.0f || panY != 0.0f) {
    int halfWidth = (trackball.windowRect.right - trackball.windowRect.left) / 2;
    int halfHeight = (trackball.windowRect.bottom - trackball.windowRect.top) / 2;
    // In a window 800 wide, with radius 2 and pan speed 1, a drag of 100 pixels right gives x =
    // -(100 / 400) * 2 = -0.5: the look-at point goes left, so the scene follows the cursor.
    sVector3 d = {-(panX / float(halfWidth)) * radius * trackball.panSpeed,
                  (panY / float(halfHeight)) * radius * trackball.panSpeed, 0.0f};
    sVector3 move = TransformCoord(d, inverse);
    lookAt = {lookAt.x + move.x, lookAt.y + move.y, lookAt.z + move.z};
    panX = panY = 0.0f;
  }
  eye = {lookAt.x - radius * forward.x, lookAt.y - radius * forward.y, lookAt.z - radius * forward.z};
  viewMatrix = BuildLookAtMatrix(eye, lookAt, up);
  dirty = false;
  return viewMatrix;
}

void cModelViewCamera::PushState() {
  trackball.PushState();
  stateStack.push_back({viewMatrix, eye, lookAt, defaultEye, defaultLookAt, radius, inputEnabled});
  dirty = true;
}

void cModelViewCamera::PopState() {
  if (stateStack.empty()) return;
  trackball.PopState();
  // This refers into the deque, so pop_back has to wait until the fields are copied.
  const sCameraState& s = stateStack.back();
  viewMatrix = s.viewMatrix;
  eye = s.eye;
  lookAt = s.lookAt;
  defaultEye = s.defaultEye;
  defaultLookAt = s.defaultLookAt;
  radius = s.radius;
  inputEnabled = s.inputEnabled;
  stateStack.pop_back();
  dirty = true;
}

bool cModelViewCamera::MsgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!inputEnabled) return false;
  int x = GET_X_LPARAM(lParam);
  int y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON) {
        trackball.Drag(x, y);
        dirty = true;
      } else if ((wParam & MK_RBUTTON) && IsPointInRect(trackball.windowRect, x, y)) {
        panX += float(x - lastX);
        panY += float(y - lastY);
        lastX = x;
        lastY = y;
        dirty = true;
      }
      return true;
    case WM_LBUTTONDOWN:
      trackball.BeginDrag(x, y);
      dirty = true;
      return true;
    case WM_LBUTTONUP:
      trackball.dragging = false;
      dirty = true;
      return true;
    case WM_RBUTTONDOWN:
    // In a window class with double clicks enabled, a quick second press arrives as this message
    // instead of WM_RBUTTONDOWN, and it too must set the drag's starting point.
    case WM_RBUTTONDBLCLK:
      SetCapture(hwnd);
      lastX = x;
      lastY = y;
      dirty = true;
      return true;
    case WM_RBUTTONUP:
      ReleaseCapture();
      dirty = true;
      return true;
    case WM_MOUSEWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other mouse messages here, so x and y
      // cannot be used.
      POINT point = WheelPointInClient(hwnd, lParam);
      if (IsPointInRect(trackball.windowRect, point.x, point.y)) {
        wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        dirty = true;
      }
      return true;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) ReleaseCapture();
      return true;
    default:
      return false;
  }
}
