// The welcome emblem of an empty library page and its "swirl" particle effect.
#include "app/welcome.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/document_globals.h"
#include "app/helpers.h"
#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "engine/graphics.h"
#include "particles/particle_system.h"
#include "ui/window.h"

// Shows an emblem of four picture cells around a point slightly above the client centre, with
// particles swirling from that same point. ShowWelcomeScreen builds the window and compiles the
// particle script, DrawWelcome advances and draws both on each call, and ReleaseWelcome frees
// them. The emitter's position is fixed in the script when it is compiled, while the cells are
// placed anew at each draw. The particles are optional: where they cannot be made, the emblem
// appears alone.
cUiWindow* g_welcomeWindow = nullptr;

namespace {

// Equal to the side of the source squares in kCells, so the cells are drawn without scaling.
constexpr int kCellSize = 75;
constexpr int kEmitterRise = 20;  // the emblem stands this far above the client centre

// The four event sequences of the swirl, closed by the system's brace.
constexpr char kSwirlSequences[] =
    "eventsequence \"swirl1\" {\n"
    "numparticles = 30\n"
    "gravity = XYZ(0,0,0)\n"
    "emitrate = 3\n"
    "lifetime = 4.5\n"
    "texture = \"particle.png\"\n"
    "initial size = minmax(20,50)\n"
    "initial velocity = XYZ(minmax(-20,0),minmax(0,10),0)\n"
    "fade so at 1 velocity = XYZ(-170,120,0)\n"
    "fade so at 2 velocity = XYZ(-170,-120,0)\n"
    "fade so at 3 velocity = XYZ(170,-120,0)\n"
    "fade so at 4 velocity = XYZ(170,120,0)\n"
    "at 4.0 eventtimer = 0.001\n"
    "}\n"
    "eventsequence \"swirl2\" {\n"
    "numparticles = 30\n"
    "gravity = XYZ(0,0,0)\n"
    "emitrate = 3\n"
    "lifetime = 4.5\n"
    "texture = \"particle.png\"\n"
    "initial size = minmax(20,50)\n"
    "initial velocity = XYZ(minmax(0,20),minmax(0,10),0)\n"
    "fade so at 1 velocity = XYZ(170,-120,0)\n"
    "fade so at 2 velocity = XYZ(170,120,0)\n"
    "fade so at 3 velocity = XYZ(-170,120,0)\n"
    "fade so at 4 velocity = XYZ(-170,-120,0)\n"
    "at 4.0 eventtimer = 0.001\n"
    "}\n"
    "eventsequence \"swirl3\" {\n"
    "numparticles = 30\n"
    "gravity = XYZ(0,0,0)\n"
    "emitrate = 3\n"
    "lifetime = 4.5\n"
    "texture = \"particle.png\"\n"
    "initial size = minmax(20,50)\n"
    "initial velocity = XYZ(minmax(-20,0),minmax(-10,0),0)\n"
    "fade so at 1 velocity = XYZ(-150,-100,0)\n"
    "fade so at 2 velocity = XYZ(150,-100,0)\n"
    "fade so at 3 velocity = XYZ(150,100,0)\n"
    "fade so at 4 velocity = XYZ(-150,100,0)\n"
    "at 4.0 eventtimer = 0.001\n"
    "}\n"
    "eventsequence \"swirl3\" {\n"
    "numparticles = 30\n"
    "gravity = XYZ(0,0,0)\n"
    "emitrate = 3\n"
    "lifetime = 4.5\n"
    "texture = \"particle.png\"\n"
    "initial size = minmax(20,50)\n"
    "initial velocity = XYZ(minmax(-20,0),minmax(-10,0),0)\n"
    "fade so at 1 velocity = XYZ(150,100,0)\n"
    "fade so at 2 velocity = XYZ(-150,100,0)\n"
    "fade so at 3 velocity = XYZ(-150,-100,0)\n"
    "fade so at 4 velocity = XYZ(150,-100,0)\n"
    "at 4.0 eventtimer = 0.001\n"
    "}\n"
    "}\n";

// Puts the header and the position in front of the fixed sequences, whose final extra brace closes
// the block opened here. The buffer has room for two integers of full length.
std::string WelcomeScript(int x, int y) {
  char position[64];
  std::snprintf(position, sizeof position, "position = XYZ(%d,%d,0)\n", x, y);
  return std::string("particlesystem \"swirl\" 1.00 {\n") + position + kSwirlSequences;
}

// The cells of "welcome.png" (left, right, top, bottom of the emblem) and where each stands from the emitter.
struct sWelcomeCell {
  // Offset from the emitter to the cell's top-left corner, not to its centre.
  int dx, dy;
  RECT source;
};
// The offsets make the emblem symmetrical: the left cell covers -198 to -123 and the right one 122
// to 197, while -37 centres a cell of 75 on the axis.
constexpr sWelcomeCell kCells[4] = {
    {-198, -37, {0, 0, 75, 75}},
    {122, -37, {75, 0, 150, 75}},
    {-37, -128, {150, 0, 225, 75}},
    {-37, 52, {225, 0, 300, 75}},
};

}  // namespace

