// The model side of the viewer: the head-light that follows the camera, and the draw callbacks of the model
// documents, which give the models the frame time while their animation plays.
#pragma once

class cModelViewCamera;

// Render settings, then the directional light along the camera's view as light 0.
void ApplyHeadLight(cModelViewCamera* camera);

// Draw callbacks, one per model document kind; each binds the user's model texture first, and returns true.
bool DrawSceneModel();  // cModel documents
bool DrawFrameModel();  // cZelmora documents
bool DrawMd3Model();    // three-part MD3 player model, and a lone MD3 mesh
bool DrawXMesh();       // DirectX .x model
