// The welcome emblem of an empty library page: four cells of "welcome.png" about a point 20 pixels above the
// client centre, and the "swirl" particle effect wheeling about the same point.
#pragma once

class cUiWindow;

extern cUiWindow* g_welcomeWindow;  // null when there is none
// g_welcomeParticles, the swirl, is declared with the screen (screen_globals.h).

// Rebuilds the window and the effect from nothing.
void ShowWelcomeScreen();
// Advances and draws the swirl by the elapsed seconds, then draws the four cells over it.
void DrawWelcome(float seconds);
// Deletes the window and the effect, and restores the open document's projection.
void ReleaseWelcome();
