// The perspective projection of each kind of document, the geometry that follows the client size (image slab,
// transition quad, backdrop camera), the camera of the 3D image view, and the zoom transitions around an open.
#pragma once

#include "platform/d3d9.h"

class cRenderer;
class cTexture;

// One vertex of a slab side: position, normal, colour (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE).
struct sSlabSideVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
};
constexpr DWORD kSlabSideFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kSlabSideColour = 0xC0E0E0E0;
constexpr float kSlabDepth = 16.0f;  // z of the slab's back face
// The smallest model radius the camera and the projection are fitted to: a model whose vertices all coincide
// still gets an eye apart from its centre and a near plane above 0.
constexpr float kMinModelRadius = 0.001f;

// 12 vertices of 32 bytes (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1): the slab's front and back quads.
extern cRenderer* g_imageRenderer;
// 12 vertices of 20 bytes (D3DFVF_XYZ | D3DFVF_TEX1): a quad of the client's size and its reverse side.
extern cRenderer* g_transitionRenderer;
extern sSlabSideVertex g_slabSides[4][4];  // right, left, top, bottom; each a strip of two triangles
extern float g_cubeBaseDistance;           // distance from which a screen-sized quad fills the view
extern cTexture* g_splashTarget;           // "SplashScreen" while a zoom runs

void SetupSceneGeometry();
void SetupImageCamera();
void SetProjection(float size);
void ZoomTransitionOut();
void ZoomTransitionIn();
