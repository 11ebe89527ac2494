// Captures of the current screen into a named render target, and the blocking fades drawn over them, shared by
// the image search and the configuration and help screens.
#pragma once

#include "platform/d3d9.h"  // D3DCOLOR

class cTexture;

// The render target of the name and the client's size with one frame of the current mode function rendered
// into it (called with false, so that it does not present); null, with no target left, when the target cannot
// be made or set.
cTexture* CaptureModeFrame(const char* name);
// Deletes the capture's render target from the texture manager.
void DeleteCapture(cTexture* capture);
// Draws frames for the duration (clock() ms, from start): the capture (when there is one) over the client
// area and g_fadeWindow above it in the colour's red, green and blue with the alpha alpha(elapsed) gives;
// presents each frame. The fade window keeps the last colour.
void RunScreenFade(cTexture* capture, long start, long duration, D3DCOLOR colour, int (*alpha)(long elapsed));
