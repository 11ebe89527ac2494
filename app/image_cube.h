// The image cube: the pages of a library list (albums, favourite images or recent images) as grids of
// thumbnails on the four sides of a box that the user turns by dragging; the wheel moves the camera, a click
// turns the clicked page square, a double click opens the picture. While it runs DrawImageCube is the mode
// function.
#pragma once

#include "platform/win32/types.h"

class cTexture;
struct sEvent;

constexpr int kCubeMaxCells = 25;  // a library page holds at most 5 x 5 cells
constexpr int kCubeMaxColumns = 5;
constexpr int kCubeCloseButton = 266;

// One page of the list on one side of the box.
struct sCubeFace {
  int face;     // 0 front (z = -B), 1 right (x = +B), 2 back (z = +B), 3 left (x = -B)
  int page;     // the library page it shows
  int loaded;   // cells handled so far
  bool busy;    // thumbnails are still being loaded
  int textures[kCubeMaxCells];  // texture manager handles in reading order, 0 for none
};

struct sCubeState {
  sCubeFace current;
  sCubeFace next;
  int angle;        // degrees, -359 to 359
  int hoveredFace;  // face of the record that the last pick hit
};

// A thumbnail or frame vertex: position, colour, one texture coordinate.
struct sCubeVertex {
  float x, y, z;
  DWORD colour;
  float u, v;
};

extern sCubeState g_cubeState;
extern cTexture* g_cubeFrameTarget;  // "ShadowMap": the cell frame, cell-sized; null when it could not be made
// Per face, the top row of thumbnail quads (top-left, top-right, bottom-left, bottom-right).
extern sCubeVertex g_cubeFaceQuads[4][kCubeMaxColumns][4];
// Per face, the quad covering the whole side, for picking only (same corner order).
extern sCubeVertex g_cubePanels[4][4];

// Entered from a library page's cube button; left through the close button.
void EnterImageCube();
void LeaveImageCube();
// CommandTable entry of g_cubeBar: the close button leaves the cube and deletes the bar.
void OnCubeCloseClick(sEvent* event);
// The mode function; with render false it draws into the current target without presenting. Returns true.
bool DrawImageCube(bool render);
void DrawCubeFaces(int count);
void DrawCubeFace(sCubeFace* face, int count);
// Fills the quads and panels for the current client and cell size and puts the cube camera at rest.
void LayoutImageCube();
// Makes "ShadowMap" holding the cell frame.
void CreateCubeFrameTarget();
// Loads the next cell's thumbnail of the record.
void LoadCubeFace(sCubeFace* face);
// Moves both records one page on (forward) or back.
void PageCubeFaces(bool forward);
// Puts the records on the sides that match the angle (with at least 3 pages).
void SetCubeFaceFromAngle(int angle);
// Releases every texture of both records.
void ReleaseCubeFaces();
// Picks a thumbnail under (x, y): click sets g_selectedIndex, hover g_hoverIndex. True on a hit.
bool PickCubeFaces(int x, int y, bool click);
bool PickCubeThumbnail(int x, int y, sCubeFace* face, bool click);

// Pointer input that the window procedure hands the cube while DrawImageCube is the mode function, in client
// pixels. Each checks the cube viewport itself: moves and double clicks outside it do nothing; a left press
// always stores its position in g_dragX, g_dragY and picks only inside it; the wheel works anywhere.
void OnCubeMouseMove(int x, int y, bool leftButton);  // drag with the left button, hover without
void OnCubeLeftButtonDown(int x, int y);               // click picking and the snap turn
bool OnCubeDoubleClick(int x, int y);                  // true when a picture open was attempted
void OnCubeMouseWheel(int delta);                      // wheel turn, 120 a notch
