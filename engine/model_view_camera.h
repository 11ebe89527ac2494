// A camera orbiting a look-at point: a trackball turns it, a right drag pans the look-at point, the wheel moves
// the eye closer or farther. Input only marks it dirty; UpdateViewMatrix rebuilds the view once per frame.
#pragma once

#include <deque>

#include "engine/event_receiver.h"
#include "engine/math3d.h"
#include "engine/trackball.h"

struct sCameraState {
  sMatrix viewMatrix;
  sVector3 eye;
  sVector3 lookAt;
  sVector3 defaultEye;
  sVector3 defaultLookAt;
  float radius;
  bool inputEnabled;
};

class cModelViewCamera : public cEventReceiver {
 public:
  cModelViewCamera();

  bool MsgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  void SetViewParams(const sVector3& eye, const sVector3& lookAt);
  void Reset();
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  const sMatrix& UpdateViewMatrix();
  void PushState();
  void PopState();

  // The holder writes the trackball's rectangle and pan speed, the order and the input flag directly.
  cTrackBall trackball;
  sMatrix viewMatrix;
  sVector3 eye;
  sVector3 lookAt;
  sVector3 defaultEye;
  sVector3 defaultLookAt;
  float radius = 0.0f;
  float panX = 0.0f, panY = 0.0f;  // pixels
  int wheel = 0;                   // 120 per notch
  int lastX = 0, lastY = 0;
  bool inputEnabled = true;
  bool dirty = false;
  std::deque<sCameraState> stateStack;

 private:
  void Turn(const sQuaternion& turn);
};
