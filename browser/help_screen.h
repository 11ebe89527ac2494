// The help screen, with its curtains over the turning cloud backdrop; and the backdrop's routines, which the
// configuration screen shares.
#pragma once

struct sEvent;
class cSkyDome;

// Opens the help screen; the click's time stamp starts the fade when no capture can be made.
void ShowHelp(sEvent* click);
// One frame of the help screen and its curtain; tears the screen down at the end of the closing curtain.
void DrawHelp();
// Replaces g_skyDome by a dome built for the client size and sets camera and projection for it; false when
// the dome could not be allocated or built.
bool CreateBackdrop();
// Turns g_backdropCamera by the frame time (-6 degrees a second) and draws the dome; nothing without one.
void AnimateBackdrop(float seconds);
// Frees g_skyDome and, unless the library browser is open, restores the document's projection.
void DestroyBackdrop();
// Destroys and frees the dome.
void FreeBackdrop(cSkyDome* dome);
// The point-sprite states of the welcome particles: size 10, minimum 0, maximum 50, scale 0, 0, 1.
void SetParticlePointStates();

