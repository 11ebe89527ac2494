// Stand-ins until the real definitions land: every call does nothing and returns a neutral value.
#include "app/file_operations.h"
#include "app/image_cube.h"
#include "app/transitions.h"
#include "app/welcome.h"

#define WEAK __attribute__((weak))

char* g_lastCopyFolder = nullptr;

WEAK void FixFileExtension(char*, const char*, const char*) {}
WEAK void SaveScreenshot() {}
WEAK void ExportImage() {}
WEAK void OpenTextureFile() {}
WEAK void OpenFileDialog() {}
WEAK void BuildWallpaperDialog() {}
WEAK bool RecycleFile(const char*) { return false; }
WEAK int CopyOrMoveFile(const char*, int) { return 1; }
WEAK void RefreshAfterRemove() {}
WEAK void SlideShowNextImage() {}
WEAK bool SetDesktopWallpaper(const char*, int) { return false; }

int g_transitionSubKind = 0;
int g_lastFlipSubKind = -1;
TransitionStep g_transitionStep = nullptr;
bool g_transitionRunning = false;
int g_transitionStart = 0;
int g_transitionDuration = 1500;
cTexture* g_transitionFrom = nullptr;
cTexture* g_transitionTo = nullptr;
int g_dissolveRadius = 0;

WEAK void BeginImageTransition() {}
WEAK void CaptureNewImage() {}
WEAK void TransitionFade() {}
WEAK void TransitionWipeDown() {}
WEAK void TransitionWipeUp() {}
WEAK void TransitionWipeRight() {}
WEAK void TransitionWipeLeft() {}
WEAK void TransitionSplitVertical() {}
WEAK void TransitionSplitHorizontal() {}
WEAK void TransitionCombHorizontal() {}
WEAK void TransitionCombVertical() {}
WEAK void TransitionStripsHorizontal() {}
WEAK void TransitionStripsVertical() {}
WEAK void TransitionIris() {}
WEAK void TransitionDissolve() {}
WEAK void TransitionBlindsHorizontal() {}
WEAK void TransitionBlindsVertical() {}
WEAK void TransitionSpin() {}
WEAK void TransitionFlip3D() {}
WEAK void FillTransitionTable() {}

sCubeState g_cubeState = {};
cTexture* g_cubeFrameTarget = nullptr;
sCubeVertex g_cubeFaceQuads[4][kCubeMaxColumns][4] = {};
sCubeVertex g_cubePanels[4][4] = {};

WEAK void EnterImageCube() {}
WEAK void LeaveImageCube() {}
WEAK void OnCubeCloseClick(sEvent*) {}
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

cUiWindow* g_welcomeWindow = nullptr;

WEAK void ShowWelcomeScreen() {}
WEAK void DrawWelcome(float) {}
WEAK void ReleaseWelcome() {}