// May be called repeatedly, as deleting null does nothing and both pointers are reset. It also
// sets the projection for the document size again, which therefore happens on each
// ShowWelcomeScreen too.
void ReleaseWelcome() {
  delete g_welcomeWindow;
  g_welcomeWindow = nullptr;
  delete g_welcomeParticles;
  g_welcomeParticles = nullptr;
  SetProjection(g_documentSize);
}

void ShowWelcomeScreen() {
  // Frees the earlier window and particles first, since both pointers are overwritten below.
  ReleaseWelcome();
  g_welcomeWindow = new cUiWindow;
  char skin[520];
  g_welcomeWindow->Create(g_graphics, nullptr, nullptr, FillSkinPath("welcome.png", skin), nullptr, false, false);

  // The particles need a device that accepts a point size per vertex; without it the function ends
  // with the emblem alone.
  if (!g_graphics || !g_graphics->device || !(g_graphics->caps.FVFCaps & D3DFVFCAPS_PSIZE)) return;
  g_welcomeParticles = new cParticleSystem;
  // A client area of 800 by 600 at the origin puts the emitter at 400, 280. DrawWelcome uses the
  // same formula for the cells, so a change must be made in both.
  const int x = (g_currentClientRect.right - g_currentClientRect.left) / 2 + g_clientRect.left;
  const int y = (g_currentClientRect.bottom - g_currentClientRect.top) / 2 + g_clientRect.top - kEmitterRise;
  const std::string script = WelcomeScript(x, y);
  g_graphics->SetPointSpriteParams(10.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1.0f);
  if (!g_welcomeParticles->Compile(g_graphics, script.c_str(), g_skinFolder, false)) {
    // A null pointer is how DrawWelcome knows that there are no particles to update.
    delete g_welcomeParticles;
    g_welcomeParticles = nullptr;
  }
}

void DrawWelcome(float seconds) {
  if (g_welcomeParticles && g_graphics) {
    g_welcomeParticles->Update(seconds);
    // Point sprites are switched on just around the particles and off again before the emblem,
    // which is drawn over them.
    g_graphics->EnablePointSprites();
    g_welcomeParticles->Render();
    g_graphics->DisablePointSprites();
  }
  if (!g_welcomeWindow) return;
  const int cx = (g_currentClientRect.right - g_currentClientRect.left) / 2;
  const int cy = (g_currentClientRect.bottom - g_currentClientRect.top) / 2 - kEmitterRise;
  // One window serves for the four cells, so its place and its source square must both be set
  // before each draw. With the centre at 400, 280 the top cell lands at 363, 152.
  for (const sWelcomeCell& cell : kCells) {
    const int left = g_clientRect.left + cx + cell.dx, top = g_clientRect.top + cy + cell.dy;
    const RECT place{left, top, left + kCellSize, top + kCellSize};
    g_welcomeWindow->SetRect(&place);
    g_welcomeWindow->SetSkinRect(&cell.source);
    g_welcomeWindow->Draw();
  }
}
