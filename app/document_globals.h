// The open document: its kind, its objects and draw callback, where it came from, and the lock each open holds.
#pragma once

#include "platform/win32/sync.h"

class cImageManager;
class cTexture;
class cZelmora;

enum eDocumentKind : int {
  kDocNone = 0,
  kDocImage = 1,        // an image list
  kDocSceneModel = 2,   // LWO/LXO, B3D, STL, PLY, DAE, TER
  kDocFrameModel = 3,   // 3DS/PRJ, OBJ, MS3D, MD2
  kDocMd3Player = 4,    // three-part MD3 player model
  kDocMd3 = 5,          // single MD3 mesh
  kDocXMesh = 6,        // DirectX .x model
};

// 0 none, 1 MS3D, 2 B3D, 3 COLLADA, 4 MD2, 5 MD3 player.
enum eAnimationKind : int {
  kAnimNone = 0,
  kAnimMs3d = 1,
  kAnimB3d = 2,
  kAnimDae = 3,
  kAnimMd2 = 4,
  kAnimMd3Player = 5,
};

using ContentDrawFunction = bool (*)();

extern int g_documentKind;   // eDocumentKind
extern int g_animationKind;  // eAnimationKind
// Where the next opened document comes from: 0 a file opened or dropped, 1 an album, 2 the favourite images,
// 3 the favourite models, 4 the image history, 5 the model history.
extern int g_listSource;
extern ContentDrawFunction g_contentDraw;  // null without a document
extern cImageManager* g_imageManager;      // null without an image document
extern cZelmora* g_frameModel;             // the open model of the mesh-model family
// g_currentImage, the texture of the current image, is declared with the textures (engine/texture.h).
extern CRITICAL_SECTION* g_documentLock;  // held for the whole of an open
extern float g_documentSize;              // what the projection is fitted to
extern int g_modelTexture;                // texture handle chosen by the user for the open model
extern bool g_documentLoading;            // an open runs: the loop idles
