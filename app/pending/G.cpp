// Stand-ins until the real definitions land: every call does nothing and returns a neutral value.
#include "app/image_cube.h"

// Defines the shared state of the image cube, zeroed, and weak bodies for entering, drawing,
// paging, picking and mouse input. The bodies leave that state untouched, and a strong definition
// in the same link replaces them.
#define WEAK __attribute__((weak))

sCubeState g_cubeState = {};
cTexture* g_cubeFrameTarget = nullptr;
sCubeVertex g_cubeFaceQuads[4][kCubeMaxColumns][4] = {};
sCubeVertex g_cubePanels[4][4] = {};

WEAK void EnterImageCube() {}
WEAK void LeaveImageCube() {}
WEAK void OnCubeCloseClick(sEvent*) {}
// Answers true, unlike the other calls here: it has the shape of a ModeFunction, for which false
// ends the program.
WEAK bool DrawImageCube(bool) { return true; }
WEAK void DrawCubeFaces(int) {}
WEAK void DrawCubeFace(sCubeFace*, int) {}
WEAK void LayoutImageCube() {}
WEAK void CreateCubeFrameTarget() {}
WEAK void LoadCubeFace(sCubeFace*) {}
WEAK void PageCubeFaces(bool) {}
WEAK void SetCubeFaceFromAngle(int) {}
WEAK void ReleaseCubeFaces() {}
WEAK bool PickCubeFaces(int, int, bool) { return false; }
WEAK bool PickCubeThumbnail(int, int, sCubeFace*, bool) { return false; }
WEAK void OnCubeMouseMove(int, int, bool) {}
WEAK void OnCubeLeftButtonDown(int, int) {}
WEAK bool OnCubeDoubleClick(int, int) { return false; }
WEAK void OnCubeMouseWheel(int) {}
