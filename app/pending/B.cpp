// Stand-ins for the image list, the document openers and the view geometry until their definitions land.
#include "app/documents.h"
#include "app/image_manager.h"
#include "app/view_geometry.h"

// Supplies weak, do-nothing bodies for the image list, the document openers and the view set-up,
// and the variables that describe the open document. A strong definition in the same link takes
// the place of a weak body, while the variables are ordinary definitions and may exist once. The
// bodies change no state, so the variables stay as initialised here.
#define WEAK __attribute__((weak))

WEAK cImageManager::~cImageManager() {}
WEAK bool cImageManager::AddFile(const char*) { return false; }
WEAK void cImageManager::Clear() {}
WEAK bool cImageManager::LoadWindowAt(Position) { return false; }
WEAK bool cImageManager::Select(const char*, bool) { return false; }
WEAK void cImageManager::ReleaseWindow() {}
WEAK int cImageManager::RemoveCurrent() { return 0; }
WEAK bool cImageManager::Previous() { return false; }
WEAK bool cImageManager::Next() { return false; }
// End() names no entry, so a caller has to compare a returned position with End() before it
// dereferences it.
WEAK cImageManager::Position cImageManager::WindowFirst() const { return End(); }
WEAK cImageManager::Position cImageManager::WindowLast() const { return End(); }
WEAK cImageManager::Position cImageManager::Current() const { return End(); }
WEAK void cImageManager::LoadWindowAround(Position) {}
WEAK void cImageManager::LoadEntry(Position) {}
WEAK void cImageManager::ReleaseEntry(Position) {}
WEAK void cImageManager::SetNothingLoaded() {}

WEAK bool OpenModelFile(const char*, bool) { return false; }
WEAK bool OpenImageFile(const char*, bool) { return false; }
WEAK void ScanImageFolder(const char*) {}
WEAK void CloseDocument() {}
WEAK void SetWindowTitle(const char*) {}
WEAK void UpdatePrevNextButtons(cUiContainer*) {}
WEAK void ReturnToBrowser() {}
WEAK void OnWindowSize() {}

WEAK void SetupSceneGeometry() {}
WEAK void SetupImageCamera() {}
WEAK void SetProjection(float) {}
WEAK void ZoomTransitionOut() {}
WEAK void ZoomTransitionIn() {}

char g_documentPath[520] = "";
// Width and height start at 1, not 0, so a ratio or a division by them is defined before a picture
// is open.
int g_imageWidth = 1;
int g_imageHeight = 1;
float g_imageFileSizeKb = 0.0f;
int g_modelVertexCount = 0;
int g_modelTriangleCount = 0;

cRenderer* g_imageRenderer = nullptr;
cRenderer* g_transitionRenderer = nullptr;
sSlabSideVertex g_slabSides[4][4] = {};
float g_cubeBaseDistance = 0.0f;
cTexture* g_splashTarget = nullptr;
