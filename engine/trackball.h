// An arcball: drags inside a window rectangle turn a quaternion; a right drag pans and the wheel zooms a
// translation matrix. A camera holds one and calls its drag operations; it can also stand alone as a receiver.
#pragma once

#include <deque>

#include "engine/event_receiver.h"
#include "engine/math3d.h"

struct sTrackBallState {
  sMatrix rotationMatrix;
  sMatrix translationMatrix;
  sQuaternion dragStartQuaternion;
  sQuaternion currentQuaternion;
  RECT windowRect;
  int lastX, lastY;
  float radiusFactor;
  float zoomSpeed;
  float panSpeed;
};

// The rotation by the angle between two points of the unit sphere, about their common normal.
sQuaternion QuaternionFromBallPoints(const sVector3& from, const sVector3& to);

class cTrackBall : public cEventReceiver {
 public:
  cTrackBall();

  bool MsgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  void BeginDrag(int x, int y);
  void Drag(int x, int y);
  sVector3 ScreenToSphere(int x, int y) const;
  void PushState();
  void PopState();

  // Written by the holder; the camera rewrites the rotation matrix from the current quaternion.
  sMatrix rotationMatrix;
  sMatrix translationMatrix;  // fourth row: pan x, pan y, zoom
  RECT windowRect = {0, 0, 640, 480};
  float radiusFactor = 1.0f;
  sQuaternion dragStartQuaternion;
  sQuaternion currentQuaternion;
  int lastX = 0, lastY = 0;  // right-button pan anchor
  sVector3 dragStartPoint = {0.0f, 0.0f, 0.0f};
  sVector3 currentPoint = {0.0f, 0.0f, 0.0f};
  float zoomSpeed = 1.0f;
  float panSpeed = 0.5f;
  bool dragging = false;
  std::deque<sTrackBallState> stateStack;
};

// The message's point in client coordinates of hwnd; the wheel message carries it in screen coordinates.
POINT WheelPointInClient(HWND hwnd, LPARAM lParam);
