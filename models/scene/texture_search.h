// The texture-file search of the model loaders: a texture name as written, beside the model, without its
// folders beside the model, then in each folder above the model's.
#pragma once

class cGraphics;
class cTextureManager;

// The handle of the first candidate that loads (own pixel format, sides raised to powers of two), or 0.
// modelPath may be null; a null or empty name finds nothing.
int SearchTextureFile(cTextureManager* textures, cGraphics* graphics, const char* modelPath, const char* name);
